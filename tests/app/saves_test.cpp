// Saved games of the current profile: slots, the list, checks on load and
// what an interrupted or refused write leaves.
#include "app/saves.h"
#include "profiles_fixture.h"

#include <sys/stat.h>

namespace {

// Saves blocks filled with one byte value into the current profile's folder, then damages, cuts or
// locks the files and loads them again. Save numbers are positions in the list made by
// PCHD_BuildSaveList, not slot numbers in file names, so the list must be rebuilt after files
// change and before a number is used. Each outcome shows in the return value, in
// PCHD_GetSaveStatus and, for a load, in whether the caller's block changed.
class SavesTest : public ProfilesTest {
protected:
    void SetUp() override {
        ProfilesTest::SetUp();
        ASSERT_EQ(PCHD_CreateNewProfile(u"Ann"), 0);
        ASSERT_TRUE(PCHD_SelectProfile(u"Ann"));
    }
    void TearDown() override {
        PCHD_FreeSaveList();
        ProfilesTest::TearDown();
    }
    static std::vector<uint8_t> Block(uint8_t fill) { return std::vector<uint8_t>(PCHD_kSaveBlockSize, fill); }
    static bool Save(int n, uint8_t fill) {
        std::vector<uint8_t> block = Block(fill);
        // 7 is the caller value that ends up in the file's header; the list test uses it to tell
        // valid saves from damaged ones.
        return PCHD_SaveGame(n, 7, block.data(), uint32_t(block.size()));
    }
    // Loads save n over a block of 0xEE bytes; answers the block's first byte afterwards.
    static int Load(int n, bool &ok) {
        PCHD_BuildSaveList();
        // No test saves the fill 0xEE, so finding it after a load means that the block was not
        // written to.
        std::vector<uint8_t> block = Block(0xEE);
        ok = PCHD_LoadGame(n, block.data(), uint32_t(block.size()));
        return block[0];
    }
};

TEST_F(SavesTest, shouldTakeTheFirstFreeSlotAndListValidSaves) {
    ASSERT_TRUE(Save(-1, 1));
    ASSERT_TRUE(Save(-1, 2));
    ASSERT_TRUE(Save(-1, 3));
    fs::remove(Profiles("Ann/Save1.SAV"));
    ASSERT_TRUE(Save(-1, 4));
    EXPECT_TRUE(fs::exists(Profiles("Ann/Save1.SAV"))) << "Save0 and Save2 present gives Save1";
    PCHD_BuildSaveList();
    EXPECT_EQ(PCHD_GetSaveCount(), 3);
    uint32_t caller = 0, play = 0;
    PCHD_SaveTime time{};
    ASSERT_TRUE(PCHD_GetSaveInfo(0, caller, play, time));
    EXPECT_EQ(caller, 7u);
    EXPECT_GE(time.year, 2024);
    EXPECT_LT(time.dayOfWeek, 7);
    EXPECT_LT(time.milliseconds, 1000);
    // Deleting also takes the entry out of the list in memory: the count drops from 3 to 2 without
    // a rebuild.
    EXPECT_EQ(PCHD_DeleteSave(0), 1);
    EXPECT_EQ(PCHD_GetSaveCount(), 2);

    // A damaged file is listed with zero fields, for its load to be refused.
    WriteFile(Profiles("Ann/Save9.SAV"), {'S', 'A', 'V', '4'});
    PCHD_FreeSaveList();
    PCHD_BuildSaveList();
    ASSERT_EQ(PCHD_GetSaveCount(), 3);
    // The test does not rely on the order of the list. It finds the damaged entry by its zero
    // caller value, since the valid saves all carry 7.
    int damaged = -1;
    for (int n = 0; n < 3; ++n)
        if (PCHD_GetSaveInfo(n, caller, play, time) && caller == 0) damaged = n;
    ASSERT_GE(damaged, 0);
    ASSERT_TRUE(PCHD_GetSaveInfo(damaged, caller, play, time));
    EXPECT_EQ(std::tie(play, time.year, time.day), std::tuple(0u, 0, 0));
    std::vector<uint8_t> block = Block(0xEE);
    EXPECT_FALSE(PCHD_LoadGame(damaged, block.data(), uint32_t(block.size())));
    EXPECT_EQ(PCHD_GetSaveStatus(), 4);
    EXPECT_NE(Log().find("[Error] PCHD_LoadGame() - Invalid save game file ("), std::string::npos) << Log();
}

TEST_F(SavesTest, shouldRefuseAnAlteredSaveWithoutTouchingTheLiveBlock) {
    ASSERT_TRUE(Save(-1, 5));
    bool ok = false;
    EXPECT_EQ(Load(0, ok), 5);
    EXPECT_TRUE(ok);
    EXPECT_EQ(PCHD_GetSaveStatus(), 0);
    // The offsets below follow from the file's layout: a 36-byte header with the checksum at 28
    // and the data size at 32, then the data. Offset 36 + 100 is thus a data byte, and a cut at 36
    // leaves a header with nothing behind it.
    std::vector<uint8_t> file = Bytes(Profiles("Ann/Save0.SAV"));
    struct Case {
        const char *what;
        size_t at;
        bool truncate;
        int status;
        const char *logged;
    } cases[] = {
        {"one data byte altered", 36 + 100, false, 4, "Invalid game data ("},
        {"checksum altered", 28, false, 4, "Invalid game data ("},
        {"data cut short", 36 + 10, true, 4, "Invalid game data size ("},
        {"emptied", 0, true, 4, "Invalid save game file ("},
        {"cut inside the header", 16, true, 4, "Invalid save game file ("},
        {"a header alone", 36, true, 4, "Invalid game data size ("},
    };
    for (const Case &c : cases) {
        // Each case damages a new copy of the good file, so the damage of one case does not carry
        // over into the next.
        std::vector<uint8_t> bad = file;
        if (c.truncate) {
            bad.resize(c.at);
        } else {
            bad[c.at] ^= 0x40;
        }
        WriteFile(Profiles("Ann/Save0.SAV"), bad);
        EXPECT_EQ(Load(0, ok), 0xEE) << c.what << ": the live block is untouched";
        EXPECT_FALSE(ok) << c.what;
        EXPECT_EQ(PCHD_GetSaveStatus(), c.status) << c.what;
        EXPECT_NE(Log().find(c.logged), std::string::npos) << c.what;
    }
    // A whole file whose checksum fits a block shorter than the game's.
    std::vector<uint8_t> shorter(file.begin(), file.begin() + 36 + 64);
    // Both header fields are rewritten, low byte first, to agree with the 64 data bytes; the size
    // becomes 40 00 00 00. Nothing inside the file is wrong any more, so the refusal must come
    // from comparing its size with the game's block.
    for (int i = 0; i < 4; ++i) {
        shorter[28 + i] = uint8_t(CRC32_Compute(CRC32_Table(), shorter.data() + 36, 64) >> (8 * i));
        shorter[32 + i] = uint8_t(64 >> (8 * i));
    }
    WriteFile(Profiles("Ann/Save0.SAV"), shorter);
    EXPECT_EQ(Load(0, ok), 0xEE) << "a short block";
    EXPECT_EQ(PCHD_GetSaveStatus(), 4);
    WriteFile(Profiles("Ann/Save0.SAV"), file);
    PCHD_BuildSaveList();
    // The opposite mismatch: the file is whole again, but the caller offers 100 bytes. The load
    // must refuse instead of writing past the end of the buffer.
    std::vector<uint8_t> small(100, 0xEE);
    EXPECT_FALSE(PCHD_LoadGame(0, small.data(), uint32_t(small.size())));
    EXPECT_EQ(PCHD_GetSaveStatus(), 4);
    EXPECT_NE(Log().find("[Error] PCHD_LoadGame() - Invalid game data size ("), std::string::npos);
}

TEST_F(SavesTest, shouldKeepTheOldSaveWhenOverwritingFailsAndReportReadOnly) {
    ASSERT_TRUE(Save(-1, 6));
    std::vector<uint8_t> good = Bytes(Profiles("Ann/Save0.SAV"));
    chmod(Profiles("Ann/Save0.SAV").c_str(), 0444);
    PCHD_BuildSaveList();
    EXPECT_FALSE(Save(0, 8));
    EXPECT_EQ(PCHD_GetSaveStatus(), 2);
    EXPECT_EQ(Bytes(Profiles("Ann/Save0.SAV")), good);
    // Write permission has to return before the later overwrite of this slot, which would
    // otherwise be refused with status 2 as well.
    chmod(Profiles("Ann/Save0.SAV").c_str(), 0644);
    // A write killed part-way leaves only a partial new file beside the old save.
    WriteFile(Profiles("Ann/Save0.SAV.new"), std::vector<uint8_t>(good.begin(), good.begin() + 40));
    bool ok = false;
    // The leftover is 40 bytes, a whole header and four data bytes. The load must read the old
    // save beside it, and the next overwrite must succeed although the leftover is there.
    EXPECT_EQ(Load(0, ok), 6);
    EXPECT_TRUE(ok);
    PCHD_BuildSaveList();
    EXPECT_TRUE(Save(0, 9)) << "overwriting a slot";
    EXPECT_EQ(Load(0, ok), 9);
}

TEST_F(SavesTest, shouldRecordALoadTheScriptsRefuseAsInvalidData) {
    ASSERT_TRUE(Save(-1, 5));
    bool ok = false;
    Load(0, ok);
    ASSERT_TRUE(ok);
    // Entry 3 is first set to success, as after a load that went well, so the change to 2 can be
    // put down to the refusal.
    PCHD_SetOperationResult(3, true);
    PCHD_RefuseLoadedGame();
    EXPECT_EQ(PCHD_GetSaveStatus(), 4) << "the front end's invalid-data box";
    EXPECT_EQ(PCHD_GetOperationResult(3), 2);
}

TEST(SaveResults, shouldStartAt0110AndRecordOutcomes) {
    // In these entries 0 means no outcome yet, 1 success and 2 failure. Some entries start at 1,
    // so a reader may see success before any operation has run.
    PCHD_ResetOperationResults();
    EXPECT_EQ(PCHD_GetOperationResult(0), 0);
    EXPECT_EQ(PCHD_GetOperationResult(1), 1);
    EXPECT_EQ(PCHD_GetOperationResult(2), 1);
    for (int entry : {4, 5}) EXPECT_EQ(PCHD_GetOperationResult(entry), 1) << "the storage always ready, entry " << entry;
    EXPECT_EQ(PCHD_GetOperationResult(6), 0);
    PCHD_SetOperationResult(0, true);
    PCHD_SetOperationResult(3, false);
    EXPECT_EQ(PCHD_GetOperationResult(0), 1);
    EXPECT_EQ(PCHD_GetOperationResult(3), 2);
}

} // namespace
