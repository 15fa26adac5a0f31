// The memory and disk-stream readers and the streaming limit.
#include "sound/library/SNDthread.h"
#include "sound/library/SNDtool.h"
#include "sound/tool/SNDreader.h"

#include "sound/snd_reports.h"
#include "support/snd_memory_disk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test gets a fresh tool state and one in-memory disk holding music/part.bin, so a streamed
// part and an in-memory part can be cut from the same 5000 bytes and compared. Readers are pulled
// through Read, and a test has to release them before TearDown takes the disks and the tool state
// away.
class SoundReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        SND_fn_vInitThreadSnd();
        QuitCriticalSectionTool();
        SND_fn_vQuitCriticalSectionThreadSnd();
        SND_fn_vInitToolState();
        // i * 7 alone repeats every 256 bytes, so i / 256 shifts each block: byte 0 is 0, byte 256
        // is 1. Data taken from the wrong block then fails the comparison.
        for (size_t i = 0; i < m_Data.size(); ++i) m_Data[i] = uint8_t(i * 7 + i / 256);
        m_Disks.m_Disks["sound/sound"] = {{"music/part.bin", m_Data}};
        snd_test::InstallMemoryDisks(&m_Disks);
    }
    void TearDown() override {
        snd_test::RemoveMemoryDisks();
        SND_fn_vFreeToolState();
        SND_fn_vDesInitThreadSnd();
    }
    SND_tdstSampleRecord &Resource(int32_t id) {
        m_Resources.emplace_back();
        SND_tdstSampleRecord &r = m_Resources.back();
        r = {};
        r.l_Id = id;
        r.l_Kind = TYPE_SAMPLE;
        return r;
    }
    static SND_tdstResourceHeader *Header(SND_tdstSampleRecord &r) {
        return reinterpret_cast<SND_tdstResourceHeader *>(&r);
    }
    SoundPartDesc Streamed(uint32_t offset, uint32_t length, uint32_t cache = 4096) {
        SoundPartDesc d{};
        d.l_Streamed = 1;
        std::strcpy(d.sz_FileName, "music/part.bin");
        d.ul_FileOffset = offset;
        d.ul_ReadAhead = cache;
        d.ul_Length = length;
        return d;
    }
    SoundPartDesc InMemory(uint32_t length, uint32_t readAhead) {
        SoundPartDesc d{};
        d.p_Data = m_Data.data();
        d.ul_Length = length;
        d.ul_ReadAhead = readAhead;
        return d;
    }
    // Zeroes count bytes, lets the reader fill them and cuts out down to got, so comparing out
    // checks both length and content. Callers pass got uninitialised, so GetBytes has to set it
    // whatever code it answers.
    static int32_t Read(SoundNode *reader, uint32_t count, std::vector<uint8_t> &out, uint32_t &got) {
        out.assign(count, 0);
        SND_tdstRequest request{count, out.data()};
        int32_t code = reader->GetBytes(&request, &got, nullptr);
        out.resize(got);
        return code;
    }

    std::vector<uint8_t> m_Data = std::vector<uint8_t>(5000);
    snd_test::MemoryDisks m_Disks;
    // A deque keeps earlier records in place as more are added, so the header pointers given to
    // readers stay valid while a test makes further resources.
    std::deque<SND_tdstSampleRecord> m_Resources;
};

TEST_F(SoundReaderTest, AStreamFetchedWholeAnswersFiveAndLeavesTheLimit) {
    SND_fn_vSetMaxStreamsTool(4);
    SoundPartDesc d = Streamed(100, 600);
    SStream *reader = nullptr;
    // The 600 bytes fit in the 4096-byte cache. Create counts the reader; the first read finds the
    // whole part fetched, answers near end with 400 bytes still unread and gives up its place in
    // the limit.
    ASSERT_EQ(SStream::Create(&d, Header(Resource(0x51)), &reader), 0);
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 1);
    EXPECT_EQ(reader->m_lCounted, 1);
    std::vector<uint8_t> out;
    uint32_t got;
    EXPECT_EQ(Read(reader, 200, out, got), SND_C_DataNearEnd);
    EXPECT_EQ(got, 200u);
    EXPECT_EQ(out, std::vector<uint8_t>(m_Data.begin() + 100, m_Data.begin() + 300));
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 0);
    EXPECT_EQ(reader->m_lCounted, 0);
    EXPECT_EQ(reader->GetPositionBytes(), 200);
    // Past the request: the rest with 4, and the next read starts again at byte 0.
    EXPECT_EQ(Read(reader, 1000, out, got), SND_C_DataLast);
    // 600 - 200 leaves 400 bytes, and the last of them is file byte 100 + 600 - 1 = 699.
    EXPECT_EQ(got, 400u);
    EXPECT_EQ(out.back(), m_Data[699]);
    EXPECT_EQ(reader->GetPositionBytes(), 600);
    EXPECT_EQ(Read(reader, 10, out, got), SND_C_DataLast); // no request left until the next Open
    EXPECT_EQ(reader->GetPositionBytes(), 0);
    ASSERT_EQ(reader->Open(&d), 1); // a loop: the part again
    EXPECT_EQ(Read(reader, 10, out, got), SND_C_DataNearEnd);
    EXPECT_EQ(out, std::vector<uint8_t>(m_Data.begin() + 100, m_Data.begin() + 110));
    SND_fn_vReleaseNode(reader);
    EXPECT_EQ(reader, nullptr);
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 0);
}

TEST_F(SoundReaderTest, AFileShorterThanItsPartIsReportedWithItsName) {
    SND_fn_vSetMaxStreamsTool(4);
    snd_test::Reports reports;
    SoundPartDesc d = Streamed(4800, 600); // the file holds 200 of its bytes
    SND_tdstSampleRecord &resource = Resource(0x61);
    resource.st_Part = d;
    SStream *reader = nullptr;
    ASSERT_EQ(SStream::Create(&d, Header(resource), &reader), 0);
    std::vector<uint8_t> out;
    uint32_t got;
    EXPECT_EQ(Read(reader, 100, out, got), SND_C_DataNearEnd);
    EXPECT_EQ(Read(reader, 400, out, got), SND_C_DataLast);
    // The file ends at 5000, so after the first 100 bytes only 5000 - 4900 = 100 remain although
    // the part promises 500 more; the reader ends there with the last code, not an error.
    EXPECT_EQ(got, 100u);
    EXPECT_EQ(out.back(), m_Data[4999]);
    EXPECT_TRUE(reports.Has(13, "Size of file music/part.bin size was lower than expected."));
    SND_fn_vReleaseNode(reader);
}

TEST_F(SoundReaderTest, TheLimitRefusesAThirdStreamNamingTheCountedIds) {
    SND_fn_vSetMaxStreamsTool(2);
    snd_test::Reports reports;
    SoundPartDesc d = Streamed(0, 1000);
    SStream *a = nullptr, *b = nullptr, *c = nullptr;
    // Neither reader is read from: a 1000-byte part fits the cache and would leave the count at
    // its first read, letting a third stream in.
    ASSERT_EQ(SStream::Create(&d, Header(Resource(0x10)), &a), 0);
    ASSERT_EQ(SStream::Create(&d, Header(Resource(0x2F)), &b), 0);
    reports.Clear();
    EXPECT_EQ(SStream::Create(&d, Header(Resource(0x33)), &c), -1);
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(reports.Has(8, "There are currently more than 2 Streaming Source playing at the same time !\n"
                               "->Res 0x33 cannot be started because 0x10 and 0x2f are already being streamed.\n"))
        << (reports.m_List.empty() ? "" : reports.m_List.back().second);
    SND_fn_vReleaseNode(a);
    ASSERT_EQ(SStream::Create(&d, Header(Resource(0x33)), &c), 0);
    SND_fn_vReleaseNode(b);
    SND_fn_vReleaseNode(c);
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 0);

    SND_fn_vSetMaxStreamsTool(0); // before a project: every streamed part is refused
    reports.Clear();
    EXPECT_EQ(SStream::Create(&d, Header(Resource(0x5)), &c), -1);
    EXPECT_TRUE(reports.Has(8, "There are currently more than 0 Streaming Source playing at the same time !\n"
                               "->Res 0x5 cannot be started because "));
}

TEST_F(SoundReaderTest, DescriptionsOfTheOtherKindAndMissingFilesAreRefused) {
    SND_fn_vSetMaxStreamsTool(4);
    SoundPartDesc memory = InMemory(100, 0), streamed = Streamed(0, 100), missing = Streamed(0, 100);
    std::strcpy(missing.sz_FileName, "music/none.bin");
    SStream *stream = nullptr;
    SMemory *reader = nullptr;
    EXPECT_EQ(SStream::Create(&memory, Header(Resource(1)), &stream), -1);
    EXPECT_EQ(SStream::Create(&missing, Header(Resource(1)), &stream), -1);
    EXPECT_EQ(SMemory::Create(&streamed, Header(Resource(1)), &reader), -1);
    EXPECT_EQ(SMemory::Create(nullptr, Header(Resource(1)), &reader), -1);
    // A refused Create must not keep a place in the limit, the missing file included, or failed
    // starts would use it up.
    EXPECT_EQ(SND_fn_lGetStreamingCountSnd(), 0);
}

TEST_F(SoundReaderTest, MemoryReaderGivesNearEndOnceThenEnds) {
    SoundPartDesc d = InMemory(1000, 400); // threshold 200
    SMemory *reader = nullptr;
    ASSERT_EQ(SMemory::Create(&d, Header(Resource(2)), &reader), 0);
    EXPECT_EQ(reader->m_ulNearEndThreshold, 200u);
    // The threshold is half the read-ahead. The eighth read stops at 800 and leaves 200 bytes,
    // which reaches it and gives 5; the ninth leaves 100 but answers 0, as near end is given once;
    // the tenth empties the part and gives 4.
    const int32_t expected[] = {0, 0, 0, 0, 0, 0, 0, 5, 0, 4};
    std::vector<uint8_t> out;
    uint32_t got;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Read(reader, 100, out, got), expected[i]) << i;
        EXPECT_EQ(out, std::vector<uint8_t>(m_Data.begin() + 100 * i, m_Data.begin() + 100 * (i + 1)));
    }
    EXPECT_EQ(reader->GetPositionBytes(), SND_C_PositionEnded);
    EXPECT_EQ(Read(reader, 100, out, got), SND_C_DataEnded);
    // Setting a position revives an ended reader. Only 50 bytes remain after the next read, yet it
    // answers plain data: the move does not renew the near-end notice.
    reader->SetPosByte(900); // plays on
    EXPECT_EQ(Read(reader, 50, out, got), SND_C_Data);
    EXPECT_EQ(reader->GetPositionBytes(), 950);
    SND_fn_vReleaseNode(reader);
}

TEST_F(SoundReaderTest, SetPosByteClampsUpToFiveHundredBytesPastTheEnd) {
    snd_test::Reports reports;
    SoundPartDesc d = InMemory(1000, 0);
    SMemory *reader = nullptr;
    ASSERT_EQ(SMemory::Create(&d, Header(Resource(3)), &reader), 0);
    reader->SetPosByte(300);
    // 1500 is exactly 500 past the end, so it is pulled back to 1000 without a report; 1501 is
    // refused with one and the position stays at 300.
    reader->SetPosByte(1500);
    EXPECT_EQ(reader->m_ulPosition, 1000u);
    EXPECT_TRUE(reports.m_List.empty());
    reader->SetPosByte(300);
    reader->SetPosByte(1501);
    EXPECT_EQ(reader->m_ulPosition, 300u);
    EXPECT_TRUE(reports.Has(0, "SMemory::SetPosByte() -> A position is requested that is out of memory resource range."));
    reader->SetPosByte(-1);
    EXPECT_EQ(reader->m_ulPosition, 300u);
    SND_fn_vReleaseNode(reader);
}

TEST_F(SoundReaderTest, StreamedAndInMemoryReadersGiveTheSameBytes) {
    SND_fn_vSetMaxStreamsTool(4);
    m_Disks.m_ulStep = 128; // the stream's cache fills a little at each step
    snd_test::InstallMemoryDisks(&m_Disks);
    SoundPartDesc streamed = Streamed(0, 5000, 1024), memory = InMemory(5000, 1024);
    SStream *stream = nullptr;
    SMemory *reader = nullptr;
    ASSERT_EQ(SStream::Create(&streamed, Header(Resource(4)), &stream), 0);
    ASSERT_EQ(SMemory::Create(&memory, Header(Resource(4)), &reader), 0);
    std::vector<uint8_t> fromStream, fromMemory, out;
    uint32_t got;
    // The stream may answer with fewer bytes than asked while its cache fills, so the loop goes on
    // until 5000 have come; the guard keeps a stream that stops delivering from hanging the test.
    for (int guard = 0; guard < 10000 && fromStream.size() < 5000; ++guard) {
        int32_t code = Read(stream, 300, out, got);
        fromStream.insert(fromStream.end(), out.begin(), out.end());
        if (code == SND_C_DataLast || code == SND_C_DataError) break;
    }
    // Bytes are added before the code is tested because the last answer carries data as well: 16
    // reads of 300 give 4800, and the seventeenth brings the final 200.
    for (int32_t code = SND_C_Data; code == SND_C_Data || code == SND_C_DataNearEnd;) {
        code = Read(reader, 300, out, got);
        fromMemory.insert(fromMemory.end(), out.begin(), out.end());
    }
    EXPECT_EQ(fromStream, m_Data);
    EXPECT_EQ(fromMemory, m_Data);
    SND_fn_vReleaseNode(stream);
    SND_fn_vReleaseNode(reader);
}

TEST_F(SoundReaderTest, StreamTableStartsWithTheToolState) {
    SND_fn_vSetMaxStreamsTool(3);
    // Started by hand on top of the state from SetUp, and stopped again before TearDown frees that
    // state.
    EXPECT_EQ(SND_fn_bStartStreamTableSnd(), 1);
    SND_fn_vStopStreamTableSnd();
}

} // namespace
