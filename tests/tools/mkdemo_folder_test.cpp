// The demo folder read back by the game's own readers.
#include "app/datapack.h"
#include "app/input/pad_layout.h"
#include "app/local_settings.h"
#include "app/settings_fixture.h"
#include "tools/mkdemo/demo_folder.h"

#include <filesystem>

namespace {

class DemoFolder : public GameFolderTest {};

TEST_F(DemoFolder, shouldHoldEveryFileStartUpReads) {
    std::string error;
    ASSERT_TRUE(mkdemo::WriteDemoFolder(m_dir.Path(), error)) << error;
    for (const char *name : {"Sound/Sound.BIG", "Sound/Sound.FAT", "Sound/SoundLocal.BIG", "Sound/SoundLocal.FAT"})
        EXPECT_EQ(std::filesystem::file_size(Path(name)), 0u) << name << ": a pack with no files";
    EXPECT_EQ(ReadFile("Vantor.BF").substr(0, 4), std::string("BIG\0", 4));

    g_pDataPack = new DataPack();
    ASSERT_TRUE(g_pDataPack->Open("QORData", true));
    PCLocalSettings settings;
    EXPECT_TRUE(settings.Load());
    EXPECT_STRNE(settings.GetText("Messages", "SafeMode"), " ");
    EXPECT_STRNE(settings.GetText("P_MainMenu", "Version"), " ");
    EXPECT_EQ(settings.GetLanguage(), 0);
    EXPECT_EQ(settings.GetRegion(), 0);

    DataPackFile *pads = g_pDataPack->OpenFile("gamepads.dat");
    ASSERT_NE(pads, nullptr);
    std::vector<uint8_t> bytes(pads->GetSize());
    EXPECT_TRUE(pads->Read(pads->GetSize(), bytes.data()));
    pads->Delete();
    std::vector<PadLayout> layouts = PadLayout_Parse(bytes);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].axisScale, 1.0f);
    EXPECT_EQ(layouts[0].codes[8], 255) << "unused code byte";
    delete g_pDataPack;
    g_pDataPack = nullptr;
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

} // namespace
