/*
 * Checks an allocator that spreads requests over two members, a pool for small sizes and a packed
 * allocator for larger ones. Malloc picks the member by size, while the tests ask the page
 * manager's table which member really owns a block. Realloc can carry a block from one member to
 * the other, and Dump and Validate reach both. A block that no allocator owns ends the process
 * when it is freed.
 */
#include "base/memory/hybridallocator.h"

#include "base/memory/packedallocator.h"
#include "base/memory/pagemanager.h"
#include "base/memory/poolallocator.h"
#include "textstream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The default allocator's shape over members of its own.
class HybridTest : public ::testing::Test {
protected:
    PoolAllocator pool;
    PackedAllocator packed{"TestAlloc", 256};
    // The hybrid keeps pointers to the other two, so it is declared last and destroyed first.
    HybridAllocator hybrid{&pool, false, &packed, false};
    Allocator *Owner(void *p) { return PageManager::GetInstance()->OwnerOf(p); }
};

TEST_F(HybridTest, RoutesBySizeRoundedTo16) {
    struct Case {
        uint32_t size;
        // The index of the member Choose picks: 0 for the pool, 1 for the packed allocator. Size
        // 241 rounds up to 256 and still goes to the pool, while 257 becomes 272 and does not.
        int member;
    } cases[] = {{0, 0}, {1, 0}, {240, 0}, {241, 0}, {256, 0}, {257, 1}, {100000, 1}};
    for (const Case &c : cases) {
        EXPECT_EQ(hybrid.Choose(c.size), c.member) << c.size;
        void *p = hybrid.Malloc(c.size);
        EXPECT_EQ(Owner(p), c.member ? static_cast<Allocator *>(&packed) : &pool) << c.size;
        hybrid.Free(p);
    }
    // Rounding this size up to a multiple of 16 would overflow 32 bits, so no member is chosen.
    EXPECT_EQ(hybrid.Choose(0xFFFFFFF9u), -1);
    EXPECT_EQ(hybrid.GetMaxAllocSize(), 0xFFFFFFFFu);
}

TEST_F(HybridTest, ReallocMigratesBetweenMembers) {
    struct Case {
        uint32_t from, to;
        bool toPacked, moves;
    } cases[] = {{200, 300, true, true}, {300, 100, false, true}, {300, 280, true, false}, {100, 90, false, false}};
    for (const Case &c : cases) {
        auto *p = static_cast<uint8_t *>(hybrid.Malloc(c.from));
        for (uint32_t i = 0; i < c.from; ++i) p[i] = static_cast<uint8_t>(i);
        auto *q = static_cast<uint8_t *>(hybrid.Realloc(p, c.to));
        EXPECT_EQ(Owner(q), c.toPacked ? static_cast<Allocator *>(&packed) : &pool) << c.from << "->" << c.to;
        EXPECT_EQ(q != p, c.moves) << c.from << "->" << c.to;
        for (uint32_t i = 0; i < std::min(c.from, c.to); ++i) ASSERT_EQ(q[i], static_cast<uint8_t>(i));
        hybrid.Free(q);
    }
    // The counts are unsigned, so a sum of zero shows that a migrated block was freed in the
    // member it left as well.
    EXPECT_EQ(pool.GetTotals().allocs + packed.GetStatistics().allocs, 0u);
}

TEST_F(HybridTest, DumpDelegatesUnlessMasked) {
    void *p = hybrid.Malloc(20);
    void *q = hybrid.Malloc(2000);
    TextStream masked;
    // The 0x40 bit silences the hybrid completely; not even the title "x" is written. The Flush
    // rules out text still waiting in the stream's buffer.
    hybrid.Dump(MEM_DUMP_USAGE | 0x40, nullptr, nullptr, &masked.stream, "x");
    masked.stream.Flush();
    EXPECT_EQ(masked.provider.text, "");
    TextStream both;
    hybrid.Dump(MEM_DUMP_USAGE, nullptr, nullptr, &both.stream, nullptr);
    EXPECT_NE(both.provider.text.find("Dumping usage statistics for PoolAllocator"), std::string::npos);
    EXPECT_NE(both.provider.text.find("Dumping memory usage statistics for PackedAllocator"), std::string::npos);
    hybrid.Free(p);
    hybrid.Free(q);
}

TEST_F(HybridTest, ValidateAsksBothMembers) {
    EXPECT_TRUE(hybrid.Validate());
    void *p = hybrid.Malloc(8);
    EXPECT_TRUE(hybrid.ValidatePointer(p));
    hybrid.Free(p);
    // Moving a null block yields null.
    EXPECT_EQ(hybrid.MoveTo(&pool, nullptr, 1), nullptr);
}

TEST(HybridDeathTest, FreeingAMallocBlockIsFatal) {
    // The statement runs in a child process. The block comes from the system allocator, so the
    // page table names no owner for it, and the exit code of 255 is -1 cut to eight bits.
    EXPECT_EXIT(
        {
            void *p = Mem_GetSystemAllocator()->Malloc(32);
            Mem_GetDefaultAllocator()->Free(p);
        },
        testing::ExitedWithCode(255), "Unable to find an allocator owner for allocation at address: 0x");
}

} // namespace
