// The data pack read back from packs our writer makes, and from broken ones.
#include "app/datapack.h"
#include "settings_fixture.h"
#include "tools/datakit/datapack_writer.h"

#include <cstring>

namespace {

// strlen stops before the terminating zero, so "pads" becomes exactly four bytes and no terminator
// ends up in a pack.
std::vector<uint8_t> Bytes(const char *text) { return std::vector<uint8_t>(text, text + std::strlen(text)); }

class DataPackTest : public GameFolderTest {
protected:
    // The entry's bytes, or "<none>" when there is no entry of that name.
    std::string Entry(const char *name) {
        DataPackFile *file = m_pack.OpenFile(name);
        if (!file) return "<none>";
        std::string bytes(file->GetSize(), '\0');
        EXPECT_TRUE(file->Read(file->GetSize(), bytes.data()));
        file->Delete();
        return bytes;
    }

    DataPack m_pack;
};

TEST_F(DataPackTest, shouldReadEntriesOfBothFormsWhateverTheCaseOfTheName) {
    std::vector<datakit::DataPackEntry> entries = {{"qor4pclocal.dat", Bytes("[General]\r\n")},
                                                   {"Empty.bin", {}},
                                                   {"gamepads.dat", Bytes("pads")}};
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("One"), entries));
    ASSERT_TRUE(datakit::WriteDataPackPair(Path("Two"), entries));
    for (bool single : {true, false}) {
        ASSERT_TRUE(m_pack.Open(single ? "One" : "Two", single));
        EXPECT_EQ(m_pack.GetEntryCount(), 3u);
        EXPECT_EQ(Entry("QOR4PCLOCAL.DAT"), "[General]\r\n") << single;
        EXPECT_EQ(Entry("GamePads.dat"), "pads") << single;
        EXPECT_EQ(Entry("empty.bin"), "") << single;
        EXPECT_EQ(Entry("missing"), "<none>") << single;
        m_pack.Close();
    }
    // Looking up a name that is not there is no error: the code is still 0 after the "missing"
    // lookups.
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

TEST_F(DataPackTest, shouldOpenAnEmptyDirectoryAndLetTheLaterDuplicateWin) {
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("Empty"), {}));
    EXPECT_TRUE(m_pack.Open("Empty", true));
    EXPECT_EQ(m_pack.GetEntryCount(), 0u);
    // The two names differ only in case, so they share one directory slot: the count is 1 and the
    // bytes are those of the entry written last.
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("Dup"), {{"a.txt", Bytes("first")}, {"A.TXT", Bytes("second")}}));
    EXPECT_TRUE(m_pack.Open("Dup", true));
    EXPECT_EQ(m_pack.GetEntryCount(), 1u);
    EXPECT_EQ(Entry("a.txt"), "second");
    EXPECT_EQ(APP_GetErrorCode(), 0);
}

TEST_F(DataPackTest, shouldReportABrokenDirectoryWith301AndKeepTheEarlierEntries) {
    std::vector<datakit::DataPackEntry> entries = {{"good", Bytes("kept")}, {"bad", Bytes("x")}, {"late", Bytes("y")}};
    std::vector<uint8_t> good = datakit::BuildDataPackSingle(entries);
    // This is 28. The record's fourth word is then at 40, and byte 45 is the second byte of the
    // name length, where a 1 adds 256. Cutting at 38 leaves 10 of the record's 20 bytes; cutting
    // at 49 leaves one letter of "bad".
    const size_t secondRecord = 4 + 20 + 4; // length word, first record, its name
    struct Case {
        const char *what;
        size_t at;         // byte offset altered
        uint8_t value;     // new value, or...
        size_t truncateTo; // ...non-zero: the file is cut there
    } cases[] = {
        {"non-zero fourth word", secondRecord + 12, 1, 0},
        {"name length of 256", secondRecord + 17, 1, 0},
        {"short record", 0, 0, secondRecord + 10},
        {"short name", 0, 0, secondRecord + 21},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> pack = good;
        if (c.truncateTo) {
            pack.resize(c.truncateTo);
        } else {
            pack[c.at] = c.value;
        }
        // Open takes the name without its extension: "Broken" finds Broken.BF.
        WriteFile("Broken.BF", pack);
        // The error code outlives a case, so without this a 301 from the previous one would
        // satisfy the check.
        APP_SetErrorCode(0);
        m_pack.Open("Broken", true);
        EXPECT_EQ(APP_GetErrorCode(), 301) << c.what;
        EXPECT_EQ(m_pack.GetEntryCount(), 1u) << c.what;
        // A cut inside the directory also removes the data behind it, so "good" is still listed
        // but its bytes can be read only in the altered packs.
        if (!c.truncateTo) {
            EXPECT_EQ(Entry("good"), "kept") << c.what;
        }
        m_pack.Close();
    }
    WriteFile("Short.BF", {1, 0});
    APP_SetErrorCode(0);
    m_pack.Open("Short", true);
    EXPECT_EQ(APP_GetErrorCode(), 301) << "short length word";
}

TEST_F(DataPackTest, shouldRefuseAnEntryLargerThanTheDataFileWithoutAllocatingIt) {
    std::vector<uint8_t> pack = datakit::BuildDataPackSingle({{"huge", Bytes("abc")}});
    // The size is the third word of the first record, which starts right after the length word.
    pack[4 + 8] = 0xFF, pack[4 + 9] = 0xFF, pack[4 + 10] = 0xFF, pack[4 + 11] = 0xFF; // size 4 GiB - 1
    WriteFile("Huge.BF", pack);
    // Opening the pack does not compare sizes with the file; the bad size shows only when the
    // entry is opened, as a non-null file of size 0 and error 301.
    ASSERT_TRUE(m_pack.Open("Huge", true));
    DataPackFile *file = m_pack.OpenFile("huge");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetSize(), 0u);
    file->Delete();
    EXPECT_EQ(APP_GetErrorCode(), 301);
}

TEST_F(DataPackTest, shouldSet300WhenThePackIsMissing) {
    EXPECT_FALSE(m_pack.Open("Nothing", true));
    EXPECT_EQ(APP_GetErrorCode(), 300);
    // A lookup after a failed Open finds nothing and needs no check by the caller.
    EXPECT_EQ(Entry("anything"), "<none>");
}

TEST_F(DataPackTest, shouldLeaveTheCursorWhereItWasOnAReadPastTheEnd) {
    ASSERT_TRUE(datakit::WriteDataPackSingle(Path("P"), {{"e", Bytes("abcd")}}));
    ASSERT_TRUE(m_pack.Open("P", true));
    DataPackFile *file = m_pack.OpenFile("e");
    char out[8] = {};
    EXPECT_TRUE(file->Read(2, out));
    // Two of four bytes are left, so asking for three fails as a whole; the next read still starts
    // at "c".
    EXPECT_FALSE(file->Read(3, out + 2));
    EXPECT_TRUE(file->Read(2, out + 2));
    EXPECT_STREQ(out, "abcd");
    EXPECT_FALSE(file->Read(1, out));
    file->Delete();
}

} // namespace
