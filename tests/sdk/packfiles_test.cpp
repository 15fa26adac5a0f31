// Pack files written by the data kit and read back through readers: names in
// any case, windows, seeking, non-blocking reads and damaged lists.
#include "sdk/PackFiles/bigfile.h"

#include "base/file/diskcache.h"
#include "base/file/fileexception.h"
#include "base/file/readahead.h"
#include "base/files_fixture.h"
#include "tools/datakit/packwriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

using files_test::Pattern;
using files_test::TempDir;

// The leak checker does not scan the engine's arena, where the pack and the
// reader live: a test whose fatal error ends the child process keeps the
// objects they point at reachable from here.
const void *g_keep[2];

class PackFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Entries = {
            {"Sound/Music.WAV", Pattern(700000, 1)},
            {"Hundred.bin", Pattern(100, 2)},
            {"Empty", {}},
            {"hundred.BIN", Pattern(50, 3)}, // same name in another case: the first entry wins
        };
        ASSERT_TRUE(datakit::WritePackFile(m_Dir.Path() + "/Sound", m_Entries));
        m_pPack = PackFile_Open(BaseName().c_str());
    }
    void TearDown() override {
        if (m_pPack) PackFile_Close(m_pPack);
    }
    // The base name under "/disks/": drive z, the file-system root.
    std::string BaseName(const char *name = "Sound") const { return "z:" + m_Dir.Path() + "/" + name; }
    std::vector<uint8_t> ReadWhole(const char *name, uint32_t piece) {
        PackReader_tdst_Reader *reader = PackFile_OpenFile(m_pPack, name, 256 * 1024);
        EXPECT_NE(reader, nullptr);
        PackReader_Start(reader, 0, reader->ul_Size);
        std::vector<uint8_t> bytes(reader->ul_Size);
        uint32_t got = 0;
        while (uint32_t n = PackReader_Read(reader, piece, bytes.data() + got)) got += n;
        bytes.resize(got);
        PackReader_Destroy(reader);
        return bytes;
    }

    TempDir m_Dir;
    std::vector<datakit::PackFileEntry> m_Entries;
    PackFile_tdst_Pack *m_pPack = nullptr;
};

TEST_F(PackFileTest, FindsNamesInAnyCaseAndReadsTheirBytes) {
    EXPECT_EQ(m_pPack->ul_Count, 3u);
    for (const char *name : {"sound/music.wav", "SOUND/MUSIC.WAV", "Sound/Music.WAV", "hundred.bin", "empty"})
        EXPECT_TRUE(PackFile_Exists(m_pPack, name)) << name;
    EXPECT_FALSE(PackFile_Exists(m_pPack, "sound/music"));
    EXPECT_EQ(PackFile_OpenFile(m_pPack, "missing.wav", 1024), nullptr);

    EXPECT_EQ(ReadWhole("SOUND/music.wav", 65537), m_Entries[0].m_Data);
    EXPECT_EQ(ReadWhole("HUNDRED.BIN", 7), m_Entries[1].m_Data);
    EXPECT_TRUE(ReadWhole("empty", 10).empty());
}

TEST_F(PackFileTest, SeekFromTheEndAndReadsCutToTheWindow) {
    PackReader_tdst_Reader *reader = PackFile_OpenFile(m_pPack, "hundred.bin", 4096);
    EXPECT_EQ(PackReader_Seek(reader, 10, 2), 90);
    EXPECT_EQ(reader->ul_Window, 10u);
    std::vector<uint8_t> tail(30, 0xEE);
    EXPECT_EQ(PackReader_Read(reader, 30, tail.data()), 10u);
    EXPECT_TRUE(std::equal(tail.begin(), tail.begin() + 10, m_Entries[1].m_Data.begin() + 90));
    EXPECT_EQ(tail[10], 0xEE);

    EXPECT_EQ(PackReader_Seek(reader, 500, 2), 0);
    EXPECT_EQ(reader->ul_Window, 100u);
    EXPECT_EQ(PackReader_Seek(reader, 500, 0), 100);
    EXPECT_EQ(reader->ul_Window, 0u);
    EXPECT_EQ(PackReader_Seek(reader, 0, 7), -1);

    PackReader_Start(reader, 40, 1000); // cut to the file: 60 bytes
    EXPECT_EQ(reader->ul_Window, 60u);
    std::vector<uint8_t> rest(100);
    EXPECT_EQ(PackReader_Read(reader, 100, rest.data()), 60u);
    EXPECT_TRUE(std::equal(rest.begin(), rest.begin() + 60, m_Entries[1].m_Data.begin() + 40));
    PackReader_Stop(reader);
    PackReader_Destroy(reader);
}

TEST_F(PackFileTest, SeekFromTheCurrentPositionIsFatal) {
    PackReader_tdst_Reader *reader = PackFile_OpenFile(m_pPack, "hundred.bin", 4096);
    g_keep[0] = reader->pst_Stream;
    g_keep[1] = m_pPack->pst_Big;
    EXPECT_EXIT(PackReader_Seek(reader, 1, 1), ::testing::ExitedWithCode(255), "SeekFile_Current not supported");
    PackReader_Destroy(reader);
}

TEST_F(PackFileTest, ReadAvailableReportsItsStatus) {
    PackReader_tdst_Reader *reader = PackFile_OpenFile(m_pPack, "sound/music.wav", 256 * 1024);
    PackReader_Start(reader, 0, 100000);
    uint32_t got = 99;
    EXPECT_EQ(PackReader_ReadAvailable(reader, 0, nullptr, &got, 0), PackReader_Taken);
    EXPECT_EQ(got, 0u);
    while (!PackReader_IsReady(reader)) PackReader_ReadAvailable(reader, 0, nullptr, &got, 1);

    std::vector<uint8_t> bytes(200000);
    uint32_t total = 0;
    // Waiting reads take all or nothing.
    EXPECT_EQ(PackReader_ReadAvailable(reader, 60000, bytes.data(), &got, 1), PackReader_Taken);
    EXPECT_EQ(got, 60000u);
    total += got;
    // Asking past the window's end takes the rest and says the end came first.
    EXPECT_EQ(PackReader_ReadAvailable(reader, 50000, bytes.data() + total, &got, 1), PackReader_ShortEnd);
    EXPECT_EQ(got, 40000u);
    total += got;
    EXPECT_EQ(PackReader_ReadAvailable(reader, 0, nullptr, &got, 0), PackReader_TakenEnd);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + total, m_Entries[0].m_Data.begin()));

    // Non-blocking reads take what has come until the window is done.
    PackReader_Start(reader, 100000, 600000);
    total = 0;
    int status;
    do {
        status = PackReader_ReadAvailable(reader, 70000, bytes.data(), &got, 0);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + got, m_Entries[0].m_Data.begin() + 100000 + total));
        total += got;
        EXPECT_NE(status, PackReader_NotBuffered);
    } while (status == PackReader_Taken || status == PackReader_ShortMore);
    EXPECT_EQ(status, PackReader_ShortEnd); // the last take of 70000 finds only 40000 left
    EXPECT_EQ(total, 600000u);
    PackReader_Destroy(reader);
}

TEST(PackFileOpen, MissingFilesThrowFileNotFound) {
    TempDir dir;
    std::string base = "z:" + dir.Path() + "/none";
    try {
        PackFile_Open(base.c_str());
        FAIL() << "no exception";
    } catch (const zyl::FileNotFoundException &e) {
        EXPECT_EQ(e.GetCode(), zyl::kFileErrorNotFound);
        EXPECT_EQ(std::string(e.GetMessage()), "File not found - Virtual Path: /disks/" + base + ".big");
    }
    dir.Write("none.big", {1, 2, 3});
    EXPECT_THROW(PackFile_Open(base.c_str()), zyl::FileNotFoundException); // the ".fat" is missing
}

TEST(PackFileOpen, DamagedListsKeepTheGoodEntries) {
    TempDir dir;
    std::vector<datakit::PackFileEntry> entries = {{"a", Pattern(10)}, {"b", Pattern(20)}, {"c", Pattern(30)}};
    std::vector<uint8_t> fat = datakit::BuildPackFat(entries);
    std::vector<uint8_t> big = datakit::BuildPackBig(entries);
    big.resize(35); // "c" (bytes 30 to 60) now lies outside the .big
    dir.Write("cut.big", big);
    struct Case {
        size_t fatLength;
        uint32_t expected;
    } cases[] = {
        {fat.size(), 2},      // "c" left out
        {22 + 22 + 10, 2},    // the third header is cut
        {22 + 22 - 1, 1},     // the second name is cut
        {3, 0},
    };
    for (const Case &c : cases) {
        dir.Write("cut.fat", std::vector<uint8_t>(fat.begin(), fat.begin() + c.fatLength));
        PackFile_tdst_Pack *pack = PackFile_Open(("z:" + dir.Path() + "/cut").c_str());
        EXPECT_EQ(pack->ul_Count, c.expected) << c.fatLength;
        PackFile_Close(pack);
    }
    // A negative name length is refused, not trusted.
    std::vector<uint8_t> bad = fat;
    bad[16] = 0xFF, bad[17] = 0xFF, bad[18] = 0xFF, bad[19] = 0xFF;
    dir.Write("cut.fat", bad);
    PackFile_tdst_Pack *pack = PackFile_Open(("z:" + dir.Path() + "/cut").c_str());
    EXPECT_EQ(pack->ul_Count, 0u);
    PackFile_Close(pack);
}

// A waiting reader asks for the next block while it reads the one that came,
// once what is left falls below its read-ahead, not only when a read finds
// nothing: a stream read at its playing pace never runs dry at a block's end.
TEST_F(PackFileTest, WaitingReadsAskForTheNextBlockBeforeTheirDataRunsOut) {
    constexpr uint32_t kReadAhead = 64 * 1024, kPiece = 8192;
    zyl::ReadAheadSet *set = zyl::ReadAheadSet::GetInstance();
    const uint32_t block = zyl::DiskCache::GetInstance()->GetBlockSize();
    ASSERT_GT(block, kReadAhead + kPiece) << "the case needs blocks longer than the read-ahead";
    PackReader_tdst_Reader *reader = PackFile_OpenFile(m_pPack, "sound/music.wav", kReadAhead);
    PackReader_Start(reader, 0, reader->ul_Size);
    std::vector<uint8_t> bytes(kPiece);
    uint32_t got = 0;
    while (PackReader_ReadAvailable(reader, kPiece, bytes.data(), &got, 1) == PackReader_NotBuffered)
        set->WaitForData(reader->pst_Stream, 0);
    const uint32_t budget = set->GetBudget();
    uint32_t read = got;
    // Down to less than the read-ahead left of the first block, every read taking its whole piece.
    while (block - read >= kReadAhead) {
        ASSERT_EQ(PackReader_ReadAvailable(reader, kPiece, bytes.data(), &got, 1), PackReader_Taken);
        read += got;
    }
    EXPECT_EQ(set->GetBudget(), budget - block) << "the next block is on its way";
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), m_Entries[0].m_Data.begin() + (read - kPiece)));
    PackReader_Destroy(reader);
}
