// Start-up with a data pack that lacks the local settings, run through the launcher.
#include "game_run.h"
#include "tools/datakit/datapack_writer.h"
#include "tools/mkdemo/demo_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

namespace {

TEST(GameSettingsStart, shouldEndWith1000WhenThePackHasNoLocalSettings) {
    GameFolder game;
    ASSERT_TRUE(datakit::WriteDataPackSingle(game / "QORData", {{"gamepads.dat", mkdemo::DemoPadLayouts()}}));
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "3"}});
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(game.Read("QORError.DAT"), std::string("\xE8\x03\0\0", 4));
    EXPECT_EQ(CountLines(game.Read("QOR.LOG"), "Unable to initialize the local settings manager"), 1);
    EXPECT_FALSE(game.Exists("Profiles/DefaultProfile.DAT")) << "no profile is written after an error";
}

} // namespace
