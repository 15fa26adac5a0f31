// scripts/run-demo end to end: a fresh demo folder, the game started through
// the launcher, headless, for 120 frames of the demo's start world.
#include "platform/named_object.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace {

std::string Read(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RunDemo, shouldStartTheGameOnAFreshDemoFolderAndEndCleanly) {
    std::string demo = std::string(VANTOR_BUILD_DIR) + "/demo";
    // Another game runs on this machine and holds its instance mutex in the
    // named-object folder the command inherits; the test's run has its own.
    TempFolder names;
    setenv("VANTOR_NAMESPACE", (names / "taken").c_str(), 1);
    plat::NamedMutex otherGame;
    ASSERT_TRUE(otherGame.Create("QOR_Game"));
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY VANTOR_NAMESPACE='" + names / "ns" +
                          "' VANTOR_EXIT_AFTER_FRAMES=120 VANTOR_BUILD_DIR='" +
                          std::string(VANTOR_BUILD_DIR) + "' bash '" + VANTOR_SOURCE_DIR +
                          "/scripts/run-demo' > '" + VANTOR_BUILD_DIR + "/run-demo.out' 2>&1";
    int status = std::system(command.c_str());
    unsetenv("VANTOR_NAMESPACE");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << Read(std::string(VANTOR_BUILD_DIR) + "/run-demo.out");

    std::string log = Read(demo + "/QOR.LOG");
    size_t game = log.find("- Vantor Of Quellar : The Vells of Time started on ");
    size_t engine = log.find("Engine v4386-37  Start - ");
    EXPECT_LT(game, 200u) << log;
    EXPECT_NE(engine, std::string::npos) << log;
    EXPECT_NE(log.find("World \"Demo start world\" (0x3E000000) started: 4 objects\r\n"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(demo + "/Profiles/DefaultProfile.DAT"));
    EXPECT_FALSE(std::filesystem::exists(demo + "/QORError.DAT"));
    EXPECT_FALSE(std::filesystem::exists(demo + "/VantorSM"));
}

} // namespace
