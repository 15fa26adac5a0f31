/*
 * Tests path and file helpers on real files in temporary folders. Names with backslashes or other
 * letter case are resolved one component at a time to what exists on disk, and the file functions
 * take such names directly. Expected values use the real spelling, so a wrong match shows as a
 * different string. The tests with names differing only in case need a file system that tells them
 * apart.
 */
#include "platform/files.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace {

// The temporary stream is closed at the end of the statement, so the file is on disk before the
// next line runs. The folder must already exist.
void Touch(const std::string &path) { std::ofstream(path) << "x"; }

TEST(GamePaths, shouldMatchEachComponentWithoutRegardToCase) {
    TempFolder dir;
    mkdir((dir / "Sound").c_str(), 0755);
    Touch(dir / "Sound/Sound.FAT");
    Touch(dir / "QORData.BF");
    // Doubled separators and single-dot components disappear from the result. Once a component has
    // no match, the rest is kept as written, with forward slashes.
    struct Case {
        std::string name, expected;
    } cases[] = {
        {dir.Path() + "\\sound\\SOUND.fat", dir / "Sound/Sound.FAT"},
        {dir.Path() + "/qordata.bf", dir / "QORData.BF"},
        {dir.Path() + "\\Sound\\New.INI", dir / "Sound/New.INI"},    // missing: kept as written
        {dir.Path() + "\\missing\\sound.fat", dir / "missing/sound.fat"},
        {dir.Path() + "\\\\Sound\\.\\Sound.FAT", dir / "Sound/Sound.FAT"},
    };
    for (const Case &c : cases) EXPECT_EQ(plat::ResolveGamePath(c.name.c_str()), c.expected) << c.name;
}

TEST(GamePaths, shouldPreferAnExactMatchOverAnotherCase) {
    TempFolder dir;
    Touch(dir / "qor.log");
    Touch(dir / "QOR.LOG");
    EXPECT_EQ(plat::ResolveGamePath((dir / "QOR.LOG").c_str()), dir / "QOR.LOG");
    EXPECT_EQ(plat::ResolveGamePath((dir / "qor.log").c_str()), dir / "qor.log");
}

TEST(EntryMatching, shouldPickTheExactEntryElseTheSmallestAsciiFoldedOne) {
    TempFolder dir;
    // Upper case sorts before lower case in byte order, so ReadMe.txt comes before readme.TXT.
    for (const char *name : {"readme.TXT", "ReadMe.txt", "Data", "\xc3\x89t\xc3\xa9"}) Touch(dir / name);
    struct Case {
        const char *name, *expected;
    } cases[] = {
        {"ReadMe.txt", "ReadMe.txt"},     // exact wins over a smaller folded match
        {"README.TXT", "ReadMe.txt"},     // no exact: smallest in byte order
        {"data", "Data"},
        {"\xc3\x89t\xc3\xa9", "\xc3\x89t\xc3\xa9"},
        {"\xc3\xa9t\xc3\xa9", ""},      // letters beyond ASCII are not folded
        {"missing", ""},
    };
    for (const Case &c : cases) EXPECT_EQ(plat::MatchEntryNoCase(dir.Path(), c.name), c.expected) << c.name;
    // A folder that does not exist gives an empty string, the same answer as no match.
    EXPECT_EQ(plat::MatchEntryNoCase(dir / "absent", "data"), "");
}

TEST(EntryMatching, shouldSplitKeepingEmptyPieces) {
    EXPECT_EQ(plat::SplitAt("", ':'), std::vector<std::string>{""});
    // Three separators give four pieces, including the empty one after the last.
    EXPECT_EQ(plat::SplitAt("a::b:", ':'), (std::vector<std::string>{"a", "", "b", ""}));
}

TEST(GameFiles, shouldWriteTestAndDeleteFilesUnderTheirGameNames) {
    TempFolder dir;
    mkdir((dir / "Sound").c_str(), 0755);
    // The folder exists as Sound and is found under SOUND; the new file keeps the spelling given
    // here.
    std::string name = dir.Path() + "\\SOUND\\Error.DAT";
    EXPECT_FALSE(plat::FileExists(name.c_str()));
    const unsigned char bytes[4] = {0x65, 0, 0, 0};
    ASSERT_TRUE(plat::WriteWholeFile(name.c_str(), bytes, 4));
    EXPECT_TRUE(plat::FileExists(name.c_str()));
    std::ifstream in(dir / "Sound/Error.DAT", std::ios::binary);
    std::string read((std::istreambuf_iterator<char>(in)), {});
    // The explicit length keeps the three zero bytes in the comparison.
    EXPECT_EQ(read, std::string("\x65\0\0\0", 4));
    EXPECT_TRUE(plat::DeleteFile(name.c_str()));
    EXPECT_FALSE(plat::FileExists(name.c_str()));
    // Deleting a file that is already gone reports false.
    EXPECT_FALSE(plat::DeleteFile(name.c_str()));
    EXPECT_FALSE(plat::FileExists(dir.Path().c_str())) << "a folder is not a file";
    // Missing parent folders are not created; the write fails.
    EXPECT_FALSE(plat::WriteWholeFile((dir / "no/such/folder.DAT").c_str(), bytes, 4));
}

TEST(StartedPath, shouldKeepTheLinkFolderAndMakePathsAbsolute) {
    TempFolder dir;
    // The current directory belongs to the whole process, so it is put back at the end for later
    // tests. The checks in between use EXPECT, which carries on after a failure and still reaches
    // that step.
    std::string saved = plat::GetCurrentDirectory();
    ASSERT_TRUE(plat::SetCurrentDirectory(dir.Path().c_str()));
    // Read back and not taken from dir.Path(), since the system may spell the same folder
    // differently when links are resolved.
    std::string here = plat::GetCurrentDirectory();
    // No such file is created here: the path is made absolute from its text.
    EXPECT_EQ(plat::StartedPath("game/vantor"), here + "/game/vantor");
    EXPECT_EQ(plat::StartedPath("/opt/x/vantor"), "/opt/x/vantor");
    EXPECT_EQ(plat::FolderOf(here + "/game/vantor"), here + "/game");
    EXPECT_EQ(plat::FolderOf("/vantor"), "/");
    EXPECT_EQ(plat::FolderOf("vantor"), ".");
    ASSERT_TRUE(plat::SetCurrentDirectory(saved.c_str()));
}

} // namespace
