// The launcher's Hardware.INI read back by the game settings.
#include "app/game_settings.h"
#include "app/hardware_ini_fixture.h"
#include "tools/launcher/hardware_ini.h"

#include <fstream>
#include <tuple>

namespace {

using Resolutions = std::vector<std::pair<int32_t, int32_t>>;

using HardwareIniTest = HardwareIniFolderTest;

TEST_F(HardwareIniTest, shouldWriteModesFormatsAndCapsTheGameReadsBack) {
    std::ofstream(IniPath()) << "[CAPS]\nWFog=1\n"; // a stale file is replaced, not merged
    HardwareFacts facts;
    // The depth picks the list a mode is read back in: 16 goes to GetDisplayModes(0), 32 to
    // GetDisplayModes(1). The formats, render targets and buffer depths below use the same two
    // indexes.
    facts.modes = {{800, 600, 16}, {1024, 768, 32}, {1280, 1024, 32}, {1600, 1200, 32}};
    facts.adapterKnown = true;
    facts.textureFormats[0] = {"D3DFMT_R5G6B5"};
    facts.textureFormats[1] = {"D3DFMT_A8R8G8B8", "D3DFMT_P8"};
    facts.renderTargets[0] = {"D3DFMT_R5G6B5"};
    facts.bufferDepths[1] = {"D3DFMT_D24S8"};
    // The game packs these into one word. The constant count becomes a vertex budget held from bit
    // 3 up, so 96 gives 18, stored as 18 << 3 = 144.
    facts.caps = {{"PixelFog", 1}, {"MaxVertexShaderConst", 96}, {"AllowDisableVSync", 1}, {"StreamsCount", 2}};
    ASSERT_TRUE(WriteHardwareIni(IniPath(), facts));

    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    EXPECT_EQ(settings.GetDisplayModes(0).resolutions, (Resolutions{{800, 600}}));
    EXPECT_EQ(settings.GetDisplayModes(1).resolutions, (Resolutions{{1024, 768}, {1600, 1200}}))
        << "1280 x 1024 is no mode of the game";
    // The names come back as Direct3D's own format numbers: R5G6B5 is 23, A8R8G8B8 is 21, P8 is 41
    // and D24S8 is 75.
    EXPECT_EQ(settings.GetDisplayModes(0).textureFormats, (std::vector<uint32_t>{23}));
    EXPECT_EQ(settings.GetDisplayModes(1).textureFormats, (std::vector<uint32_t>{21, 41}));
    EXPECT_EQ(settings.GetDisplayModes(0).renderTargets, (std::vector<uint32_t>{23}));
    EXPECT_EQ(settings.GetDisplayModes(1).depthFormats, (std::vector<uint32_t>{75}));
    // Always-set bits, a vertex budget of (96 - 42) / 3 = 18, P8, streams, pixel fog, vertical sync.
    EXPECT_EQ(settings.GetCaps(), 0x407u | 18 << 3 | 1 << 9 | 1 << 14 | 1 << 15 | 1 << 25) << std::hex
                                                                                          << settings.GetCaps();
}

// Order counts here. The driver's modes come first, with a depth of 24 listed as 32, then the
// common sizes that fit the desktop, at its depth. A size is left out only if the same depth is
// already listed: 800 x 600 x 16 does not stop 800 x 600 x 32, but 640 x 480 x 32 is not repeated.
// A headless driver's own 4096 x 4096 is ignored.
TEST(HardwareModes, shouldListTheDriversModesThenEveryCommonSizeUpToTheDesktop) {
    using Modes = std::vector<std::tuple<int, int, int>>;
    auto listed = [](const plat::DisplayInfo &display) {
        Modes modes;
        for (const HardwareMode &m : HardwareModesOf(display)) modes.emplace_back(m.width, m.height, m.depth);
        return modes;
    };
    struct Case {
        const char *name;
        plat::DisplayInfo display;
        Modes modes;
    } cases[] = {
        {"an X server with one 1280 x 1024 mode still offers the profile's 800 x 600 for a window",
         {true, false, {1280, 1024, 24}, {{1280, 1024, 24}}},
         {{1280, 1024, 32}, {640, 480, 32}, {800, 600, 32}, {1024, 768, 32}, {1280, 960, 32}}},
        {"16-bit monitor modes stay, windows take the desktop depth",
         {true, false, {800, 600, 32}, {{800, 600, 16}, {640, 480, 32}}},
         {{800, 600, 16}, {640, 480, 32}, {800, 600, 32}}},
        {"a headless driver: the common sizes up to its desktop",
         {true, true, {1024, 768, 32}, {{4096, 4096, 32}}},
         {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}}},
        {"no driver: the sizes up to 1024 x 768", {}, {{640, 480, 32}, {800, 600, 32}, {1024, 768, 32}}},
        {"an odd desktop size is offered itself", {true, false, {1000, 700, 32}, {}},
         {{640, 480, 32}, {800, 600, 32}, {1000, 700, 32}}},
    };
    for (const Case &c : cases) EXPECT_EQ(listed(c.display), c.modes) << c.name;
}

// The facts come from the machine running the test, so only the mode check holds everywhere; it
// stands before the skip to run without OpenGL too.
TEST_F(HardwareIniTest, shouldOfferTheGamesFullScreenModeOnThisMachineEvenHeadless) {
    HardwareFacts facts = ProbeHardware();
    ASSERT_TRUE(WriteHardwareIni(IniPath(), facts));
    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    GameVideoRecord defaults;
    EXPECT_TRUE(settings.IsModeAvailable(defaults)) << "800 x 600 x 32 full screen";
    if (!facts.adapterKnown) GTEST_SKIP() << "no OpenGL here: no formats or caps to compare";
    EXPECT_FALSE(settings.GetDisplayModes(1).textureFormats.empty());
    // The budget field is six bits wide and has to stop at its top: (256 - 42) / 3 = 71, which cut
    // to six bits would read as 7, not 63.
    EXPECT_EQ(settings.GetCaps() >> 3 & 63, 63u) << "the adapter's 256 vertex shader constants";
    EXPECT_TRUE(settings.GetCaps() & GameSettingsMgr::kCapFullscreenGamma);
    EXPECT_TRUE(settings.IsOptionSupported(VIDEO_Fog));
}

// A file the game would find no full-screen mode in ends every start with
// error 1001: the launcher writes it again. A file with a usable mode stays
// as the player left it.
TEST_F(HardwareIniTest, shouldWriteAgainAFileThatListsNoModeTheGameCanUse) {
    // Written only into the file that should be kept. As the writer replaces the whole file,
    // finding it afterwards shows that the launcher left the file alone.
    const std::string marker = "[CAPS]\nMarker=7\n";
    // A mode counts only if its size is one the game offers and the adapter format of its depth is
    // listed: R5G6B5 serves 1024 x 768 x 16 but not 800 x 600 x 32.
    const struct {
        const char *name, *text;
        bool kept;
    } cases[] = {
        {"empty", "", false},
        {"not an INI file", "\x01\x02garbage\xff", false},
        {"cut in the middle of a triple", "[VIDEO]\nResolutions=800,6", false},
        {"only sizes the game does not offer",
         "[VIDEO]\nResolutions=640,480,32,1280,1024,32\nAdapterFormats=D3DFMT_X8R8G8B8\n", false},
        {"modes without their adapter format", "[VIDEO]\nResolutions=800,600,32\nAdapterFormats=D3DFMT_R5G6B5\n",
         false},
        {"one usable mode", "[VIDEO]\nResolutions=1024,768,16\nAdapterFormats=D3DFMT_R5G6B5\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(std::string(c.text) + (c.kept ? marker : ""));
        // Asked before the launcher runs, since afterwards every case must list a usable mode.
        EXPECT_EQ(ListsUsableMode(IniPath()), c.kept);
        // This takes the folder, not the file, so IniPath() has to lie in the working directory
        // for the checks below to see the result.
        EnsureHardwareIni(APP_GetWorkingDirectory());
        EXPECT_TRUE(ListsUsableMode(IniPath())) << "the launcher leaves a file the game finds a mode in";
        std::ifstream in(IniPath(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(text.find("Marker=7") != std::string::npos, c.kept) << text;
        GameSettingsMgr settings;
        settings.ReadHardwareIni();
        // The kept file lists 1024 x 768 x 16 alone, so that is the mode to ask for; a rewritten
        // one must offer 800 x 600 x 32.
        GameVideoRecord fullScreen{c.kept ? 1024 : 800, c.kept ? 768 : 600, c.kept ? 16 : 32, 1};
        EXPECT_TRUE(settings.IsModeAvailable(fullScreen));
    }
}

} // namespace
