// The sound platform layer over an in-memory disk: names, seeks, short and
// final reads, the stream codes, aligned blocks and the driver-busy prompt.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"

#include "sound/snd_reports.h"
#include "support/snd_memory_disk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Byte i holds first + i, so a byte that was read tells the position it came from. Counts up to
// 256 keep the values distinct.
std::vector<uint8_t> CountingBytes(size_t count, uint8_t first) {
    std::vector<uint8_t> bytes(count);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

// The disks are installed by address, so m_Disks has to stay alive until TearDown removes them; as
// a member it is destroyed only after that.
class SoundFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The same file is stored under both separators because opening and the existence test
        // look up different spellings of one name.
        m_Disks.m_Disks["sound/sound"] = {
            {"dir\\main.bin", CountingBytes(100, 0)}, {"dir/main.bin", CountingBytes(100, 0)}, {"empty", {}}};
        // These bytes start at 7, not 0, so a first byte of 7 shows that the data came from this
        // disk.
        m_Disks.m_Disks["sound/soundlocal"] = {{"local/only.bin", CountingBytes(40, 7)}};
        snd_test::InstallMemoryDisks(&m_Disks);
    }
    void TearDown() override { snd_test::RemoveMemoryDisks(); }
    SND_tdhFile Open(const char *name) { return SND_fn_hOpenFileReadSnd(name); }
    snd_test::MemoryDisks m_Disks;
};

TEST_F(SoundFileTest, NamesAreFoldedOnACopyAndLocalisedNamesOnlyStream) {
    // Opening keeps back-slashes; the existence test and streams turn them to '/'.
    const char openName[] = "DIR\\Main.BIN";
    SND_tdhFile file = SND_fn_hOpenFileReadSnd(openName);
    EXPECT_STREQ(openName, "DIR\\Main.BIN"); // folded on a copy: the caller's text is not rewritten
    ASSERT_NE(file, SND_C_InvalidFile);
    SND_fn_vCloseFileSnd(file);
    m_Disks.m_Disks["sound/sound"].erase("dir\\main.bin");
    snd_test::InstallMemoryDisks(&m_Disks);
    // Only the '/' spelling is left on the disk now, so the open fails while the existence test on
    // the next line still finds the file.
    EXPECT_EQ(SND_fn_hOpenFileReadSnd(openName), SND_C_InvalidFile);
    EXPECT_EQ(SND_fn_bTestFileExistSnd("DIR\\Main.BIN"), 1);

    // A name that is only on the localised disk is invisible to the existence test and to opening;
    // the stream below does find it.
    EXPECT_EQ(SND_fn_bTestFileExistSnd("Local\\Only.bin"), 0);
    EXPECT_EQ(SND_fn_hOpenFileReadSnd("local/only.bin"), SND_C_InvalidFile);
    SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd("LOCAL\\ONLY.BIN", -2);
    ASSERT_NE(stream, SND_C_InvalidStream);
    SND_fn_vStartStreamAsyncSnd(stream, 0, 40);
    uint8_t buffer[40];
    uint32_t got;
    // The count equals the whole request, so the result is 1, request finished, and not 0.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(stream, 40, buffer, &got), 1);
    EXPECT_EQ(got, 40u);
    EXPECT_EQ(buffer[0], 7);
    SND_fn_vDestroyStreamAsyncSnd(stream);

    EXPECT_EQ(SND_fn_hCreateStreamAsyncSnd("nothing", 1000), SND_C_InvalidStream);
    EXPECT_EQ(SND_fn_hOpenFileReadSnd(std::string(600, 'a').c_str()), SND_C_InvalidFile); // too long for the disks
    EXPECT_EQ(SND_fn_cGetDirectorySeparator(), '/');
}

TEST_F(SoundFileTest, SeeksFollowTheirOriginAndClampToTheFile) {
    // Origin 0 counts from the start, 1 from the current position and 2 backwards from the end, so
    // offset 30 with origin 2 gives 100 - 30 = 70. Another origin, such as 7, is refused with
    // 0xFFFFFFFF.
    struct Case {
        int32_t before; // bytes read first
        int32_t offset, origin;
        uint32_t position;
    };
    const Case cases[] = {
        {0, 0, 2, 100},    // origin 2, offset 0: the end
        {0, 30, 2, 70},
        {0, 150, 2, 0},    // past the size from the end: 0
        {0, 250, 0, 100},  // clamped to the size
        {10, 5, 1, 15},    // from the current position, not the offset taken as absolute
        {0, -5, 1, 0},
        {0, 3, 7, 0xFFFFFFFF},
    };
    for (const Case &c : cases) {
        SND_tdhFile file = Open("dir/main.bin");
        uint8_t buffer[100];
        ASSERT_EQ(SND_fn_ulReadFileSnd(file, c.before, buffer), uint32_t(c.before));
        EXPECT_EQ(SND_fn_ulSeekFileSnd(file, c.offset, c.origin), c.position) << c.offset << " " << c.origin;
        // This leaves out the refused seek. For the others the next read proves where the file
        // stands: after 10 bytes and a seek of 5 from there, the position is 15, 85 bytes remain
        // and the first one is 15.
        if (c.position <= 100) {
            uint32_t got = SND_fn_ulReadFileSnd(file, 100, buffer);
            EXPECT_EQ(got, 100 - c.position);
            // At position 100 nothing is read, and buffer[0] would still hold old data.
            if (got) {
                EXPECT_EQ(buffer[0], c.position);
            }
        }
        SND_fn_vCloseFileSnd(file);
    }
    EXPECT_EQ(SND_fn_ulSeekFileSnd(nullptr, 0, 0), 0xFFFFFFFFu);
}

TEST_F(SoundFileTest, ReadsStopAtTheEndOfTheFile) {
    m_Disks.m_ulStep = 7; // the cache delivers a few bytes at a time
    SND_tdhFile file = Open("dir/main.bin");
    uint8_t buffer[100];
    // At 7 bytes a delivery, 60 bytes need at least nine of them, so the read has to go on until
    // the count is full or the file ends.
    EXPECT_EQ(SND_fn_ulReadFileSnd(file, 60, buffer), 60u);
    EXPECT_EQ(buffer[59], 59);
    EXPECT_EQ(SND_fn_ulReadFileSnd(file, 60, buffer), 40u); // only what remains
    // The second read starts at byte 60, so its last byte is 60 + 39 = 99.
    EXPECT_EQ(buffer[39], 99);
    EXPECT_EQ(SND_fn_ulReadFileSnd(file, 60, buffer), 0u);
    SND_fn_vCloseFileSnd(file);
    EXPECT_EQ(SND_fn_ulReadFileSnd(nullptr, 10, buffer), 0u);
    // A null handle is accepted by the read and by the close.
    SND_fn_vCloseFileSnd(nullptr);
    SND_tdhFile empty = Open("empty");
    EXPECT_EQ(SND_fn_ulReadFileSnd(empty, 10, buffer), 0u);
    SND_fn_vCloseFileSnd(empty);
}

// The codes as the table shows them: 0 when the count was delivered and the request goes on, 1
// when the request is finished, 2 for a short read with more to come, 3 when the data ended before
// the count, 4 when the count is not cached yet.
TEST_F(SoundFileTest, StreamCodesFollowTheRequest) {
    struct Case {
        int32_t cacheSize;
        uint32_t step, offset, length;
        std::vector<uint32_t> counts; // asked in turn
        std::vector<int32_t> results;
        std::vector<uint32_t> gots;
    };
    // In the first case 10 more bytes are cached at each call: 10 and 20 are too few for 30, the
    // third call reaches 30 and copies them, then the count starts again from an empty cache. In
    // the last case the first call takes 30 of the 100 bytes, so asking for 90 can only give the
    // 70 left.
    const Case cases[] = {
        // non-blocking: 4 and nothing copied until the whole count is cached
        {4096, 10, 0, 100, {30, 30, 30, 30, 30, 0}, {4, 4, 0, 4, 4, 0}, {0, 0, 30, 0, 0, 0}},
        // the request ends exactly, then a count of 0 says so
        {4096, 1000, 20, 50, {0, 50, 0}, {0, 1, 1}, {0, 50, 0}},
        // the end comes before the count
        {4096, 1000, 90, 100, {30}, {3}, {10}},
        // blocking: no waiting; a short read while the request goes on
        {-2, 10, 0, 100, {30}, {2}, {10}},
        // blocking: what is there, then a short end
        {-2, 60, 0, 100, {30, 90}, {0, 3}, {30, 70}},
    };
    for (const Case &c : cases) {
        m_Disks.m_ulStep = c.step;
        SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd("dir/main.bin", c.cacheSize);
        ASSERT_NE(stream, SND_C_InvalidStream);
        // The cache size also picks the mode: -2 makes a blocking stream, the other sizes here a
        // non-blocking one.
        EXPECT_EQ(stream->uc_NonBlocking, c.cacheSize != -2);
        SND_fn_vStartStreamAsyncSnd(stream, c.offset, c.length);
        uint8_t buffer[100];
        for (size_t i = 0; i < c.counts.size(); ++i) {
            // A start value that no case expects, so the call has to write the count even when it
            // delivers nothing.
            uint32_t got = 99;
            // 0xEE is 238 and the file's bytes stop at 99, so a changed first byte can only mean
            // that data was copied.
            std::memset(buffer, 0xEE, sizeof buffer);
            EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(stream, c.counts[i], buffer, &got), c.results[i]) << i;
            EXPECT_EQ(got, c.gots[i]) << i;
            if (got == 0) {
                EXPECT_EQ(buffer[0], 0xEE) << i;
            }
        }
        SND_fn_vDestroyStreamAsyncSnd(stream);
    }
}

TEST_F(SoundFileTest, AStreamIsDoneOnceItsRequestIsFetchedAndAbortDropsIt) {
    m_Disks.m_ulStep = 60;
    SND_tdhStreamAsync stream = SND_fn_hCreateStreamAsyncSnd("dir/main.bin", 1024);
    ASSERT_NE(stream, SND_C_InvalidStream);
    SND_fn_vStartStreamAsyncSnd(stream, 0, 100);
    EXPECT_EQ(SND_fn_bIsLastStreamAsyncDoneSnd(stream), 0);
    uint8_t buffer[100];
    uint32_t got;
    // Only 60 bytes can be there at first, so 80 gives code 4 and copies nothing.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(stream, 80, buffer, &got), 4);
    // Done is about fetching, not reading: the whole request is in although none of it has been
    // handed to the caller.
    EXPECT_EQ(SND_fn_bIsLastStreamAsyncDoneSnd(stream), 1);
    SND_fn_vAbortLastStreamAsyncSnd(stream);
    // After the abort a count of 0 gives 1, the same answer as for a finished request.
    EXPECT_EQ(SND_fn_eSynchStreamAsyncSnd(stream, 0, buffer, &got), 1);
    SND_fn_vDestroyStreamAsyncSnd(stream);
}

// Without the fixture, this test installs and removes the disks itself. It uses EXPECT throughout,
// since a failing ASSERT would return before the removal and leave the next tests with a dead
// pointer.
TEST(SoundDisks, AMissingMainDiskIsReportedAndNothingOpens) {
    snd_test::MemoryDisks none;
    snd_test::InstallMemoryDisks(&none);
    snd_test::Reports reports;
    EXPECT_EQ(SND_fn_hOpenFileReadSnd("a.bin"), SND_C_InvalidFile);
    EXPECT_EQ(SND_fn_bTestFileExistSnd("a.bin"), 0);
    EXPECT_EQ(reports.Codes(), std::vector<int32_t>{12}); // once, when the disks are opened
    snd_test::RemoveMemoryDisks();
}

TEST(SoundMemory, AlignedBlocksKeepTheirSizeAndRawBlock) {
    auto *block = static_cast<uint8_t *>(SND_fn_pvMallocSndAligned(100, 16));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    // Two words sit just below the aligned address: the requested size at [-2] and the address of
    // the raw block at [-1]. The raw address is strictly lower because these words need room in
    // front of the data.
    auto *words = reinterpret_cast<uintptr_t *>(block);
    EXPECT_EQ(words[-2], 100u);
    EXPECT_NE(words[-1], 0u);
    EXPECT_LT(words[-1], reinterpret_cast<uintptr_t>(block));
    for (int i = 0; i < 100; ++i) block[i] = uint8_t(i);

    // The new alignment can put the data at another distance from its raw block, so the contents
    // have to be moved by their own address and size.
    auto *grown = static_cast<uint8_t *>(SND_fn_pvReAllocSndAligned(block, 300, 64));
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(grown) % 64, 0u);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(grown[i], i);
    auto *shrunk = static_cast<uint8_t *>(SND_fn_pvReAllocSndAligned(grown, 10, 4));
    EXPECT_EQ(shrunk[9], 9);
    // Size 0 gives null from the reallocation as from the allocation, and shrunk must not be used
    // afterwards.
    EXPECT_EQ(SND_fn_pvReAllocSndAligned(shrunk, 0, 4), nullptr);
    EXPECT_EQ(SND_fn_pvMallocSndAligned(0, 16), nullptr);
    EXPECT_EQ(SND_fn_pvReAllocSndAligned(nullptr, 0, 16), nullptr);
}

TEST(SoundMemory, PlainBlocksFillsAndMoves) {
    auto *block = static_cast<uint8_t *>(SND_fn_pvMallocSnd_Real(11, nullptr));
    ASSERT_NE(block, nullptr);
    // Only the low byte of the fill value counts, so 0x1FF fills with 0xFF.
    SND_fn_vMemsetSnd(block, 0x1FF, 11);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(block[i], 0xFF);
    const char text[] = "abcdefghij";
    // Eleven bytes are the ten letters and the terminator.
    SND_fn_vMemCopySnd(block, text, 11);
    EXPECT_STREQ(reinterpret_cast<char *>(block), text);
    // Nine bytes move up by one, over the 'j' but not the terminator. A simple forward copy would
    // read bytes it had just written and spread the 'a' over the block.
    SND_fn_vMemMoveSnd(block + 1, block, 9); // overlapping
    EXPECT_EQ(std::string(reinterpret_cast<char *>(block), 10), "aabcdefghi");
    block = static_cast<uint8_t *>(SND_fn_pvReAllocSnd(block, 5000));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[2], 'b');
    SND_fn_vFreeSnd(block);
    SND_fn_vFreeSnd(nullptr);
    EXPECT_EQ(SND_fn_bInitMallocSnd(), 1);
}

TEST(SoundReports, DriverBusyPromptAnswersRetryOrGivesUp) {
    // Scripted answers in turn; once they are used up the default button
    // (Cancel) answers, as it does headless.
    setenv("VANTOR_MSGBOX_ANSWERS", "retry,cancel", 1);
    // Retry is answered with 2 and cancel with 3; the third call finds the script used up and also
    // gets 3.
    EXPECT_EQ(SND_fn_iSoundDriverBusy(nullptr), 2);
    EXPECT_EQ(SND_fn_iSoundDriverBusy(nullptr), 3);
    EXPECT_EQ(SND_fn_iSoundDriverBusy(nullptr), 3);
    // The variable belongs to the whole process, so it is removed before other tests can meet a
    // prompt.
    unsetenv("VANTOR_MSGBOX_ANSWERS");
}

TEST(SoundReports, FormatBufferIsCutAndAssertsAreReported) {
    std::string longText(3000, 'x');
    const char *text = SND_fn_szFormatStringSnd("%s", longText.c_str());
    // The cut text still ends in a terminator: 2047 characters and the zero fill 2048 bytes.
    EXPECT_EQ(std::strlen(text), 2047u);
    snd_test::Reports reports;
    _snd_assert("a == b", "file.cpp", 12);
    ASSERT_EQ(reports.m_List.size(), 1u);
    EXPECT_EQ(reports.m_List[0].second, "Sound Error : \"a == b\"\nFile : file.cpp\nLine : 12");
}

} // namespace
