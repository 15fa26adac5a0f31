// The game run headless through the launcher opens the renderer's device
// through the graphics kit and its PC display driver, presents its frames and
// saves a screenshot on Print Screen.
#include "game_run.h"

#include "platform/d3d/d3dx_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace {

TEST(GameDisplay, shouldOpenDevicePresentFramesAndSaveScreenshotOfPresentedFrame) {
    GameFolder game(kTestWindowFullEffects);
    std::ofstream(game / "input.txt") << "60 keydown PrintScreen\n"
                                         "61 keyup PrintScreen\n";
    int status = game.Run({VANTOR_LAUNCHER_BIN, game.Path()},
                          {{"VANTOR_EXIT_AFTER_FRAMES", "120"}, {"VANTOR_INPUT_SCRIPT", game / "input.txt"}});
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << game.Read("out.txt");
    std::string log = game.Read("QOR.LOG");
    // The first mode change resets the device, which logs its block again.
    EXPECT_GE(CountLines(log, "Device successfully created"), 1) << log;
    EXPECT_EQ(CountLines(log, "[D3DError]"), 0) << log;
    unsigned width = 0, height = 0;
    size_t mode = log.find("  Current mode           : ");
    ASSERT_NE(mode, std::string::npos);
    ASSERT_EQ(std::sscanf(log.c_str() + mode, "  Current mode           : %ux%u", &width, &height), 2);

    ASSERT_TRUE(game.Exists("Screenshot0000.BMP"));
    EXPECT_FALSE(game.Exists("Screenshot0001.BMP")) << "one press, one screenshot";
    std::string file = game.Read("Screenshot0000.BMP");
    d3d::DecodedImage image;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.width, width);
    EXPECT_EQ(image.height, height);
    // The demo world's drawn objects cover part of the frame; the rest is the frame clear's black
    // (what they look like is the run-demo screenshot's golden).
    size_t black = 0;
    for (size_t i = 0; i + 3 < image.bgra.size(); i += 4)
        black += image.bgra[i] == 0 && image.bgra[i + 1] == 0 && image.bgra[i + 2] == 0;
    EXPECT_LT(black, size_t(width) * height);
    EXPECT_GT(black, 0u);
}

} // namespace
