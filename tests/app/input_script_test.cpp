// A run driven by the input script hook, with the per-frame mask log switched on.
#include "base/log.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/input_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs nine frames of the button mask layer from a script file and compares the masks it logs with
// a fixed list. The two environment variables name the script and switch the log on, and they are
// set before INO_Init. INO_UpdateButtons then runs once per frame on a fake clock, and the log is
// read back only after it is closed.
TEST(InputScript, TimedEventsGiveTheExpectedMasks) {
    namespace fs = std::filesystem;
    fs::path folder = fs::temp_directory_path() / ("vantor_input_script_" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "input.txt") << "# frame event\n"
                                           "1 keydown Space\n"
                                           "2 keyup Space\n"
                                           "3 keydown Left Shift\n"
                                           "3 keydown W\n"
                                           "4 buttondown 1\n"
                                           "5 buttonup 1\n"
                                           "6 keyup W\n"
                                           "6 bogus line\n"
                                           "7 keydown Escape\n";
    setenv("VANTOR_INPUT_SCRIPT", (folder / "input.txt").c_str(), 1);
    setenv("VANTOR_INPUT_LOG", "1", 1);
    LOG_SetFolder(folder.c_str());
    LOG_Restart();

    inputtest::FakeNeighbours &fake = inputtest::FakeNeighbours::Install();
    fake.now = 10.0f;
    INO_Init(nullptr);
    for (int frame = 0; frame < 9; ++frame) {
        fake.now += 1.0f / 64;
        INO_UpdateButtons();
    }
    INO_Close();
    inputtest::FakeNeighbours::Uninstall();
    LOG_Close();

    std::ifstream log(folder / "QOR.LOG");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("[INO]", 0) == 0) lines.push_back(line);
    }
    // Space shows as 0001 in frame 1 alone, while Left Shift and W in frame 3 set no bit. 0004
    // appears in frame 4 along with button 1 and stays to the end, although the button goes up in
    // frame 5. Escape adds 0200 in frame 7. The bogus line of frame 6 changes nothing.
    const std::vector<std::string> expected = {
        "[INO] frame 0 mask 0000", "[INO] frame 1 mask 0001", "[INO] frame 2 mask 0000",
        "[INO] frame 3 mask 0000", "[INO] frame 4 mask 0004", "[INO] frame 5 mask 0004",
        "[INO] frame 6 mask 0004", "[INO] frame 7 mask 0204", "[INO] frame 8 mask 0204",
    };
    EXPECT_EQ(lines, expected);
    fs::remove_all(folder);
}

} // namespace
