// The profile file container, the profile list and its folders, written and
// read in a temporary game folder. Chunk 1 travels through the real input
// manager; the game-settings chunks are empty until the game settings exist.
#include "base/crc32.h"
#include "app/profiles.h"
#include "profiles_fixture.h"

#include <filesystem>

namespace {

// Checks the CRC routine, then the profile functions, which write and read real files. The tests
// share the global input manager and the log, and many use one key binding as a probe: one code is
// bound before a file is written, another before it is loaded, so the code found afterwards tells
// whether the file's input chunk was applied. Damaged files are built byte by byte or cut from
// good ones. Where an earlier load could already have logged the expected line, the log is
// restarted first.
TEST(Crc32, shouldMatchTheComplementOfTheStandardCrc) {
    // The routine leaves out the final inversion of the standard CRC-32: the standard value for
    // "abc" is 0x352441C2, and its complement is 0xCADBBE3D. Checksums stored in files depend on
    // this, so adding the inversion would make existing files unreadable.
    EXPECT_EQ(CRC32_Compute(CRC32_Table(), "abc", 3), 0xCADBBE3Du);
    EXPECT_EQ(CRC32_Compute(CRC32_Table(), "", 0), 0xFFFFFFFFu);
    EXPECT_EQ(CRC32_Compute(CRC32_Table(), "123456789", 9), ~0xCBF43926u);
}

TEST_F(ProfilesTest, shouldRestoreTheInputChunkAfterAWriteAndARead) {
    g_pInputManager->SetBinding(0, 0, 0, 30);
    ASSERT_TRUE(PCHD_SaveProfileFile(Path("P.DAT").c_str(), u"Ann", PCHD_kChunkAll));
    std::vector<uint8_t> file = Bytes("P.DAT");
    // A 26-byte file header and four chunks, each with a 12-byte header of its own, make at least
    // 74 bytes. The first chunk therefore starts at offset 26 and its data at 38.
    ASSERT_GE(file.size(), 26u + 4 * 12);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "QOR4");
    EXPECT_EQ(file[4], 'A');
    EXPECT_EQ(file[26], 1) << "chunks in the order 1, 2, 4, 8";
    // Binding another code before the load is what gives the next check its meaning: 30 can then
    // come back from the file alone.
    g_pInputManager->SetBinding(0, 0, 0, 44);
    EXPECT_TRUE(PCHD_LoadProfileFile(Path("P.DAT").c_str(), PCHD_kChunkAll));
    EXPECT_EQ(BoundCode(0), 30);
    g_pInputManager->SetBinding(0, 0, 0, 44);
    EXPECT_TRUE(PCHD_LoadProfileFile(Path("P.DAT").c_str(), PCHD_kChunkVideo)) << "input not in the mask";
    EXPECT_EQ(BoundCode(0), 44);
}

TEST_F(ProfilesTest, shouldStopAtABadChunkKeepingTheChunksBeforeIt) {
    g_pInputManager->SetBinding(0, 0, 0, 30);
    ASSERT_TRUE(PCHD_SaveProfileFile(Path("Good.DAT").c_str(), u"Ann", PCHD_kChunkInput));
    std::vector<uint8_t> good = Bytes("Good.DAT");
    std::vector<uint8_t> input(good.begin() + 38, good.end());
    struct Case {
        const char *what, *logged;
        std::vector<uint8_t> tail; // what follows the good input chunk
    } cases[] = {
        {"bad checksum", "[Error] PCHD_ParseChunks() - Chunk is not valid\n", [] {
             // One flipped bit in the last byte makes the data disagree with the stored checksum.
             // The 26 header bytes are then dropped, because this tail is appended to a file that
             // already has a header.
             auto f = File({{16, {1, 2, 3}}});
             f.back() ^= 1;
             return std::vector<uint8_t>(f.begin() + 26, f.end());
         }()},
        {"size beyond the file", "[Error] PCHD_ParseChunks() - Chunk is not valid\n", [] {
             std::vector<uint8_t> t;
             // The size 0xFFFFFFF8 is chosen for its overflow: with the 12 header bytes added it
             // wraps to 4 in 32 bits, so a bounds check that adds before comparing would take the
             // chunk as fitting.
             for (uint32_t w : {4u, 0xFFFFFFF8u, 0u})
                 for (uint8_t b : Word(w)) t.push_back(b);
             return t;
         }()},
        {"short chunk header", "[Error] PCHD_ParseChunks() - Error while reading a chunk header\n", {2, 0, 0}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> file = good;
        // The damaged tail goes behind the complete good file, so the input chunk is parsed first.
        // A loader that checked the whole file before applying anything would leave 44 bound and
        // fail this test.
        file.insert(file.end(), c.tail.begin(), c.tail.end());
        WriteFile("Bad.DAT", file);
        g_pInputManager->SetBinding(0, 0, 0, 44);
        // Two of the cases expect the same log line, so without a restart the second would pass on
        // the line left by the first.
        LOG_Restart();
        EXPECT_FALSE(PCHD_LoadProfileFile(Path("Bad.DAT").c_str(), PCHD_kChunkAll)) << c.what;
        EXPECT_EQ(BoundCode(0), 30) << c.what << ": the chunk before stays applied";
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what << "\n" << Log();
        EXPECT_NE(Log().find("[Error] PCHD_LoadProfileFile() - Error while reading the file\n"), std::string::npos);
    }
}

TEST_F(ProfilesTest, shouldAcceptHeaderOnlyAndSkipEmptyOrUnknownChunks) {
    WriteFile("Head.DAT", File({}));
    EXPECT_TRUE(PCHD_LoadProfileFile(Path("Head.DAT").c_str(), PCHD_kChunkAll));
    // Chunk 1 carries no data and 16 is not among the written chunk kinds 1, 2, 4 and 8. Neither
    // counts as damage as long as its header and checksum hold.
    WriteFile("Odd.DAT", File({{1, {}}, {16, {9, 9}}}));
    EXPECT_TRUE(PCHD_LoadProfileFile(Path("Odd.DAT").c_str(), PCHD_kChunkAll));
    // These bytes are exactly as long as a valid header, so the refusal must come from the content
    // and not from the length.
    WriteFile("Magic.DAT", std::vector<uint8_t>(26, 'x'));
    EXPECT_FALSE(PCHD_LoadProfileFile(Path("Magic.DAT").c_str(), PCHD_kChunkAll));
    EXPECT_NE(Log().find("[Error] PCHD_LoadProfileFile() - Invalid profile file\n"), std::string::npos);
    EXPECT_FALSE(PCHD_LoadProfileFile(Path("None.DAT").c_str(), PCHD_kChunkAll));
    EXPECT_NE(Log().find("[Error] PCHD_LoadProfileFile() - Unable to open the profile file\n"), std::string::npos);
}

TEST_F(ProfilesTest, shouldHandAnEmptyChunkToNoReader) {
    g_pInputManager->SetDefaultBindings();
    // One more than the default code is sure to differ from it, even when 255 wraps to 0. If the
    // empty chunk reached the input reader, the default would return and the last check would
    // fail.
    uint8_t code = uint8_t(BoundCode(0) + 1);
    g_pInputManager->SetBinding(0, 0, 0, code);
    WriteFile("Empty.DAT", File({{1, {}}}));
    EXPECT_TRUE(PCHD_LoadProfileFile(Path("Empty.DAT").c_str(), PCHD_kChunkAll));
    EXPECT_EQ(BoundCode(0), code) << "an input reader given no bytes would fall back to the defaults";
}

TEST_F(ProfilesTest, shouldReportCode5WhenTheProfileFileCannotBeWritten) {
    // A folder that is not empty stands where the profile file should go. Neither opening it for
    // writing nor renaming a file over it can succeed, whatever rights the test runs with.
    fs::create_directories(Profiles("Zed/Profile.DAT/blocker"));
    EXPECT_EQ(PCHD_CreateNewProfile(u"Zed"), 5);
    EXPECT_FALSE(PCHD_ProfileExists(u"Zed"));
    EXPECT_NE(Log().find("[Error] PCHD_SaveProfile() - Unable to write the profile file\n"), std::string::npos);
}

TEST_F(ProfilesTest, shouldRefuseNamesThatLeaveTheProfilesFolder) {
    // The names cover the two dot folders, both path separators, a control character, the empty
    // name, a name of eleven characters and a character with no single-byte form. Code 4 is the
    // answer for a refused name.
    for (const char16_t *name : {u"..", u".", u"a/b", u"..\\x", u"x\ty", u"", u"elevenchars", u"\u4e00"}) {
        std::string folder;
        EXPECT_FALSE(PCHD_FolderName(name, folder));
        EXPECT_EQ(PCHD_CreateNewProfile(name), 4);
        EXPECT_FALSE(PCHD_ProfileExists(name));
    }
    EXPECT_TRUE(fs::exists(Path("QOR.LOG"))) << "nothing outside was deleted";
    std::string folder;
    EXPECT_TRUE(PCHD_FolderName(u"Ren\u00e9e", folder));
    // The literal is split because a hex escape takes in all the hex digits that follow, and "e"
    // is one. In memory the folder name holds é as the single byte E9, while on disk it is the two
    // bytes C3 A9.
    EXPECT_EQ(folder, "Ren\xE9" "e");
}

TEST_F(ProfilesTest, shouldCreateScanSelectAndRemoveProfiles) {
    EXPECT_EQ(PCHD_CreateNewProfile(u"Ren\u00e9e"), 0);
    EXPECT_TRUE(fs::exists(Profiles("Ren\xC3\xA9" "e/Profile.DAT"))) << "UTF-8 on disk";
    EXPECT_EQ(PCHD_CreateNewProfile(u"Bob"), 0);
    fs::create_directories(Profiles("Empty"));
    fs::create_directories(Profiles("BOB2"));
    // BOB2 gets just the second file name, with a bare header in it. It still counts as a profile,
    // which makes three with Renée and Bob.
    WriteFile(Profiles("BOB2/Profile.DA1"), File({}));
    PCHD_ScanProfiles();
    EXPECT_EQ(PCHD_GetProfileCount(), 3) << "the empty folder is not a profile";
    EXPECT_TRUE(PCHD_ProfileExists(u"bob")) << "names compare without case";
    EXPECT_TRUE(PCHD_ProfileExists(u"REN\u00c9E"));
    EXPECT_TRUE(PCHD_SelectProfile(u"Bob"));
    EXPECT_FALSE(PCHD_SelectProfile(u"bob2")) << "another is current";
    // The empty name clears the selection. Without this step the next refusal could come from Bob
    // still being current instead of from the unknown name.
    EXPECT_TRUE(PCHD_SelectProfile(u""));
    EXPECT_FALSE(PCHD_SelectProfile(u"Nobody"));
    EXPECT_EQ(PCHD_EnsureProfile(u"Bob"), 1);
    EXPECT_TRUE(PCHD_LoadProfile(u"bob2")) << "a lone Profile.DA1 is read";
    PCHD_RemoveProfile(u"Bob");
    EXPECT_FALSE(fs::exists(Profiles("Bob")));
    EXPECT_EQ(PCHD_GetProfileCount(), 2);
    EXPECT_EQ(PCHD_RecreateProfile(u""), 2);
}

TEST_F(ProfilesTest, shouldKeepTheGoodProfileWhateverAnInterruptedWriteLeft) {
    g_pInputManager->SetBinding(0, 0, 0, 30);
    ASSERT_EQ(PCHD_CreateNewProfile(u"Ann"), 0);
    std::vector<uint8_t> good = Bytes(Profiles("Ann/Profile.DAT"));
    g_pInputManager->SetBinding(0, 0, 0, 44);
    ASSERT_TRUE(PCHD_SaveProfileFile(Path("Next.DAT").c_str(), u"Ann", PCHD_kChunkAll));
    std::vector<uint8_t> next = Bytes("Next.DAT");
    // A write killed after N bytes leaves at most N bytes of the new file beside the old one.
    for (size_t n : {size_t(0), size_t(3), size_t(26), size_t(30), next.size() - 1}) {
        // The lengths stop the write at nothing, inside the magic, after the whole header, inside
        // the first chunk header and one byte before the end. The cut at 26 matters most: a bare
        // header loads as valid, so a loader that preferred the leftover would report success and
        // leave code 50 bound.
        std::vector<uint8_t> partial(next.begin(), next.begin() + n);
        WriteFile(Profiles("Ann/Profile.DAT.new"), partial);
        WriteFile(Profiles("Ann/Profile.DA1"), partial);
        g_pInputManager->SetBinding(0, 0, 0, 50);
        PCHD_ScanProfiles();
        EXPECT_TRUE(PCHD_LoadProfile(u"Ann")) << n;
        EXPECT_EQ(BoundCode(0), 30) << n;
        EXPECT_EQ(Bytes(Profiles("Ann/Profile.DAT")), good) << n;
    }
    g_pInputManager->SetBinding(0, 0, 0, 44);
    EXPECT_TRUE(PCHD_WriteProfile(u"Ann"));
    EXPECT_FALSE(fs::exists(Profiles("Ann/Profile.DA1")));
    g_pInputManager->SetBinding(0, 0, 0, 50);
    EXPECT_TRUE(PCHD_LoadProfile(u"Ann"));
    EXPECT_EQ(BoundCode(0), 44);
}

TEST_F(ProfilesTest, shouldWriteTheDefaultProfileWhenItCannotBeLoaded) {
    PCHD_LoadDefaultProfile();
    EXPECT_NE(Log().find("[Error] Error while loading the default profile\n"), std::string::npos);
    std::vector<uint8_t> file = Bytes(Profiles("DefaultProfile.DAT"));
    // The default profile has no input chunk: 26 + 2 * 12 = 50 bytes, with chunk 2 at offset 26
    // and chunk 4 at 38.
    ASSERT_EQ(file.size(), 26u + 2 * 12) << "video and audio chunks, empty for now";
    EXPECT_EQ(file[4], 'D');
    EXPECT_EQ(file[26], 2);
    EXPECT_EQ(file[38], 4);
    LOG_Restart();
    PCHD_LoadDefaultProfile();
    EXPECT_EQ(Log().find("[Error]"), std::string::npos) << Log();

    const std::vector<uint8_t> damaged(30, 'x');
    WriteFile(Profiles("DefaultProfile.DAT"), damaged);
    PCHD_LoadDefaultProfile();
    EXPECT_EQ(Bytes(Profiles("DefaultProfile.BAD")), damaged) << "the damaged file stays beside the new one";
    EXPECT_EQ(Bytes(Profiles("DefaultProfile.DAT")), file);
}

// A profile that cannot be read is replaced by the current settings when the
// player picks it (the profile page writes them): each damaged file stays
// beside it under a name of its own, until the profile is deleted.
TEST_F(ProfilesTest, shouldKeepEveryDamagedProfileFileBesideTheSettingsThatReplaceIt) {
    ASSERT_EQ(PCHD_CreateNewProfile(u"Ann"), 0);
    // The two damaged files differ in length and content, so the kept copies cannot be mistaken
    // for each other. The second finds Profile.BAD taken and must move on to Profile1.BAD.
    const std::vector<uint8_t> first(20, 'x'), second = {'Q', 'O', 'R', '4'};
    for (const auto &[damaged, kept] : {std::pair{first, "Ann/Profile.BAD"}, std::pair{second, "Ann/Profile1.BAD"}}) {
        WriteFile(Profiles("Ann/Profile.DAT"), damaged);
        LOG_Restart();
        EXPECT_FALSE(PCHD_LoadProfile(u"Ann"));
        EXPECT_NE(Log().find("cannot be read: it is kept as '" + Profiles(kept) + "'"), std::string::npos) << Log();
        EXPECT_TRUE(PCHD_WriteProfile(u"Ann"));
        EXPECT_EQ(Bytes(Profiles(kept)), damaged);
        EXPECT_TRUE(PCHD_LoadProfile(u"Ann")) << "the new file holds the settings";
    }
    EXPECT_EQ(Bytes(Profiles("Ann/Profile.BAD")), first) << "an earlier copy stays";
    PCHD_ScanProfiles();
    EXPECT_EQ(PCHD_GetProfileCount(), 1);
    PCHD_RemoveProfile(u"Ann");
    EXPECT_FALSE(fs::exists(Profiles("Ann"))) << "the kept copies go with the profile";
}

} // namespace
