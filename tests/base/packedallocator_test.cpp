/*
 * Checks an allocator that cuts blocks out of runs of pages and keeps the runs in two groups, open
 * ones that serve new requests and full ones that are passed over. A block starts with a 16-byte
 * header, and freeing it gives its bytes back to the run, which may reopen the run or, when it was
 * the last block, return its pages. The tests read the headers and run records directly and
 * compare them with the allocator's statistics and its dump.
 */
#include "base/memory/packedallocator.h"

#include "base/exceptions.h"
#include "base/memory/address32.h"
#include "base/memory/pagemanager.h"
#include "textstream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <vector>

namespace {

// A packed allocator of its own ("BigAlloc" settings), counters from zero.
class PackedTest : public ::testing::Test {
protected:
    PackedAllocator packed{"TestAlloc", 256};
    // Reads the usable size from the header in front of the block. It can exceed the size asked
    // for.
    static uint32_t Payload(void *p) { return PackedBlock::Of(p)->payload; }
};

TEST_F(PackedTest, BlockLengthsAndPayloads) {
    struct Case {
        uint32_t size, length;
    } cases[] = {{0, 48}, {1, 48}, {32, 48}, {33, 64}, {48, 64}, {49, 80}, {1000, 1024}};
    for (const Case &c : cases) {
        EXPECT_EQ(PackedAllocator::BlockLength(c.size), c.length) << c.size;
        void *p = packed.Malloc(c.size);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Payload(p), c.length - 16) << c.size;
        EXPECT_EQ(PackedBlock::Of(p)->marker, PackedBlock::kMarker);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(PageManager::GetInstance()->OwnerOf(p), &packed);
        packed.Free(p);
    }
    // Adding the header would overflow 32 bits, and a length of 0 reports that.
    EXPECT_EQ(PackedAllocator::BlockLength(0xFFFFFFF0u), 0u);
}

TEST_F(PackedTest, NewRunSizesFollowTheBlock) {
    struct Case {
        uint32_t size, pages, largestAfter;
    } cases[] = {{1, 4, 16256 - 48}, {16240, 4, 0}, {16241, 5, 20352 - 16272}, {20000, 5, 20352 - 20016}};
    for (const Case &c : cases) {
        void *p = packed.Malloc(c.size);
        PackedAllocatorPage *run = PackedAllocator::RunOf(p);
        EXPECT_EQ(run->pageCount, c.pages) << c.size;
        EXPECT_EQ(run->largest, c.largestAfter) << c.size;
        EXPECT_EQ(p, run->Begin() + 16);
        EXPECT_EQ(run->markerStart, PackedAllocatorPage::kMarkerStart);
        EXPECT_EQ(run->markerEnd, PackedAllocatorPage::kMarkerEnd);
        // Freeing the only block returns the run, so the next case starts with a new one.
        packed.Free(p);
    }
}

TEST_F(PackedTest, BlockTakesAWholeExtentWhenLessThan40BytesWouldRemain) {
    void *hole = packed.Malloc(80);
    // Keeps the freed hole from merging with the free space behind it.
    void *a = packed.Malloc(100);
    packed.Free(hole);
    void *b = packed.Malloc(48);
    EXPECT_EQ(b, hole);
    // The hole is 96 bytes and the request needs 64. The remaining 32 are too few to keep, so the
    // block gets all 96, of which 80 are payload.
    EXPECT_EQ(Payload(b), 48u + 32u);
    EXPECT_EQ(packed.GetStatistics().used, Payload(a) + 80u);
    packed.Free(a);
    packed.Free(b);
}

TEST_F(PackedTest, FreeingTheLastBlockReturnsTheRun) {
    void *a = packed.Malloc(100);
    void *b = packed.Malloc(100);
    PackedAllocatorPage *run = PackedAllocator::RunOf(a);
    packed.Free(a);
    // The run must survive the first free, because b still lives in it.
    EXPECT_EQ(PageManager::GetInstance()->OwnerOf(run), &packed);
    packed.Free(b);
    EXPECT_EQ(PageManager::GetInstance()->OwnerOf(run), nullptr);
    EXPECT_EQ(packed.GetOpenRunCount() + packed.GetFullRunCount(), 0u);
    EXPECT_EQ(packed.GetStatistics().pages, 0u);
}

TEST_F(PackedTest, LargeRunsStayInTheFullTreeUntilEmpty) {
    // With its header the block takes 25 whole pages, so the run's own 128 bytes force a 26th.
    // That leaves 3968 bytes free, yet the run is filed as full.
    void *big = packed.Malloc(25 * 4096 - 16);
    PackedAllocatorPage *run = PackedAllocator::RunOf(big);
    EXPECT_EQ(run->pageCount, 26u);
    EXPECT_EQ(packed.GetFullRunCount(), 1u);
    EXPECT_EQ(packed.GetStatistics().pagesFull, 26u);
    void *small = packed.Malloc(64);
    // The small block would fit in the 3968 free bytes, but full runs are not searched.
    EXPECT_NE(PackedAllocator::RunOf(small), run);
    packed.Free(big);
    EXPECT_EQ(packed.GetFullRunCount(), 0u);
    EXPECT_EQ(packed.GetStatistics().pagesFull, 0u);
    packed.Free(small);
}

TEST_F(PackedTest, RunsAtOrBelowTheThresholdAreNotChosen) {
    // The block takes 15984 of 16256 bytes and leaves 272, just above the threshold of 256 given
    // to the constructor.
    void *a = packed.Malloc(16256 - 16 - 256 - 16);
    PackedAllocatorPage *run = PackedAllocator::RunOf(a);
    EXPECT_EQ(run->largest, 272u);
    EXPECT_EQ(packed.GetOpenRunCount(), 1u);
    void *b = packed.Malloc(0);
    EXPECT_EQ(PackedAllocator::RunOf(b), run);
    // The smallest block takes 48 bytes, and 272 - 48 = 224 is below the threshold, so the run
    // changes to the full group with its 4 pages.
    EXPECT_EQ(run->largest, 224u);
    EXPECT_EQ(packed.GetFullRunCount(), 1u);
    EXPECT_EQ(packed.GetStatistics().pagesFull, 4u);
    void *c = packed.Malloc(0);
    EXPECT_NE(PackedAllocator::RunOf(c), run);
    // Merging the 48 bytes back restores 272, which makes the run open again next to the one that
    // c started.
    packed.Free(b);
    EXPECT_EQ(packed.GetFullRunCount(), 0u);
    EXPECT_EQ(packed.GetOpenRunCount(), 2u);
    EXPECT_EQ(PackedAllocator::RunOf(packed.Malloc(0)), run);
}

TEST_F(PackedTest, ReallocStaysOrMovesAndKeepsStatisticsRight) {
    struct Case {
        uint32_t to;
        bool moves;
    } cases[] = {{400, true}, {600, false}, {1008, false}, {1009, true}, {497, false}, {488, true}};
    for (const Case &c : cases) {
        auto *p = static_cast<uint8_t *>(packed.Malloc(1000));
        ASSERT_EQ(Payload(p), 1008u);
        std::memset(p, 0x33, 1000);
        MemStats before = packed.GetStatistics();
        auto *q = static_cast<uint8_t *>(packed.Realloc(p, c.to));
        EXPECT_EQ(q != p, c.moves) << c.to;
        for (uint32_t i = 0; i < std::min(1000u, c.to); ++i) ASSERT_EQ(q[i], 0x33);
        if (!c.moves) {
            // In place, the requested total changes by the new size less the payload of 1008, not
            // less the 1000 first asked for. For 600 it falls by 408.
            EXPECT_EQ(packed.GetStatistics().requested, before.requested + c.to - 1008) << c.to;
        }
        packed.Free(q);
        MemStats after = packed.GetStatistics();
        // Zero after the free shows that the adjustment made by Realloc and the amount subtracted
        // by Free agree.
        EXPECT_EQ(after.requested, 0u) << c.to;
        EXPECT_EQ(after.used, 0u) << c.to;
        EXPECT_EQ(after.allocs, 0u) << c.to;
    }
}

TEST_F(PackedTest, TaggedReallocThrowsAndReleasesTheLock) {
    void *p = packed.Malloc(100);
    try {
        // The overload with file and line throws on failure where a null result might be expected.
        // The old block stays valid and is freed at the end.
        packed.Realloc(p, 0xFFFFFFF0u, 0, __FILE__, __LINE__);
        FAIL() << "no exception";
    } catch (const zyl::MemoryException &e) {
        EXPECT_STREQ(e.GetMessage(), "There is not enough memory!");
    }
    // The allocation runs on a second thread, because a lock that its holder may take again would
    // not stop this one.
    auto other = std::async(std::launch::async, [this] { return packed.Malloc(10); });
    ASSERT_EQ(other.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    packed.Free(other.get());
    packed.Free(p);
}

TEST_F(PackedTest, FreeAllReturnsEveryRunAndKeepsPeaks) {
    // The sizes are chosen to need separate runs: 20000 does not fit behind the first block, and
    // 200000 needs a large run of its own.
    packed.Malloc(100);
    packed.Malloc(20000);
    packed.Malloc(200000);
    packed.FreeAll();
    MemStats s = packed.GetStatistics();
    EXPECT_EQ(s.allocs + s.requested + s.used + s.pages + s.pagesFull, 0u);
    // FreeAll clears the current figures but not the peaks, so the three blocks still show.
    EXPECT_EQ(s.peakAllocs, 3u);
    EXPECT_EQ(packed.GetOpenRunCount() + packed.GetFullRunCount(), 0u);
}

TEST_F(PackedTest, DumpListsBlocksAndFreeExtents) {
    void *a = packed.Malloc(100);
    void *b = packed.Malloc(200);
    TextStream out;
    packed.Dump(MEM_DUMP_USAGE | MEM_DUMP_ALLOCATIONS | MEM_DUMP_FREELISTS, nullptr, nullptr, &out.stream, "T\r\n");
    const std::string &text = out.provider.text;
    EXPECT_EQ(text.rfind("T\r\n\r\nDumping memory usage statistics for PackedAllocator 0x", 0), 0u);
    EXPECT_NE(text.find("\tOverhead per alloc: 16\r\n\tCurr. nbr alloc"), std::string::npos);
    char line[96];
    // The dump lists payloads, not the sizes asked for: 100 becomes 112 and 200 becomes 208.
    std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n0x%08X\t%14u\r\nNumber of allocations: 2\r\n\r\n",
                  Mem_PtrToWord(a), 112u, Mem_PtrToWord(b), 208u);
    EXPECT_NE(text.find(line), std::string::npos);
    PackedAllocatorPage *run = PackedAllocator::RunOf(a);
    std::snprintf(line, sizeof line, "Freelist PackedAllocatorPage: 0x%08X PageCount: 4 PageSize: 16384\r\n",
                  Mem_PtrToWord(run));
    EXPECT_NE(text.find(line), std::string::npos);
    // The blocks occupy 128 and 224 bytes, so the one free extent starts 352 bytes into the run
    // and has 16256 - 352 = 15904 bytes.
    std::snprintf(line, sizeof line, "0x%08X\t%16u\r\nNumber of nodes: 1\r\n", Mem_PtrToWord(run->Begin() + 128 + 224),
                  16256u - 128 - 224);
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_NE(text.find("\r\nEnd of page statistics for PackedAllocator"), std::string::npos);
    packed.Free(a);
    packed.Free(b);
}

TEST_F(PackedTest, DumpOfARunThatDoesNotAddUpOmitsTheCount) {
    void *a = packed.Malloc(100);
    // Makes the record claim two blocks where the run holds one. The dump must still list the
    // block it finds but leave out the total.
    PackedAllocator::RunOf(a)->allocCount = 2;
    TextStream out;
    packed.Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, &out.stream, nullptr);
    char line[64];
    std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n", Mem_PtrToWord(a), 112u);
    EXPECT_NE(out.provider.text.find(line), std::string::npos);
    EXPECT_EQ(out.provider.text.find("Number of allocations"), std::string::npos);
    // The true count has to be back before the free, so that the run is seen to become empty.
    PackedAllocator::RunOf(a)->allocCount = 1;
    packed.Free(a);
}

} // namespace
