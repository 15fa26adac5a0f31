/*
 * Exercises PoolAllocator, which serves requests of up to 256 bytes from 4096-byte pages whose
 * elements all have one size, a multiple of 16. A block's address leads to its page header, which
 * the tests read through PageOf to check element size, capacity and counts. Pages come from the
 * shared PageManager, whose owner entry shows whether the pool still has a page. Within a size
 * class, pages with free elements wait in a list whose head serves the next request, and full
 * pages are kept apart until an element is freed. The dump tests capture the report as text and
 * search it.
 */
#include "base/memory/poolallocator.h"

#include "base/memory/address32.h"
#include "base/memory/pagemanager.h"
#include "textstream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A pool allocator of its own, so its counters start at zero.
class PoolTest : public ::testing::Test {
protected:
    PoolAllocator pool;
    PoolAllocatorPage *PageOf(void *p) { return PoolAllocatorPage::Of(p); }
};

TEST_F(PoolTest, RequestsGoToTheirSizeClass) {
    // Sizes round up to the next multiple of 16, so 17 takes a 32-byte element and 241 a 256-byte
    // one. A request of 0 still gets a real 16-byte block.
    struct Case {
        uint32_t size, element;
    } cases[] = {{0, 16}, {1, 16}, {16, 16}, {17, 32}, {100, 112}, {240, 240}, {241, 256}, {256, 256}};
    for (const Case &c : cases) {
        void *p = pool.Malloc(c.size);
        ASSERT_NE(p, nullptr) << c.size;
        EXPECT_EQ(PageOf(p)->elementSize, c.element) << c.size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
        EXPECT_EQ(PageManager::GetInstance()->OwnerOf(p), &pool);
        pool.Free(p);
    }
    // One byte above the largest class gives null; the pool itself does not throw.
    EXPECT_EQ(pool.Malloc(257), nullptr);
}

TEST_F(PoolTest, CapacityPerElementSize) {
    // Each value is (4096 - 32) / element size, rounded down, as 32 bytes at the front of the page
    // are not handed out: 4064 / 16 = 254 and 4064 / 48 = 84.
    const uint32_t capacity[16] = {254, 127, 84, 63, 50, 42, 36, 31, 28, 25, 23, 21, 19, 18, 16, 15};
    for (uint32_t k = 0; k < 16; ++k) {
        void *p = pool.Malloc(16 * (k + 1));
        EXPECT_EQ(PageOf(p)->capacity, capacity[k]) << k;
        EXPECT_EQ(PageOf(p)->markerStart, PoolAllocatorPage::kMarkerStart);
        EXPECT_EQ(PageOf(p)->markerEnd, PoolAllocatorPage::kMarkerEnd);
        pool.Free(p);
    }
}

TEST_F(PoolTest, The255thElementOpensASecondPageAndAFullPageReturnsToTheTail) {
    std::vector<void *> blocks;
    for (int i = 0; i < 254; ++i) blocks.push_back(pool.Malloc(16));
    EXPECT_EQ(pool.GetClassStatistics(0).pages, 1u);
    EXPECT_EQ(pool.GetClassStatistics(0).pagesFull, 1u);
    // A request for 8 bytes shares the 16-byte class, whose only page is now full.
    void *next = pool.Malloc(8);
    EXPECT_NE(PageOf(next), PageOf(blocks[0]));
    EXPECT_EQ(pool.GetClassStatistics(0).pages, 2u);
    pool.Free(blocks[10]);
    EXPECT_EQ(pool.GetClassStatistics(0).pagesFull, 0u);
    // The second page is still the head of the class's free list.
    EXPECT_EQ(PageOf(pool.Malloc(16)), PageOf(next));
    // The second page has 252 elements left and the first page one, 253 in all, so the 254th
    // request must open a third page.
    for (int i = 0; i < 254; ++i) pool.Malloc(16);
    EXPECT_EQ(pool.GetClassStatistics(0).pages, 3u);
}

TEST_F(PoolTest, FreeingTheOnlyElementReturnsThePage) {
    void *p = pool.Malloc(64);
    PoolAllocatorPage *page = PageOf(p);
    pool.Free(p);
    // Only the page's address is used from here on. Its header must not be read once the page has
    // gone back to the manager.
    EXPECT_EQ(PageManager::GetInstance()->OwnerOf(page), nullptr);
    EXPECT_EQ(pool.GetTotals().pages, 0u);
    EXPECT_NE(pool.Malloc(64), nullptr);
    EXPECT_EQ(pool.GetTotals().pages, 1u);
}

TEST_F(PoolTest, ElementsComeOutInAddressOrderAndFreedOnesFirst) {
    auto *a = static_cast<uint8_t *>(pool.Malloc(32));
    auto *b = static_cast<uint8_t *>(pool.Malloc(32));
    auto *c = static_cast<uint8_t *>(pool.Malloc(32));
    // The first element lies right behind the 32 bytes at the front of the page.
    EXPECT_EQ(a, reinterpret_cast<uint8_t *>(PageOf(a)) + 32);
    EXPECT_EQ(b, a + 32);
    EXPECT_EQ(c, b + 32);
    pool.Free(b);
    // A request for 20 bytes fits the 32-byte class, and the freed b is taken before elements that
    // were never used.
    EXPECT_EQ(pool.Malloc(20), b);
}

// A block stays put while the new size fits its element and is at least half of it. For the
// 112-byte element that means 56 to 112: 60 stays, 40 and 113 move. Exactly half, 256 to 128,
// stays as well, and 16 to 1 stays because there is no smaller class.
TEST_F(PoolTest, ReallocMovesOnlyAcrossHalfOrGrowth) {
    struct Case {
        uint32_t from, to;
        bool moves;
        uint32_t element;
    } cases[] = {{100, 40, true, 48}, {100, 60, false, 112}, {100, 112, false, 112}, {100, 113, true, 128},
                 {16, 1, false, 16},  {48, 16, true, 16},    {256, 128, false, 256}, {256, 112, true, 112}};
    for (const Case &c : cases) {
        auto *p = static_cast<uint8_t *>(pool.Malloc(c.from));
        std::memset(p, 0x5A, c.from);
        auto *q = static_cast<uint8_t *>(pool.Realloc(p, c.to));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q != p, c.moves) << c.from << "->" << c.to;
        EXPECT_EQ(PageOf(q)->elementSize, c.element) << c.from << "->" << c.to;
        // The bytes common to both sizes must survive whether or not the block moved.
        for (uint32_t i = 0; i < std::min(c.from, c.to); ++i) ASSERT_EQ(q[i], 0x5A);
        pool.Free(q);
    }
    // No class holds 300 bytes, so growing past the pool's limit gives null. With a null block,
    // Realloc acts as Malloc.
    EXPECT_EQ(pool.Realloc(pool.Malloc(16), 300), nullptr);
    EXPECT_NE(pool.Realloc(nullptr, 10), nullptr);
}

TEST_F(PoolTest, StatisticsCountElementsAndFreeAllKeepsPeaks) {
    void *a = pool.Malloc(10);
    void *b = pool.Malloc(30);
    pool.Realloc(b, 20);
    MemStats t = pool.GetTotals();
    EXPECT_EQ(t.allocs, 2u);
    // Whole elements are counted, not the bytes asked for: 16 + 32 = 48, where the requests of 10
    // and 30 sum to 40. The Realloc to 20 stays in its 32-byte element and adds no allocation.
    EXPECT_EQ(t.requested, 48u);
    EXPECT_EQ(t.used, 48u);
    EXPECT_EQ(t.pages, 2u);
    pool.Free(a);
    pool.FreeAll();
    t = pool.GetTotals();
    // The counters are unsigned, so one sum of zero checks all five at once.
    EXPECT_EQ(t.allocs + t.requested + t.used + t.pages + t.pagesFull, 0u);
    EXPECT_EQ(t.peakAllocs, 2u);
    EXPECT_EQ(t.peakRequested, 48u);
    EXPECT_EQ(t.peakPages, 2u);
    EXPECT_EQ(pool.GetClassStatistics(1).peakUsed, 32u);
}

TEST_F(PoolTest, DumpWithNoPageListsNothing) {
    TextStream out;
    // The title goes out unchanged, and classes without a page add no heading.
    pool.Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, &out.stream, "Title\r\n");
    EXPECT_EQ(out.provider.text, "Title\r\n");
}

TEST_F(PoolTest, DumpListsAllocationsFreeListsAndTotals) {
    auto *e0 = static_cast<uint8_t *>(pool.Malloc(16));
    auto *e1 = static_cast<uint8_t *>(pool.Malloc(16));
    auto *e2 = static_cast<uint8_t *>(pool.Malloc(16));
    // Leaves a hole between two used elements, so the listing has to skip it and the free list has
    // to show it.
    pool.Free(e1);
    void *other = pool.Malloc(32);
    TextStream out;
    pool.Dump(MEM_DUMP_USAGE | MEM_DUMP_ALLOCATIONS | MEM_DUMP_FREELISTS, nullptr, nullptr, &out.stream, nullptr);
    const std::string &text = out.provider.text;
    char line[64];
    std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n", Mem_PtrToWord(e0), 16u);
    // Searching for the heading together with e0's line proves that e0 comes directly after it.
    EXPECT_NE(text.find(std::string("Address     \t   Used size\r\n") + line), std::string::npos);
    std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n", Mem_PtrToWord(e2), 16u);
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_NE(text.find("Number of allocations: 2\tMax number of allocations: 254\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("Pool: 16 bytes\r\nAddress"), std::string::npos);
    EXPECT_NE(text.find("Pool: 32 bytes\r\n"), std::string::npos);
    char totals[256];
    // Three live blocks of 16, 16 and 32 bytes make 64, on two pages of 4096 bytes, neither of
    // them full.
    std::snprintf(totals, sizeof totals, "%-15s\t%15u\t%15u\t%15u\t%15u\t%15u\t%20u\t", "TOTAL", 3u, 64u, 64u, 2u,
                  8192u, 0u);
    EXPECT_NE(text.find(totals), std::string::npos);
    EXPECT_NE(text.find("Pool Size      \tCurr. nbr alloc"), std::string::npos);
    // The free list shows runs of elements: e1 alone with length 1, then the untouched rest behind
    // e2, which makes the two nodes counted below.
    std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n", Mem_PtrToWord(e1), 1u);
    EXPECT_NE(text.find(line), std::string::npos);
    EXPECT_NE(text.find("Number of nodes: 2\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nEnd of freelists for PoolAllocator"), std::string::npos);
    pool.Free(other);
}

// Full pages are listed oldest-filled first, then the pages with free
// elements; a page that refills counts as filled again; FreeAll returns full
// pages too.
TEST_F(PoolTest, DumpListsFullPagesInFillOrderAndFreeAllReturnsThem) {
    std::vector<void *> first, second;
    for (int i = 0; i < 254; ++i) first.push_back(pool.Malloc(16));
    for (int i = 0; i < 254; ++i) second.push_back(pool.Malloc(16));
    void *open = pool.Malloc(16);
    pool.Free(first[3]);
    // The first page rejoins the list behind the open page, which fills
    // before it; then a fourth page opens.
    for (int i = 0; i < 254; ++i) pool.Malloc(16);
    // The open page had 253 free elements and the first page one, so the 254 requests filled both
    // exactly.
    ASSERT_EQ(pool.GetClassStatistics(0).pagesFull, 3u);
    void *last = pool.Malloc(16);
    TextStream out;
    pool.Dump(MEM_DUMP_ALLOCATIONS | MEM_DUMP_FREELISTS, nullptr, nullptr, &out.stream, nullptr);
    const std::string &text = out.provider.text;
    std::vector<size_t> positions;
    // One block stands for each page, in the expected order: second filled first, then the open
    // page, then the refilled first page, and the page with free elements last.
    for (void *element : {second[0], open, first[0], last}) {
        char line[32];
        std::snprintf(line, sizeof line, "0x%08X\t%14u\r\n", Mem_PtrToWord(element), 16u);
        positions.push_back(text.find(line));
        ASSERT_NE(positions.back(), std::string::npos);
    }
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    // Equal positions mean the heading appears no more than once: full pages have no free list to
    // show.
    EXPECT_EQ(text.find("Freelist PoolAllocatorPage: "), text.rfind("Freelist PoolAllocatorPage: "));

    pool.FreeAll();
    for (void *element : {first[0], second[0], open, last})
        EXPECT_EQ(PageManager::GetInstance()->OwnerOf(element), nullptr);
    EXPECT_EQ(pool.GetTotals().pages, 0u);
}

TEST_F(PoolTest, DumpSkipsAPageWhoseRunsDoNotAddUp) {
    void *p = pool.Malloc(16);
    // Makes the header claim five used elements where the page's runs account for one. The dump
    // must then leave out the page's listing but still print the class heading.
    PageOf(p)->allocCount = 5;
    TextStream out;
    pool.Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, &out.stream, nullptr);
    EXPECT_NE(out.provider.text.find("Pool: 16 bytes\r\n"), std::string::npos);
    EXPECT_EQ(out.provider.text.find("Address"), std::string::npos);
    // Puts the true count back, so the pool finds a consistent header when it next handles the
    // page.
    PageOf(p)->allocCount = 1;
}

} // namespace
