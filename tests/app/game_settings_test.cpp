// The game settings: Hardware.INI texts and what they allow, volumes, options
// and the three profile chunks.
#include "base/crc32.h"
#include "app/game_settings.h"
#include "app/menu_links.h"
#include "app/profile_bytes.h"
#include "app/profiles.h"
#include "app/render_links.h"
#include "graphics/pc/pc_links.h"
#include "hardware_ini_fixture.h"
#include "menus/binding/MNU_EngineLinks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <tuple>

namespace {

namespace fs = std::filesystem;
using Resolutions = std::vector<std::pair<int32_t, int32_t>>;
using Flags = std::array<int32_t, VIDEO_FlagCount>;

// Counts occurrences rather than lines: the search resumes one character after each hit, so two
// hits on one line count as two. Because the text isn't split, a needle may itself contain a line
// break, which the fatal-error check below uses.
int CountLines(const std::string &text, const std::string &needle) {
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
    return count;
}

// The four-character code of the format: its bytes from the lowest up, 0x44 0x58 0x54 0x35, are
// the letters D, X, T and 5.
constexpr uint32_t kDXT5 = 0x35545844;
// The caps of a machine that answers nothing: bits 0, 1, 2, 10 and the vertex
// budget of a missing key, (0 - 42) / 3 = -14, stored as its low six bits 50.
constexpr uint32_t kBareCaps = 0x407 | 50 << 3;

// MaxVertexShaderConst is left out, so the vertex budget stays at the missing key's 50: bits 3 to
// 8 of the expected 0x1F7FFD97 still hold it. The text ends with a line break, so another section
// can be put before or after it.
constexpr const char *kEveryCap = "[CAPS]\nNonPow2Textures=1\nStreamsCount=2\nPureDevice=1\nWFog=1\nZFog=1\n"
                                  "PixelFog=1\nFogRange=1\nVertexFog=1\nZBias=1\nSquareOnlyTextures=1\n"
                                  "CanStretchRect=1\nAlphaPalette=1\nFullscreenGamma=1\nAllowDisableVSync=1\n"
                                  "InvertFogRange=1\nForceVSFog=1\nColorDiffusion=1\n";

using GameSettingsTest = HardwareIniFolderTest;

// One row of the table. The rows are filled by position, so a new field has to go in the same
// place in each row.
struct HardwareCase {
    const char *name;
    const char *ini; // null: no Hardware.INI
    // Expected lists in file order, 16-bit modes first: GetDisplayModes(0) is compared with the
    // first and GetDisplayModes(1) with the second.
    Resolutions modes16, modes32;
    std::vector<uint32_t> textures32;
    uint32_t caps;
    // A windowed record of this depth and special-effects level, every flag on, once validated.
    int32_t depth, effects;
    // Expected flags after validation, in the order of the record's own array. The special-effects
    // level sets the first seven; the capabilities and the colour depth can then clear some of
    // them.
    Flags flags;
    bool fullScreenDefault; // 800 x 600 x 32 full screen is found without error 1001
};

// Each row takes one Hardware.INI text through three steps: reading it, validating a windowed
// record against the result, and looking for the default full-screen mode. The rows share the
// process's error code and the test's log, so the loop resets the first and the second is counted
// once at the end.
TEST_F(GameSettingsTest, shouldTurnHardwareIniTextsIntoModesCapabilitiesAndAllowedEffects) {
    // The vertex budget is (constants - 42) / 3: 234 gives 64, one more than six bits can hold, so
    // 63 is stored, and 45 gives 1. In the lowest-bit row PixelFog=2 has a clear low bit and sets
    // nothing, while WFog=3 and StreamsCount=3 each add one bit to the word.
    const HardwareCase cases[] = {
        {"no file: only windowed modes, water allowed, the rest of the gated effects off", nullptr, {}, {}, {},
         kBareCaps, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"1280 pairs only with 960 and depth 24 is refused",
         "[VIDEO]\nResolutions=1280,1024,32,800,600,24,1280,960,32\nAdapterFormats=D3DFMT_X8R8G8B8\n", {},
         {{1280, 960}}, {}, kBareCaps, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"duplicates kept, the walk ends at a trailing comma",
         "[VIDEO]\nResolutions=800,600,32,800,600,32,\nAdapterFormats=D3DFMT_X8R8G8B8\n", {},
         {{800, 600}, {800, 600}}, {}, kBareCaps, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, true},
        {"the walk ends where a comma is missing",
         "[VIDEO]\nResolutions=1024,768,32 800,600,32\nAdapterFormats=D3DFMT_X8R8G8B8\n", {}, {{1024, 768}}, {},
         kBareCaps, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"no 32-bit adapter format: no 32-bit modes and its formats unread",
         "[VIDEO]\nResolutions=800,600,16,800,600,32\nAdapterFormats=D3DFMT_R5G6B5\n"
         "[D3DFMT_X8R8G8B8]\nTextureFormats=D3DFMT_P8\n",
         {{800, 600}}, {}, {}, kBareCaps, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"formats kept in table order; P8 in the 32-bit list sets bit 9",
         "[VIDEO]\nResolutions=800,600,32\nAdapterFormats=D3DFMT_X8R8G8B8\n"
         "[D3DFMT_X8R8G8B8]\nTextureFormats=D3DFMT_DXT5 D3DFMT_P8 D3DFMT_A8R8G8B8\n",
         {}, {{800, 600}}, {21, 41, kDXT5}, kBareCaps | 1 << 9, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, true},
        {"a vertex budget of 234 gives 64, stored as 63", "[CAPS]\nMaxVertexShaderConst=234\n", {}, {}, {},
         0x407 | 63 << 3, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"keys count by their lowest bit, StreamsCount by being above 1",
         "[CAPS]\nMaxVertexShaderConst=45\nPixelFog=2\nWFog=3\nStreamsCount=3\n", {}, {}, {},
         0x407 | 1 << 3 | 1 << 17 | 1 << 14, 32, 2, {1, 1, 0, 1, 1, 1, 0, 1, 0, 0, 1}, false},
        {"every key: halo occlusion is still refused", kEveryCap, {}, {}, {}, 0x1F7FFD97, 32, 2,
         {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}, false},
        {"colour diffusion is cleared at 16 bits even when allowed", kEveryCap, {}, {}, {}, 0x1F7FFD97, 16, 2,
         {1, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1}, false},
        {"special-effects level 1 picks 1,1,0,1,0,1,0", kEveryCap, {}, {}, {}, 0x1F7FFD97, 32, 1,
         {1, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1}, false},
        {"special-effects level 0 picks 0,1,0,0,0,0,0", kEveryCap, {}, {}, {}, 0x1F7FFD97, 32, 0,
         {0, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}, false},
        {"an unknown special-effects level leaves the flags", kEveryCap, {}, {}, {}, 0x1F7FFD97, 32, 5,
         {1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1}, false},
    };
    // Counts the rows where the default mode is missing, 11 of the 13. Each of them must leave
    // exactly one fatal line in the log.
    int refused = 0;
    for (const HardwareCase &c : cases) {
        SCOPED_TRACE(c.name);
        refused += !c.fullScreenDefault;
        // The file of the row before has to go first, because a row with a null text tests the
        // absence of the file.
        fs::remove(IniPath());
        if (c.ini) WriteIni(c.ini);
        // The error code belongs to the process and outlives the settings object. Without the
        // reset, a 1001 from the row before would fail the windowed check below.
        APP_SetErrorCode(0);
        // A new object for each row, so that modes and capabilities read for an earlier row can't
        // hide a value this one fails to set.
        GameSettingsMgr settings;
        settings.ReadHardwareIni();

        EXPECT_EQ(settings.GetDisplayModes(0).resolutions, c.modes16);
        EXPECT_EQ(settings.GetDisplayModes(1).resolutions, c.modes32);
        EXPECT_EQ(settings.GetDisplayModes(1).textureFormats, c.textures32);
        EXPECT_EQ(settings.GetCaps(), c.caps) << std::hex << settings.GetCaps();
        EXPECT_EQ(settings.GetCaps2(), 0u) << "no back buffer exists when the file is read";

        // Only these three fields are set; the rest keep the record's defaults, where each flag is
        // 1. A 0 in the result was therefore cleared by the validation.
        GameVideoRecord record;
        record.fullScreen = 0;
        record.depth = c.depth;
        record.specialEffects = c.effects;
        settings.ValidateVideoSettings(record);
        // The copy into a std::array makes the comparison go element by element; the plain array
        // would be compared as a pointer.
        EXPECT_EQ(Flags(std::to_array(record.flags)), c.flags);
        EXPECT_EQ(APP_GetErrorCode(), 0) << "a windowed mode is always available";

        // A default record already asks for 800 x 600 x 32 full screen, the same mode as the
        // fallback. The size is thus the same in both outcomes, and only the error code tells
        // whether the mode was found.
        GameVideoRecord fullScreen;
        settings.FindAvailableDisplayMode(fullScreen);
        EXPECT_EQ(APP_GetErrorCode(), c.fullScreenDefault ? 0 : 1001);
        EXPECT_EQ(std::tie(fullScreen.width, fullScreen.height, fullScreen.depth), std::tuple(800, 600, 32))
            << "the one fallback, whether available or not";
    }
    // The line break at the end of the needle makes the message match only when nothing follows it
    // on its line.
    EXPECT_EQ(CountLines(Log(), "[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode\n"),
              refused);
}

// Only 800x600x32 and 1024x768x16 are listed. A full-screen request must match a listed mode in
// size and depth, so 1024x768x32 falls back. A windowed one may have an unlisted size, as
// 1600x1200x32 does, but not a depth of 24. The fallback replaces size and depth and leaves the
// full-screen field as it was.
TEST_F(GameSettingsTest, shouldFallBackToTheFirstAvailableModeKeepingFullScreen) {
    WriteIni("[VIDEO]\nResolutions=800,600,32,1024,768,16\nAdapterFormats=D3DFMT_X8R8G8B8 D3DFMT_R5G6B5\n");
    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    struct {
        GameVideoRecord mode, expected;
    } cases[] = {
        {{1024, 768, 16, 1}, {1024, 768, 16, 1}},
        {{1024, 768, 32, 1}, {800, 600, 32, 1}},
        {{1600, 1200, 32, 0}, {1600, 1200, 32, 0}},
        {{1600, 1200, 24, 0}, {800, 600, 32, 0}},
        {{640, 480, 32, 1}, {800, 600, 32, 1}},
        {{640, 480, 16, 1}, {800, 600, 32, 1}},
    };
    // The rows are taken by reference because the search writes its answer into the record it is
    // given.
    for (auto &c : cases) {
        settings.FindAvailableDisplayMode(c.mode);
        EXPECT_EQ(std::tie(c.mode.width, c.mode.height, c.mode.depth, c.mode.fullScreen),
                  std::tie(c.expected.width, c.expected.height, c.expected.depth, c.expected.fullScreen));
    }
    // Four of the six requests fell back, yet no error is raised, since the fallback mode itself
    // is in the list.
    EXPECT_EQ(APP_GetErrorCode(), 0);
    int32_t width = 0, height = 0;
    EXPECT_EQ(settings.GetResolutionCount(0), 1u);
    EXPECT_TRUE(settings.GetResolution(0, 0, width, height));
    EXPECT_EQ(std::pair(width, height), std::pair(1024, 768));
    // The first argument is the position and the second the list: (1, 0) asks for a second 16-bit
    // mode where there is one, and (0, 2) for a list past the two that exist.
    EXPECT_FALSE(settings.GetResolution(1, 0, width, height));
    EXPECT_FALSE(settings.GetResolution(0, 2, width, height));
}

// Decibels are 20 * log10(volume), held between -96 and 0: 0.5 gives -6.02, 0.00001 would give
// -100 and stops at -96, and 1.5 would be above 0 and stops there. Zero and negative volumes have
// no logarithm and get the floor.
TEST(GameSettingsAudio, shouldTurnVolumesIntoDecibelsAndVirtualizationIntoAlgorithms) {
    const struct {
        float volume, decibels;
    } levels[] = {{0.5f, -6.0206f}, {0.00001f, -96.0f}, {1.5f, 0.0f}, {1.0f, 0.0f}, {0.0f, -96.0f}, {-1.0f, -96.0f}};
    for (const auto &level : levels)
        EXPECT_NEAR(GameSettingsMgr::VolumeToDecibels(level.volume), level.decibels, 0.001f) << level.volume;
    // Pairs of choice and algorithm: the numbering runs the opposite way, 0 to 2 and 2 to 0, and a
    // choice outside 0..2 answers -1.
    const int algorithms[][2] = {{0, 2}, {1, 1}, {2, 0}, {3, -1}, {-1, -1}};
    for (const auto &row : algorithms) EXPECT_EQ(GameSettingsMgr::AlgorithmForVirtualization(row[0]), row[1]);

    GameSettingsMgr settings;
    // Volumes out of range are clamped to 0..1, while an unknown virtualization choice is dropped:
    // after 2 and then 3 the setting is still 2.
    settings.SetVolume(2, 1.5f);
    settings.SetVolume(1, -0.5f);
    settings.SetVolume(3, 0.25f);
    settings.SetVirtualization(2);
    settings.SetVirtualization(3);
    EXPECT_EQ(settings.GetVolume(2), 1.0f);
    EXPECT_EQ(settings.GetVolume(1), 0.0f);
    EXPECT_EQ(settings.GetAudio().virtualization, 2) << "an unknown choice changes nothing";
    EXPECT_TRUE(settings.AudioChanged());
    settings.RestoreAudio();
    EXPECT_FALSE(settings.AudioChanged());
    EXPECT_EQ(settings.GetVolume(1), 1.0f);
    EXPECT_EQ(settings.GetAudio().virtualization, 0);
}

// Each volume takes four bits as volume * 15 rounded down, so 0.5 gives 7 and the untouched volume
// 0 gives 15. They lie at bits 16 to 19 for the effects, 20 to 23 for the voices and 24 to 27 for
// the music.
TEST(GameSettingsOptions, shouldPackOptionsAndVolumesIntoTheScriptWord) {
    GameSettingsMgr settings;
    settings.SetOptionLevel(3);
    settings.SetGameOption(0, 0);
    settings.SetTutorials(0);
    settings.SetVolume(1, 0.5f);
    settings.SetVolume(2, 0.0f);
    // Bits 4..8 and 12..15 of the word survive; level 3, look inverted,
    // tutorials off, music 15, voices 7, effects 0.
    EXPECT_EQ(settings.PackSettingsWord(0xFFFFFFFFu), 0x0F70F3F7u);
    // Starting from 0 shows the bits that come from the settings alone. The difference from the
    // result above is 0xF1F0, exactly the bits the caller's word keeps.
    EXPECT_EQ(settings.PackSettingsWord(0), 0x0F700207u);
    EXPECT_EQ(settings.GetOptionWord(), 0x0F700207) << "the scripts' word";

    EXPECT_TRUE(settings.GameOptionsChanged());
    settings.ApplyGameOptions();
    EXPECT_EQ(settings.GetOptionLevel(), 2) << "the backed-up values come back";
    EXPECT_EQ(settings.GetGameOption(0), 1);
    EXPECT_FALSE(settings.GameOptionsChanged());
    // One value on each side of the range 0..3. Such a level is ignored, not clamped, or the
    // result would be 3 or 0 instead of 2.
    for (int32_t level : {4, -1}) {
        settings.SetOptionLevel(level);
        EXPECT_EQ(settings.GetOptionLevel(), 2) << level;
    }
}

// The three chunks through the profile file, and payloads that are damaged.
class GameSettingsChunkTest : public GameSettingsTest {
protected:
    // The profile code reaches the settings through this global pointer, so each test needs an
    // object there before it loads or saves. The fixture owns the object, and a test that points
    // the global elsewhere must put it back before TearDown deletes it.
    void SetUp() override {
        GameSettingsTest::SetUp();
        g_pGameSettings = new GameSettingsMgr();
    }
    void TearDown() override {
        delete g_pGameSettings;
        g_pGameSettings = nullptr;
        GameSettingsTest::TearDown();
    }
    // A profile file with the given chunks, each {id, payload}, with good CRCs.
    std::string ProfileWith(const std::vector<std::pair<uint32_t, ByteBuffer>> &chunks) {
        // The file starts with a 4-byte mark and 22 zero bytes, so the first chunk begins at byte
        // 26. Each chunk is its id, its payload size and the payload's CRC, four bytes each, and
        // then the payload.
        ByteBuffer file;
        file.WriteBytes("QOR4", 4);
        for (int i = 0; i < 22; ++i) file.WriteU8(0);
        for (const auto &[id, payload] : chunks) {
            file.WriteU32(id);
            file.WriteU32(payload.GetSize());
            // The checksum covers the payload only and is taken from the bytes as given, so a
            // wrong version or a missing word is left for the chunk's own loader to find.
            file.WriteU32(CRC32_Compute(CRC32_Table(), payload.GetData(), payload.GetSize()));
            file.WriteBytes(payload.GetData(), payload.GetSize());
        }
        std::string path = Path("chunks.DAT");
        WriteFile(path, {file.GetData(), file.GetData() + file.GetSize()});
        return path;
    }
    // A payload is a 2-byte version and then 4-byte words, so n words make 2 + 4n bytes.
    static ByteBuffer Payload(uint16_t version, std::initializer_list<uint32_t> words) {
        ByteBuffer buffer;
        buffer.WriteU16(version);
        for (uint32_t w : words) buffer.WriteU32(w);
        return buffer;
    }
};

// Saves from one settings object and loads into another, so a value that never reached the file
// would show up as a default. Size, gamma, volumes and options are therefore set to something
// other than their defaults.
TEST_F(GameSettingsChunkTest, shouldRestoreEveryValueOfTheThreeChunksFromAProfile) {
    WriteIni("[VIDEO]\nResolutions=1024,768,32\nAdapterFormats=D3DFMT_X8R8G8B8\n");
    GameSettingsMgr saved;
    GameSettingsMgr *fresh = g_pGameSettings;
    g_pGameSettings = &saved;
    saved.ReadHardwareIni();
    GameVideoRecord &video = *saved.GetVideoBlock();
    video = {1024, 768, 32, 1, 40, 1, 0, 1, 2, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}};
    saved.SetVolume(0, 0.25f);
    saved.SetVolume(1, 0.5f);
    saved.SetVolume(2, 0.75f);
    saved.Set3DAudio(0);
    saved.SetVirtualization(1);
    saved.SetGameOption(1, 0);
    saved.SetOptionLevel(3);
    saved.SetTutorials(0);
    std::string path = Path("Profile.DAT");
    bool written = PCHD_SaveProfileFile(path.c_str(), u"P", PCHD_kChunkVideo | PCHD_kChunkAudio | PCHD_kChunkGame);
    // The fixture's object goes back before the result is asserted: a failed ASSERT leaves the
    // test at once, and TearDown would then delete an object that lives on the stack.
    g_pGameSettings = fresh;
    ASSERT_TRUE(written);
    GameVideoRecord wanted = video;
    GameAudioSettings wantedAudio = saved.GetAudio();

    // The available modes come from Hardware.INI and aren't part of the profile, so the second
    // object has to read them itself before it is given a saved 1024x768x32.
    g_pGameSettings->ReadHardwareIni();
    ASSERT_TRUE(PCHD_LoadProfileFile(path.c_str(), PCHD_kChunkAll));
    const GameSettingsMgr &loaded = *g_pGameSettings;
    EXPECT_EQ(std::memcmp(g_pGameSettings->GetVideoBlock(), &wanted, sizeof wanted), 0);
    EXPECT_EQ(std::memcmp(&loaded.GetAudio(), &wantedAudio, sizeof wantedAudio), 0);
    EXPECT_EQ(loaded.GetGameOption(0), 1);
    EXPECT_EQ(loaded.GetGameOption(1), 0);
    EXPECT_EQ(loaded.GetOptionLevel(), 3);
    EXPECT_EQ(loaded.GetTutorials(), 0);
    // Loading also renews the values that changes are measured against, so settings fresh from a
    // profile don't count as edited.
    EXPECT_FALSE(loaded.AudioChanged());
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

// The sizes follow from the 2-byte version and 4-byte words: 20 words for video give 82 bytes, 6
// for audio give 26 and 4 for the game options give 18.
TEST_F(GameSettingsChunkTest, shouldWriteVersionedPayloadsAndZeroTheVSyncWordWhenAsked) {
    ByteBuffer video, zeroed, audio, game;
    g_pGameSettings->WriteVideoData(video, false);
    g_pGameSettings->WriteVideoData(zeroed, true);
    g_pGameSettings->WriteAudioData(audio);
    g_pGameSettings->WriteGameSettingsData(game);
    EXPECT_EQ(video.GetSize(), 82u);
    EXPECT_EQ(audio.GetSize(), 26u);
    EXPECT_EQ(game.GetSize(), 18u);
    for (const ByteBuffer *b : {&video, &audio, &game}) EXPECT_EQ(b->GetData()[0] | b->GetData()[1] << 8, 0x0100);
    // The version and the 18 words before it put the vertical sync word at byte 74. The comparison
    // below covers the bytes up to there, so the zeroing must leave everything ahead of that word
    // alone.
    const size_t vsync = 2 + 4 * 18;
    EXPECT_EQ(video.GetData()[vsync], 1);
    EXPECT_EQ(zeroed.GetData()[vsync], 0);
    EXPECT_EQ(std::memcmp(video.GetData(), zeroed.GetData(), vsync), 0);
    EXPECT_EQ(audio.GetData()[2 + 12], 1) << "3D audio after the three floats";
    EXPECT_EQ(game.GetData()[2 + 8], 2) << "the option level is the third word";
}

TEST_F(GameSettingsChunkTest, shouldFallBackToDefaultsOnADamagedPayloadAndKeepTheCapabilities) {
    WriteIni(std::string("[VIDEO]\nResolutions=800,600,32\nAdapterFormats=D3DFMT_X8R8G8B8\n") + kEveryCap);
    g_pGameSettings->ReadHardwareIni();
    uint32_t caps = g_pGameSettings->GetCaps();
    ASSERT_TRUE(g_pGameSettings->IsOptionSupported(VIDEO_Water));
    // These values are moved off their defaults first (gamma 0, level 2, volumes 1), so that a
    // reset can be told from a payload that was merely ignored.
    g_pGameSettings->GetVideoBlock()->gamma = 70;
    g_pGameSettings->SetOptionLevel(0);
    g_pGameSettings->SetVolume(0, 0.5f);
    g_pGameSettings->SetVolume(1, 0.5f);

    // The video chunk has a version other than the 0x0100 that is written. The audio chunk has the
    // right version but four words instead of six. There is no chunk for the game options, so
    // their reset below can only come from the video chunk.
    std::string path = ProfileWith({
        {PCHD_kChunkVideo, Payload(0x0200, {640, 480, 16, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
        {PCHD_kChunkAudio, Payload(0x0100, {0x3E800000 /* 0.25f */, 0x3E800000, 0x3E800000, 1})}, // cut short
    });
    // Damaged payloads don't make the load fail: each loader logs its error, falls back to
    // defaults, and the call still answers true.
    ASSERT_TRUE(PCHD_LoadProfileFile(path.c_str(), PCHD_kChunkAll));
    std::string log = Log();
    EXPECT_EQ(CountLines(log, "[Error] GameSettingsMgr::LoadVideoData() - Unknown version"), 1);
    EXPECT_EQ(CountLines(log, "[Error] GameSettingsMgr::LoadAudioData() - Error while loading the profile"), 1);
    const GameVideoRecord defaults;
    EXPECT_EQ(std::memcmp(g_pGameSettings->GetVideoBlock(), &defaults, sizeof defaults), 0);
    EXPECT_EQ(g_pGameSettings->GetOptionLevel(), 2) << "a video chunk before the display resets the game options";
    // 1.0 is neither the 0.5 set earlier nor the 0.25 in the payload, so the words that could be
    // read before the end were not kept.
    EXPECT_EQ(g_pGameSettings->GetVolume(0), 1.0f) << "audio defaults";
    EXPECT_EQ(g_pGameSettings->GetCaps(), caps) << "the machine's capabilities outlive a damaged video chunk";
    EXPECT_TRUE(g_pGameSettings->IsOptionSupported(VIDEO_Water));
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

// The words are the two options, the level and the tutorials: {0, 7, 9, 5} loads as 0, 1, 2, 1.
// With three words the payload has 14 bytes instead of 18, and the zeros it does hold must not
// replace the defaults.
TEST_F(GameSettingsChunkTest, shouldNormaliseLoadedGameOptionsAndResetThemOnAShortPayload) {
    struct {
        const char *name;
        ByteBuffer payload;
        GameOptions expected;
        int errorLines;
    } cases[] = {
        {"values made 0 or 1, a level above 3 made 2", Payload(0x0100, {0, 7, 9, 5}), {{0, 1}, 2, 1}, 0},
        {"a short payload gives the defaults", Payload(0x0100, {0, 0, 0}), {{1, 1}, 2, 1}, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each row from values that differ from the defaults, so the 1 and 2 expected after
        // a short payload have to be written by the loader.
        g_pGameSettings->SetOptionLevel(0);
        g_pGameSettings->SetGameOption(0, 0);
        ByteReader reader(c.payload.GetData(), c.payload.GetSize());
        // The log keeps growing from row to row, so only the lines added by this load are counted.
        int before = CountLines(Log(), "LoadGameSettingsData() - Error while loading the profile");
        g_pGameSettings->LoadGameSettingsData(reader);
        EXPECT_EQ(g_pGameSettings->GetGameOption(0), c.expected.axis[0]);
        EXPECT_EQ(g_pGameSettings->GetGameOption(1), c.expected.axis[1]);
        EXPECT_EQ(g_pGameSettings->GetOptionLevel(), c.expected.level);
        EXPECT_EQ(g_pGameSettings->GetTutorials(), c.expected.tutorials);
        EXPECT_EQ(CountLines(Log(), "LoadGameSettingsData() - Error while loading the profile") - before, c.errorLines);
    }
}

} // namespace

namespace {

// What the renderer reads and writes of the game through the links the application installs.
TEST_F(GameSettingsTest, shouldAnswerTheRendererFromTheLiveSettings) {
    // The 16-bit mode list and the capabilities share one file; the order of its sections is the
    // reverse of the damaged-payload test's and makes no difference.
    WriteIni(std::string(kEveryCap) + "[VIDEO]\nResolutions=1024,768,16\nAdapterFormats=D3DFMT_R5G6B5\n");
    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    // This fixture doesn't manage the global. It points at a local object here and has to be null
    // again before the test ends, or it would dangle for the tests that follow.
    g_pGameSettings = &settings;
    APP_InstallRenderLinks();
    GameVideoRecord &video = *settings.GetVideoBlock();
    video.width = 1024, video.height = 768, video.depth = 16, video.fullScreen = 0, video.gamma = 40;
    video.flags[VIDEO_VSyncOff] = 1, video.flags[VIDEO_Water] = 0;
    PCRenderSettings read = PCRender_ReadSettings();
    EXPECT_EQ(read.width, 1024u);
    EXPECT_EQ(read.height, 768u);
    EXPECT_EQ(read.bitDepth, 16);
    EXPECT_FALSE(read.fullScreen);
    EXPECT_TRUE(read.vsyncOff);
    EXPECT_FALSE(read.water);
    // Gamma is stored as a whole number of hundredths: 40 reaches the renderer as 0.4.
    EXPECT_FLOAT_EQ(read.gamma, 0.4f);
    EXPECT_EQ(read.caps, settings.GetCaps());
    EXPECT_TRUE(read.caps & PCCAPS_ForceVSFog);
    EXPECT_TRUE(read.caps & PCCAPS_FullscreenGamma);

    // The bit is added to the word just read because the link is handed the whole capability word,
    // not a single bit to set.
    PCRender_gst_Links.WriteCaps(read.caps | PCCAPS_OcclusionQueries);
    EXPECT_TRUE(settings.GetCaps() & PCCAPS_OcclusionQueries);
    PCRender_gst_Links.SetErrorCode(1002);
    EXPECT_EQ(APP_GetErrorCode(), 1002);
    EXPECT_STREQ(PCRender_gst_Links.GetCurrentFolder(), APP_GetWorkingDirectory());
    g_pGameSettings = nullptr;
    EXPECT_EQ(PCRender_ReadSettings().caps, 0u) << "no settings: nothing is claimed";
}

// The video pages' record: the video block's twenty words and the four game
// options after them, the 32-bit modes and the capabilities they ask about.
TEST_F(GameSettingsChunkTest, shouldGiveTheMenusTheVideoRecordWithTheOptionsAfterIt) {
    WriteIni(std::string("[VIDEO]\nResolutions=1024,768,32,800,600,32,640,480,16\nAdapterFormats=D3DFMT_X8R8G8B8 "
                         "D3DFMT_R5G6B5\n") +
             kEveryCap);
    g_pGameSettings->ReadHardwareIni();
    APP_InstallMenuLinks();
    const MNU_tdst_VideoLinks &video = MNU_gst_EngineLinks.st_Video;
    g_pGameSettings->SetGameOption(1, 0);
    // Words 0 to 19 are the video block and words 20 to 23 the two options, the level and the
    // tutorials. The 0 at word 21 is the option switched off just above.
    int32_t record[MNU_C_VideoWords] = {};
    video.pfnv_GetRecord(record);
    const int32_t expected[MNU_C_VideoWords] = {800, 600, 32, 1, 0, 2, 2, 2, 2, 1, 1, 1, 1,
                                                1,   1,   1,  1, 1, 1, 1, 1, 0, 2, 1};
    EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), record));
    int32_t defaults[MNU_C_VideoWords];
    // The 7 is a marker that none of the defaults use here: a word still holding it after the call
    // was not written.
    std::fill(std::begin(defaults), std::end(defaults), 7);
    video.pfnv_GetDefaultRecord(defaults);
    EXPECT_EQ(defaults[18], 0) << "vertical sync off by default";
    EXPECT_EQ(defaults[20], 7) << "the option words stay the caller's";
    EXPECT_EQ(video.pfni_DisplayModeCount(), 2) << "the 32-bit modes";
    int width = 0, height = 0;
    // Positions follow the file among the 32-bit modes only: 1 is 800x600, and 2 is out of range
    // because 640x480 is listed at 16 bits.
    EXPECT_TRUE(video.pfnb_DisplayMode(1, &width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(800, 600));
    EXPECT_FALSE(video.pfnb_DisplayMode(2, &width, &height));
    EXPECT_TRUE(video.pfnb_GammaControl());
    EXPECT_TRUE(video.pfnb_FogAllowed());
    // The table of links is shared by the whole process, so it is emptied before TearDown deletes
    // the settings its functions read.
    MNU_gst_EngineLinks = {};
}

} // namespace
