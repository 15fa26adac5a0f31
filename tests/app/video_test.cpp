#include "app/video.h"
#include "platform/video/video_writer.h"
#include "support/log_capture.h"
#include "support/temp_folder.h"
#include "video_env_fakes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFD02020, kGreen = 0xFF20D020, kBlue = 0xFF2020D0;

// The strongest channel of an A8R8G8B8 pixel, as one of the three colours.
uint32_t Nearest(uint32_t pixel) {
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return r > g && r > b ? kRed : g > b ? kGreen : kBlue;
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
}

std::vector<uint8_t> MovieBytes(int width, int height, const std::vector<uint32_t> &colours) {
    plat::video::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = colours;
    std::string reason;
    std::vector<uint8_t> bytes = plat::video::WriteMovie(spec, &reason);
    EXPECT_FALSE(bytes.empty()) << reason;
    return bytes;
}

void WaitMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

class Movies : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_folder / "Intersti");
        m_world.movieFolder = m_folder.Path() + "/";
        ResetVideoFakes(m_world);
    }
    void TearDown() override {
        PCVideoIntro::Delete();
        if (VIDEO_gb_Playing) {
            VIDEO_Close();
            VIDEO_Step();
        }
        EXPECT_FALSE(g_videoFakes.callOffMainThread);
    }

    void Write(const std::string &name, int width, int height, const std::vector<uint32_t> &colours) {
        WriteBytes(m_folder / name, MovieBytes(width, height, colours));
    }
    void Set(const VideoFakeWorld &world) {
        std::lock_guard<std::mutex> guard(g_videoFakes.lock);
        g_videoFakes.world = world;
    }
    // Steps on the main thread until the movie ends (bounded).
    static void PlayToEnd() {
        for (int i = 0; i < 2000 && VIDEO_gb_Playing; ++i) {
            VIDEO_Step();
            WaitMs(1);
        }
    }
    // Steps until a picture was drawn.
    static void StepToFirstPicture() {
        for (int i = 0; i < 2000 && g_videoFakes.lastDraw.count == 0 && VIDEO_gb_Playing; ++i) {
            VIDEO_Step();
            WaitMs(1);
        }
    }

    TempFolder m_folder;
    VideoFakeWorld m_world;
};

TEST_F(Movies, quadAndTextureFollowTheMovieAndScreenSizes) {
    const struct {
        int width, height, screenWidth, screenHeight;
        bool anySize;
        float left, top, right, bottom;
        int textureWidth;
        float u;
    } cases[] = {
        {640, 480, 800, 600, true, 0, 0, 800, 600, 640, 1.0f},
        {512, 384, 800, 600, true, 64, 48, 736, 552, 512, 1.0f},
        {800, 600, 800, 600, true, 0, 0, 800, 600, 800, 1.0f},
        {512, 384, 640, 480, false, 64, 48, 576, 432, 1024, 0.5f},
        {640, 480, 640, 480, false, 0, 0, 640, 480, 1024, 0.625f},
    };
    for (const auto &c : cases) {
        const std::string name = "size_" + std::to_string(c.width) + ".int";
        Write(name, c.width, c.height, {kRed, kRed});
        m_world.screenWidth = c.screenWidth;
        m_world.screenHeight = c.screenHeight;
        m_world.anySizeTextures = c.anySize;
        ResetVideoFakes(m_world);
        VIDEO_PlayByName(name.c_str(), false, false, 0);
        StepToFirstPicture();
        const VideoFakeDraw &draw = g_videoFakes.lastDraw;
        ASSERT_EQ(draw.count, 1) << name;
        EXPECT_EQ(draw.textureWidth, c.textureWidth) << name;
        EXPECT_EQ(draw.quad[0].x, c.left) << name;
        EXPECT_EQ(draw.quad[0].y, c.top) << name;
        EXPECT_EQ(draw.quad[2].x, c.right) << name;
        EXPECT_EQ(draw.quad[2].y, c.bottom) << name;
        EXPECT_FLOAT_EQ(draw.quad[1].u, c.u) << name;
        EXPECT_EQ(draw.quad[3].u, 0.0f) << name;
        EXPECT_EQ(Nearest(draw.firstPixel), kRed) << name;
        PlayToEnd();
        EXPECT_FALSE(VIDEO_gb_Playing) << name;
    }
    EXPECT_EQ(VIDEO_TextureSide(4096), 0);
    EXPECT_EQ(VIDEO_TextureSide(4095), 4096);
}

TEST_F(Movies, aMovieThatEndsResumesSoundsAndScriptTimeAndRestartsTheFadeButVisionsDoNot) {
    const struct {
        const char *name;
        bool restart;
    } cases[] = {{"Cine_001.int", true}, {"Vis_002.int", false}, {"qor_in", false}, {"Intersti\\Inter_03.int", true}};
    for (const auto &c : cases) {
        Write(c.name[0] == 'I' ? "Intersti/Inter_03.int" : c.name, 64, 48, {kRed, kGreen, kBlue});
        ResetVideoFakes(m_world);
        VIDEO_PlayByName(c.name, false, false, 0);
        PlayToEnd();
        ASSERT_FALSE(VIDEO_gb_Playing) << c.name;
        EXPECT_EQ(g_videoFakes.drawnColours.size(), 3u) << c.name;
        EXPECT_EQ(CountVideoCalls("PauseSounds"), 1) << c.name;
        EXPECT_EQ(CountVideoCalls("PauseScriptTime"), 1) << c.name;
        EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1) << c.name;
        EXPECT_EQ(CountVideoCalls("ResumeScriptTime"), 1) << c.name;
        EXPECT_EQ(CountVideoCalls("RestartScreenEffect"), c.restart ? 1 : 0) << c.name;
        EXPECT_EQ(CountVideoCalls("PlayLoopEndSound"), 0) << c.name;
    }
}

// A movie ends with its sound: audio that a late thread fed behind the
// picture plays out first, and a device that stops taking it holds the
// movie no longer than a picture that stays away would.
TEST_F(Movies, aMovieEndsOnceItsSoundHasPlayedOut) {
    Write("Cine_001.int", 64, 48, {kRed, kGreen, kBlue});
    m_world.soundPlaying = true;
    ResetVideoFakes(m_world);
    VIDEO_PlayByName("Cine_001.int", false, false, 0);
    for (int i = 0; i < 2000 && g_videoFakes.drawnColours.size() < 3; ++i) {
        VIDEO_Step();
        WaitMs(1);
    }
    ASSERT_EQ(g_videoFakes.drawnColours.size(), 3u);
    // Its three pictures last 120 ms; steps go on for 300 ms after the last.
    const auto last = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - last < std::chrono::milliseconds(300)) {
        VIDEO_Step();
        WaitMs(1);
    }
    EXPECT_TRUE(VIDEO_gb_Playing) << "the sound still plays";
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 0);
    m_world.soundPlaying = false;
    Set(m_world);
    VIDEO_Step();
    EXPECT_FALSE(VIDEO_gb_Playing) << "the sound has played out";
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1);

    m_world.soundPlaying = true;
    ResetVideoFakes(m_world);
    VIDEO_PlayByName("Cine_001.int", false, false, 0);
    const auto start = std::chrono::steady_clock::now();
    while (VIDEO_gb_Playing && std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        VIDEO_Step();
        WaitMs(1);
    }
    EXPECT_FALSE(VIDEO_gb_Playing) << "a sound that never plays out does not hold the movie";
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1);
}

// While every frame steps a fixed time, a movie the frames step runs on that
// frame clock: a picture is due by the clock whatever the real time between
// steps, and the movie ends with its last picture without waiting for the
// device to take its sound (the device's pace is the real time's).
TEST_F(Movies, aMovieTheFramesStepRunsOnTheFixedFrameClock) {
    Write("Cine_001.int", 64, 48, {kRed, kGreen, kBlue}); // 25 pictures a second
    m_world.frameClock = 10.0;
    m_world.soundPlaying = true;
    ResetVideoFakes(m_world);
    VIDEO_PlayByName("Cine_001.int", false, false, 0);
    VIDEO_Step();
    ASSERT_EQ(g_videoFakes.drawnColours.size(), 1u);
    WaitMs(100);
    VIDEO_Step();
    EXPECT_EQ(g_videoFakes.drawnColours.size(), 1u) << "real time passed, the frame clock stood still";
    for (int step = 1; step <= 2; ++step) {
        m_world.frameClock = 10.0 + 0.05 * step;
        Set(m_world);
        VIDEO_Step();
        EXPECT_EQ(g_videoFakes.drawnColours.size(), size_t(step + 1)) << "one picture a 50 ms frame";
    }
    EXPECT_TRUE(VIDEO_gb_Playing);
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 0);
    m_world.frameClock = 10.15;
    Set(m_world);
    VIDEO_Step();
    EXPECT_FALSE(VIDEO_gb_Playing) << "over with its last picture, its sound still playing";
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1);
}

TEST_F(Movies, numberedRequestsNameTheirKindsFile) {
    Write("Intersti/Inter_03.int", 64, 48, {kGreen});
    VIDEO_PlayNumbered(2, 3, false, false, 0);
    PlayToEnd();
    EXPECT_EQ(g_videoFakes.drawnColours, std::vector<uint32_t>{g_videoFakes.lastDraw.firstPixel});
    EXPECT_EQ(Nearest(g_videoFakes.lastDraw.firstPixel), kGreen);
    ResetVideoFakes(m_world);
    VIDEO_PlayNumbered(3, 1, false, false, 0);
    EXPECT_FALSE(VIDEO_gb_Playing);
}

TEST_F(Movies, scriptRequestsPlayTheTrackOfTheirKind) {
    for (const char *name : {"Vis_005.int", "Cine_007.int", "Intersti/Inter_03.int", "e3_end.int"})
        Write(name, 64, 48, {kRed});
    const struct {
        int kind, number, textLanguage;
        const char *file; // a file request when set
        int32_t result, track; // track -1: nothing plays
    } cases[] = {
        {0, 5, 4, nullptr, 1, 0}, {1, 7, 4, nullptr, 1, 4}, {2, 3, 4, nullptr, 1, 0},
        {3, 1, 4, nullptr, 0, -1}, {-1, 1, 4, nullptr, 0, -1}, {0, 0, 7, "e3_end.int", 1, 2},
    };
    for (const auto &c : cases) {
        m_world.language = 1; // the movie's own choice would be track 1
        m_world.textLanguage = c.textLanguage;
        ResetVideoFakes(m_world);
        const int32_t result = c.file ? VIDEO_RequestFile(c.file, false, false)
                                      : VIDEO_RequestNumbered(c.kind, c.number, false, false);
        EXPECT_EQ(result, c.result) << c.kind;
        EXPECT_EQ(bool(VIDEO_gb_Playing), c.track >= 0) << c.kind;
        PlayToEnd();
        EXPECT_EQ(g_videoFakes.soundTrack, c.track) << c.kind;
    }
}

TEST_F(Movies, skippableMoviesIgnoreTheButtonsForTheirFirstSecond) {
    std::vector<uint32_t> colours(50, kBlue);
    Write("long.int", 64, 48, colours);
    for (bool skippable : {false, true}) {
        m_world.gameTime = 10.0f;
        m_world.skipButton = true;
        ResetVideoFakes(m_world);
        VIDEO_PlayByName("long.int", skippable, false, 0);
        VIDEO_Step();
        m_world.gameTime = 10.9f;
        Set(m_world);
        VIDEO_Step();
        EXPECT_TRUE(VIDEO_gb_Playing) << skippable;
        m_world.gameTime = 11.0f;
        Set(m_world);
        VIDEO_Step();
        EXPECT_EQ(VIDEO_gb_Playing, !skippable);
        if (!skippable) {
            VIDEO_Close();
            VIDEO_Step();
        }
        EXPECT_EQ(CountVideoCalls("ResumeScriptTime"), 1);
    }
}

TEST_F(Movies, stoppingTheLoadingLoopPlaysItsEndSound) {
    Write("loop.int", 64, 48, {kRed, kGreen});
    VIDEO_PlayByName("loop.int", false, true, 0);
    // Twice through the movie: it goes on from its start.
    for (int i = 0; i < 2000 && g_videoFakes.drawnColours.size() < 4; ++i) {
        VIDEO_Step();
        WaitMs(1);
    }
    ASSERT_TRUE(VIDEO_gb_Playing);
    ASSERT_GE(g_videoFakes.drawnColours.size(), 4u);
    EXPECT_EQ(Nearest(g_videoFakes.drawnColours[2]), kRed);
    VIDEO_Close();
    VIDEO_Step();
    EXPECT_FALSE(VIDEO_gb_Playing);
    EXPECT_EQ(CountVideoCalls("PlayLoopEndSound"), 1);
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1);
}

TEST_F(Movies, deactivationFreezesThePictureAndReactivationGoesOn) {
    Write("colours.int", 64, 48, {kRed, kGreen, kBlue});
    VIDEO_PlayByName("colours.int", false, false, 0);
    StepToFirstPicture();
    VIDEO_Suspend();
    for (int i = 0; i < 100; ++i) {
        VIDEO_Step();
        WaitMs(1);
    }
    EXPECT_TRUE(VIDEO_gb_Playing);
    EXPECT_EQ(g_videoFakes.drawnColours.size(), 1u);
    EXPECT_TRUE(g_videoFakes.soundPaused) << "the sound stands still with the picture";
    VIDEO_Resume();
    for (int i = 0; i < 2000 && g_videoFakes.drawnColours.size() < 2; ++i) {
        VIDEO_Step();
        WaitMs(1);
    }
    EXPECT_FALSE(g_videoFakes.soundPaused) << "and goes on with it";
    PlayToEnd();
    EXPECT_EQ(g_videoFakes.drawnColours.size(), 3u);
}

TEST_F(Movies, theLanguagePicksTheTrackUnlessTheRequestNamesOne) {
    Write("talk.int", 64, 48, {kRed});
    const struct {
        int language, requested, track;
    } cases[] = {{0, -1, 0}, {1, -1, 1}, {2, -1, 4}, {3, -1, 2}, {4, -1, 3}, {2, 0, 0}};
    for (const auto &c : cases) {
        m_world.language = c.language;
        m_world.musicVolume = 0.5f;
        ResetVideoFakes(m_world);
        VIDEO_PlayByName("talk.int", false, false, c.requested);
        PlayToEnd();
        EXPECT_EQ(g_videoFakes.soundTrack, c.track) << c.language << " " << c.requested;
        EXPECT_EQ(g_videoFakes.soundVolume, 0.5f);
    }
}

TEST_F(Movies, damagedFilesAndUnsafeNamesAreRefused) {
    std::vector<uint8_t> good = MovieBytes(64, 48, {kRed, kGreen});
    std::vector<uint8_t> cut(good.begin(), good.begin() + 40);
    std::vector<uint8_t> flipped = good;
    for (size_t i = 0; i < 64 && i < flipped.size(); ++i) flipped[i] = uint8_t(~flipped[i]);
    const std::string text = "This is not a movie.\n";
    const std::string playlist = "#EXTM3U\n#EXTINF:1,\n" + (m_folder / "good.int") + "\n";
    WriteBytes(m_folder / "good.int", good);
    WriteBytes(m_folder / "cut.int", cut);
    WriteBytes(m_folder / "flipped.int", flipped);
    WriteBytes(m_folder / "text.int", std::vector<uint8_t>(text.begin(), text.end()));
    WriteBytes(m_folder / "list.int", std::vector<uint8_t>(playlist.begin(), playlist.end()));
    for (const char *name : {"cut.int", "flipped.int", "text.int", "list.int", "missing.int"}) {
        LogCapture log;
        ResetVideoFakes(m_world);
        VIDEO_PlayByName(name, false, false, 0);
        VIDEO_Step();
        EXPECT_FALSE(VIDEO_gb_Playing) << name;
        const std::string line = "[Error] VIDEO_Load() - Unable to open the movie \"" + m_world.movieFolder + name + "\": ";
        EXPECT_NE(log.Text().find(line), std::string::npos) << log.Text();
        EXPECT_EQ(g_videoFakes.calls, (std::vector<std::string>{"PauseSounds", "ResumeSounds"})) << name;
    }
    std::string tooLong(64, 'a');
    for (const std::string &name : {std::string("../good.int"), std::string("Intersti\\..\\..\\good.int"),
                                    m_folder / "good.int", tooLong}) {
        VIDEO_PlayByName(name.c_str(), false, false, 0);
        EXPECT_FALSE(VIDEO_gb_Playing) << name;
    }
}

TEST_F(Movies, aTextureThatCannotBeMadeEndsTheMovie) {
    Write("colours.int", 64, 48, {kRed, kGreen, kBlue});
    m_world.textureFails = true;
    ResetVideoFakes(m_world);
    VIDEO_PlayByName("colours.int", false, false, 0);
    PlayToEnd();
    EXPECT_FALSE(VIDEO_gb_Playing);
    EXPECT_EQ(g_videoFakes.debugLines, std::vector<std::string>{"VIDEO_Load(): Unable to create textures\n"});
    EXPECT_EQ(CountVideoCalls("Draw"), 1);
    EXPECT_EQ(CountVideoCalls("ResumeSounds"), 1);
}

TEST_F(Movies, theLogoRunPlaysTheLogoThenTheClosingMovieToItsEnd) {
    Write("qorlogo.int", 64, 48, {kRed, kRed, kRed, kRed, kRed, kRed});
    Write("qor_out.int", 64, 48, {kBlue, kBlue, kBlue});
    PCVideoIntro::OpenLogoMovies();
    PCVideoIntro::StartThread();
    EXPECT_TRUE(PCVideoIntro::IsThreadActive());
    // The logo is on the screen when the run starts, however late the thread.
    {
        std::lock_guard<std::mutex> guard(g_videoFakes.lock);
        EXPECT_GT(g_videoFakes.lastDraw.count, 0);
        EXPECT_EQ(Nearest(g_videoFakes.lastDraw.firstPixel), kRed);
    }
    PCVideoIntro::StartThread(); // map changes ask every frame; the run goes on
    PCVideoIntro::Stop();
    EXPECT_FALSE(PCVideoIntro::IsThreadActive());
    EXPECT_FALSE(VIDEO_gb_Playing);
    ASSERT_EQ(g_videoFakes.drawnColours.size(), 2u);
    EXPECT_EQ(Nearest(g_videoFakes.drawnColours[0]), kRed);
    EXPECT_EQ(Nearest(g_videoFakes.drawnColours[1]), kBlue);
    // Both movies paused and resumed; the calls ran on this thread (TearDown checks).
    EXPECT_EQ(CountVideoCalls("PauseSounds"), 2);
    EXPECT_EQ(CountVideoCalls("ResumeScriptTime"), 2);
}

TEST_F(Movies, aLogoRunLeftAloneEndsByItselfAndLoadingRunsHandTheirNamedMovieOn) {
    Write("qorlogo.int", 64, 48, {kRed});
    Write("qor_out.int", 64, 48, {kBlue});
    Write("loading.int", 64, 48, {kGreen, kRed});
    Write("Cine_007.int", 64, 48, {kBlue});
    PCVideoIntro::OpenLogoMovies();
    PCVideoIntro::StartThread();
    // The logo plays until a stop; the main loop keeps drawing.
    for (int i = 0; i < 200; ++i) {
        VIDEO_MainThreadFrame();
        WaitMs(1);
    }
    PCVideoIntro::Stop();
    ASSERT_FALSE(PCVideoIntro::IsThreadActive());

    m_world.loader = true;
    ResetVideoFakes(m_world);
    PCVideoIntro::SetNextMovie(1, 7);
    PCVideoIntro::StartThread();
    EXPECT_TRUE(PCVideoIntro::IsThreadActive());
    for (int i = 0; i < 200; ++i) {
        VIDEO_MainThreadFrame();
        WaitMs(1);
    }
    EXPECT_TRUE(VIDEO_gb_Playing);
    PCVideoIntro::Stop();
    EXPECT_FALSE(VIDEO_gb_Playing);
    EXPECT_EQ(CountVideoCalls("PlayLoopEndSound"), 1);
    EXPECT_EQ(CountVideoCalls("DisableLoader"), 1);
    EXPECT_EQ(CountVideoCalls("FinishLoader"), 1);
    VIDEO_Movie *named = PCVideoIntro::TakeNamedMovie();
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(PCVideoIntro::TakeNamedMovie(), nullptr);
    EXPECT_FALSE(g_videoFakes.callOffMainThread);
    ResetVideoFakes(m_world);
    VIDEO_SetOpenedMovie(named);
    VIDEO_PlayByName("Cine_007.int", true, false, 1);
    PlayToEnd();
    ASSERT_EQ(g_videoFakes.drawnColours.size(), 1u);
    EXPECT_EQ(Nearest(g_videoFakes.drawnColours[0]), kBlue);
    EXPECT_EQ(CountVideoCalls("EnableLoader"), 1);
}

} // namespace
