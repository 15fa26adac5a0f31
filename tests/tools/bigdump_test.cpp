/*
 * Runs the archive dumper as a child process on small archives and checks its exit status and what
 * it prints. The fixture gives each test a folder and an archive path; the test writes the archive
 * there, then passes the path to RunBigdump, which returns the status and the text together.
 */
#include "test_paths.h"
#include "tools/datakit/archive_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Result {
    int exitCode;
    std::string output;
};

Result RunBigdump(const std::string &arguments) {
    // Standard error joins the output, so a failed check can show the program's message. The shell
    // splits the arguments, so a path in them must hold no spaces.
    std::string command = std::string(BIGDUMP_PATH) + " " + arguments + " 2>&1";
    FILE *pipe = popen(command.c_str(), "r");
    std::string output;
    char buffer[256];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    // The pipe is read to its end before this wait. A child ended by a signal has no exit status
    // and gives -1.
    int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

class BigdumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        dir = std::filesystem::temp_directory_path() / ("vantor_bigdump_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        archive = (dir / "Vantor.BF").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    std::string archive;
};

TEST_F(BigdumpTest, ListsExactlyTheWrittenKeysAndSizesAndExtractsByKey) {
    datakit::ArchiveWriter writer;
    writer.AddFile(0x30, std::vector<uint8_t>(300, 3));
    writer.AddEmptyEntry();
    writer.StartFat();
    writer.AddFile(0x10, {1, 2, 3, 4, 5});
    writer.AddRedirect(0x20, {0x30});
    writer.StartFat();
    writer.AddFile(0xFFFFFFF0u, {});
    ASSERT_TRUE(writer.Write(archive));

    Result list = RunBigdump(archive);
    ASSERT_EQ(list.exitCode, 0) << list.output;
    // The position is read but not kept, and a set ignores order, so only the pairs of key and
    // size count.
    std::set<std::pair<std::string, std::string>> listed;
    std::istringstream lines(list.output);
    std::string key, position, size;
    while (lines >> key >> position >> size) listed.insert({key, size});
    // The redirect 0x20 is listed with its own 8 stored bytes, not the 300 of its target; the
    // empty entry is not listed.
    std::set<std::pair<std::string, std::string>> written = {
        {"00000010", "5"}, {"00000020", "8"}, {"00000030", "300"}, {"fffffff0", "0"}};
    EXPECT_EQ(listed, written);

    std::string out = (dir / "out.bin").string();
    // The key argument is hexadecimal without a prefix: 20 asks for 0x20.
    ASSERT_EQ(RunBigdump(archive + " 20 " + out).exitCode, 0);
    std::ifstream in(out, std::ios::binary);
    std::vector<uint8_t> extracted{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(extracted, std::vector<uint8_t>(300, 3)) << "the redirect is followed";

    // A key the archive lacks gives status 1, a call without arguments status 2.
    EXPECT_EQ(RunBigdump(archive + " 99 " + out).exitCode, 1);
    EXPECT_EQ(RunBigdump("").exitCode, 2);
}

TEST_F(BigdumpTest, ReadsBigEndianArchives) {
    datakit::ArchiveWriter writer(datakit::ByteOrder::Big);
    writer.AddFile(0x12345678, {9, 9});
    ASSERT_TRUE(writer.Write(archive));
    Result list = RunBigdump("-b " + archive);
    ASSERT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("12345678"), std::string::npos);
    EXPECT_NE(list.output.find(" 2\n"), std::string::npos);
}

TEST_F(BigdumpTest, DamagedArchiveEndsThroughTheFatalBox) {
    std::ofstream(archive, std::ios::binary) << "BIX";
    Result run = RunBigdump(archive);
    // This is an exit of the program's own: death by a signal would show as -1.
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_NE(run.output.find("Error while reading file"), std::string::npos) << run.output;
}

} // namespace
