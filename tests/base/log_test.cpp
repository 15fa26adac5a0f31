/*
 * Checks the log file and the fatal assertion report. The fixture points the log at a temporary
 * folder, LOG_Restart begins a fresh file there, and the tests read that file back from disk while
 * it is still open. The assertion test runs in a child process, since the report ends the program.
 */
#include "base/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

std::string ReadAll(const std::filesystem::path &path) {
    // Binary mode keeps each "\r\n" as written, which the tests compare.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir = std::filesystem::temp_directory_path() / ("vantor_log_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        LOG_SetFolder(dir.c_str());
    }
    void TearDown() override {
        // The log is closed before its folder is removed.
        LOG_Close();
        LOG_SetFolder(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(LogTest, RestartWritesBannerAndDeletesAssertionLog) {
    // The temporary stream closes at the end of the statement, so the old files are complete
    // before LOG_Restart.
    std::ofstream(dir / "ERRasser.log") << "old";
    std::ofstream(dir / "QOR.LOG") << "previous run";
    LOG_Restart();
    LOG_Printf("line %d\n", 7);
    std::string text = ReadAll(dir / "QOR.LOG");
    EXPECT_FALSE(std::filesystem::exists(dir / "ERRasser.log"));
    EXPECT_EQ(text.find("previous run"), std::string::npos);
    // rfind with position 0 matches only at the start, so the banner must open the file.
    EXPECT_EQ(text.rfind(std::string(73, '*') + "\r\nEngine v4386-37  Start - ", 0), 0u);
    EXPECT_NE(text.find("line 7\r\n"), std::string::npos);
}

TEST_F(LogTest, LongLinesAreCutAndClosedLogIsQuiet) {
    LOG_Restart();
    // Measured after the banner, so the difference is the cut line alone: 2047 of 5000 characters.
    size_t before = ReadAll(dir / "QOR.LOG").size();
    std::string big(5000, 'a');
    LOG_Printf("%s", big.c_str());
    EXPECT_EQ(ReadAll(dir / "QOR.LOG").size() - before, 2047u);
    LOG_Close();
    EXPECT_EQ(LOG_Printf("dropped\n"), 0);
    EXPECT_EQ(ReadAll(dir / "QOR.LOG").find("dropped"), std::string::npos);
}

TEST(ErrAssertFailed, ShowsMessageWithDetailAndExitsMinusOne) {
    // Supplies the answer to the message box in advance; the child process inherits the variable.
    setenv("VANTOR_MSGBOX_ANSWERS", "ok", 1);
    EXPECT_EXIT(ERR_AssertFailed(0, __FILE__, __LINE__, "x", "Unable to open file", "a.bf", 1),
                ::testing::ExitedWithCode(255), "Error detected: Unable to open file \\(a\\.bf\\)");
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

} // namespace
