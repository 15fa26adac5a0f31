// scripts/run-demo end to end: a fresh demo folder, the game started through
// the launcher, headless and on an X server whose only mode is 1280 x 1024,
// for 120 frames of the demo's start world, and its screenshot against a golden image;
// the demo's sound, captured through OpenAL Soft's wave-file driver.
#include "ai/AIsave.h"
#include "base/crc32.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/demo/demo_scripts.h"
#include "logic/shared/WellKnown.h"
#include "platform/d3d/d3dx_image.h"
#include "platform/named_object.h"
#include "sdk/MATHs/MATHvector.h"
#include "support/audio_measure.h"
#include "support/golden_image.h"
#include "support/temp_folder.h"
#include "test_paths.h"
#include "tools/mkdemo/demo_arena.h"
#include "tools/mkdemo/demo_boss.h"
#include "tools/mkdemo/demo_camera.h"
#include "tools/mkdemo/demo_cinematic.h"
#include "tools/mkdemo/demo_companion.h"
#include "tools/mkdemo/demo_hero.h"
#include "tools/mkdemo/demo_hero_actions.h"
#include "tools/mkdemo/demo_hints.h"
#include "tools/mkdemo/demo_level_objects.h"
#include "tools/mkdemo/demo_movies.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_soldiers.h"
#include "tools/mkdemo/demo_sound.h"
#include "tools/mkdemo/demo_title.h"
#include "tools/mkdemo/demo_wind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <tuple>
#include <vector>
#include <sys/wait.h>

namespace {

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The game folder of the running test's demo runs: each test its own, so the
// tests run side by side.
std::string DemoFolder() {
    return std::string(VANTOR_BUILD_DIR) + "/demo-" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Runs scripts/run-demo after PREFIX (environment changes, a wrapper) on the
// test's own game folder; answers its exit code, its output (kept in the build
// folder as OUTNAME) in out. Only the clean-run test lets the script build, as
// a user runs it: the test program depends on the game, the launcher and
// mkdemo, and builds of one tree side by side would race.
// Another game runs meanwhile and holds its instance mutex in the named-object
// folder the command inherits; the run has a folder of its own. The game draws
// a 320 x 240 window (software rendering costs by the pixel, and the goldens
// are 160 wide), unless PREFIX asks for another. Its profiles turn every
// special effect off, the soft focus too: the soft focus, the glow, the
// motion effects and the lightmaps cost most of a software-rendered frame,
// and only a test that looks at the picture asks for them (kFullEffects in
// PREFIX).
// Every run draws its random numbers from seed 1 (VANTOR_RANDOM_SEED), not
// from the clock, so a fight plays the same in every run.
// Mesa's software rasteriser draws on the game's own thread: the tests run
// side by side on every core, where its default thread per core only adds
// hand-overs and waits.
int RunDemo(const std::string &prefix, const std::string &outName, std::string &out, bool build = false) {
    TempFolder names;
    setenv("VANTOR_NAMESPACE", (names / "taken").c_str(), 1);
    plat::NamedMutex otherGame;
    bool held = otherGame.Create("QOR_Game");
    std::string outPath = std::string(VANTOR_BUILD_DIR) + "/" + outName;
    std::string command = "env -u WAYLAND_DISPLAY VANTOR_NAMESPACE='" + names / "ns" +
                          "' VANTOR_EXIT_AFTER_FRAMES=120 VANTOR_RANDOM_SEED=1 VANTOR_OBJECT_LOG=3E000020,3E000050 ALSOFT_DRIVERS=null LP_NUM_THREADS=0 VANTOR_DEMO_WINDOW=320x240 VANTOR_DEMO_EFFECTS=3 VANTOR_BUILD_DIR='" +
                          std::string(VANTOR_BUILD_DIR) + "' VANTOR_DEMO_DIR='" + DemoFolder() +
                          "' VANTOR_SKIP_BUILD=" + (build ? "0 " : "1 ") + prefix + " bash '" + VANTOR_SOURCE_DIR +
                          "/scripts/run-demo' > '" + outPath + "' 2>&1";
    int status = std::system(command.c_str());
    unsetenv("VANTOR_NAMESPACE");
    out = Read(outPath);
    EXPECT_TRUE(held) << "the other game's mutex";
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// For RunDemo's PREFIX: the profiles' full special effects, which the pictures compared are drawn with.
const std::string kFullEffects = "VANTOR_DEMO_EFFECTS=2";

// PREFIX, with kFullEffects added when the run's picture is compared.
std::string WithLook(const std::string &prefix, bool picture) { return picture ? prefix + " " + kFullEffects : prefix; }

uint32_t WordAt(const std::string &bytes, size_t at) {
    uint32_t word = 0;
    std::memcpy(&word, bytes.data() + at, 4);
    return word;
}

// The demo script's save, read back: the root's 60th run saves a new game in
// the folder of the profile the chooser made current, a 36-byte header and the
// script engine's block. The run has no world-level instance (the start key
// names a world), so the block carries no variables.
void ExpectTheScriptsSave(const std::string &demo) {
    const std::string save = Read(demo + "/Profiles/Demo/Save0.SAV");
    constexpr size_t kHeader = 36;
    ASSERT_EQ(save.size(), kHeader + sizeof(AI_tdst_SaveBlock)) << "one saved game, written whole";
    EXPECT_FALSE(std::filesystem::exists(demo + "/Profiles/Demo/Save1.SAV")) << "saved once";
    const std::string block = save.substr(kHeader);
    EXPECT_EQ(save.substr(0, 4), "SAV4");
    EXPECT_EQ(WordAt(save, 4), 3u) << "save point 111 is row 2 of the save points: position 3";
    EXPECT_EQ(WordAt(save, 8), WordAt(block, offsetof(AI_tdst_SaveBlock, ul_PlayTime)))
        << "the play time, in the header and the block";
    EXPECT_EQ(WordAt(save, 28), CRC32_Compute(CRC32_Table(), block.data(), block.size()));
    EXPECT_EQ(WordAt(save, 32), sizeof(AI_tdst_SaveBlock));
    EXPECT_EQ(int32_t(WordAt(block, offsetof(AI_tdst_SaveBlock, ul_SavePoint))), DEMO_C_SavePoint);
    EXPECT_EQ(int32_t(WordAt(block, offsetof(AI_tdst_SaveBlock, ul_CallerValue))), DEMO_C_SaveRun)
        << "the run count, the caller's value";
    EXPECT_EQ(WordAt(block, offsetof(AI_tdst_SaveBlock, ul_Version)), AI_C_SaveVersion);
    EXPECT_EQ(block.substr(offsetof(AI_tdst_SaveBlock, auc_Vars), AI_C_SaveVarsRoom), std::string(AI_C_SaveVarsRoom, '\0'));
    EXPECT_EQ(WordAt(block, offsetof(AI_tdst_SaveBlock, ul_PoolBytes)) % sizeof(AI_tdst_FactoryData), 0u)
        << "whole factory records";
}

void ExpectACleanRun(const std::string &demo) {
    std::string log = Read(demo + "/QOR.LOG");
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    // The run enters the start world without the profile pages: the chooser
    // makes the folder's profile current, so the script's save has a folder.
    EXPECT_NE(log.find("Demo: profile \"Demo\" chosen\r\n"), std::string::npos) << log;
    ExpectTheScriptsSave(demo);
    size_t game = log.find("- Vantor Of Quellar : The Vells of Time started on ");
    size_t engine = log.find("Engine v4386-37  Start - ");
    EXPECT_LT(game, 200u) << log;
    EXPECT_NE(engine, std::string::npos) << log;
    // The start key names the persistent world; the level flow loads the start map's world list.
    EXPECT_NE(log.find("World \"Demo persistent world\" (0x3E000380) started: 3 objects\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Loading WOL: 0XB015CEA="), std::string::npos) << log;
    EXPECT_EQ(log.find("AI script error"), std::string::npos) << "the demo's script runs clean: " << log;
    EXPECT_EQ(log.find("built-in "), std::string::npos) << "the demo's script calls only built built-ins: " << log;
    // The floor and the box were loaded with every collision file they name.
    EXPECT_EQ(log.find("file refused"), std::string::npos) << log;
    // The animated object's positions, frame after frame: it leaves its start going round its loop.
    size_t lines = 0, boxLines = 0;
    float lowest = 0.0f;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned key = 0;
        float x = 0, y = 0, z = 0;
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld 0x%X %f %f %f", &frame, &key, &x, &y, &z) != 5) continue;
        if (key == 0x3E000050u) {
            // The box stays over the floor, never below its zone's radius.
            EXPECT_NEAR(x, 3.0f, 1e-3f);
            EXPECT_GE(z, 0.49f);
            ++boxLines;
            continue;
        }
        EXPECT_EQ(key, 0x3E000020u);
        // The first half of the loop, up to (-4, 4), runs along x = -y.
        if (x > -3.99f) {
            EXPECT_NEAR(x + y, 0.0f, 0.01f) << "the first half of the loop runs along x = -y";
        }
        lowest = std::min(lowest, x);
        ++lines;
    }
    EXPECT_EQ(lines, 120u) << log;
    EXPECT_EQ(boxLines, 120u) << "the box is in the world";
    EXPECT_LT(lowest, -0.5f) << "the object moved along its loop (headless frames are short)";
    EXPECT_TRUE(std::filesystem::exists(demo + "/Profiles/DefaultProfile.DAT"));
    EXPECT_FALSE(std::filesystem::exists(demo + "/QORError.DAT"));
    EXPECT_FALSE(std::filesystem::exists(demo + "/VantorSM"));
}

TEST(RunDemo, shouldStartTheGameOnAFreshDemoFolderAndEndCleanly) {
    struct Case {
        const char *name, *prefix;
    } cases[] = {
        // Fixed frame steps: the positions checked after 120 frames do not
        // depend on how long a frame takes on a loaded machine.
        {"headless", "env -u DISPLAY VANTOR_FRAME_TIME_US=17000"},
        // xvfb-run -a takes the first free display from -n on, racily: the
        // tests run side by side, so each X-server case starts elsewhere.
        {"on an X server whose only mode is 1280 x 1024",
         "env -u SDL_VIDEODRIVER VANTOR_FRAME_TIME_US=17000 xvfb-run -a -n 101 -s '-screen 0 1280x1024x24'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.prefix).find("xvfb-run") != std::string::npos && std::system("command -v xvfb-run >/dev/null"))
            GTEST_SKIP() << "xvfb-run is missing: run scripts/setup";
        std::string out;
        EXPECT_EQ(RunDemo(c.prefix, "run-demo.out", out, true), 0) << out;
        EXPECT_NE(out.find("vantor-launcher: the game ended normally"), std::string::npos) << out;
        // The player's controls come first (mkdemo --controls, tested with the bindings they come from).
        EXPECT_LT(out.find("Controls (keyboard and mouse"), out.find("run-demo: game folder")) << out;
        EXPECT_NE(out.find("  Jump             Space, Right Ctrl\n"), std::string::npos) << out;
        ExpectACleanRun(DemoFolder());
    }
}

// The frame shrunk to WIDTH (golden size, 160 by default), each pixel the mean of its block.
golden::Frame Shrink(const d3d::DecodedImage &image, uint32_t width = 160) {
    golden::Frame frame;
    frame.width = width;
    frame.height = image.height * frame.width / image.width;
    const uint32_t bw = image.width / frame.width, bh = image.height / frame.height;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) {
            uint32_t sum[3] = {};
            for (uint32_t j = 0; j < bh; ++j)
                for (uint32_t i = 0; i < bw; ++i) {
                    const uint8_t *p = &image.bgra[(size_t(y * bh + j) * image.width + x * bw + i) * 4];
                    for (int c = 0; c < 3; ++c) sum[c] += p[c];
                }
            uint32_t pixel = 0xFF000000u;
            for (int c = 0; c < 3; ++c) pixel |= (sum[c] / (bw * bh)) << (8 * c);
            frame.pixels.push_back(pixel);
        }
    return frame;
}

// The demo folder's screenshot (the first by default), shrunk to WIDTH (golden size by default).
void LoadScreenshot(const std::string &demo, golden::Frame &frame, int index = 0, uint32_t width = 160) {
    char name[32];
    std::snprintf(name, sizeof name, "/Screenshot%04d.BMP", index);
    const std::string file = Read(demo + name);
    d3d::DecodedImage image;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage(file.data(), file.size(), image, error)) << error;
    ASSERT_GE(image.width, width);
    frame = Shrink(image, width);
}

// View 0's camera as the object log's "view" entry gives it: where it
// stands, its axes (the rows of its matrix) and its field of view.
struct LoggedView {
    MATH_tdst_Vector at, i, j, k;
    float fov;
};

std::map<long, LoggedView> ViewFrames(const std::string &log) {
    std::map<long, LoggedView> frames;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        LoggedView v{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld view %f %f %f fov %f axes %f %f %f %f %f %f %f %f %f",
                        &frame, &v.at.x, &v.at.y, &v.at.z, &v.fov, &v.i.x, &v.i.y, &v.i.z, &v.j.x, &v.j.y, &v.j.z,
                        &v.k.x, &v.k.y, &v.k.z) == 14)
            frames[frame] = v;
    }
    return frames;
}

// The shrunk frame's pixel where the view shows the point: in the camera's
// axes the sight is -J, the screen's right -I and its up K (the start view,
// at the origin with no turn, looks along -y with z up).
uint32_t ViewPixel(const golden::Frame &frame, const LoggedView &view, const MATH_tdst_Vector &p) {
    const MATH_tdst_Vector d{p.x - view.at.x, p.y - view.at.y, p.z - view.at.z};
    auto dot = [&](const MATH_tdst_Vector &axis) { return d.x * axis.x + d.y * axis.y + d.z * axis.z; };
    const float x = dot(view.i), y = dot(view.j), z = dot(view.k);
    const float f = float(frame.width) / 2 / std::tan(view.fov / 2);
    const uint32_t column = uint32_t(float(frame.width) / 2 + f * x / y),
                   row = uint32_t(float(frame.height) / 2 + f * z / y);
    return frame.pixels.at(size_t(row) * frame.width + column);
}

// The box's falls, as the object log gives them: its heights frame after frame.
std::vector<float> BoxHeights(const std::string &log) {
    std::vector<float> heights;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned key = 0;
        float x = 0, y = 0, z = 0;
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld 0x%X %f %f %f", &frame, &key, &x, &y, &z) == 5 &&
            key == 0x3E000050u)
            heights.push_back(z);
    }
    return heights;
}

// The game reads the speed layout, where the box's script runs as its compiled
// twin: the box falls onto the floor and rests on its zone's radius.
// Every frame steps 17 ms of game time: 300 frames hold the whole fall and
// the rest after it however fast the machine draws them.
TEST(RunDemo, shouldLetTheBoxFallOntoTheFloorAndRest) {
    std::string out;
    EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=300 VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=3E000050",
                      "run-demo-box.out", out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    // The loaders' refusals ("file ... refused)", "... refused: why"), not a
    // script's own trace of a refusal.
    EXPECT_EQ(log.find("refused)"), std::string::npos) << "every script file is accepted: " << log;
    EXPECT_EQ(log.find("refused:"), std::string::npos) << "every file is accepted: " << log;
    EXPECT_EQ(log.find("script error"), std::string::npos) << "the scripts, the hero's among them, run cleanly: " << log;
    const std::vector<float> heights = BoxHeights(log);
    ASSERT_EQ(heights.size(), 300u) << log;
    EXPECT_LT(heights[150], heights.front() - 0.5f) << "it falls";
    EXPECT_GT(*std::min_element(heights.begin(), heights.end()), 0.49f) << "never into the floor";
    EXPECT_NEAR(heights.back(), 0.5f, 0.01f) << "on the floor, the zone's radius above it";
    EXPECT_EQ(heights.back(), heights[heights.size() - 30]) << "at rest";
}

// An object's logged positions by frame and, when word is not empty, the first logged word ("w227").
struct LoggedFrame {
    float x, y, z;
    long word;
};

std::map<long, LoggedFrame> ObjectFrames(const std::string &log, uint32_t wanted, const char *word = "") {
    std::map<long, LoggedFrame> frames;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned key = 0;
        LoggedFrame f{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld 0x%X %f %f %f", &frame, &key, &f.x, &f.y, &f.z) != 5 ||
            key != wanted)
            continue;
        if (*word) {
            const std::string tag = std::string(" ") + word + "=";
            const size_t end = log.find('\n', at), w = log.find(tag, at);
            if (w == std::string::npos || w > end) continue;
            f.word = std::atol(log.c_str() + w + tag.size());
        }
        frames[frame] = f;
    }
    return frames;
}

// A logged word as the float whose bits it holds.
float WordFloat(long word) {
    const int32_t bits = int32_t(word);
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

size_t Count(const std::string &text, const std::string &what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The R key (pad 0's button 4) held for six seconds of playback once the
// box rests: the rewind script hands one playback to the rewind manager,
// which steers its speed (the stick released: rising towards 0.7 in the
// first second, then towards 0.5) and ends it on release or at the start of
// the recording. The box rises back along its fall while the playback runs
// and falls again after it, onto the floor. Every frame steps 17 ms of game
// time, so the press and the release land at the same moments of the fall on
// any machine.
TEST(RunDemo, shouldPlayBackOnceWhileTheRewindButtonIsHeld) {
    TempFolder folder;
    const std::string input = folder / "input.txt";
    std::ofstream(input) << "120 keydown R\n480 keyup R\n";
    std::string out;
    char manager[32];
    std::snprintf(manager, sizeof manager, "%X:0,%X:1", AIModel_C_Key_RewindManager, AIModel_C_Key_RewindManager);
    EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=800 VANTOR_FRAME_TIME_US=17000 "
                      "VANTOR_OBJECT_LOG=3E000050," +
                          std::string(manager) + " VANTOR_INPUT_SCRIPT='" + input + "'",
                      "run-demo-rewind.out", out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(Count(log, "Demo: playback started\r\n"), 1u) << log;
    EXPECT_EQ(Count(log, "Demo: playback ended\r\n"), 1u) << log;
    EXPECT_LT(log.find("Demo: playback started"), log.find("Demo: playback ended")) << log;
    EXPECT_LT(log.find("[OBJ] frame 120 "), log.find("Demo: playback started")) << "not before the button: " << log;
    // The box's heights before, during and after the playback.
    std::vector<float> parts[3];
    size_t part = 0;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        const size_t started = log.find("Demo: playback started"), ended = log.find("Demo: playback ended");
        part = at > ended ? 2 : at > started ? 1 : 0;
        const std::vector<float> box = BoxHeights(log.substr(at, log.find('\n', at) - at + 1));
        if (!box.empty()) parts[part].push_back(box.front());
    }
    ASSERT_FALSE(parts[0].empty() || parts[1].empty() || parts[2].empty()) << log;
    EXPECT_NEAR(parts[0].back(), 0.5f, 0.01f) << "at rest when the button goes down";
    const float highest = *std::max_element(parts[1].begin(), parts[1].end());
    EXPECT_GT(highest, 1.0f) << "it rises back during the playback";
    EXPECT_LT(parts[2].back(), parts[2].front()) << "it falls again after the playback";
    EXPECT_NEAR(parts[2].back(), 0.5f, 0.01f) << "back on the floor";
    // The manager's speed (word 0) over the playback's frames, and its done word (1) after it.
    const std::map<long, LoggedFrame> speeds = ObjectFrames(log, AIModel_C_Key_RewindManager, "w0");
    const std::map<long, LoggedFrame> done = ObjectFrames(log, AIModel_C_Key_RewindManager, "w1");
    ASSERT_FALSE(speeds.empty()) << "the rewind manager is in the world: " << log;
    float fastest = 0.0f;
    for (const auto &[frame, f] : speeds) fastest = std::max(fastest, WordFloat(f.word));
    EXPECT_GT(fastest, 0.5f) << "the speed rose past the resting speed";
    EXPECT_LE(fastest, 0.7f + 1e-3f) << "never past the first second's 0.7 with the stick released";
    EXPECT_EQ(done.rbegin()->second.word, 1) << "the manager ended the playback";
}

// Escape (the pause button) at frame 200 freezes the game: the animated
// object stands still from the next frame while the interface's pause word
// (191) is set. Once the overlay has faded in, the pause page the interface
// built at its start opens and holds the pause; Escape again after the
// 15-frame cool-down closes it, the overlay fades out and the game runs on.
TEST(RunDemo, shouldFreezeTheGameOnThePauseButtonAndResumeItOnTheSecond) {
    TempFolder folder;
    const std::string input = folder / "input.txt";
    constexpr long kPress = 200, kSecondPress = 240, kLast = 320;
    std::ofstream(input) << kPress << " keydown Escape\n" << kPress + 1 << " keyup Escape\n" << kSecondPress
                         << " keydown Escape\n" << kSecondPress + 1 << " keyup Escape\n";
    std::string out;
    char menus[32];
    std::snprintf(menus, sizeof menus, "%X:191", AIModel_C_Key_Interface);
    EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(kLast) +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=3E000020," + std::string(menus) +
                          " VANTOR_INPUT_SCRIPT='" + input + "'",
                      "run-demo-pause.out", out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("AI script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> object = ObjectFrames(log, 0x3E000020u);
    const std::map<long, LoggedFrame> paused = ObjectFrames(log, AIModel_C_Key_Interface, "w191");
    ASSERT_FALSE(object.empty() || paused.empty()) << log;
    long first = -1, last = -1;
    for (const auto &[frame, f] : paused)
        if (f.word == 1) {
            if (first < 0) first = frame;
            last = frame;
        }
    ASSERT_GE(first, kPress) << "paused by the button: " << log;
    EXPECT_LE(first, kPress + 2) << log;
    EXPECT_GE(last, kSecondPress - 1) << "the pause page holds the pause until the second press: " << log;
    EXPECT_LE(last, kSecondPress + 2) << "the second press closes it: " << log;
    ASSERT_TRUE(object.count(first) && object.count(last + 12) && object.count(kLast - 5)) << log;
    // Still from the frame after the press until the overlay has faded out.
    for (long frame = first + 1; frame < last + 6; ++frame) {
        EXPECT_FLOAT_EQ(object.at(frame).x, object.at(first).x) << "frame " << frame;
        EXPECT_FLOAT_EQ(object.at(frame).y, object.at(first).y) << "frame " << frame;
    }
    EXPECT_NE(object.at(kLast - 5).x, object.at(last + 12).x) << "moving again after the resume";
}

// The frame of the script's first EVENT ("keydown W") at frame FROM or later; -1 when none.
long WalkFrame(const std::string &script, const std::string &event, long from = 0) {
    for (size_t at = script.find(" " + event + "\n"); at != std::string::npos;
         at = script.find(" " + event + "\n", at + 1)) {
        const size_t line = script.rfind('\n', at);
        const long frame = std::atol(script.c_str() + (line == std::string::npos ? 0 : line + 1));
        if (frame >= from) return frame;
    }
    return -1;
}

// The walk script's frames: the W press (a walk), the Shift release (a run),
// the D press and its release; the sessions end a second after it.
struct WalkScript {
    std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_walk.txt";
    std::string text = Read(path);
    long walk = WalkFrame(text, "keydown W"), run = WalkFrame(text, "keyup Left Shift"),
         side = WalkFrame(text, "keydown D"), stop = WalkFrame(text, "keyup D");
    long last = stop + 60;
    bool Ordered() const { return walk > 30 && walk < run && run < side && side < stop; }
};

// Runs the input script on fixed 17 ms frames for the frames with the objects
// logged, LOOK (kFullEffects or nothing) added to the environment; answers
// run-demo's exit code.
int RunScripted(const std::string &path, long frames, const std::string &objects, const std::string &outName,
                std::string &out, const std::string &look = "") {
    return RunDemo("env -u DISPLAY " + look + " VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(frames) +
                       " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=" + objects + " VANTOR_INPUT_SCRIPT='" + path + "'",
                   outName, out);
}

// Runs the walk with the objects logged; answers run-demo's exit code.
int RunWalk(const WalkScript &walk, const std::string &objects, const std::string &outName, std::string &out) {
    return RunScripted(walk.path, walk.last, objects, outName, out);
}

// The demo hero under the walk script (tests/tools/data/demo_hero_walk.txt,
// on fixed 17 ms frames): Shift+W walks him along view 0's sight (-y) at the
// walk's speed, W alone runs him at the run's, D turns him to the view's
// right (the camera's, which follows him), and with the keys up he stands.
// His movement class is 0 before the input, 1 walking and 2 running; he stays
// on his strip and no script raises an error.
TEST(RunDemo, shouldWalkAndRunTheHeroUnderThePad) {
    const WalkScript script;
    ASSERT_TRUE(script.Ordered()) << script.text;
    const long walk = script.walk, run = script.run, side = script.side, stop = script.stop, last = script.last;
    std::string out;
    ASSERT_EQ(RunWalk(script, "CC000431:227,CC000403", "run-demo-walk.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> frames = ObjectFrames(log, mkdemo::kDemoHeroKey, "w227");
    const std::map<long, LoggedFrame> camera = ObjectFrames(log, AIModel_C_Key_Camera);
    ASSERT_EQ(frames.size(), size_t(last)) << log;
    ASSERT_EQ(camera.size(), size_t(last)) << log;
    constexpr float kFrame = 0.017f, kSlack = 0.25f, kHeight = 0.05f;
    // The stick's filter and the class change take a few frames to answer a key.
    constexpr long kResponse = 10;
    struct Phase {
        const char *name;
        long from, to;
        int moveClass;
    } phases[] = {{"before the input", walk - 30, walk, 0},
                  {"walking", walk + kResponse, run, 1},
                  {"running", run + kResponse, side, 2}};
    for (const Phase &p : phases)
        for (long f = p.from; f <= p.to; ++f) EXPECT_EQ(frames.at(f).word, p.moveClass) << p.name << ", frame " << f;

    auto distance = [&](long from, long to) {
        const LoggedFrame &a = frames.at(from), &b = frames.at(to);
        return std::hypot(b.x - a.x, b.y - a.y);
    };
    const float walked = distance(walk, run), ran = distance(run, side);
    const float walkTime = float(run - walk) * kFrame, runTime = float(side - run) * kFrame;
    EXPECT_NEAR(walked, mkdemo::kDemoHeroWalkSpeed * walkTime, kSlack * mkdemo::kDemoHeroWalkSpeed * walkTime);
    EXPECT_NEAR(ran, mkdemo::kDemoHeroRunSpeed * runTime, kSlack * mkdemo::kDemoHeroRunSpeed * runTime);
    EXPECT_GT(ran / runTime, walked / walkTime) << "faster running than walking";
    // Along view 0's sight (-y) under W; to its right (-x) under D.
    EXPECT_LT(frames.at(side).y - frames.at(walk).y, -0.9f * (walked + ran));
    EXPECT_NEAR(frames.at(side).x, frames.at(walk).x, 0.01f) << "straight along the sight";
    const float sideways = frames.at(stop).x - frames.at(side).x;
    EXPECT_LT(sideways, -1.0f) << "to the view's right";
    // The view is the main camera's, which keeps looking at him: his late course is the right of the camera's sight of the time.
    const LoggedFrame &from = frames.at(stop - 10), &eye = camera.at(stop - 10), &to = frames.at(stop);
    const float sightX = from.x - eye.x, sightY = from.y - eye.y, sight = std::hypot(sightX, sightY);
    const float rightX = sightY / sight, rightY = -sightX / sight;
    const float lateX = to.x - from.x, lateY = to.y - from.y;
    const float along = lateX * rightX + lateY * rightY, across = lateX * rightY - lateY * rightX;
    EXPECT_LT(std::fabs(across), along / 4) << "turned to the view's right by the end of the D press";
    for (const auto &[frame, f] : frames) {
        EXPECT_NEAR(f.z, mkdemo::kDemoHeroStart.z, kHeight) << "on the strip, frame " << frame;
        EXPECT_TRUE(f.x > mkdemo::kDemoHeroStripMin.x && f.x < mkdemo::kDemoHeroStripMax.x &&
                    f.y > mkdemo::kDemoHeroStripMin.y && f.y < mkdemo::kDemoHeroStripMax.y)
            << "over the strip, frame " << frame;
    }
    const LoggedFrame &end = frames.at(last);
    for (long f = last - 29; f <= last; ++f) {
        EXPECT_NEAR(frames.at(f).x, end.x, 0.05f) << "standing, frame " << f;
        EXPECT_NEAR(frames.at(f).y, end.y, 0.05f) << "standing, frame " << f;
        EXPECT_EQ(frames.at(f).word, 0) << "frame " << f;
    }
}

// The camera follows the walking hero: from a second after its zone (the
// Freecam zone over his strip, heights -2..4) became its active zone (word
// 260), every frame keeps it 8 + height from him horizontally, the zone's
// 6..12 (0.5 over for its glides), and above him; it moves with him along
// the straight walk and run, and as far as he does over the whole walk.
TEST(RunDemo, shouldFollowTheWalkingHeroWithTheCamera) {
    const WalkScript script;
    ASSERT_TRUE(script.Ordered()) << script.text;
    std::string out;
    ASSERT_EQ(RunWalk(script, "CC000431,CC000403:260", "run-demo-camera.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    const std::map<long, LoggedFrame> camera = ObjectFrames(log, AIModel_C_Key_Camera, "w260");
    ASSERT_EQ(hero.size(), size_t(script.last)) << log;
    ASSERT_EQ(camera.size(), size_t(script.last)) << log;
    const auto entered = std::find_if(camera.begin(), camera.end(), [](const auto &f) { return f.second.word != 0; });
    ASSERT_NE(entered, camera.end()) << "the zone never became active";
    ASSERT_LT(entered->first, script.walk) << "the hero starts in the zone";
    constexpr long kSecond = 59; // frames of 17 ms
    constexpr float kGlide = 0.5f, kMatch = 1.5f;
    for (long f = entered->first + kSecond; f <= script.last; ++f) {
        const LoggedFrame &c = camera.at(f), &h = hero.at(f);
        const float distance = std::hypot(c.x - h.x, c.y - h.y);
        EXPECT_TRUE(distance >= 8.0f + mkdemo::kDemoCameraZoneMin - kGlide &&
                    distance <= 8.0f + mkdemo::kDemoCameraZoneMax + kGlide)
            << "frame " << f << ": " << distance << " from him";
        EXPECT_NE(c.word, 0) << "the zone stays active, frame " << f;
        EXPECT_GT(c.z, h.z) << "above him, frame " << f;
    }
    auto moved = [](const std::map<long, LoggedFrame> &frames, long from, long to) {
        const LoggedFrame &a = frames.at(from), &b = frames.at(to);
        return std::pair{b.x - a.x, b.y - a.y};
    };
    const auto [heroX, heroY] = moved(hero, script.walk, script.side);
    const auto [cameraX, cameraY] = moved(camera, script.walk, script.side);
    EXPECT_GT(std::hypot(heroX, heroY), 5.0f) << "he went some way";
    EXPECT_LT(std::hypot(cameraX - heroX, cameraY - heroY), kMatch) << "along with him on the straight walk and run";
    const auto [walkedX, walkedY] = moved(hero, script.walk, script.last);
    const auto [followedX, followedY] = moved(camera, script.walk, script.last);
    EXPECT_NEAR(std::hypot(followedX, followedY), std::hypot(walkedX, walkedY), kMatch) << "as far as he went";
}

// The hint trigger around the hero's start (entry 55) under the walk script
// (fixed 17 ms frames): while he stands in its box the hint manager's entry
// (word 12) is 55 and the text's opacity (word 157) reaches 1 within 1/8 s of
// the selection; once he has walked out of the box the entry is cleared and
// the opacity falls to 0 within 1/8 s. No script errs.
TEST(RunDemo, shouldSelectTheMovementHintAndFadeItOut) {
    const WalkScript script;
    constexpr long kFrames = 220;
    constexpr float kFrame = 0.017f, kFade = 0.125f + 2 * kFrame;
    std::string out;
    ASSERT_EQ(RunScripted(script.path, kFrames, "0B004619:12:157,CC000431", "run-demo-hint.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> entry = ObjectFrames(log, AIModel_C_Key_HintManager, "w12");
    const std::map<long, LoggedFrame> opacity = ObjectFrames(log, AIModel_C_Key_HintManager, "w157");
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    ASSERT_EQ(entry.size(), size_t(kFrames)) << log;
    const auto selected = std::find_if(entry.begin(), entry.end(), [](const auto &f) { return f.second.word == 55; });
    ASSERT_NE(selected, entry.end()) << "entry 55 was never selected";
    const long from = selected->first;
    const auto shown = std::find_if(opacity.find(from), opacity.end(),
                                    [](const auto &f) { return WordFloat(f.second.word) == 1.0f; });
    ASSERT_NE(shown, opacity.end()) << "the text never reached full opacity";
    EXPECT_LE(float(shown->first - from) * kFrame, kFade);
    const auto left = std::find_if(entry.find(from), entry.end(), [](const auto &f) { return f.second.word != 55; });
    ASSERT_NE(left, entry.end()) << "the entry stayed after the walk";
    EXPECT_EQ(left->second.word, -1);
    const float outside = mkdemo::kDemoHintTriggerAt.y - mkdemo::kDemoHintTriggerHalf.y;
    for (long f = from; f < left->first - 1; ++f) EXPECT_GT(hero.at(f).y, outside - 1.0f) << "in the box, frame " << f;
    EXPECT_LT(hero.at(left->first).y, outside) << "the hero has walked out";
    EXPECT_GT(left->first, script.walk) << "no earlier than the walk";
    const auto faded = std::find_if(opacity.find(left->first), opacity.end(),
                                    [](const auto &f) { return WordFloat(f.second.word) == 0.0f; });
    ASSERT_NE(faded, opacity.end()) << "the text never faded out";
    EXPECT_LE(float(faded->first - left->first) * kFrame, kFade);
    for (auto f = left; f != entry.end(); ++f) EXPECT_EQ(f->second.word, -1) << "nothing asked outside, frame " << f->first;
    for (auto f = faded; f != opacity.end(); ++f) EXPECT_EQ(WordFloat(f->second.word), 0.0f) << "frame " << f->first;
}

// Pixels of a screenshot: their indices and bounding box.
struct PixelSet {
    uint32_t left = UINT32_MAX, right = 0, top = UINT32_MAX, bottom = 0;
    std::vector<size_t> at;
    void Add(uint32_t x, uint32_t y, uint32_t width) {
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
        at.push_back(size_t(y) * width + x);
    }
    long Count() const { return long(at.size()); }
    double CentreX() const { return (left + right) / 2.0; }
    double CentreY() const { return (top + bottom) / 2.0; }
};

// A channel of a screenshot's pixel (0xFFRRGGBB): 0 red, 1 green, 2 blue.
int Channel(uint32_t pixel, int c) { return int(pixel >> (16 - 8 * c) & 0xFF); }

// Print Screen pressed at frame 60 of a headless run (fixed 17 ms frames, so
// what moves far ahead stands where it stood for the golden) saves the start
// world from the main camera behind the hero: the hero and the companion on the
// strip, far ahead the floor-level cube, the panel and the tile over the
// ground, lit by the demo's lights, softened and glowing by the default video
// options, across the top the string the text object's script wrote and at
// the bottom the start's hint.
TEST(RunDemo, shouldSaveAScreenshotOfTheLitTexturedStartWorld) {
    TempFolder scripts;
    std::ofstream(scripts / "input.txt") << "60 keydown PrintScreen\n61 keyup PrintScreen\n";
    std::string out;
    ASSERT_EQ(RunDemo("env -u DISPLAY " + kFullEffects +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=view,CC000431 VANTOR_INPUT_SCRIPT='" +
                          scripts / "input.txt" + "'",
                      "run-demo-shot.out", out),
              0)
        << out;
    const std::string demo = DemoFolder();
    ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP")) << out;
    EXPECT_FALSE(std::filesystem::exists(demo + "/Screenshot0001.BMP")) << "one press, one screenshot";
    golden::Frame frame;
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
    EXPECT_TRUE(golden::MatchesGolden("demo_start_world", frame));
    // The picture is drawn from the main camera's view, which holds still
    // around the shot: the hero's logged position, projected through it,
    // falls on his body, blue where the floor and walls around him are grey.
    const std::string log = Read(demo + "/QOR.LOG");
    const std::map<long, LoggedView> views = ViewFrames(log);
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    ASSERT_TRUE(views.count(60) && views.count(61) && hero.count(60)) << log;
    const LoggedView &view = views.at(60), &next = views.at(61);
    ASSERT_EQ(std::tie(view.at.x, view.at.y, view.at.z, view.j.x, view.j.y, view.j.z, view.fov),
              std::tie(next.at.x, next.at.y, next.at.z, next.j.x, next.j.y, next.j.z, next.fov));
    EXPECT_GT(std::hypot(view.at.x, view.at.y, view.at.z), 10.0f) << "the main camera's, not the start view's";
    const LoggedFrame &he = hero.at(60);
    const uint32_t body = ViewPixel(frame, view, {he.x, he.y, he.z});
    EXPECT_GT(Channel(body, 2), Channel(body, 0) + Channel(body, 1)) << std::hex << body;
}

// The hint of the demo's start (entry 55, the hero stands in its trigger's
// box) on a 1024 x 768 window without effects, under the main camera's view,
// which holds still from the frame it settles behind the hero (the view
// entry of the object log says so): Print Screen at frames 4 and 7 (fading
// in) and at frame 30 (fully shown). From the first to the last shot only
// pixels of the hint's band change in the screen's lower quarter: string 1 in the text colour (0xff5f7078,
// an ABGR word: red 0x78; the driver modulates by twice the letter colour)
// centred on (0.5, 0.85) of the screen, string 0 in black at (0.502, 0.852):
// the same letters 2 rows lower here and 1 or 2 columns (the text pass draws
// letters shrunk to 0.65 about the centre) to the right. The shots fading in
// show both at the opacity the manager had reached (word 157): the background
// seen through the shadow is darkened by 1 - alpha, and the text is alpha of
// its colour over the background under a shadow of that alpha (or beside it,
// at its edges); the background, unseen, is the one both fading shots agree on.
TEST(RunDemo, shouldDrawTheHintsTwoStringsAtTheirPlacesWithTheFadesAlpha) {
    constexpr uint32_t kWidth = 1024, kHeight = 768;
    constexpr int kShadowRows = int(kHeight * 0.852f) - int(kHeight * 0.85f);
    const int text[3] = {2 * 0x78, 2 * 0x70, 2 * 0x5f};
    constexpr long kFirst = 4, kSecond = 7, kShown = 30;
    TempFolder scripts;
    {
        std::ofstream input(scripts / "input.txt");
        for (long shot : {kFirst, kSecond, kShown})
            input << shot << " keydown PrintScreen\n" << shot + 1 << " keyup PrintScreen\n";
    }
    std::string out;
    ASSERT_EQ(RunDemo("env -u DISPLAY VANTOR_DEMO_WINDOW=1024x768 VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(kShown + 4) +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=0B004619:157,view VANTOR_INPUT_SCRIPT='" +
                          scripts / "input.txt" + "'",
                      "run-demo-hint-drawn.out", out),
              0)
        << out;
    const std::string demo = DemoFolder();
    const std::string log = Read(demo + "/QOR.LOG");
    const std::map<long, LoggedFrame> opacity = ObjectFrames(log, AIModel_C_Key_HintManager, "w157");
    const std::map<long, LoggedView> views = ViewFrames(log);
    for (long shot : {kFirst, kSecond, kShown}) {
        ASSERT_TRUE(opacity.count(shot) && views.count(shot) && views.count(shot + 1)) << log;
        for (long frame = kFirst; frame <= kShown + 1; ++frame) {
            const LoggedView &v = views.at(frame), &w = views.at(kFirst);
            ASSERT_EQ(std::tie(v.at.x, v.at.y, v.at.z, v.i.x, v.i.y, v.i.z, v.j.x, v.j.y, v.j.z, v.fov),
                      std::tie(w.at.x, w.at.y, w.at.z, w.i.x, w.i.y, w.i.z, w.j.x, w.j.y, w.j.z, w.fov))
                << "the view holds still, frame " << frame;
        }
    }
    EXPECT_EQ(WordFloat(opacity.at(kShown).word), 1.0f);
    const float alpha1 = WordFloat(opacity.at(kFirst).word), alpha2 = WordFloat(opacity.at(kSecond).word);
    ASSERT_TRUE(alpha1 > 0.1f && alpha2 > alpha1 + 0.2f && alpha2 < 0.9f) << alpha1 << ", " << alpha2;
    golden::Frame first, second, shown;
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, first, 0, kWidth));
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, second, 1, kWidth));
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, shown, 2, kWidth));
    ASSERT_EQ(shown.height, kHeight);

    // The scene far ahead moves on (the box, the lantern); the screen's lower quarter shows the still strip.
    PixelSet changed, letters, shadow;
    for (uint32_t y = kHeight * 3 / 4; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            const size_t i = size_t(y) * kWidth + x;
            const uint32_t was = first.pixels[i], is = shown.pixels[i];
            if (was == is) continue;
            changed.Add(x, y, kWidth);
            int textDistance = 0, brightest = 0;
            for (int c = 0; c < 3; ++c) {
                textDistance = std::max(textDistance, std::abs(Channel(is, c) - text[c]));
                brightest = std::max(brightest, Channel(is, c));
            }
            if (textDistance <= 2) letters.Add(x, y, kWidth);
            if (brightest <= 2) shadow.Add(x, y, kWidth);
        }
    ASSERT_GT(letters.Count(), 100) << "string 1 in the text colour";
    ASSERT_GT(shadow.Count(), 20) << "string 0 in black, beside string 1";
    EXPECT_NEAR(letters.CentreX(), 0.5 * kWidth, 0.01 * kWidth);
    EXPECT_NEAR(letters.CentreY(), 0.85 * kHeight, 0.015 * kHeight);
    EXPECT_TRUE(changed.top >= letters.top && changed.bottom <= letters.bottom + kShadowRows)
        << "nothing else changed: rows " << changed.top << "-" << changed.bottom;
    // String 0 is string 1's letters moved: the black seen (where string 1
    // does not cover it) lies on them moved kShadowRows down and 1 or 2
    // columns right, and not on them moved along their own rows.
    std::vector<char> onLetters(shown.pixels.size(), 0);
    for (size_t i : letters.at) onLetters[i] = 1;
    auto shareOnLettersMoved = [&](int rows) {
        long on = 0;
        for (size_t i : shadow.at)
            for (int columns : {1, 2}) {
                const size_t back = size_t(rows) * kWidth + size_t(columns);
                if (i >= back && onLetters[i - back]) {
                    ++on;
                    break;
                }
            }
        return double(on) / double(shadow.Count());
    };
    EXPECT_GE(shareOnLettersMoved(kShadowRows), 0.98);
    EXPECT_LT(shareOnLettersMoved(0), 0.5);

    // Fading in: the shadow darkens the background by 1 - alpha, so the two
    // fading shots differ there by the ratio of their 1 - alpha ...
    double seen1 = 0, seen2 = 0;
    for (size_t i : shadow.at)
        for (int c = 0; c < 3; ++c) {
            seen1 += Channel(first.pixels[i], c);
            seen2 += Channel(second.pixels[i], c);
        }
    EXPECT_NEAR(seen2 / seen1, (1.0 - alpha2) / (1.0 - alpha1), 0.02) << "alpha " << alpha1 << ", " << alpha2;
    // ... and the text is alpha of its colour over the background, under the
    // shadow or beside it: the backgrounds the first shot allows leave the
    // second shot's pixel within its own bounds.
    long outside = 0;
    for (size_t i : letters.at)
        for (int c = 0; c < 3; ++c) {
            const double t1 = text[c] * alpha1, t2 = text[c] * alpha2, p1 = Channel(first.pixels[i], c),
                         p2 = Channel(second.pixels[i], c);
            const double low = std::max(0.0, (p1 - t1 - 3) / (1 - alpha1)),
                         high = (p1 - t1 + 3) / ((1 - alpha1) * (1 - alpha1));
            if (high < low || p2 < low * (1 - alpha2) * (1 - alpha2) + t2 - 3 || p2 > high * (1 - alpha2) + t2 + 3)
                ++outside;
        }
    EXPECT_EQ(outside, 0) << "alpha " << alpha1 << ", " << alpha2;
}

// The lantern beside the hero's walk hangs from its post in the fan's wind:
// while the follow camera looks at it (it swings only while drawn) it leaves
// its rest point, blown along the fan's +y, and keeps its distance from the
// hook.
TEST(RunDemo, shouldSwingTheLanternInTheWind) {
    const WalkScript script;
    ASSERT_TRUE(script.Ordered()) << script.text;
    std::string out;
    ASSERT_EQ(RunWalk(script, "3E000A01", "run-demo-lantern.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("refused:"), std::string::npos) << "every file is accepted: " << log;
    const std::map<long, LoggedFrame> lantern = ObjectFrames(log, mkdemo::kDemoLanternKey);
    ASSERT_EQ(lantern.size(), size_t(script.last)) << log;
    const MATH_tdst_Vector hook = mkdemo::kDemoHookAt;
    const float restY = hook.y;
    float farthest = 0.0f;
    for (const auto &[frame, f] : lantern) {
        EXPECT_NEAR(std::hypot(f.x - hook.x, f.y - hook.y, f.z - hook.z), mkdemo::kDemoLanternDrop, 0.01f)
            << "hook distance, frame " << frame;
        farthest = std::max(farthest, f.y - restY);
    }
    EXPECT_GT(farthest, 0.1f) << "blown along +y";
}

// Runs the demo headless on fixed 17 ms frames for the frames with the
// objects logged, without input; answers its QOR.LOG.
std::string RunLogged(long frames, const std::string &objects, const std::string &outName) {
    std::string out;
    EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(frames) +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=" + objects,
                      outName, out),
              0)
        << out;
    return Read(DemoFolder() + "/QOR.LOG");
}

// The type-9 trap starts by itself and slides along its -y axis out by its
// slide length and back to its start, again and again; it stays on its line.
TEST(RunDemo, shouldSlideTheTrapOutAndBackAgainAndAgain) {
    constexpr long kFrames = 600; // two whole slides out and back take 8 s
    char key[16];
    std::snprintf(key, sizeof key, "%X", mkdemo::kDemoTrapKey);
    const std::string log = RunLogged(kFrames, key, "run-demo-trap.out");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> frames = ObjectFrames(log, mkdemo::kDemoTrapKey);
    ASSERT_EQ(frames.size(), size_t(kFrames)) << log;
    constexpr float kNear = 0.05f;
    int outs = 0, backs = 0;
    bool out = false;
    float farthest = 0.0f;
    for (const auto &[frame, f] : frames) {
        EXPECT_NEAR(f.x, mkdemo::kDemoTrapStart.x, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(f.z, mkdemo::kDemoTrapStart.z, 1e-3f) << "frame " << frame;
        const float slid = mkdemo::kDemoTrapStart.y - f.y;
        EXPECT_GE(slid, -1e-3f) << "never behind its start, frame " << frame;
        farthest = std::max(farthest, slid);
        if (!out && slid > mkdemo::kDemoTrapSlide - kNear) out = true, ++outs;
        if (out && slid < kNear) out = false, ++backs;
    }
    EXPECT_NEAR(farthest, mkdemo::kDemoTrapSlide, 1e-2f) << "out by its slide length";
    EXPECT_GE(outs, 2);
    EXPECT_GE(backs, 2) << "back to its start each time";
}

// The fight watcher's lines, in order: the enemies listed, the enemies to be fought and the orders they hold.
struct FightLine {
    int enemies, remaining, orders, taken;
};
std::vector<FightLine> FightLines(const std::string &log) {
    std::vector<FightLine> lines;
    for (size_t at = log.find("Demo: enemies "); at != std::string::npos; at = log.find("Demo: enemies ", at + 1)) {
        FightLine line{};
        if (std::sscanf(log.c_str() + at, "Demo: enemies %d remaining %d orders %d taken %d", &line.enemies,
                        &line.remaining, &line.orders, &line.taken) == 4)
            lines.push_back(line);
    }
    return lines;
}

// The spawner starts by itself and makes both soldiers: the actor manager
// lists them as enemies, the combat manager counts them to be fought, and
// each takes the combat order its spawn order gave it (it becomes their
// current order, none waiting behind it), within the first 5 s and with no
// script error and no "AI Error" line (they start on the arena's network, with
// a home and no behaviour under way); the combat manager knows the hero's model. They are spawned
// far from every scripted path of the hero, so his checks do not meet them,
// and they stand within the height band the spawner gives them round their
// spot.
TEST(RunDemo, shouldSpawnTwoSoldiersThatEnterTheFightAgainstTheHero) {
    const float dx = mkdemo::kDemoSpawnerAt.x - mkdemo::kDemoHeroStripMax.x,
                dy = mkdemo::kDemoSpawnerAt.y - mkdemo::kDemoHeroStripMax.y;
    ASSERT_GT(std::sqrt(dx * dx + dy * dy), 15.0f) << "out of the hero's reach";
    const std::string log = RunLogged(300, "CC000431", "run-demo-soldiers.out");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AI Error"), std::string::npos) << "the soldiers have all they need: " << log;
    EXPECT_EQ(log.find("The owner key is not the object's key"), std::string::npos) << "the spawner's own key: " << log;
    EXPECT_EQ(log.find("Actor is outside of allowed zone"), std::string::npos) << "the height band: " << log;
    const std::vector<FightLine> lines = FightLines(log);
    ASSERT_GE(lines.size(), 4u) << "a line a second: " << log;
    EXPECT_EQ(log.find("Unknown actor model to use"), std::string::npos) << "the hero's model is known: " << log;
    bool fighting = false;
    for (const FightLine &line : lines) {
        EXPECT_LE(line.enemies, mkdemo::kDemoSoldiers) << "each soldier listed once";
        EXPECT_LE(line.taken, line.enemies);
        if (line.enemies == mkdemo::kDemoSoldiers && line.remaining == mkdemo::kDemoSoldiers &&
            line.orders >= mkdemo::kDemoSoldiers && line.taken == mkdemo::kDemoSoldiers)
            fighting = true;
    }
    EXPECT_TRUE(fighting) << "both soldiers take their orders: " << log;
}

// A logged line's words by number ("w341=10"), from the line at `at` to its end.
std::map<int, long> LineWords(const std::string &log, size_t at) {
    std::map<int, long> words;
    const size_t end = log.find('\n', at);
    for (size_t w = log.find(" w", at); w != std::string::npos && w < end; w = log.find(" w", w + 1)) {
        int number = 0;
        long value = 0;
        if (std::sscanf(log.c_str() + w, " w%d=%ld", &number, &value) == 2) words[number] = value;
    }
    return words;
}

// Each spawned soldier's logged frames (the *MODEL entry's lines), by the number the log gives it; the
// templates, which lie under the arena and never run, are left out.
struct SoldierFrame {
    float x, y, z;
    long life, action, target;
};
std::map<unsigned, std::map<long, SoldierFrame>> SoldierFrames(const std::string &log) {
    std::map<unsigned, std::map<long, SoldierFrame>> soldiers;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned model = 0, id = 0;
        SoldierFrame f{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld *0x%X#%u %f %f %f", &frame, &model, &id, &f.x, &f.y,
                        &f.z) != 6)
            continue;
        std::map<int, long> words = LineWords(log, at);
        f.life = words[341];
        f.action = words[133];
        f.target = words[102];
        soldiers[id][frame] = f;
    }
    for (auto it = soldiers.begin(); it != soldiers.end();)
        it = it->second.begin()->second.z < mkdemo::kDemoArenaMin.z - 1.0f ? soldiers.erase(it) : std::next(it);
    return soldiers;
}

// The first fight, in the arena beside the soldiers' spawner
// (tests/tools/data/demo_hero_arena.txt, fixed 17 ms frames): the hero runs
// into the trigger's reach of the arena's centre, which releases the held
// soldiers; he stops, draws his sword at the first left click and swings it
// at every click after, 0.4 s apart. Within 8 s of the release the nearest
// soldier closes from beyond 6 m to within 3 m of him on the arena's floor;
// a soldier's strike takes some of the hero's health (word 103) and his
// blows some soldier's life (word 341); he fights in the stance (class 10,
// word 302, states 1101-1145, word 301). While the combat camera frames the
// fight (word 229 set for a second or more, no insert (137 = 0) and no
// transition (157 = -1)) and a living soldier stands within 6 m of the hero,
// the camera keeps 3.5 to 12.3 m from him (the combat range 4.0 to 11.8,
// 0.5 for its glides) and has that soldier in front of it (the cosine of its
// sight, words 42-44, with the way to him at least 0.5) within 20 m, on at
// least 60 frames. All before the front-end map; no script errs and no model
// logs an "AI Error" (every action the soldiers ask for is in their kit).
// The soldiers take turns: a soldier starts a combo (his only blow) only on
// his turn in the hero's layout, while a token of the hero's is free (one at
// a time) and after his own pause, and otherwise holds his ready stance; so
// after a combo throws the hero, none strikes again before his next blow cuts.
TEST(RunDemo, shouldLetASoldierApproachStrikeAndBeStruckBack) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_arena.txt";
    const std::string text = Read(path);
    const long draw = WalkFrame(text, "buttondown 1"), last = DEMO_C_FrontEndTriggerRun - 10;
    ASSERT_GT(draw, 0) << text;
    char objects[160];
    std::snprintf(objects, sizeof objects, "%X:103:301:302,%X:42:43:44:137:157:229,*%X:341:133:102",
                  mkdemo::kDemoHeroKey, AIModel_C_Key_Camera, mkdemo::kDemoSoldierModelKey);
    std::string out;
    ASSERT_EQ(RunScripted(path, last, objects, "run-demo-fight.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AI Error"), std::string::npos) << "no model finds a fault in the fight: " << log;
    EXPECT_EQ(log.find("Level flow: entering map 0E00016C"), std::string::npos) << "before the front-end map";

    std::map<long, std::map<int, long>> hero, camera;
    std::map<long, MATH_tdst_Vector> heroAt, cameraAt;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned key = 0;
        MATH_tdst_Vector p{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld 0x%X %f %f %f", &frame, &key, &p.x, &p.y, &p.z) != 5)
            continue;
        if (key == mkdemo::kDemoHeroKey) hero[frame] = LineWords(log, at), heroAt[frame] = p;
        if (key == AIModel_C_Key_Camera) camera[frame] = LineWords(log, at), cameraAt[frame] = p;
    }
    const std::map<unsigned, std::map<long, SoldierFrame>> soldiers = SoldierFrames(log);
    ASSERT_EQ(hero.size(), size_t(last)) << log;
    ASSERT_EQ(soldiers.size(), size_t(mkdemo::kDemoSoldiers)) << "both spawned soldiers logged: " << log;

    // The release: the first frame the hero stands within the trigger's reach of the centre.
    const MATH_tdst_Vector centre = mkdemo::kDemoArenaCenter;
    long release = -1;
    for (const auto &[frame, p] : heroAt)
        if (std::hypot(p.x - centre.x, p.y - centre.y, p.z - centre.z) <= mkdemo::kDemoArenaReach) {
            release = frame;
            break;
        }
    ASSERT_GT(release, 0) << "the hero never reached the arena";
    auto horizontal = [](const MATH_tdst_Vector &a, float x, float y) { return std::hypot(a.x - x, a.y - y); };
    // The nearest soldier's distance to the hero each frame of the 8 s after the release.
    constexpr long kSecond = 59, kApproachFor = 8 * kSecond;
    bool far = false, near = false;
    for (long f = release; f <= std::min(release + kApproachFor, last); ++f) {
        float nearest = 1e9f;
        const SoldierFrame *closest = nullptr;
        for (const auto &[id, frames] : soldiers)
            if (auto it = frames.find(f); it != frames.end() && horizontal(heroAt.at(f), it->second.x, it->second.y) < nearest) {
                nearest = horizontal(heroAt.at(f), it->second.x, it->second.y);
                closest = &it->second;
            }
        if (!closest) continue;
        if (nearest > 6.0f && !near) far = true;
        if (far && nearest < 3.0f) {
            near = true;
            EXPECT_NEAR(closest->z, mkdemo::kDemoArenaMin.z, 0.1f) << "on the arena's floor, frame " << f;
        }
    }
    EXPECT_TRUE(far && near) << "the nearest soldier closes from beyond 6 m to within 3 m within 8 s: " << log;

    const long health = hero.begin()->second.at(103);
    bool struck = false, stance = false;
    for (const auto &[frame, words] : hero) {
        struck |= words.at(103) < health;
        stance |= words.at(302) == 10 && words.at(301) >= 1101 && words.at(301) <= 1145;
    }
    EXPECT_TRUE(struck) << "a soldier's strike landed: " << log;
    EXPECT_TRUE(stance) << "the hero fights in the stance: " << log;
    bool wounded = false;
    for (const auto &[id, frames] : soldiers) {
        const long life = frames.begin()->second.life;
        for (const auto &[frame, f] : frames) wounded |= frame > draw && f.life < life;
    }
    EXPECT_TRUE(wounded) << "the hero's blows took some soldier's life: " << log;

    // The camera's framing of the fight.
    long framed = 0, since = -1;
    for (const auto &[frame, words] : camera) {
        if (words.at(229) != 1) {
            since = -1;
            continue;
        }
        if (since < 0) since = frame;
        if (frame - since < kSecond || words.at(137) != 0 || words.at(157) != -1) continue;
        const MATH_tdst_Vector &eye = cameraAt.at(frame), &him = heroAt.at(frame);
        const SoldierFrame *fighter = nullptr;
        for (const auto &[id, frames] : soldiers)
            if (auto it = frames.find(frame);
                it != frames.end() && it->second.life > 0 && horizontal(him, it->second.x, it->second.y) <= 6.0f)
                fighter = &it->second;
        if (!fighter) continue;
        ++framed;
        const float range = horizontal(eye, him.x, him.y);
        EXPECT_TRUE(range >= 3.5f && range <= 12.3f) << "frame " << frame << ": " << range << " from the hero";
        const MATH_tdst_Vector sight{WordFloat(words.at(42)), WordFloat(words.at(43)), WordFloat(words.at(44))};
        const MATH_tdst_Vector to{fighter->x - eye.x, fighter->y - eye.y, fighter->z - eye.z};
        const float length = std::hypot(to.x, to.y, to.z), sightLength = std::hypot(sight.x, sight.y, sight.z);
        EXPECT_LE(length, 20.0f) << "frame " << frame;
        EXPECT_GE((sight.x * to.x + sight.y * to.y + sight.z * to.z) / (length * sightLength), 0.5f)
            << "the soldier in front of the camera, frame " << frame;
    }
    EXPECT_GE(framed, 60) << "frames of the framed fight: " << log;
}

// The pusher turns the lever backward from its first second on: the driven
// door rises with it, its share of the rise the lever's share of the way to
// its limit, and the linked door stays shut until the lever reaches the
// limit, then opens all the way.
TEST(RunDemo, shouldOpenTheLeversDoorsAsTheLeverTurns) {
    constexpr long kFrames = 300;
    char keys[64];
    std::snprintf(keys, sizeof keys, "%X:5,%X,%X", mkdemo::kDemoLeverKey, mkdemo::kDemoLinkedDoorKey,
                  mkdemo::kDemoDrivenDoorKey);
    const std::string log = RunLogged(kFrames, keys, "run-demo-lever.out");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> lever = ObjectFrames(log, mkdemo::kDemoLeverKey, "w5");
    const std::map<long, LoggedFrame> linked = ObjectFrames(log, mkdemo::kDemoLinkedDoorKey);
    const std::map<long, LoggedFrame> driven = ObjectFrames(log, mkdemo::kDemoDrivenDoorKey);
    ASSERT_EQ(lever.size(), size_t(kFrames)) << log;
    ASSERT_EQ(linked.size(), size_t(kFrames)) << log;
    ASSERT_EQ(driven.size(), size_t(kFrames)) << log;
    const float limit = mkdemo::kDemoLeverLimit * 0.017453f;
    long reached = 0;
    float angleBefore = 0.0f, drivenBefore = 0.0f;
    for (const auto &[frame, l] : lever) {
        const float angle = WordFloat(l.word), rise = driven.at(frame).z - mkdemo::kDemoDrivenDoorAt.z;
        EXPECT_LE(angle, angleBefore + 1e-6f) << "turned one way, frame " << frame;
        EXPECT_GE(angle, limit - 1e-4f) << "never past its limit, frame " << frame;
        EXPECT_GE(rise, drivenBefore - 1e-3f) << "the driven door only rises, frame " << frame;
        // The drive message reaches the door in the lever's frame or the next.
        const float share = angle / limit, shareBefore = angleBefore / limit;
        EXPECT_TRUE(std::fabs(rise - share * mkdemo::kDemoDoorRise) < 0.01f ||
                    std::fabs(rise - shareBefore * mkdemo::kDemoDoorRise) < 0.01f)
            << "frame " << frame << ": the door at " << rise << ", the lever " << share << " of its way";
        if (!reached && angle <= limit + 1e-4f) reached = frame;
        if (!reached) {
            EXPECT_NEAR(linked.at(frame).z, mkdemo::kDemoLinkedDoorAt.z, 1e-3f) << "shut, frame " << frame;
        }
        angleBefore = angle, drivenBefore = rise;
    }
    ASSERT_NE(reached, 0) << "the lever reached its limit";
    EXPECT_GT(reached, long(DEMO_C_LeverPushStart / 0.017f)) << "pushed from its first second on";
    EXPECT_NEAR(driven.rbegin()->second.z, mkdemo::kDemoDrivenDoorAt.z + mkdemo::kDemoDoorRise, 1e-3f);
    EXPECT_NEAR(linked.rbegin()->second.z, mkdemo::kDemoLinkedDoorAt.z + mkdemo::kDemoDoorRise, 1e-3f)
        << "the linked door open";
}

// The floor-switch walk (tests/tools/data/demo_floor_switch_walk.txt, on
// fixed 17 ms frames) takes the hero from his start onto the plate beside
// it: the plate goes down under him and its door, shut until then, rises to
// its open position.
TEST(RunDemo, shouldOpenTheFloorSwitchsDoorWhenTheHeroStepsOnThePlate) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_floor_switch_walk.txt";
    const std::string script = Read(path);
    const long stop = WalkFrame(script, "keyup D");
    ASSERT_GT(stop, 0) << script;
    const long last = stop + 120; // the door opens in a second
    char keys[64];
    std::snprintf(keys, sizeof keys, "%X,%X,%X", mkdemo::kDemoHeroKey, mkdemo::kDemoPlateKey,
                  mkdemo::kDemoPlateDoorKey);
    std::string out;
    ASSERT_EQ(RunScripted(path, last, keys, "run-demo-floor-switch.out", out), 0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    const std::map<long, LoggedFrame> plate = ObjectFrames(log, mkdemo::kDemoPlateKey);
    const std::map<long, LoggedFrame> door = ObjectFrames(log, mkdemo::kDemoPlateDoorKey);
    ASSERT_EQ(plate.size(), size_t(last)) << log;
    ASSERT_EQ(door.size(), size_t(last)) << log;
    constexpr float kHalf = 0.75f; // the plate's half side
    const LoggedFrame &end = hero.at(last);
    EXPECT_LT(std::fabs(end.x - mkdemo::kDemoPlateAt.x), kHalf) << "on the plate";
    EXPECT_LT(std::fabs(end.y - mkdemo::kDemoPlateAt.y), kHalf) << "on the plate";
    const auto pressed = std::find_if(plate.begin(), plate.end(),
                                      [](const auto &f) { return f.second.z < mkdemo::kDemoPlateAt.z - 1e-3f; });
    ASSERT_NE(pressed, plate.end()) << "the plate went down";
    EXPECT_GT(pressed->first, WalkFrame(script, "keydown D")) << "not before he came";
    EXPECT_LT(plate.at(last).z, mkdemo::kDemoPlateAt.z - 0.1f) << "down under him";
    for (const auto &[frame, f] : door)
        if (frame < pressed->first) {
            EXPECT_NEAR(f.z, mkdemo::kDemoPlateDoorAt.z, 1e-3f) << "shut, frame " << frame;
        }
    EXPECT_NEAR(door.at(last).z, mkdemo::kDemoPlateDoorAt.z + mkdemo::kDemoDoorRise, 1e-3f) << "open";
}

// The box push (tests/tools/data/demo_box_push.txt, on fixed 17 ms frames):
// walked to the push box's east face, the hero takes hold of it with the
// grab button (pad button 5) and holds it in the push-pull class (25, state
// 2501) as long as the button is held; the stick pushes him west with the box
// along its line onto the second floor switch, which goes down under the box
// (he stays off the plate) and opens its door, shut until then. Releasing the
// button lets go: he is back in the ground movement (class 3) and the box
// stays where he left it. No script errs.
TEST(RunDemo, shouldPushTheBoxOntoTheFloorSwitchAndOpenItsDoor) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_box_push.txt";
    const std::string text = Read(path);
    const long grab = WalkFrame(text, "buttondown 3"), push = WalkFrame(text, "keyup Left Shift"),
               stop = WalkFrame(text, "keyup D"), release = WalkFrame(text, "buttonup 3");
    const long last = release + 60;
    ASSERT_TRUE(grab > 0 && grab < push && push < stop && stop < release && last < 1000) << text;
    char keys[96];
    std::snprintf(keys, sizeof keys, "%X:301:302,%X,%X,%X", mkdemo::kDemoHeroKey, mkdemo::kDemoPushBoxKey,
                  mkdemo::kDemoBoxPlateKey, mkdemo::kDemoBoxPlateDoorKey);
    std::string out;
    ASSERT_EQ(RunScripted(path, last, keys, "run-demo-box-push.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> ids = ObjectFrames(log, mkdemo::kDemoHeroKey, "w301");
    const std::map<long, LoggedFrame> classes = ObjectFrames(log, mkdemo::kDemoHeroKey, "w302");
    const std::map<long, LoggedFrame> box = ObjectFrames(log, mkdemo::kDemoPushBoxKey);
    const std::map<long, LoggedFrame> plate = ObjectFrames(log, mkdemo::kDemoBoxPlateKey);
    const std::map<long, LoggedFrame> door = ObjectFrames(log, mkdemo::kDemoBoxPlateDoorKey);
    for (const auto *frames : {&ids, &classes, &box, &plate, &door}) ASSERT_EQ(frames->size(), size_t(last)) << log;
    // He takes hold within a few frames of the press and holds until the release.
    const auto held = std::find_if(ids.begin(), ids.end(), [&](const auto &f) {
        return f.second.word == 2501 && classes.at(f.first).word == 25;
    });
    ASSERT_NE(held, ids.end()) << "he never took hold: " << log;
    EXPECT_GE(held->first, grab) << "not before the button";
    EXPECT_LE(held->first, grab + 3);
    for (long f = held->first; f < release; ++f) {
        EXPECT_EQ(ids.at(f).word, 2501) << "frame " << f;
        EXPECT_EQ(classes.at(f).word, 25) << "frame " << f;
    }
    // The box waits where it stands until he pushes, then goes west along its line.
    const LoggedFrame &start = box.at(held->first), &end = box.at(release);
    EXPECT_NEAR(start.x, mkdemo::kDemoPushBoxAt.x, 1e-3f) << "unmoved until the hold";
    EXPECT_LT(end.x, start.x - 2.0f) << "pushed west";
    for (long f = held->first; f <= last; ++f) {
        EXPECT_NEAR(box.at(f).y, mkdemo::kDemoPushBoxAt.y, 0.01f) << "along its line, frame " << f;
        EXPECT_NEAR(box.at(f).z, mkdemo::kDemoPushBoxAt.z, 0.01f) << "on the floor, frame " << f;
        if (f > held->first) {
            EXPECT_LE(box.at(f).x, box.at(f - 1).x + 1e-4f) << "only pushed, never pulled, frame " << f;
        }
    }
    constexpr float kHalf = 0.75f; // the plate's half side
    EXPECT_LT(std::fabs(end.x - mkdemo::kDemoBoxPlateAt.x), kHalf) << "on the plate";
    EXPECT_LT(std::fabs(end.y - mkdemo::kDemoBoxPlateAt.y), kHalf) << "on the plate";
    // The plate goes down under the box, with the hero behind it, off the plate.
    const auto pressed = std::find_if(plate.begin(), plate.end(),
                                      [](const auto &f) { return f.second.z < mkdemo::kDemoBoxPlateAt.z - 1e-3f; });
    ASSERT_NE(pressed, plate.end()) << "the plate went down: " << log;
    EXPECT_GT(pressed->first, push) << "not before the push";
    EXPECT_GT(std::fabs(ids.at(pressed->first).x - mkdemo::kDemoBoxPlateAt.x), kHalf + 0.5f) << "the box pressed it";
    for (const auto &[frame, f] : door)
        if (frame < pressed->first) {
            EXPECT_NEAR(f.z, mkdemo::kDemoBoxPlateDoorAt.z, 1e-3f) << "shut, frame " << frame;
        }
    EXPECT_NEAR(door.at(last).z, mkdemo::kDemoBoxPlateDoorAt.z + mkdemo::kDemoDoorRise, 1e-3f) << "open";
    // Let go: back in the ground movement, the box left where it is.
    constexpr long kLetGo = 3;
    for (long f = release + kLetGo; f <= last; ++f) {
        EXPECT_EQ(classes.at(f).word, 3) << "frame " << f;
        EXPECT_NEAR(box.at(f).x, end.x, 1e-3f) << "left where it is, frame " << f;
    }
}

// The demo hero takes the edge at the end of his strip (the hang script,
// tests/tools/data/demo_hero_hang.txt, on fixed 17 ms frames): walked there
// under Shift+W, he drops into the hang (class 7, entry 1073) with his hands
// on the edge, the hang offset's height below its top; D shimmies him along
// the ledge at the same height; Space climbs him back up onto the ledge, where
// he stands in the ground movement (class 3, entry 1031). No script errs.
TEST(RunDemo, shouldHangFromTheLedgeShimmyAndClimbBackUp) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_hang.txt";
    const std::string text = Read(path);
    const long release = WalkFrame(text, "keyup W"), side = WalkFrame(text, "keydown D"),
               stop = WalkFrame(text, "keyup D"), climb = WalkFrame(text, "keydown Space");
    const long last = climb + 120;
    ASSERT_TRUE(release > 0 && release < side && side < stop && stop < climb && last < 1000) << text;
    std::string out;
    ASSERT_EQ(RunScripted(path, last, "CC000431:301:302", "run-demo-hang.out", out), 0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> ids = ObjectFrames(log, mkdemo::kDemoHeroKey, "w301");
    const std::map<long, LoggedFrame> classes = ObjectFrames(log, mkdemo::kDemoHeroKey, "w302");
    ASSERT_EQ(ids.size(), size_t(last)) << log;
    ASSERT_EQ(classes.size(), size_t(last)) << log;
    const float top = mkdemo::kDemoHeroStripMin.z, hanging = top - mkdemo::kDemoHeroClimbRise;
    const auto entry = std::find_if(ids.begin(), ids.end(), [&](const auto &f) {
        return f.second.word == 1073 && classes.at(f.first).word == 7;
    });
    ASSERT_NE(entry, ids.end()) << "he never hung: " << log;
    ASSERT_LT(entry->first, release) << "he reaches the edge under the walk";
    // The entry's orientation step carries him down over the edge in a third of a second.
    constexpr long kEntry = 30;
    for (long f = entry->first + kEntry; f < climb; ++f) {
        EXPECT_EQ(ids.at(f).word, 1073) << "frame " << f;
        EXPECT_EQ(classes.at(f).word, 7) << "frame " << f;
        EXPECT_NEAR(ids.at(f).z, hanging, 0.2f) << "hanging by the hands, frame " << f;
    }
    const LoggedFrame &from = ids.at(side), &to = ids.at(stop);
    EXPECT_GT(std::hypot(to.x - from.x, to.y - from.y), 0.5f) << "shimmied along the ledge";
    for (long f = side; f <= stop; ++f) EXPECT_NEAR(ids.at(f).z, from.z, 0.05f) << "at one height, frame " << f;
    for (long f = last - 30; f <= last; ++f) {
        EXPECT_EQ(ids.at(f).word, 1031) << "frame " << f;
        EXPECT_EQ(classes.at(f).word, 3) << "frame " << f;
        EXPECT_NEAR(ids.at(f).z, top, 0.05f) << "back on the ledge, frame " << f;
        EXPECT_GT(ids.at(f).y, mkdemo::kDemoHeroStripMin.y) << "over the strip, frame " << f;
    }
}

// The demo hero runs off the strip's edge into the gap (the script
// tests/tools/data/demo_hero_gap_fall.txt, fixed 17 ms frames): he leaves the
// ground in the air's class (4, in the air: 1042) and falls under gravity, the
// air's actions leaving his speed to the dynamics, onto the gap's bottom within
// a second; a drop of 5 m is an ordinary landing, at no cost, back in the ground
// movement (class 3). No script errs.
TEST(RunDemo, shouldFallIntoTheGapUnderGravityAndLandUnhurt) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_gap_fall.txt";
    const std::string text = Read(path);
    const long release = WalkFrame(text, "keyup W"), last = release + 60;
    ASSERT_TRUE(release > 0 && last < 1000) << text;
    std::string out;
    ASSERT_EQ(RunScripted(path, last, "CC000431:103:301:302", "run-demo-gap-fall.out", out), 0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> health = ObjectFrames(log, mkdemo::kDemoHeroKey, "w103");
    const std::map<long, LoggedFrame> ids = ObjectFrames(log, mkdemo::kDemoHeroKey, "w301");
    const std::map<long, LoggedFrame> classes = ObjectFrames(log, mkdemo::kDemoHeroKey, "w302");
    ASSERT_EQ(ids.size(), size_t(last)) << log;
    ASSERT_EQ(classes.size(), size_t(last)) << log;
    ASSERT_EQ(health.size(), size_t(last)) << log;
    const float bottom = mkdemo::kDemoHeroStripMin.z - mkdemo::kDemoHeroDrop;
    const auto off = std::find_if(ids.begin(), ids.end(), [&](const auto &f) {
        return f.second.word == 1042 && classes.at(f.first).word == 4;
    });
    ASSERT_NE(off, ids.end()) << "he never left the ground: " << log;
    const auto down = std::find_if(off, ids.end(), [&](const auto &f) { return classes.at(f.first).word == 3; });
    ASSERT_NE(down, ids.end()) << "he never landed: " << log;
    constexpr long kOneSecond = 59;
    EXPECT_LT(down->first - off->first, kOneSecond) << "a fall of 5 m takes about 0.6 s under gravity";
    EXPECT_LT(off->second.y, mkdemo::kDemoHeroStripMin.y + 0.5f) << "he left at the edge";
    for (long f = down->first + 5; f <= last; ++f) {
        EXPECT_NEAR(ids.at(f).z, bottom, 0.05f) << "on the gap's bottom, frame " << f;
        EXPECT_EQ(classes.at(f).word, 3) << "frame " << f;
        EXPECT_EQ(health.at(f).word, 100) << "an ordinary landing costs nothing, frame " << f;
    }
}

// The demo hero jumps the gap and pays for a fall (the script
// tests/tools/data/demo_hero_gap_jump.txt, fixed 17 ms frames): Space on the
// run before the strip's edge takes him off (class 4: 1041, then 1042 in the
// air) across the gap to the far ledge, where he hangs (class 7, 1073) by his
// hands, the hang offset's height below its top; Space climbs him onto the
// ledge (class 3); run off the demo floor's far edge with the keys released
// in the air, he lands 7 m lower on the yard: a hard landing that costs 10 of
// his 100 hit points, back in the ground movement. No script errs.
TEST(RunDemo, shouldJumpTheGapCatchTheLedgeAndPayForAHardLanding) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_gap_jump.txt";
    const std::string text = Read(path);
    const long jump = WalkFrame(text, "keydown Space"), climb = WalkFrame(text, "keydown Space", jump + 1),
               run = WalkFrame(text, "keydown W", climb), release = WalkFrame(text, "keyup W", run);
    const long last = release + 120;
    ASSERT_TRUE(jump > 0 && jump < climb && climb < run && run < release && last < 1000) << text;
    std::string out;
    ASSERT_EQ(RunScripted(path, last, "CC000431:103:301:302", "run-demo-gap-jump.out", out), 0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> health = ObjectFrames(log, mkdemo::kDemoHeroKey, "w103");
    const std::map<long, LoggedFrame> ids = ObjectFrames(log, mkdemo::kDemoHeroKey, "w301");
    const std::map<long, LoggedFrame> classes = ObjectFrames(log, mkdemo::kDemoHeroKey, "w302");
    ASSERT_EQ(ids.size(), size_t(last)) << log;
    ASSERT_EQ(classes.size(), size_t(last)) << log;
    ASSERT_EQ(health.size(), size_t(last)) << log;
    const float top = mkdemo::kDemoHeroStripMin.z, far = mkdemo::kDemoHeroStripMin.y - mkdemo::kDemoHeroGapWidth;
    auto first = [&](long from, long to, int32_t cls, int32_t id) {
        for (long f = from; f < to; ++f)
            if (classes.at(f).word == cls && ids.at(f).word == id) return f;
        return -1L;
    };
    const long takeOff = first(jump, climb, 4, 1041), inAir = first(jump, climb, 4, 1042),
               hang = first(jump, climb, 7, 1073);
    ASSERT_GE(takeOff, 0) << "no take-off: " << log;
    ASSERT_GT(inAir, takeOff) << "never in the air: " << log;
    ASSERT_GT(hang, inAir) << "the far ledge never caught him: " << log;
    for (long f = inAir; f < hang; ++f) EXPECT_EQ(classes.at(f).word, 4) << "in flight, frame " << f;
    for (long f = hang + 10; f < climb; ++f) {
        EXPECT_EQ(ids.at(f).word, 1073) << "frame " << f;
        EXPECT_NEAR(ids.at(f).z, top - mkdemo::kDemoHeroClimbRise, 0.05f) << "hanging by the hands, frame " << f;
        EXPECT_GT(ids.at(f).y, far) << "on the gap's side of the far wall, frame " << f;
        EXPECT_LT(ids.at(f).y, far + 1.0f) << "at the far wall, frame " << f;
    }
    for (long f = run - 10; f < run; ++f) {
        EXPECT_EQ(classes.at(f).word, 3) << "climbed up, frame " << f;
        EXPECT_NEAR(ids.at(f).z, top, 0.05f) << "on the far ledge, frame " << f;
        EXPECT_LT(ids.at(f).y, far) << "beyond the gap, frame " << f;
        EXPECT_EQ(health.at(f).word, 100) << "frame " << f;
    }
    EXPECT_EQ(classes.at(release).word, 4) << "the keys go in the air";
    const float yard = top - mkdemo::kDemoHeroYardDrop;
    for (long f = last - 30; f <= last; ++f) {
        EXPECT_EQ(health.at(f).word, 90) << "the hard landing's cost, frame " << f;
        EXPECT_EQ(classes.at(f).word, 3) << "frame " << f;
        EXPECT_NEAR(ids.at(f).z, yard, 0.05f) << "on the yard, frame " << f;
        EXPECT_LT(ids.at(f).y, mkdemo::kDemoHeroYardEdge) << "frame " << f;
    }
}

// The companion follows the hero (the script
// tests/tools/data/demo_companion_follow.txt, fixed 17 ms frames): she stands
// where she starts while he stands beside her; when he runs off she goes
// after him (her run flag, bit 0 of word 410, set, and faster than her walk
// at some time), stays on the strip, and once he has stopped she stops too,
// within her arrival distance (word 94) of him. No script errs.
TEST(RunDemo, shouldMakeTheCompanionRunAfterTheHeroAndStopNearHim) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_companion_follow.txt";
    const std::string text = Read(path);
    const long run = WalkFrame(text, "keydown W"), release = WalkFrame(text, "keyup W"), last = release + 250;
    ASSERT_TRUE(run > 0 && run < release && last < 1000) << text;
    std::string out;
    char objects[64];
    std::snprintf(objects, sizeof objects, "CC000431,%X:410:94", mkdemo::kDemoCompanionKey);
    ASSERT_EQ(RunScripted(path, last, objects, "run-demo-companion.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    const std::map<long, LoggedFrame> flags = ObjectFrames(log, mkdemo::kDemoCompanionKey, "w410");
    const std::map<long, LoggedFrame> arrival = ObjectFrames(log, mkdemo::kDemoCompanionKey, "w94");
    ASSERT_EQ(hero.size(), size_t(last)) << log;
    ASSERT_EQ(flags.size(), size_t(last)) << log;
    ASSERT_EQ(arrival.size(), size_t(last)) << log;
    const MATH_tdst_Vector &start = mkdemo::kDemoCompanionStart;
    for (long f = 2; f < run; ++f) {
        EXPECT_NEAR(flags.at(f).x, start.x, 0.01f) << "standing while he stands, frame " << f;
        EXPECT_NEAR(flags.at(f).y, start.y, 0.01f) << "frame " << f;
    }
    constexpr long kSecond = 59;
    bool ran = false;
    for (long f = run; f + kSecond <= last; ++f) {
        const LoggedFrame &a = flags.at(f), &b = flags.at(f + kSecond);
        ran = ran || ((a.word & 1) && std::hypot(b.x - a.x, b.y - a.y) > 1.5f * mkdemo::kDemoCompanionWalkSpeed);
    }
    EXPECT_TRUE(ran) << "she ran after him: " << log;
    for (long f = 1; f <= last; ++f) {
        EXPECT_NEAR(flags.at(f).z, start.z, 0.05f) << "on the strip, frame " << f;
        EXPECT_GT(flags.at(f).y, mkdemo::kDemoHeroStripMin.y) << "frame " << f;
    }
    const LoggedFrame &her = flags.at(last), &him = hero.at(last);
    EXPECT_GT(start.y - her.y, 5.0f) << "she came a long way";
    const float stop = WordFloat(arrival.at(last).word);
    EXPECT_LE(std::hypot(her.x - him.x, her.y - him.y), stop + 0.1f) << "within her arrival distance " << stop;
    for (long f = last - kSecond; f <= last; ++f) {
        EXPECT_NEAR(flags.at(f).x, her.x, 0.01f) << "stopped, frame " << f;
        EXPECT_NEAR(flags.at(f).y, her.y, 0.01f) << "stopped, frame " << f;
    }
}

// Pixels of the hero's blue (his look's two shades, lit or shaded): blue well
// above red and green. Nothing else in the demo is that blue, and a golden's
// one per cent of mismatched pixels would let a hero gone from the picture pass.
int HeroBluePixels(const golden::Frame &frame) {
    int n = 0;
    for (uint32_t p : frame.pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        n += b > r + 60 && b > g + 30 ? 1 : 0;
    }
    return n;
}

// The pixels of the HUD's life gauge, drawn full in its red picture.
int LifeGaugePixels(const golden::Frame &frame) {
    int n = 0;
    for (uint32_t p : frame.pixels) {
        const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
        n += r > g + 120 && r > b + 120 ? 1 : 0;
    }
    return n;
}

// The demo hero draws his sword and swings it (the script
// tests/tools/data/demo_hero_sword.txt, fixed 17 ms frames), under the main
// camera, which follows him: after a tap of W the first click of the left
// button (pad button 2) draws the sword (mb_WeaponDrawn, word 27) into his hand, the
// second, half a second later, puts him into combat (class 10, word 302),
// whose first combo blow (598) swings it across his front: its event track arms
// the blade (mt_WeaponActive[0], word 235) for the cut and disarms it again
// within the action, his hand ahead of him in the cut's middle, as he steps
// into it. Print Screen in the swing saves the blade in its cut
// with its bright trail behind it and the HUD's life gauge, full, in its
// picture (golden "demo_sword_swing"). No script errs.
TEST(RunDemo, shouldDrawTheSwordAndSwingItWithItsTrail) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_hero_sword.txt";
    const std::string text = Read(path);
    const long draw = WalkFrame(text, "buttondown 1"), swing = WalkFrame(text, "buttondown 1", draw + 1),
               shot = WalkFrame(text, "keydown PrintScreen");
    const long last = swing + 90;
    ASSERT_TRUE(draw > 0 && swing - draw >= 29 && swing < shot && shot < last && last < 1000) << text;
    std::string out;
    ASSERT_EQ(RunScripted(path, last, "CC000431:27:302:235,057CC7FF", "run-demo-sword.out", out, kFullEffects), 0)
        << out;
    const std::string demo = DemoFolder();
    const std::string log = Read(demo + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    const std::map<long, LoggedFrame> drawn = ObjectFrames(log, mkdemo::kDemoHeroKey, "w27");
    const std::map<long, LoggedFrame> classes = ObjectFrames(log, mkdemo::kDemoHeroKey, "w302");
    const std::map<long, LoggedFrame> armed = ObjectFrames(log, mkdemo::kDemoHeroKey, "w235");
    const std::map<long, LoggedFrame> sword = ObjectFrames(log, mkdemo::kDemoHeroSwordKey);
    ASSERT_EQ(drawn.size(), size_t(last)) << log;
    ASSERT_EQ(classes.size(), size_t(last)) << log;
    ASSERT_EQ(armed.size(), size_t(last)) << log;
    ASSERT_EQ(sword.size(), size_t(last)) << log;
    constexpr int32_t kCombatClass = 10;
    constexpr long kResponse = 3; // a click reaches the pad and the hero's frame within a few frames
    for (long f = 1; f < draw; ++f) EXPECT_EQ(drawn.at(f).word, 0) << "sheathed before the first click, frame " << f;
    for (long f = draw + kResponse; f <= last; ++f) EXPECT_EQ(drawn.at(f).word, 1) << "drawn, frame " << f;
    for (long f = 1; f < swing; ++f) EXPECT_NE(classes.at(f).word, kCombatClass) << "frame " << f;
    long entered = -1;
    for (long f = swing; f <= swing + kResponse && entered < 0; ++f)
        if (classes.at(f).word == kCombatClass) entered = f;
    ASSERT_GE(entered, 0) << "the second click never started combat: " << log;
    for (long f = entered; f <= last; ++f) EXPECT_EQ(classes.at(f).word, kCombatClass) << "frame " << f;
    // Drawn, the sword hangs in his hand at his side.
    const LoggedFrame &hero = drawn.at(swing - 1), &held = sword.at(swing - 1);
    EXPECT_NEAR(held.z - hero.z, 0.95f, 0.05f) << "at his hand's height";
    EXPECT_NEAR(std::hypot(held.x - hero.x, held.y - hero.y), 0.35f, 0.05f) << "at his side";

    // The blade is armed once, for the cut, within the swing, and never outside it.
    long armedFrom = -1, armedTo = -1;
    for (const auto &[frame, f] : armed) {
        if (f.word == 1 && armedFrom < 0) armedFrom = frame;
        if (f.word == 1) armedTo = frame;
    }
    ASSERT_GT(armedFrom, entered) << "the blade never armed: " << log;
    for (long f = armedFrom; f <= armedTo; ++f) EXPECT_EQ(armed.at(f).word, 1) << "one cut, frame " << f;
    constexpr long kSlack = 2;
    EXPECT_NEAR(armedFrom - entered, mkdemo::kDemoHeroBladeOnFrame, kSlack);
    EXPECT_NEAR(armedTo + 1 - armedFrom, mkdemo::kDemoHeroBladeOffFrame - mkdemo::kDemoHeroBladeOnFrame, kSlack);
    EXPECT_LT(armedTo, last) << "disarmed within the action";
    // The cut sweeps the blade across his front: from his sword side to the other, and ahead of him (-y).
    const LoggedFrame &from = sword.at(armedFrom), &to = sword.at(armedTo);
    EXPECT_LT(to.x - from.x, -0.5f) << "across his front";
    EXPECT_LT(to.y, hero.y - 0.3f) << "ahead of him";
    // At the cut's middle his hand leads him, who has stepped into the blow, by its reach: the step taken off
    // the hand would leave it beside him and the blade short of an opponent in front.
    const long middle = armedFrom + (mkdemo::kDemoHeroBladeOffFrame - mkdemo::kDemoHeroBladeOnFrame) / 2;
    EXPECT_GT(drawn.at(middle).y - sword.at(middle).y, 0.3f) << "the hand ahead of him, frame " << middle;
    EXPECT_TRUE(shot > armedFrom && shot < armedTo) << "the screenshot is taken in the cut";

    ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP")) << out;
    golden::Frame frame;
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
    EXPECT_GE(HeroBluePixels(frame), 20) << "the hero is drawn";
    EXPECT_GE(LifeGaugePixels(frame), 40) << "the life gauge is drawn in its picture";
    EXPECT_TRUE(golden::MatchesGolden("demo_sword_swing", frame));
}

// The median luminance (0.2126 R + 0.7152 G + 0.0722 B, of 255) of a frame's pixels.
double MedianLuminance(const golden::Frame &frame) {
    std::vector<double> values;
    for (uint32_t pixel : frame.pixels)
        values.push_back(0.2126 * (pixel >> 16 & 0xFF) + 0.7152 * (pixel >> 8 & 0xFF) + 0.0722 * (pixel & 0xFF));
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// The demo as a newcomer sees it (tests/tools/data/demo_lit_tour.txt, fixed
// 17 ms frames, the profiles' full effects): the start, the hero running to
// the arena and the fight, each screenshot lit, its median luminance at least
// kLitFloor (the unlit demo's were 0: most of its pixels black; lit, about
// 99, 132 and 183 at 320 x 240). The fight's, whole, shows the hero, a
// soldier and the companion against the arena (golden "demo_arena_fight").
TEST(RunDemo, shouldShowALitSceneFromTheStartToTheFight) {
    constexpr double kLitFloor = 40.0;
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_lit_tour.txt";
    const std::string text = Read(path);
    const long start = WalkFrame(text, "keydown PrintScreen"), walking = WalkFrame(text, "keydown PrintScreen", start + 1),
               fight = WalkFrame(text, "keydown PrintScreen", walking + 1);
    ASSERT_TRUE(start > 0 && start < walking && walking < fight && fight < 1000) << text;
    std::string out;
    ASSERT_EQ(RunScripted(path, fight + 20, "CC000431", "run-demo-lit.out", out, kFullEffects), 0) << out;
    const std::string demo = DemoFolder();
    const struct Shot {
        const char *name;
        int index;
    } shots[] = {{"the start", 0}, {"the hero running", 1}, {"the fight", 2}};
    for (const Shot &shot : shots) {
        SCOPED_TRACE(shot.name);
        golden::Frame frame;
        ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame, shot.index, 320));
        EXPECT_GE(MedianLuminance(frame), kLitFloor);
        if (shot.index == 2) {
            EXPECT_GE(HeroBluePixels(frame), 60) << "the hero is drawn";
            EXPECT_TRUE(golden::MatchesGolden("demo_arena_fight", frame));
        }
    }
    EXPECT_FALSE(std::filesystem::exists(demo + "/Screenshot0003.BMP")) << "three presses, three screenshots";
}

// The demo's cinematic (tests/tools/data/demo_cinematic.txt, fixed 17 ms
// frames): D runs the hero into the cinematic spot; its trigger starts the
// scripted path, which carries the camera from its start to its end over its
// 4 s track while his controls are off (his word 449) and he stands (D stays
// down); at the end the trigger hands the camera back and his controls
// return (W runs him again); the cinematic plays once and no script errs.
TEST(RunDemo, shouldPlayTheCinematicWhenTheHeroWalksIntoItsSpotAndHandTheCameraBack) {
    const std::string path = std::string(VANTOR_SOURCE_DIR) + "/tests/tools/data/demo_cinematic.txt";
    const std::string text = Read(path);
    const long release = WalkFrame(text, "keyup D"), runAgain = WalkFrame(text, "keydown W", 100);
    ASSERT_TRUE(release > 0 && release < runAgain) << text;
    const long last = runAgain + 60;
    std::string out;
    const std::string objects = "CC000431:449,3E004010:0,3E004020:182,CC000403";
    ASSERT_EQ(RunScripted(path, last, objects, "run-demo-cinematic.out", out), 0) << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AI Error"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Demo: cinematic spot reached"), 1u) << log;
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey, "w449");
    const std::map<long, LoggedFrame> camera = ObjectFrames(log, AIModel_C_Key_Camera);
    const std::map<long, LoggedFrame> trigger = ObjectFrames(log, mkdemo::kDemoCineTriggerKey, "w0");
    const std::map<long, LoggedFrame> cine = ObjectFrames(log, mkdemo::kDemoCinePathKey, "w182");
    ASSERT_EQ(cine.size(), size_t(last)) << log;
    long start = 0, end = 0;
    for (const auto &[frame, f] : cine) {
        if (f.word == 1 && !start) start = frame;
        if (f.word == 0 && start && !end) end = frame;
    }
    ASSERT_GT(start, 0) << "the path never played: " << log;
    ASSERT_GT(end, start) << "the path never ended: " << log;
    EXPECT_LT(start, release) << "the spot is on the run";
    EXPECT_NEAR(double(end - start) * 0.017, mkdemo::kDemoCineFrames / 60.0, 0.1) << "the length of its track";
    EXPECT_EQ(trigger.at(start).word, 1) << "the trigger runs its target";
    EXPECT_EQ(trigger.at(end + 1).word, 0) << "and is armed no more once it ends";
    for (long f = start; f < end; ++f) {
        const LoggedFrame &c = camera.at(f), &p = cine.at(f);
        EXPECT_NEAR(c.x, p.x, 0.01f) << "the camera rides the path, frame " << f;
        EXPECT_NEAR(c.y, p.y, 0.01f) << "frame " << f;
        EXPECT_NEAR(c.z, p.z, 0.01f) << "frame " << f;
        EXPECT_EQ(hero.at(f).word, 0) << "controls locked, frame " << f;
        EXPECT_NEAR(hero.at(f).x, hero.at(start + 2).x, 0.01f) << "standing while D is down, frame " << f;
        EXPECT_NEAR(hero.at(f).y, hero.at(start + 2).y, 0.01f) << "frame " << f;
    }
    EXPECT_EQ(hero.at(start - 1).word, 1) << "controls before";
    EXPECT_EQ(hero.at(last).word, 1) << "and after";
    const MATH_tdst_Vector from = mkdemo::kDemoCinePathFrom, to = mkdemo::kDemoCinePathTo;
    EXPECT_LT(std::hypot(cine.at(start).x - from.x, cine.at(start).y - from.y), 0.5f) << "it starts at its start";
    EXPECT_LT(std::hypot(cine.at(end - 1).x - to.x, cine.at(end - 1).y - to.y), 0.1f) << "and ends at its end";
    EXPECT_GT(std::hypot(camera.at(last).x - to.x, camera.at(last).y - to.y), 1.0f) << "the camera is handed back";
    const float ran = std::hypot(hero.at(last).x - hero.at(runAgain).x, hero.at(last).y - hero.at(runAgain).y);
    EXPECT_GT(ran, 1.0f) << "the hero runs again after the hand-back";
    for (long f = end + 1; f <= last; ++f) EXPECT_EQ(cine.at(f).word, 0) << "it plays once, frame " << f;
}

// The sound listener's logged positions, by frame.
std::map<long, LoggedFrame> ListenerFrames(const std::string &log) {
    std::map<long, LoggedFrame> frames;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        LoggedFrame f{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld listener %f %f %f", &frame, &f.x, &f.y, &f.z) == 4)
            frames[frame] = f;
    }
    return frames;
}

// Shift+A walks the hero to his left, onto the rumble spot: its script sends
// the camera one shake, which the camera's shake track plays (word 58 set,
// the sight's jitter level, word 162, up to the full amplitude, half of it
// 0.1 s in as it fades in) and ends after its duration (word 58 clear again,
// the level left where its fade-out took it). The sound listener, made
// before any world loaded, stands at the origin on the first frame; the
// world change the level flow asks for on that frame runs the camera's
// activation, and from then on it is the camera: every frame where the
// camera is, and it moves as the camera follows the hero. No script errs.
TEST(RunDemo, shouldShakeTheCameraAtTheRumbleSpotAndHearFromWhereTheCameraIs) {
    TempFolder scripts;
    constexpr long kWalk = 60, kStop = 140, kLast = 320;
    std::ofstream(scripts / "input.txt") << kWalk << " keydown Left Shift\n"
                                         << kWalk << " keydown A\n"
                                         << kStop << " keyup A\n"
                                         << kStop << " keyup Left Shift\n";
    std::string out;
    ASSERT_EQ(RunScripted(scripts / "input.txt", kLast, "CC000403:58:162,CC000431,listener", "run-demo-rumble.out", out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_EQ(Count(log, "Demo: rumble spot reached"), 1u) << log;
    const std::map<long, LoggedFrame> active = ObjectFrames(log, AIModel_C_Key_Camera, "w58");
    const std::map<long, LoggedFrame> level = ObjectFrames(log, AIModel_C_Key_Camera, "w162");
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    const std::map<long, LoggedFrame> listener = ListenerFrames(log);
    ASSERT_EQ(active.size(), size_t(kLast)) << log;
    ASSERT_EQ(level.size(), size_t(kLast)) << log;
    ASSERT_EQ(listener.size(), size_t(kLast)) << log;

    long start = 0, end = 0;
    for (const auto &[frame, f] : active) {
        if (f.word == 1 && !start) start = frame;
        if (f.word == 0 && start && !end) end = frame;
    }
    ASSERT_GT(start, kWalk) << "no shake started: " << log;
    ASSERT_GT(end, start) << "the shake never ended: " << log;
    const LoggedFrame &reached = hero.at(start);
    EXPECT_LE(std::hypot(reached.x - DEMO_C_RumbleSpotCenter.x, reached.y - DEMO_C_RumbleSpotCenter.y),
              DEMO_C_RumbleSpotReach + 0.1f)
        << "on the spot";
    constexpr double kFrame = 0.017;
    EXPECT_NEAR(double(end - start) * kFrame, DEMO_C_Rumble.f_Duration, 2 * kFrame) << "its duration";
    for (long f = end; f <= kLast; ++f) EXPECT_EQ(active.at(f).word, 0) << "once, frame " << f;
    float highest = 0.0f;
    for (long f = start; f < end; ++f) highest = std::max(highest, WordFloat(level.at(f).word));
    EXPECT_NEAR(highest, DEMO_C_Rumble.f_Sight, 1e-4f) << "the full amplitude";
    const long fadingIn = start + long(std::lround(0.1 / kFrame));
    EXPECT_NEAR(WordFloat(level.at(fadingIn).word), DEMO_C_Rumble.f_Sight / 2, DEMO_C_Rumble.f_Sight / 8)
        << "half of it a tenth of a second in";

    const LoggedFrame &before = listener.at(1);
    EXPECT_EQ(std::hypot(before.x, before.y, before.z), 0.0f) << "no object yet on the first frame";
    for (long frame = 2; frame <= kLast; ++frame) {
        const LoggedFrame &heard = listener.at(frame), &camera = active.at(frame);
        EXPECT_NEAR(heard.x, camera.x, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(heard.y, camera.y, 1e-3f) << "frame " << frame;
        EXPECT_NEAR(heard.z, camera.z, 1e-3f) << "frame " << frame;
    }
    const LoggedFrame &first = listener.at(2), &last = listener.at(kLast);
    EXPECT_GT(std::hypot(first.x, first.y, first.z), 10.0f) << "behind the hero, away from the origin";
    EXPECT_GT(std::hypot(last.x - first.x, last.y - first.y), 0.5f) << "it moved with the camera";
}

// The level flow enters the default start map on the first frame (before the
// first frame's object line) and, once the front-end trigger has counted its
// runs, the front-end map a few frames later (the change's countdown).
// Leaving the start world removes the fight's combat manager, whose clean-up
// sets GlobalState's fights word back to 0. The
// run steps fixed 17 ms frames, as every scripted run: on the wall clock the
// game's timers and the sound's pace follow the machine's load.
TEST(RunDemo, shouldEnterTheStartMapAtOnceAndTheFrontEndMapOnlyAfterTheTriggersRuns) {
    struct Case {
        const char *name;
        int frames;
        bool frontEnd;
    } cases[] = {{"one frame short of the trigger", DEMO_C_FrontEndTriggerRun - 1, false},
                 {"past the trigger", DEMO_C_FrontEndTriggerRun + 20, true}};
    // GlobalState's fights word, set by the combat manager's start: its
    // clean-up, run as the manager goes with the start world, sets it back.
    char fights[32];
    std::snprintf(fights, sizeof fights, "%X:76", AIModel_C_Key_GlobalState);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(c.frames) +
                              " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=3E000020," + fights,
                          "run-demo-maps.out", out),
                  0)
            << out;
        EXPECT_NE(out.find("vantor-launcher: the game ended normally"), std::string::npos) << out;
        const std::string log = Read(DemoFolder() + "/QOR.LOG");
        const size_t start = log.find("Level flow: entering map 0B015CEA\r\n");
        ASSERT_NE(start, std::string::npos) << log;
        EXPECT_LT(start, log.find("[OBJ] frame 1 ")) << "on the first frame: " << log;
        const size_t frontEnd = log.find("Level flow: entering map 0E00016C\r\n");
        const std::map<long, LoggedFrame> fightsWord = ObjectFrames(log, AIModel_C_Key_GlobalState, "w76");
        ASSERT_TRUE(fightsWord.count(DEMO_C_FrontEndTriggerRun - 1)) << log;
        EXPECT_EQ(fightsWord.at(DEMO_C_FrontEndTriggerRun - 1).word, 1) << "the fight is on in the start world";
        if (!c.frontEnd) {
            EXPECT_EQ(frontEnd, std::string::npos) << log;
            EXPECT_EQ(Count(log, "Level flow: entering map "), 1u) << "one map entered: " << log;
            continue;
        }
        EXPECT_EQ(fightsWord.rbegin()->first, c.frames) << "the persistent world's GlobalState stays";
        EXPECT_EQ(fightsWord.rbegin()->second.word, 0) << "the start world left, the manager's clean-up ran";
        ASSERT_NE(frontEnd, std::string::npos) << log;
        const std::string triggerFrame = "[OBJ] frame " + std::to_string(DEMO_C_FrontEndTriggerRun) + " ";
        EXPECT_GT(frontEnd, log.find(triggerFrame)) << "not before the trigger's frame: " << log;
        EXPECT_EQ(Count(log, "Level flow: entering map "), 2u) << "the front end stays, its reset kept the flow's map: " << log;
        EXPECT_EQ(log.find("AI script error"), std::string::npos) << log;
        EXPECT_EQ(log.find("[SND] Error"), std::string::npos) << "both maps have their sound bank: " << log;
    }
}

// A wave file as OpenAL Soft's wave driver writes it (plain or extensible
// PCM): its format and its samples, interleaved; false when it is none.
struct Wave {
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0;
    std::vector<int16_t> samples;
};

bool ReadWave(const std::string &bytes, Wave &wave) {
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") || bytes.compare(8, 4, "WAVE")) return false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id = bytes.substr(at, 4);
        const size_t size = WordAt(bytes, at + 4), body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            uint16_t halves[8];
            std::memcpy(halves, bytes.data() + body, 16);
            wave.channels = halves[1];
            wave.rate = WordAt(bytes, body + 4);
            wave.bits = halves[7];
        }
        if (id == "data") {
            // The driver may end before it writes the final size: the file's end bounds the data.
            const size_t count = std::min(size, bytes.size() - body) / 2;
            wave.samples.resize(count);
            std::memcpy(wave.samples.data(), bytes.data() + body, count * 2);
            return wave.rate != 0;
        }
        at = body + size + (size & 1);
    }
    return false;
}

// A headless demo run heard through OpenAL Soft's wave-file driver, 16-bit
// stereo at 44.1 kHz, for FRAMES frames (PREFIX adds to the environment):
// the log has no error and the capture is read into wave.
void RunCaptured(int frames, const std::string &prefix, const std::string &outName, Wave &wave) {
    TempFolder folder;
    const std::string capture = folder / "capture.wav", conf = folder / "alsoft.conf";
    std::ofstream(conf) << "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n\n[wave]\nfile = "
                        << capture << "\n";
    std::string out;
    ASSERT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(frames) +
                          " ALSOFT_DRIVERS=wave ALSOFT_CONF='" + conf + "' " + prefix,
                      outName, out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    EXPECT_EQ(log.find("[SND] Error"), std::string::npos) << "the sound data loads and plays cleanly: " << log;
    ASSERT_TRUE(ReadWave(Read(capture), wave)) << "no capture: " << out;
    ASSERT_EQ(wave.rate, 44100u);
    ASSERT_EQ(wave.channels, 2u);
    ASSERT_EQ(wave.bits, 16u);
}

// How often the game's log last said its sound output ran dry (0 when it never did).
size_t OutputRanDry(const std::string &log) {
    const std::string line = "[SND] The output ran dry ";
    const size_t at = log.rfind(line);
    return at == std::string::npos ? 0 : std::stoul(log.substr(at + line.size()));
}

// Tones in a capture's left channel, over 100 ms windows every 50 ms.
struct Tones {
    const Wave &wave;
    size_t window = wave.rate / 10, step = wave.rate / 20;
    static constexpr double kAbsent = 750.0; // a tone the demo's data lacks
    // Every tone of the demo's music and effect is far louder (-12 and -6 dBFS).
    static constexpr double kFloorDb = -30.0;

    size_t Frames() const { return wave.samples.size() / 2; }
    double Level(size_t first, size_t count, double hz) const {
        return audio_test::Decibels(audio_test::ToneLevel(wave.samples, 0, first, count, hz, wave.rate));
    }
    bool StandsOut(size_t first, size_t count, double hz) const {
        return Level(first, count, hz) > Level(first, count, kAbsent) + 20.0;
    }
    // The tone stands out at floorDb or louder. The floor matters: in the
    // output's dither alone (a step of 16 bits either way, which fills the
    // capture before the music and wherever a loaded machine leaves a gap)
    // one tone beats another by 20 dB in a window now and then.
    bool Sounds(size_t first, size_t count, double hz, double floorDb) const {
        return StandsOut(first, count, hz) && Level(first, count, hz) >= floorDb;
    }
    // The first frames of the windows the tone sounds in, at floorDb or louder.
    std::vector<size_t> Heard(double hz, double floorDb) const {
        std::vector<size_t> heard;
        for (size_t first = 0; first + window <= Frames(); first += step)
            if (Sounds(first, window, hz, floorDb)) heard.push_back(first);
        return heard;
    }
    double Seconds(size_t frames) const { return double(frames) / double(wave.rate); }
    // How long the tone is heard from frame `from` to `to`, 10 ms at a time:
    // a piece counts when the tone is there at floorDb or louder and stronger
    // than `other`. The gaps a busy machine leaves in the output count for
    // nothing, so a sound that is late is still heard for its whole length.
    double HeardSeconds(double hz, double other, double floorDb, size_t from, size_t to) const {
        const size_t piece = wave.rate / 100;
        size_t pieces = 0;
        for (size_t first = from; first + piece <= std::min(to, Frames()); first += piece)
            if (Level(first, piece, hz) >= floorDb && Level(first, piece, hz) > Level(first, piece, other)) ++pieces;
        return Seconds(pieces * piece);
    }
};

// The output's dither alone (30 s of single steps either way, as the driver
// writes it before the music starts and in the gaps a loaded machine leaves)
// holds none of the demo's tones at the level the checks hear them.
TEST(RunDemo, shouldHearNoToneInTheOutputsDither) {
    Wave wave;
    wave.rate = 44100;
    wave.channels = 2;
    wave.bits = 16;
    uint32_t seed = 12345;
    wave.samples.resize(size_t(wave.rate) * 30 * 2);
    for (int16_t &sample : wave.samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = int16_t(int(seed >> 16) % 3 - 1);
    }
    const Tones tones{wave};
    std::vector<double> all = {mkdemo::kDemoEffectTone};
    for (const auto &part : mkdemo::kDemoMusicTones) all.insert(all.end(), std::begin(part), std::end(part));
    for (double hz : all) EXPECT_TRUE(tones.Heard(hz, Tones::kFloorDb).empty()) << hz << " Hz";
}

// 900 frames: all in the start map, which the demo leaves only at the
// front-end trigger's 1000th run. The root's first run starts the
// music (a theme of two-track multitrack parts); from then to the game's end
// the capture is never quiet (every second above -30 dBFS), the first part's
// two tones stand 20 dB above a tone the data lacks, and the 1 kHz effect of
// the root's 120th run sounds once, for its half second.
TEST(RunDemo, shouldPlayTheMusicFromTheStartAndTheEffectOnceIntoTheGamesOutput) {
    Wave wave;
    RunCaptured(900, "", "run-demo-sound.out", wave);
    if (HasFatalFailure()) return;
    const Tones tones{wave};
    const size_t rate = wave.rate, frames = tones.Frames(), window = tones.window, step = tones.step;
    using audio_test::Decibels;
    // The music starts with its first part's first tone; the output dithers,
    // so it ends at the last frame where a channel passes 1% of full scale.
    size_t start = 0, end = frames;
    while (start + window <= frames && !tones.Sounds(start, window, mkdemo::kDemoMusicTones[0][0], Tones::kFloorDb))
        start += step;
    auto quiet = [&](size_t frame, int limit) {
        return std::abs(wave.samples[2 * frame]) <= limit && std::abs(wave.samples[2 * frame + 1]) <= limit;
    };
    // The window holds the music's first sample: it starts there.
    while (start < frames && quiet(start, 1)) ++start;
    while (end > start && quiet(end - 1, 327)) --end;
    ASSERT_GT(end, start + rate) << "the music plays for more than a second";
    // The game closes its worlds and most modules before the sound engine
    // closes its output, which goes on writing on the clock meanwhile: a
    // loaded machine stretches that end to most of a second.
    EXPECT_LT(frames - end, rate) << "it plays until the game closes its output";
    // Silences over 1 ms, as runs [first, last).
    std::vector<std::pair<size_t, size_t>> silences;
    for (size_t frame = start, run = 0; frame < end; ++frame) {
        run = quiet(frame, 1) ? run + 1 : 0;
        if (run == rate / 1000 + 1) silences.push_back({frame + 1 - run, frame + 1});
        else if (run > rate / 1000 + 1) silences.back().second = frame + 1;
    }
    // The first part's tones, in its first window that no gap cuts (where the output ran dry, below).
    auto cut = [&](size_t first) {
        return std::any_of(silences.begin(), silences.end(),
                           [&](const auto &s) { return s.first < first + window && s.second > first; });
    };
    size_t first = start + step;
    while (first + window < start + rate && cut(first)) first += step;
    for (double hz : mkdemo::kDemoMusicTones[0]) EXPECT_TRUE(tones.StandsOut(first, window, hz)) << hz << " Hz";

    for (size_t first = start; first + rate <= end; first += rate / 2)
        for (int channel : {0, 1})
            EXPECT_GT(Decibels(audio_test::Rms(wave.samples, channel, first, rate)), -30.0)
                << "the second from " << double(first - start) / double(rate) << " s, channel " << channel;
    // No silence (within a step of zero) over 1 ms, but where the output ran
    // dry: the capture driver plays at the clock's pace, and a renderer tick
    // the system holds off for longer than the output's queue (40 ms) leaves
    // one gap on a busy machine, which the game counts in its log.
    size_t longest = 0;
    for (const auto &[from, to] : silences) longest = std::max(longest, to - from);
    RecordProperty("longest_silence_frames", int(longest));
    RecordProperty("silences_over_1ms", int(silences.size()));
    const size_t dry = OutputRanDry(Read(DemoFolder() + "/QOR.LOG"));
    RecordProperty("output_ran_dry", int(dry));
    std::string where;
    for (const auto &[from, to] : silences)
        where += " " + std::to_string((from - start) * 1000 / rate) + "+" + std::to_string((to - from) * 1000 / rate);
    EXPECT_LE(silences.size(), dry) << "runs of silence over 1 ms (ms from the start + length:" << where << ", the end at "
                                    << (end - start) * 1000 / rate << "), and only " << dry << " the output ran dry";

    // The effect's windows: the first to the last one its tone stands out in.
    // The music is streamed, the effect is not: on a busy machine the effect
    // can sound before the music's first data came.
    const std::vector<size_t> heard = tones.Heard(mkdemo::kDemoEffectTone, Tones::kFloorDb);
    ASSERT_FALSE(heard.empty()) << "the effect is never heard";
    EXPECT_NEAR(tones.Seconds(heard.back() - heard.front()), mkdemo::kDemoEffectSeconds, 0.15)
        << "once, for its half second";
}

// Past the front-end trigger the map change starts the logo run, and the
// front-end map's load waits while the logo and then the closing movie play
// to their ends. Print Screen on the frame of the load saves the logo's
// picture over the kept screen; the capture holds the logo's English tone
// for its second, then the closing movie's, and no other language's track.
TEST(RunDemo, shouldShowTheLogoAndPlayItsToneThenTheClosingMoviesIntoTheGamesOutput) {
    const int shot = DEMO_C_FrontEndTriggerRun + 5;
    TempFolder scripts;
    std::ofstream(scripts / "input.txt") << shot << " keydown PrintScreen\n" << shot + 1 << " keyup PrintScreen\n";
    Wave wave;
    RunCaptured(shot + 20, "VANTOR_FRAME_TIME_US=17000 VANTOR_INPUT_SCRIPT='" + scripts / "input.txt" + "'",
                "run-demo-logo.out", wave);
    if (HasFatalFailure()) return;
    const std::string demo = DemoFolder();
    const std::string log = Read(demo + "/QOR.LOG");
    EXPECT_NE(log.find("Demo: front-end page P_CreateProfile shown\r\n"), std::string::npos) << log;
    ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP"));
    golden::Frame frame;
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
    EXPECT_TRUE(golden::MatchesGolden("demo_logo_movie", frame));

    // The movies' tones play at -6 dBFS, louder than any of the music's (-12 dBFS).
    constexpr double kMovieFloorDb = -9.0;
    const Tones tones{wave};
    const mkdemo::DemoMovie &logo = mkdemo::kDemoMovies[0], &closing = mkdemo::kDemoMovies[1];
    const std::vector<size_t> logoHeard = tones.Heard(logo.tones[0], kMovieFloorDb),
                              closingHeard = tones.Heard(closing.tones[0], kMovieFloorDb);
    ASSERT_FALSE(logoHeard.empty()) << "the logo's tone is never heard";
    ASSERT_FALSE(closingHeard.empty()) << "the closing movie's tone is never heard";
    // Each movie's tone lasts its second, heard whole between a window before
    // the first one it stands out in and one after the last.
    const size_t from = logoHeard.front() - std::min(logoHeard.front(), tones.window),
                 to = closingHeard.back() + 2 * tones.window;
    EXPECT_NEAR(tones.HeardSeconds(logo.tones[0], closing.tones[0], kMovieFloorDb, from, to), 1.0, 0.2);
    EXPECT_NEAR(tones.HeardSeconds(closing.tones[0], logo.tones[0], kMovieFloorDb, from, to), 1.0, 0.2);
    EXPECT_GT(closingHeard.front(), logoHeard.back()) << "the closing movie after the logo";
    EXPECT_LT(tones.Seconds(closingHeard.front() - logoHeard.back()), 0.5) << "at once after it";
    // While they play (the music stands paused) no other language's track is heard.
    for (const mkdemo::DemoMovie *movie : {&logo, &closing})
        for (size_t track = 1; track < std::size(movie->tones); ++track)
            for (size_t first : tones.Heard(movie->tones[track], kMovieFloorDb))
                EXPECT_FALSE(first >= logoHeard.front() && first <= closingHeard.back())
                    << movie->name << ", track " << track << " at " << tones.Seconds(first) << " s";
}

// The title start's runs: the game's own order from the start-up sequence
// through the title page, on fixed 17 ms frames with scripted input. The
// start-up movies run on those frames; the title's fade-in runs on the real
// clock while the frames go on counting, so the scripts leave room: the front
// end's first page is up by frame 120 or so, and the first key comes at frame 200.
// GlobalState's saved words (the checkpoint's entry and map and the options
// word) are logged every frame.
constexpr uint32_t kGlobalStateKey = AIModel_C_Key_GlobalState;
constexpr uint32_t kSavedWords[] = {0, 68, 63}; // in the order the save stores them

// An input script of key presses (two frames each) and mouse clicks, written
// in frame order by its user.
struct InputScript {
    std::ofstream out;
    explicit InputScript(const std::string &path) : out(path) {}
    void Press(long frame, const std::string &key) {
        out << frame << " keydown " << key << "\n" << frame + 1 << " keyup " << key << "\n";
    }
    void Hold(long frame, const std::string &key, long frames) {
        out << frame << " keydown " << key << "\n" << frame + frames << " keyup " << key << "\n";
    }
    // A name typed from frame on, capitals with Shift; answers the frame after it.
    long Type(long frame, const std::string &text) {
        for (char c : text) {
            const bool capital = c >= 'A' && c <= 'Z';
            if (capital) out << frame++ << " keydown Left Shift\n";
            Press(frame, std::string(1, char(std::toupper(static_cast<unsigned char>(c)))));
            frame += 2;
            if (capital) out << frame++ << " keyup Left Shift\n";
        }
        return frame;
    }
    // The pointer from the window's corner by (dx, dy) of the pointer's own units, and a left click.
    void Click(long frame, int dx, int dy) {
        out << frame << " motion -1000 -1000\n" << frame + 1 << " motion " << dx << " " << dy << "\n";
        out << frame + 4 << " buttondown 1\n" << frame + 5 << " buttonup 1\n";
    }
};

// The words of object key as the object log gave them at its last logged frame.
std::map<uint32_t, long> LastWords(const std::string &log, uint32_t key, const uint32_t (&words)[3]) {
    std::map<uint32_t, long> last;
    for (uint32_t word : words) {
        const std::map<long, LoggedFrame> frames = ObjectFrames(log, key, ("w" + std::to_string(word)).c_str());
        if (!frames.empty()) last[word] = frames.rbegin()->second.word;
    }
    return last;
}

// The title start run with the script, for frames frames, the hero and GlobalState's saved words logged.
int RunTitle(const std::string &prefix, const std::string &script, long frames, const std::string &outName,
             std::string &out) {
    char hero[16];
    std::snprintf(hero, sizeof hero, "%X", mkdemo::kDemoHeroKey);
    std::string logged = hero;
    for (uint32_t word : kSavedWords) {
        char entry[32];
        std::snprintf(entry, sizeof entry, ",%X:%u", kGlobalStateKey, word);
        logged += entry;
    }
    return RunDemo(prefix + " VANTOR_DEMO_START=title VANTOR_FRAME_TIME_US=17000 VANTOR_EXIT_AFTER_FRAMES=" +
                       std::to_string(frames) + " VANTOR_OBJECT_LOG=" + logged + " VANTOR_INPUT_SCRIPT='" + script +
                       "'",
                   outName, out);
}

// Run 1's frames: the profile typed and made, New Game on the main menu, a
// run up the strip into the checkpoint, "Yes" on the save question, the save
// page's shot, a click on its Save button with the new row chosen, the
// result box's answer, and the game resumed to the end.
constexpr long kTyping = 200, kNewGame = 260, kRun = 330, kYes = 480, kSavePageShot = 520, kSaveClick = 530,
               kResultAnswer = 640, kRunOneEnd = 710;
// The Save button's place in the pointer's units from the window's corner (320 x 240).
constexpr int kSaveButtonX = 84, kSaveButtonY = 303;

void WriteRunOneScript(const std::string &path) {
    InputScript input(path);
    input.Press(input.Type(kTyping, "Demo1"), "Return");
    input.Press(kNewGame, "Return");
    input.Hold(kRun, "W", 60);
    input.Press(kYes, "Return");
    input.Press(kSavePageShot, "PrintScreen");
    input.Click(kSaveClick, kSaveButtonX, kSaveButtonY);
    input.Press(kResultAnswer, "Return");
}

// Run 1 on a fresh title-start folder: the profile, the new game, the
// checkpoint's save box and the save; with golden, the save page's shot
// against the golden image. The saved game is the save block behind the
// shell's header: "SAV4", the save point's position (18 for id 244), the
// block's CRC and size; in the block the save point's id, GlobalState's
// options word as the caller's value and, in the variable part, GlobalState's
// saved words as the game ended with them.
void ExpectRunOne(const std::string &prefix, const std::string &script, bool golden) {
    std::string out;
    ASSERT_EQ(RunTitle(WithLook(prefix, golden), script, kRunOneEnd, "run-demo-title-save.out", out), 0) << out;
    EXPECT_NE(out.find("vantor-launcher: the game ended normally"), std::string::npos) << out;
    const std::string demo = DemoFolder();
    const std::string log = Read(demo + "/QOR.LOG");
    EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
    const size_t title = log.find("Level flow: entering map 0E00016C");
    const size_t game = log.find("Level flow: entering map 0B00A848");
    ASSERT_NE(title, std::string::npos) << "the start-up sequence asked for the title map: " << log;
    ASSERT_NE(game, std::string::npos) << "New Game led to the new-game map: " << log;
    EXPECT_LT(title, game);
    EXPECT_TRUE(std::filesystem::exists(demo + "/Profiles/Demo1/Profile.DAT")) << log;
    const std::string save = Read(demo + "/Profiles/Demo1/Save0.SAV");
    ASSERT_EQ(save.size(), 36u + 36220u) << log;
    EXPECT_FALSE(std::filesystem::exists(demo + "/Profiles/Demo1/Save1.SAV")) << "one save";
    EXPECT_EQ(save.substr(0, 4), "SAV4");
    EXPECT_EQ(WordAt(save, 4), 18u) << "the position of save point 244";
    EXPECT_EQ(WordAt(save, 28), CRC32_Compute(CRC32_Table(), save.data() + 36, 36220));
    EXPECT_EQ(WordAt(save, 32), 36220u);
    EXPECT_EQ(WordAt(save, 36), 244u) << "the save point's id";
    const std::map<uint32_t, long> words = LastWords(log, kGlobalStateKey, kSavedWords);
    ASSERT_EQ(words.size(), std::size(kSavedWords)) << log;
    EXPECT_EQ(WordAt(save, 44), uint32_t(words.at(63))) << "the options word is the caller's value";
    for (size_t i = 0; i < std::size(kSavedWords); ++i)
        EXPECT_EQ(WordAt(save, 52 + 4 * i), uint32_t(words.at(kSavedWords[i]))) << "saved word " << kSavedWords[i];
    EXPECT_EQ(words.at(0), mkdemo::kDemoCheckpointEntry) << "the checkpoint's entry";
    EXPECT_EQ(uint32_t(words.at(68)), DEMO_C_NewGameMap) << "the checkpoint's map";
    const size_t rest = 52 + 4 * std::size(kSavedWords), room = 200 - 4 * std::size(kSavedWords);
    EXPECT_EQ(save.substr(rest, room), std::string(room, '\0')) << "nothing else in the variable part";
    ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP")) << out;
    if (!golden) return;
    golden::Frame frame;
    ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
    EXPECT_TRUE(golden::MatchesGolden("demo_save_page", frame));
}

// Run 2's frames, on Run 1's profiles: Select on the profile page (Demo1,
// the only profile, chosen), Load game on the main menu, Load on the load
// page with the save's row chosen; the new-game map is entered well before
// the end.
constexpr long kSelect = 200, kLoadGame = 230, kLoad = 260, kRunTwoEnd = 400;
// The buttons in the pointer's units from the window's corner: the profile
// page's Select (the load page's Load is where the save page's Save is) and
// the main menu's Load game.
constexpr int kSelectX = 203, kSelectY = 303, kLoadGameX = 224, kLoadGameY = 116;

void WriteRunTwoScript(const std::string &path) {
    InputScript input(path);
    input.Click(kSelect, kSelectX, kSelectY);
    input.Click(kLoadGame, kLoadGameX, kLoadGameY);
    input.Click(kLoad, kSaveButtonX, kSaveButtonY);
}

// Run 3's frames: as Run 2 up to a first Load on the first row (Save0.SAV,
// damaged), OK on the load's error box, the second row (Save1.SAV) chosen
// and Load again.
constexpr long kErrorAnswer = 320, kSecondRow = 340, kSecondLoad = 360, kRunThreeEnd = 500;
constexpr int kSecondRowX = 84, kSecondRowY = 88;

void WriteRunThreeScript(const std::string &path) {
    InputScript input(path);
    input.Click(kSelect, kSelectX, kSelectY);
    input.Click(kLoadGame, kLoadGameX, kLoadGameY);
    input.Click(kLoad, kSaveButtonX, kSaveButtonY);
    input.Press(kErrorAnswer, "Return");
    input.Click(kSecondRow, kSecondRowX, kSecondRowY);
    input.Click(kSecondLoad, kSaveButtonX, kSaveButtonY);
}

// The hero's last logged place is on the checkpoint, away from the level's start.
void ExpectTheHeroOnTheCheckpoint(const std::string &log) {
    const std::map<long, LoggedFrame> hero = ObjectFrames(log, mkdemo::kDemoHeroKey);
    ASSERT_FALSE(hero.empty()) << log;
    const LoggedFrame &end = hero.rbegin()->second;
    EXPECT_NEAR(end.x, mkdemo::kDemoCheckpointAt.x, 0.5f) << "on the checkpoint";
    EXPECT_NEAR(end.y, mkdemo::kDemoCheckpointAt.y, 0.5f) << "on the checkpoint";
    EXPECT_GT(std::hypot(end.x - mkdemo::kDemoHeroStart.x, end.y - mkdemo::kDemoHeroStart.y), 3.0f)
        << "not at the level's start";
}

// The title start made, saved and loaded: Run 1, then Run 2 on Run 1's
// profiles (run-demo keeps them when asked) loads the save from the title:
// the load puts GlobalState's saved words back as the file holds them, and
// the map change to the checkpoint's map at its entry puts the hero on the
// checkpoint, not at the level's start. Run 3: a damaged save is refused
// (the title stays) beside a good copy that then loads, neither file
// touched; a damaged player profile is refused at its choice and the default
// profile stays as it was. The first Run 1 plays on an X server (headless
// where xvfb-run is missing); the profiles it makes keep its effects, all
// off, for Runs 2 and 3, which look at no picture. Last, Run 1 again headless, with
// the full effects, for its save page's golden image.
TEST(RunDemo, shouldSaveAtTheCheckpointFromTheTitleAndLoadItBack) {
    TempFolder scripts;
    WriteRunOneScript(scripts / "one.txt");
    WriteRunTwoScript(scripts / "two.txt");
    WriteRunThreeScript(scripts / "three.txt");
    const bool xServer = std::system("command -v xvfb-run >/dev/null") == 0;
    {
        SCOPED_TRACE(xServer ? "run 1, on an X server" : "run 1, headless");
        ExpectRunOne(xServer ? "env -u SDL_VIDEODRIVER xvfb-run -a -n 151 -s '-screen 0 1280x1024x24' env"
                             : "env -u DISPLAY",
                     scripts / "one.txt", false);
    }
    if (HasFatalFailure()) return;
    const std::string demo = DemoFolder();
    const std::string save = Read(demo + "/Profiles/Demo1/Save0.SAV");
    {
        SCOPED_TRACE("run 2");
        std::string out;
        ASSERT_EQ(RunTitle("env -u DISPLAY VANTOR_DEMO_KEEP_PROFILES=1", scripts / "two.txt", kRunTwoEnd,
                           "run-demo-title-load.out", out),
                  0)
            << out;
        const std::string log = Read(demo + "/QOR.LOG");
        EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
        EXPECT_EQ(Read(demo + "/Profiles/Demo1/Save0.SAV"), save) << "the load leaves the file as it was";
        const size_t title = log.find("Level flow: entering map 0E00016C");
    const size_t game = log.find("Level flow: entering map 0B00A848");
        ASSERT_NE(game, std::string::npos) << "the load led to the checkpoint's map: " << log;
        EXPECT_LT(title, game);
        // The frame the load restored the words: all three as the file holds them.
        std::map<long, std::map<uint32_t, long>> byFrame;
        for (uint32_t word : kSavedWords)
            for (const auto &[frame, f] : ObjectFrames(log, kGlobalStateKey, ("w" + std::to_string(word)).c_str()))
                byFrame[frame][word] = f.word;
        bool restored = false;
        for (const auto &[frame, words] : byFrame) {
            bool all = words.size() == std::size(kSavedWords);
            for (size_t i = 0; all && i < std::size(kSavedWords); ++i)
                all = uint32_t(words.at(kSavedWords[i])) == WordAt(save, 52 + 4 * i);
            restored |= all;
        }
        EXPECT_TRUE(restored) << "GlobalState's saved words equal the file's at the load: " << log;
        ExpectTheHeroOnTheCheckpoint(log);
    }
    {
        SCOPED_TRACE("run 3, a damaged save beside a good copy");
        std::string damaged = save;
        damaged[100] = char(damaged[100] ^ 0xFF); // a byte of the block: the CRC no longer matches
        std::ofstream(demo + "/Profiles/Demo1/Save0.SAV", std::ios::binary) << damaged;
        std::ofstream(demo + "/Profiles/Demo1/Save1.SAV", std::ios::binary) << save;
        std::string out;
        ASSERT_EQ(RunTitle("env -u DISPLAY VANTOR_DEMO_KEEP_PROFILES=1", scripts / "three.txt", kRunThreeEnd,
                           "run-demo-title-damaged.out", out),
                  0)
            << out;
        const std::string log = Read(demo + "/QOR.LOG");
        // The shell's reason, which the front end shows as "LoadFailed_InvalidData".
        const size_t refused =
            log.find("[Error] PCHD_LoadGame() - Invalid game data ('" + demo + "/Profiles/Demo1/Save0.SAV')");
        ASSERT_NE(refused, std::string::npos) << log;
        EXPECT_EQ(Count(log, "[Error]"), 1u) << "the damaged save alone: " << log;
        const size_t game = log.find("Level flow: entering map 0B00A848");
        ASSERT_NE(game, std::string::npos) << "the good copy loaded: " << log;
        EXPECT_LT(refused, game) << "still on the title after the refused load";
        EXPECT_EQ(Count(log, "Level flow: entering map 0B00A848"), 1u) << log;
        EXPECT_EQ(Read(demo + "/Profiles/Demo1/Save0.SAV"), damaged) << "both files unchanged";
        EXPECT_EQ(Read(demo + "/Profiles/Demo1/Save1.SAV"), save) << "both files unchanged";
        ExpectTheHeroOnTheCheckpoint(log);
    }
    {
        SCOPED_TRACE("run 3, a damaged profile");
        const std::string defaults = Read(demo + "/Profiles/DefaultProfile.DAT");
        std::string profile = Read(demo + "/Profiles/Demo1/Profile.DAT");
        ASSERT_GT(profile.size(), 40u);
        profile[40] = char(profile[40] ^ 0xFF); // a byte of the first chunk
        std::ofstream(demo + "/Profiles/Demo1/Profile.DAT", std::ios::binary) << profile;
        std::string out;
        ASSERT_EQ(RunTitle("env -u DISPLAY VANTOR_DEMO_KEEP_PROFILES=1", scripts / "two.txt", kLoadGame,
                           "run-demo-title-profile.out", out),
                  0)
            << out;
        const std::string log = Read(demo + "/QOR.LOG");
        // The front end's "ProfileLoadError" box comes with this line.
        EXPECT_NE(log.find("[Error] Profile load failed -> using default options"), std::string::npos) << log;
        EXPECT_EQ(Read(demo + "/Profiles/DefaultProfile.DAT"), defaults) << "the default profile as it was";
    }
    {
        SCOPED_TRACE("run 1, headless, against the golden image");
        ExpectRunOne("env -u DISPLAY", scripts / "one.txt", true);
    }
    if (!xServer) GTEST_SKIP() << "xvfb-run is missing: run scripts/setup";
}

// The first front-end page of a fresh title-start folder: with no profile to
// choose, the title map opens on the profile-creation page once the start-up
// sequence has played its intro movies; Print Screen saves it. Headless
// frames are compared with a golden image; on a real X window (xvfb-run) the
// window's one mode gives another size, so the run, its log and its
// screenshot are checked there.
TEST(RunDemo, shouldShowTheFirstFrontEndPage) {
    struct Case {
        const char *name, *prefix;
        bool golden;
    } cases[] = {
        {"headless", "env -u DISPLAY", true},
        {"on an X server", "env -u SDL_VIDEODRIVER xvfb-run -a -n 131 -s '-screen 0 1280x1024x24' env", false},
    };
    constexpr long kShot = kTyping - 10;
    TempFolder scripts;
    InputScript(scripts / "input.txt").Press(kShot, "PrintScreen");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.golden && std::system("command -v xvfb-run >/dev/null")) GTEST_SKIP() << "xvfb-run is missing: run scripts/setup";
        std::string out;
        ASSERT_EQ(RunTitle(WithLook(c.prefix, c.golden), scripts / "input.txt", kShot + 10, "run-demo-front-end.out", out),
                  0)
            << out;
        const std::string demo = DemoFolder();
        const std::string log = Read(demo + "/QOR.LOG");
        EXPECT_NE(log.find("Level flow: entering map 0E00016C"), std::string::npos) << log;
        EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
        ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP")) << out;
        if (!c.golden) continue;
        golden::Frame frame;
        ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
        EXPECT_TRUE(golden::MatchesGolden("demo_front_end", frame));
    }
}

// On the title-start front end's first page the player types a profile name
// and Enter: the profile is made and chosen and the main menu comes up (Print
// Screen saves it: headless against a golden image, on an X server only the
// run, its log and the shot); Enter on its focused New Game sends the menu
// message to the owner of the main-menu overlay page, the title page, which
// starts the new game: the new-game map is entered, once.
TEST(RunDemo, shouldCreateAProfileAndSendNewGameFromTheMainMenu) {
    struct Case {
        const char *name, *prefix;
        bool golden;
    } cases[] = {
        {"headless", "env -u DISPLAY", true},
        {"on an X server", "env -u SDL_VIDEODRIVER xvfb-run -a -n 141 -s '-screen 0 1280x1024x24' env", false},
    };
    constexpr long kShot = kNewGame - 20, kEnd = kRun;
    TempFolder scripts;
    {
        InputScript input(scripts / "input.txt");
        input.Press(input.Type(kTyping, "Alice1"), "Return");
        input.Press(kShot, "PrintScreen");
        input.Press(kNewGame, "Return");
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.golden && std::system("command -v xvfb-run >/dev/null")) GTEST_SKIP() << "xvfb-run is missing: run scripts/setup";
        std::string out;
        ASSERT_EQ(RunTitle(WithLook(c.prefix, c.golden), scripts / "input.txt", kEnd, "run-demo-main-menu.out", out), 0)
            << out;
        const std::string demo = DemoFolder();
        const std::string log = Read(demo + "/QOR.LOG");
        EXPECT_TRUE(std::filesystem::exists(demo + "/Profiles/Alice1/Profile.DAT")) << log;
        const size_t title = log.find("Level flow: entering map 0E00016C");
        const size_t game = log.find("Level flow: entering map 0B00A848");
        ASSERT_NE(game, std::string::npos) << "New Game led to the new-game map: " << log;
        EXPECT_LT(title, game);
        EXPECT_EQ(Count(log, "Level flow: entering map 0B00A848"), 1u) << "New Game alone: " << log;
        EXPECT_EQ(log.find("[Error]"), std::string::npos) << log;
        ASSERT_TRUE(std::filesystem::exists(demo + "/Screenshot0000.BMP")) << out;
        if (!c.golden) continue;
        golden::Frame frame;
        ASSERT_NO_FATAL_FAILURE(LoadScreenshot(demo, frame));
        EXPECT_TRUE(golden::MatchesGolden("demo_main_menu", frame));
    }
}

// The boss start (VANTOR_DEMO_START=boss, fixed 17 ms frames): the hero draws
// his sword at the first click and strikes at every click after, 0.4 s apart,
// where he stands. The demo's trigger equips and starts the antagonist, who
// talks his way through his stages; it summons and materialises a double
// whenever none is summoned and his stage waits for one (1, 3, 5). The hero's
// blows kill each double (two blows for its one hit point: the first stuns),
// whose death moves the stages on; the third's opens the vulnerable phase
// (stage 6, word 41 set), in which the trigger brings him before the hero,
// whose next blow is the final one (word 19, stage 7); with the defeat track
// armed and the hero's controls back, four more counted blows (word 0) defeat
// him: his defeat track tells the listener, which logs it once, and ends the
// fight (stage 8). His stages pass 0 to 8 in order; three doubles appear, each
// dead (behaviour 7) before the next appears; no script errs and no model
// asks for an action its kit lacks.
TEST(RunDemo, shouldFightTheDoublesAndDefeatTheAntagonist) {
    constexpr long kFrames = 2000, kDraw = 30, kFirstBlow = 60, kBlowEvery = 24; // 24 frames of 17 ms: 0.4 s
    const std::string script = DemoFolder() + "-input.txt";
    {
        std::ofstream input(script);
        for (long frame = kDraw; frame < kFrames; frame = frame == kDraw ? kFirstBlow : frame + kBlowEvery)
            input << frame << " buttondown 1\n" << frame + 4 << " buttonup 1\n";
    }
    char objects[64];
    std::snprintf(objects, sizeof objects, "%X:56:39:41:19:0,*%X:23:25", mkdemo::kDemoBossAntagonistKey,
                  Morrak_Boss_C_ModelKey);
    std::string out;
    ASSERT_EQ(RunDemo("env -u DISPLAY VANTOR_DEMO_START=boss VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(kFrames) +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=" + objects + " VANTOR_INPUT_SCRIPT='" +
                          script + "'",
                      "run-demo-boss.out", out),
              0)
        << out;
    const std::string log = Read(DemoFolder() + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_EQ(log.find("AI Error: Undefine Action needed"), std::string::npos) << "every action is in the kit: " << log;

    // The antagonist's words by frame, and where in the log each frame's line lies.
    std::map<long, std::map<int, long>> him;
    std::map<long, size_t> lineAt;
    // Each double's hit points and behaviour by frame, by the number the log gives it (the template, far below,
    // left out).
    std::map<unsigned, std::map<long, std::map<int, long>>> doubles;
    for (size_t at = log.find("[OBJ] frame "); at != std::string::npos; at = log.find("[OBJ] frame ", at + 1)) {
        long frame = 0;
        unsigned key = 0, id = 0;
        MATH_tdst_Vector p{};
        if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld 0x%X %f %f %f", &frame, &key, &p.x, &p.y, &p.z) == 5 &&
            key == mkdemo::kDemoBossAntagonistKey) {
            him[frame] = LineWords(log, at);
            lineAt[frame] = at;
        } else if (std::sscanf(log.c_str() + at, "[OBJ] frame %ld *0x%X#%u %f %f %f", &frame, &key, &id, &p.x, &p.y,
                               &p.z) == 6 &&
                   p.z > -1.0f) {
            doubles[id][frame] = LineWords(log, at);
        }
    }
    ASSERT_EQ(him.size(), size_t(kFrames)) << log;

    std::vector<long> stages;
    for (const auto &[frame, words] : him)
        if (stages.empty() || stages.back() != words.at(56)) stages.push_back(words.at(56));
    EXPECT_EQ(stages, (std::vector<long>{0, 1, 2, 3, 4, 5, 6, 7, 8})) << "the stages in order, to the fight's end";

    long vulnerableFrom = -1, finalBlow = -1, beaten = -1, over = -1;
    for (const auto &[frame, words] : him) {
        const long stage = words.at(56);
        if (stage < 6) {
            EXPECT_EQ(words.at(41), 0) << "not vulnerable before stage 6, frame " << frame;
        }
        if (stage == 6 && words.at(41) == 1 && vulnerableFrom < 0) vulnerableFrom = frame;
        if (stage == 6 && words.at(19) == 1 && finalBlow < 0) finalBlow = frame;
        if (stage == 7 && beaten < 0) beaten = frame;
        if (stage == 8 && over < 0) over = frame;
    }
    ASSERT_GT(vulnerableFrom, 0) << "vulnerable in stage 6";
    // A blow can land on the frame the phase opens: the hurt test reads the
    // vulnerable word his phase track set earlier in that frame.
    EXPECT_GE(finalBlow, vulnerableFrom) << "a blow in the vulnerable phase is the final one";
    ASSERT_GT(beaten, finalBlow) << "the final blow beats him";
    ASSERT_GT(over, beaten);
    EXPECT_EQ(him.at(over).at(0), 4) << "four counted blows after the final one defeat him";
    EXPECT_EQ(him.at(over).at(19), 1);
    EXPECT_EQ(him.at(over).at(39), 0) << "the defeat track's last step";

    EXPECT_EQ(Count(log, "Demo: antagonist defeated"), 1u) << log;
    const size_t defeated = log.find("Demo: antagonist defeated");
    ASSERT_NE(defeated, std::string::npos);
    EXPECT_GT(defeated, lineAt.at(beaten)) << "told after the final blow";
    EXPECT_LT(defeated, lineAt.at(over)) << "told before the fight's end";

    // The doubles in the order they appear: each dies (behaviour 7) before the next appears.
    ASSERT_EQ(doubles.size(), 3u) << log;
    std::vector<std::pair<long, long>> lives; // first frame, first frame dead
    for (const auto &[id, frames] : doubles) {
        EXPECT_EQ(frames.begin()->second.at(23), mkdemo::kDemoBossDoubleHitPoints) << "double #" << id;
        long dead = -1;
        for (const auto &[frame, words] : frames)
            if (words.at(25) == 7) {
                dead = frame;
                break;
            }
        lives.push_back({frames.begin()->first, dead});
    }
    std::sort(lives.begin(), lives.end());
    for (size_t i = 0; i < lives.size(); ++i) {
        EXPECT_GT(lives[i].second, lives[i].first) << "double " << i << " dies";
        if (i + 1 < lives.size()) {
            EXPECT_LT(lives[i].second, lives[i + 1].first) << "before double " << i + 1;
        }
    }
    EXPECT_LT(lives.back().second, vulnerableFrom) << "the third's death opens the vulnerable phase";
}

TEST(RunDemo, shouldStopAtOnceOnADisplayThatCannotBeOpened) {
    std::string out;
    EXPECT_EQ(RunDemo("env -u SDL_VIDEODRIVER DISPLAY=:9876", "run-demo-no-display.out", out), 1) << out;
    EXPECT_NE(out.find("run-demo: cannot open the X display \":9876\""), std::string::npos) << out;
    EXPECT_EQ(out.find("vantor-launcher"), std::string::npos) << "nothing was started: " << out;
}

// Random play: a seeded stream of the default bindings' presses and releases
// (every bound key but Escape, whose pause page would take the rest of the
// keys as menu choices, and the three mouse buttons), now and then a mouse
// move, over the frames given. A small xorshift generator of our own, so a
// seed plays the same on any machine.
class RandomPlay {
public:
    explicit RandomPlay(uint32_t seed) : m_state(seed * 2654435761u + 1u) {}

    std::string Script(long frames) {
        static const char *const kInputs[] = {
            "W",     "A",      "S",     "D",     "Up",   "Left",   "Down",       "Right",    "Left Shift", "Keypad .",
            "Space", "Right Ctrl", "C", "Keypad 1", "E", "Keypad 0", "Q",         "End",      "F",          "Delete",
            "R",     "Right Shift", "X", "#1",   "#2",   "#3"};
        constexpr size_t kCount = std::size(kInputs);
        bool down[kCount] = {};
        std::string script;
        for (long frame = 1; frame < frames; ++frame) {
            // About a change every six frames: keys stay down for a while and several are held at once.
            if (Next() % 6 == 0) {
                const size_t i = Next() % kCount;
                const std::string input = kInputs[i];
                const bool button = input[0] == '#';
                script += std::to_string(frame) + (button ? (down[i] ? " buttonup " : " buttondown ") + input.substr(1)
                                                          : (down[i] ? " keyup " : " keydown ") + input) +
                          "\n";
                down[i] = !down[i];
            }
            if (Next() % 20 == 0)
                script += std::to_string(frame) + " motion " + std::to_string(int(Next() % 41) - 20) + " " +
                          std::to_string(int(Next() % 21) - 10) + "\n";
        }
        return script;
    }

private:
    uint32_t Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    uint32_t m_state;
};

// 3,000 fixed frames (51 s of game time) of random play, for a few seeds:
// the hero's behaviours play only actions his kit holds, so no script errs,
// and the game ends normally (no crash, no error code).
class RandomPlayRun : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RandomPlayRun, shouldNeverStopTheHerosScriptsNorCrash) {
    constexpr long kFrames = 3000;
    TempFolder scripts;
    const std::string script = RandomPlay(GetParam()).Script(kFrames);
    ASSERT_EQ(script, RandomPlay(GetParam()).Script(kFrames)) << "a seed plays the same every time";
    ASSERT_NE(script, RandomPlay(GetParam() + 1).Script(kFrames));
    ASSERT_GT(Count(script, "keydown "), 100u) << script;
    ASSERT_GT(Count(script, "buttondown "), 10u) << script;
    std::ofstream(scripts / "random.txt") << script;
    std::string out;
    EXPECT_EQ(RunDemo("env -u DISPLAY VANTOR_EXIT_AFTER_FRAMES=" + std::to_string(kFrames) +
                          " VANTOR_FRAME_TIME_US=17000 VANTOR_OBJECT_LOG=CC000431 VANTOR_INPUT_SCRIPT='" +
                          scripts / "random.txt" + "'",
                      "run-demo-random-" + std::to_string(GetParam()) + ".out", out),
              0)
        << out;
    EXPECT_NE(out.find("vantor-launcher: the game ended normally"), std::string::npos) << out;
    const std::string demo = DemoFolder();
    const std::string log = Read(demo + "/QOR.LOG");
    EXPECT_EQ(log.find("script error"), std::string::npos) << log;
    EXPECT_FALSE(std::filesystem::exists(demo + "/QORError.DAT"));
    EXPECT_NE(log.find("[OBJ] frame 900 "), std::string::npos) << "the hero played through the start map: " << log;
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomPlayRun, ::testing::Values(1u, 2u, 3u));

} // namespace
