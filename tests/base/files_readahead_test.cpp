// Read-ahead streams over the disk cache: byte-exact delivery from any
// offset, the shared budget, the end of the range, and recovery when every
// cache block was taken.
#include "base/file/diskcache.h"
#include "base/file/filemanager.h"
#include "base/file/nativefile.h"
#include "base/file/readahead.h"
#include "files_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zyl;
using files_test::Gate;
using files_test::Pattern;
using files_test::TempDir;

// Each test gets its own set, whose budget is the whole size of the disk cache. GetBudget()
// therefore starts at m_uiTotal, and a shortfall comes from the streams of that test alone.
class ReadAheadTest : public ::testing::Test {
protected:
    void SetUp() override {
        DiskCache *cache = DiskCache::GetInstance();
        // FileManager::GetInstance() configures the cache, so it has to run before the block and
        // total sizes are read below.
        FileManager::GetInstance();
        m_uiBlock = cache->GetBlockSize();
        m_uiTotal = cache->GetTotalSize();
        m_pSet = std::make_unique<ReadAheadSet>(m_uiTotal, m_uiBlock);
    }
    NativeFile *OpenFile(const std::vector<uint8_t> &bytes) {
        // Every call rewrites the same data.bin, so a test works with one file at a time. The
        // caller must Release() the result.
        m_Dir.Write("data.bin", bytes);
        return FileManager::GetInstance()->Open(m_Dir.Virtual("data.bin").c_str(), kOpenRead | kOpenExisting);
    }
    // Reads count bytes, waiting for them to arrive; stops early when the stream closes.
    std::vector<uint8_t> ReadFully(ReadAheadStream *stream, uint32_t count) {
        std::vector<uint8_t> bytes(count);
        uint32_t got = 0;
        while (got < count) {
            // Read hands over what has arrived and Update asks for more before the loop waits. The
            // wait is skipped once count is reached, because the last byte of the range closes the
            // stream.
            got += m_pSet->Read(stream, count - got, bytes.data() + got);
            m_pSet->Update();
            if (got < count && !m_pSet->WaitForData(stream, 0)) break;
        }
        bytes.resize(got);
        return bytes;
    }
    TempDir m_Dir;
    uint32_t m_uiBlock = 0;
    uint32_t m_uiTotal = 0;
    // Declared after m_Dir, so the set is destroyed before the directory is.
    std::unique_ptr<ReadAheadSet> m_pSet;
};

TEST_F(ReadAheadTest, DeliversTheFileFromAnOffsetByteForByte) {
    std::vector<uint8_t> bytes = Pattern(5 * 1024 * 1024);
    NativeFile *file = OpenFile(bytes);
    // The file is 20 blocks of 256 KiB and the window holds 12, so the window has to move on as
    // bytes are consumed.
    ReadAheadStream *stream = m_pSet->CreateStream(file, 3 * 1024 * 1024);
    const uint32_t offset = 300000;
    m_pSet->OpenStream(stream, offset, uint32_t(bytes.size()) - offset);
    m_pSet->Update();
    std::vector<uint8_t> read;
    // Uneven pieces cross block boundaries at every possible place.
    for (uint32_t piece = 1; read.size() < bytes.size() - offset; piece = piece * 7 % 100003 + 1) {
        // The piece sizes run 1, 8, 57, 400, 2801, 19608, 37254 and stay at or below 100003. The
        // last piece may ask for more than is left and come back short.
        std::vector<uint8_t> part = ReadFully(stream, piece);
        if (part.empty()) break;
        read.insert(read.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(read == std::vector<uint8_t>(bytes.begin() + offset, bytes.end()));
    EXPECT_FALSE(m_pSet->IsStreamOpen(stream)); // closed by its last byte
    EXPECT_EQ(m_pSet->GetBudget(), m_uiTotal);
    m_pSet->DestroyStream(stream);
    file->Release();
}

TEST_F(ReadAheadTest, OneStreamAsksForOneWindowWithinTheBudget) {
    NativeFile *file = OpenFile(Pattern(5 * 1024 * 1024));
    ReadAheadStream *stream = m_pSet->CreateStream(file, 3 * 1024 * 1024);
    m_pSet->OpenStream(stream, 0, 5 * 1024 * 1024);
    m_pSet->Update();
    // A 3 MiB window is 12 blocks of 256 KiB. The range would need 20, so it is the window that
    // limits the requests here.
    EXPECT_EQ(m_pSet->GetBudget(), m_uiTotal - 12 * m_uiBlock);
    m_pSet->CloseStream(stream); // outstanding requests give their budget back
    EXPECT_EQ(m_pSet->GetBudget(), m_uiTotal);
    m_pSet->DestroyStream(stream);
    file->Release();
}

TEST_F(ReadAheadTest, NeverRequestsPastTheEndOfTheRangeOrTheFile) {
    NativeFile *file = OpenFile(Pattern(5 * 1024 * 1024));
    ReadAheadStream *stream = m_pSet->CreateStream(file, 3 * 1024 * 1024);
    m_pSet->OpenStream(stream, 0, 300000); // ends inside block 1
    m_pSet->Update();
    // The second Update must add nothing. Bytes 0 to 299999 touch blocks 0 and 1, and both are
    // charged whole although block 1 supplies only 37856 bytes.
    m_pSet->Update();
    EXPECT_EQ(m_pSet->GetBudget(), m_uiTotal - 2 * m_uiBlock);
    EXPECT_EQ(ReadFully(stream, 400000).size(), 300000u);

    // A range running past the file's end is cut to it and still finishes.
    m_pSet->OpenStream(stream, 5 * 1024 * 1024 - 1000, 50000);
    m_pSet->Update();
    EXPECT_EQ(ReadFully(stream, 50000).size(), 1000u);
    EXPECT_FALSE(m_pSet->IsStreamOpen(stream));
    m_pSet->DestroyStream(stream);
    file->Release();
}

TEST_F(ReadAheadTest, ReadGivesNothingWhileTheFrontRequestIsQueued) {
    NativeFile *file = OpenFile(Pattern(1024 * 1024));
    Gate gate;
    ReadRequest *held = file->RequestReadNotify(3, 1, Gate::Hold, &gate);
    // The held callback has to be running before the stream opens. Otherwise the stream's own
    // request could be served first and Read would find data.
    gate.WaitEntered();
    ReadAheadStream *stream = m_pSet->CreateStream(file, 1024 * 1024);
    m_pSet->OpenStream(stream, 0, 1024 * 1024);
    m_pSet->Update();
    uint8_t byte;
    EXPECT_EQ(m_pSet->Read(stream, 1, &byte), 0u);
    EXPECT_FALSE(m_pSet->IsStreamLoaded(stream));
    gate.Open();
    EXPECT_EQ(ReadFully(stream, 1024 * 1024).size(), 1024u * 1024u);
    EXPECT_TRUE(m_pSet->IsStreamLoaded(stream));
    // The request belongs to the test, which must wait for it to finish before deleting it.
    held->Wait(0);
    delete held;
    m_pSet->DestroyStream(stream);
    file->Release();
}

TEST_F(ReadAheadTest, ARequestThatFoundNoFreeBlockIsAskedAgain) {
    std::vector<uint8_t> bytes = Pattern(600000);
    NativeFile *file = OpenFile(bytes);
    DiskCache *cache = DiskCache::GetInstance();
    std::vector<BlockDescriptor *> taken;
    static const int kOwner = 0;
    // Takes blocks until Acquire answers null, so the stream's requests find the cache exhausted.
    // The address of kOwner serves as a key that no file uses.
    for (uint32_t i = 0;; ++i) {
        BlockDescriptor *block = cache->Acquire(&kOwner, i);
        if (!block) break;
        taken.push_back(block);
    }
    ReadAheadStream *stream = m_pSet->CreateStream(file, 1024 * 1024);
    m_pSet->OpenStream(stream, 0, uint32_t(bytes.size()));
    m_pSet->Update();
    std::vector<uint8_t> none(10);
    for (int i = 0; i < 3; ++i) {
        m_pSet->WaitForData(stream, 0);
        EXPECT_EQ(m_pSet->Read(stream, 10, none.data()), 0u);
    }
    // The cache outlives this test, so blocks kept here would starve the stream below and the
    // tests that follow.
    for (BlockDescriptor *&block : taken) cache->Release(block);
    cache->Forget(&kOwner);
    // Nothing reopens the stream: the Read, Update and Wait loop alone has to get the failed
    // requests issued again.
    EXPECT_EQ(ReadFully(stream, uint32_t(bytes.size())), bytes);
    m_pSet->DestroyStream(stream);
    file->Release();
}

TEST_F(ReadAheadTest, HasAvailableCountsArrivedBytesFromTheStart) {
    std::vector<uint8_t> bytes = Pattern(2 * 1024 * 1024);
    NativeFile *file = OpenFile(bytes);
    ReadAheadStream *stream = m_pSet->CreateStream(file, 512 * 1024);
    // Offset 300000 lies 37856 bytes into block 1. The literal 262144 ties this test to blocks of
    // 256 KiB.
    const uint32_t offset = 300000, inBlock = 300000 - 262144;
    m_pSet->OpenStream(stream, offset, 1000000);
    EXPECT_FALSE(stream->HasAvailable(0)); // negative by the start's offset in its block
    m_pSet->Update();
    ASSERT_TRUE(m_pSet->WaitForData(stream, 0)); // the first block has arrived
    // Only the part of the block behind the start counts: 262144 - 37856 = 224288 bytes.
    EXPECT_TRUE(stream->HasAvailable(int32_t(m_uiBlock - inBlock)));
    std::vector<uint8_t> first(10);
    EXPECT_EQ(m_pSet->Read(stream, 10, first.data()), 10u);
    EXPECT_EQ(first, std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + 10));
    m_pSet->DestroyStream(stream);
    file->Release();
}
