// The launcher's Hardware.INI read back by the game settings.
#include "app/game_settings.h"
#include "app/hardware_ini_fixture.h"
#include "tools/launcher/hardware_ini.h"

#include <fstream>

namespace {

using Resolutions = std::vector<std::pair<int32_t, int32_t>>;

using HardwareIniTest = HardwareIniFolderTest;

TEST_F(HardwareIniTest, shouldWriteModesFormatsAndCapsTheGameReadsBack) {
    std::ofstream(IniPath()) << "[CAPS]\nWFog=1\n"; // a stale file is replaced, not merged
    HardwareFacts facts;
    facts.modes = {{800, 600, 16}, {1024, 768, 32}, {1280, 1024, 32}, {1600, 1200, 32}};
    facts.adapterKnown = true;
    facts.textureFormats[0] = {"D3DFMT_R5G6B5"};
    facts.textureFormats[1] = {"D3DFMT_A8R8G8B8", "D3DFMT_P8"};
    facts.renderTargets[0] = {"D3DFMT_R5G6B5"};
    facts.bufferDepths[1] = {"D3DFMT_D24S8"};
    facts.caps = {{"PixelFog", 1}, {"MaxVertexShaderConst", 96}, {"AllowDisableVSync", 1}, {"StreamsCount", 2}};
    ASSERT_TRUE(WriteHardwareIni(IniPath(), facts));

    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    EXPECT_EQ(settings.GetDisplayModes(0).resolutions, (Resolutions{{800, 600}}));
    EXPECT_EQ(settings.GetDisplayModes(1).resolutions, (Resolutions{{1024, 768}, {1600, 1200}}))
        << "1280 x 1024 is no mode of the game";
    EXPECT_EQ(settings.GetDisplayModes(0).textureFormats, (std::vector<uint32_t>{23}));
    EXPECT_EQ(settings.GetDisplayModes(1).textureFormats, (std::vector<uint32_t>{21, 41}));
    EXPECT_EQ(settings.GetDisplayModes(0).renderTargets, (std::vector<uint32_t>{23}));
    EXPECT_EQ(settings.GetDisplayModes(1).depthFormats, (std::vector<uint32_t>{75}));
    // Always-set bits, a vertex budget of (96 - 42) / 3 = 18, P8, streams, pixel fog, vertical sync.
    EXPECT_EQ(settings.GetCaps(), 0x407u | 18 << 3 | 1 << 9 | 1 << 14 | 1 << 15 | 1 << 25) << std::hex
                                                                                          << settings.GetCaps();
}

TEST_F(HardwareIniTest, shouldOfferTheGamesFullScreenModeOnThisMachineEvenHeadless) {
    HardwareFacts facts = ProbeHardware();
    ASSERT_TRUE(WriteHardwareIni(IniPath(), facts));
    GameSettingsMgr settings;
    settings.ReadHardwareIni();
    GameVideoRecord defaults;
    EXPECT_TRUE(settings.IsModeAvailable(defaults)) << "800 x 600 x 32 full screen";
    if (!facts.adapterKnown) GTEST_SKIP() << "no OpenGL here: no formats or caps to compare";
    EXPECT_FALSE(settings.GetDisplayModes(1).textureFormats.empty());
    EXPECT_EQ(settings.GetCaps() >> 3 & 63, 63u) << "the adapter's 256 vertex shader constants";
    EXPECT_TRUE(settings.GetCaps() & GameSettingsMgr::kCapFullscreenGamma);
    EXPECT_TRUE(settings.IsOptionSupported(VIDEO_Fog));
}

} // namespace
