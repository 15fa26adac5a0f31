// The game run headless with keys from an input script, logging its button mask
// every frame.
#include "game_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/wait.h>

namespace {

// The mask bit is the action number: Space is action 0 (0001), C is action 1 (0002) and Escape is
// action 9 (0200), as in the default bindings. Frame 4 holds C and Escape, hence 0202.
TEST(GameInput, ScriptedKeysShowInTheMaskFrameByFrame) {
    GameFolder game;
    // The temporary stream closes at the end of this statement, so the script is written out
    // before the game starts.
    std::ofstream(game / "input.txt") << "1 keydown Space\n"
                                         "2 keyup Space\n"
                                         "3 keydown C\n"
                                         "4 keydown Escape\n"
                                         "5 keyup C\n"
                                         "6 keyup Escape\n";
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()}, {{"VANTOR_EXIT_AFTER_FRAMES", "8"},
                                                               {"VANTOR_INPUT_SCRIPT", game / "input.txt"},
                                                               {"VANTOR_INPUT_LOG", "1"}});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.Read("out.txt");
    std::string log = game.Read("QOR.LOG");
    const char *expected[] = {
        "[INO] frame 0 mask 0000", "[INO] frame 1 mask 0001", "[INO] frame 2 mask 0000", "[INO] frame 3 mask 0002",
        "[INO] frame 4 mask 0202", "[INO] frame 5 mask 0200", "[INO] frame 6 mask 0000",
    };
    // Requiring exactly one line also catches a frame logged twice.
    for (const char *line : expected) EXPECT_EQ(CountLines(log, line), 1) << line << "\n" << log;
}

} // namespace
