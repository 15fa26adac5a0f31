// Start-up with a data pack that lacks the local settings, and with or without
// the Hardware.INI that the launcher writes.
#include "game_run.h"
#include "platform/named_object.h"
#include "tools/datakit/datapack_writer.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_profiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace {

TEST(GameSettingsStart, shouldEndWith1000WhenThePackHasNoLocalSettings) {
    GameFolder game;
    game.Remove("Profiles/DefaultProfile.DAT"); // the demo folder's, so that none is there to be written
    ASSERT_TRUE(datakit::WriteDataPackSingle(game / "QORData", {{"gamepads.dat", mkdemo::DemoPadLayouts()}}));
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "3"}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(game.Read("QORError.DAT"), std::string("\xE8\x03\0\0", 4));
    EXPECT_EQ(CountLines(game.Read("QOR.LOG"), "Unable to initialize the local settings manager"), 1);
    EXPECT_FALSE(game.Exists("Profiles/DefaultProfile.DAT")) << "no profile is written after an error";
}

// A full-screen default profile needs a full-screen mode from Hardware.INI: the
// launcher's file gives one; without the file start-up ends with 1001.
TEST(GameSettingsStart, shouldFindTheProfilesModeInTheLaunchersHardwareIniAndEndWith1001WithoutIt) {
    GameFolder game(mkdemo::DemoDisplay{});
    Env frames = {{"VANTOR_EXIT_AFTER_FRAMES", "3"}};
    for (const char *run : {"first run: writes the default profile", "second run: loads it"}) {
        int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, frames);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run << "\n" << game.Read("out.txt");
        EXPECT_TRUE(game.Exists("Hardware.INI")) << run;
        EXPECT_TRUE(game.Exists("Profiles/DefaultProfile.DAT")) << run;
        EXPECT_EQ(CountLines(game.Read("QOR.LOG"), "Unable to find a display mode"), 0) << run;
    }

    // The test plays the launcher, which would write the file again.
    game.Remove("Hardware.INI");
    LauncherStandIn standIn;
    ASSERT_TRUE(standIn.Create(game));
    plat::NamedEvent &pause = standIn.pause;
    int status = game.Run({game / "vantor"}, frames);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (1001 & 0xFF));
    EXPECT_EQ(game.Read("QORError.DAT"), std::string("\xE9\x03\0\0", 4));
    EXPECT_EQ(CountLines(game.Read("QOR.LOG"),
                         "[Fatal] GameSettingsMgr::FindAvailableDisplayMode() - Unable to find a display mode"),
              1);
    EXPECT_TRUE(pause.Wait(0)) << "the game never left start-up";
}

} // namespace
