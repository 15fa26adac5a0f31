/*
 * Checks page handling at two levels: the shared PageManagerNative, which commits and releases raw
 * memory inside one low address range, and PageManager, which hands out runs of 4096-byte pages
 * cut from larger metapages. The manager's table keeps an owner and a state for a page, and the
 * tests read it through Entry beside the counters. Outside the death test, runs go back with the
 * owner and page count they were allocated with. Counters belong to one manager, while the native
 * arena is shared by the whole process.
 */
#include "base/memory/pagemanager.h"

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "base/memory/pagemanagernative.h"
#include "null_allocator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Stands for an allocator in the page table.
using Owner = NullAllocator;

// A page manager of its own, so counts start at zero.
class PageManagerTest : public ::testing::Test {
protected:
    PageManager pages;
    Owner owner;
};

TEST(PageManagerNative, ArenaLiesBelowTheSanitizerShadow) {
    uint8_t *low, *high;
    PageManagerNative::GetInstance()->GetAddressRange(&low, &high);
    ASSERT_NE(low, nullptr);
    EXPECT_GE(reinterpret_cast<uintptr_t>(low), 0x10000000u);
    // On x86-64 Linux the AddressSanitizer shadow starts at 0x7FFF8000 by default, just above this
    // bound. It also keeps arena addresses below 2^31, so they fit a 32-bit word.
    EXPECT_LE(reinterpret_cast<uintptr_t>(high), 0x7FFF0000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(low) % 4096, 0u);
    EXPECT_GE(high - low, 0x10000000);
}

TEST(PageManagerNative, ReleasedMemoryIsReusedAndZeroedOnRequest) {
    PageManagerNative *native = PageManagerNative::GetInstance();
    auto *piece = static_cast<uint8_t *>(native->Commit(0x10000, false));
    ASSERT_NE(piece, nullptr);
    // Dirties the memory first, so zeros read back later cannot be left over from fresh pages if
    // the same piece returns.
    std::memset(piece, 0xAB, 0x10000);
    native->Release(piece);
    // Released memory is retained for reuse. The bound is a minimum because other users of the
    // shared instance may have left memory there too.
    EXPECT_GE(native->GetRetainedBytes(), 0x10000u);
    auto *again = static_cast<uint8_t *>(native->Commit(0x10000, true));
    ASSERT_NE(again, nullptr);
    // A step of 97 shares no factor with the page size, so the samples fall on shifting offsets in
    // each page.
    for (uint32_t i = 0; i < 0x10000; i += 97) ASSERT_EQ(again[i], 0) << i;
    native->Release(again);
    EXPECT_EQ(native->Commit(0, false), nullptr);
}

TEST_F(PageManagerTest, TableCoversTheArenaAndMarksItsOwnPages) {
    uint8_t *low, *high;
    PageManagerNative::GetInstance()->GetAddressRange(&low, &high);
    EXPECT_EQ(pages.GetLowest(), low);
    EXPECT_EQ(pages.GetHighest(), high);
    // The range is half open: high is the first address outside it, high - 1 the last one inside.
    EXPECT_EQ(pages.Entry(low - 1), nullptr);
    EXPECT_EQ(pages.Entry(high), nullptr);
    EXPECT_NE(pages.Entry(high - 1), nullptr);
    EXPECT_EQ(pages.GetReservedBytes(), 0u);
}

TEST_F(PageManagerTest, MetaPageSizesFollowTheRequest) {
    struct Case {
        uint32_t count;
        // Reserved bytes are the run rounded up to 0x10000, which is 16 pages: 17 pages need
        // 0x11000 bytes and so reserve 0x20000.
        uint32_t reserved;
    } cases[] = {{1, 0x10000}, {16, 0x10000}, {17, 0x20000}, {20, 0x20000}, {33, 0x30000}};
    for (const Case &c : cases) {
        PageManager fresh;
        void *run = fresh.AllocatePages(&owner, c.count);
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(fresh.GetReservedBytes(), c.reserved) << c.count;
        EXPECT_EQ(fresh.GetStatistics().reservedPages, c.reserved / 4096);
        EXPECT_EQ(fresh.GetStatistics().handedOutPages, c.count);
        const PageEntry *first = fresh.Entry(run);
        EXPECT_EQ(first->owner, &owner);
        EXPECT_EQ(first->State(), PAGE_HANDED_OUT);
        // Looks up the run's last byte, for 17 pages the one at offset 69631 in page 16, and must
        // get from there back to the run's start.
        const PageEntry *last = fresh.Entry(static_cast<uint8_t *>(run) + c.count * 4096 - 1);
        EXPECT_EQ(fresh.PageAddress(last->FirstPage()), run);
        fresh.FreePages(&owner, run, c.count);
    }
}

TEST_F(PageManagerTest, FirstPageOfAMetaPageComesFirst) {
    auto *a = static_cast<uint8_t *>(pages.AllocatePages(&owner, 1));
    auto *b = static_cast<uint8_t *>(pages.AllocatePages(&owner, 1));
    EXPECT_EQ(b, a + 4096);
    EXPECT_EQ(pages.Entry(a + 2 * 4096)->State(), PAGE_FREE);
    EXPECT_EQ(pages.Entry(a + 2 * 4096)->owner, nullptr);
    EXPECT_EQ(pages.GetMetaPageCount(), 1u);
    pages.FreePages(&owner, a, 1);
    pages.FreePages(&owner, b, 1);
}

TEST_F(PageManagerTest, FreeingTheLastPageReleasesTheMetaPage) {
    auto *run = static_cast<uint8_t *>(pages.AllocatePages(&owner, 3));
    run[0] = 1;
    auto *other = static_cast<uint8_t *>(pages.AllocatePages(&owner, 2));
    pages.FreePages(&owner, run, 3);
    // The other run still has two pages here, so the metapage must stay.
    EXPECT_EQ(pages.GetMetaPageCount(), 1u);
    pages.FreePages(&owner, other, 2);
    EXPECT_EQ(pages.GetMetaPageCount(), 0u);
    EXPECT_EQ(pages.GetReservedBytes(), 0u);
    // The table covers the whole arena, so entries can still be read after the metapage is gone;
    // its 16 entries must all be cleared.
    for (int i = 0; i < 16; ++i) {
        const PageEntry *entry = pages.Entry(run + i * 4096);
        EXPECT_EQ(entry->owner, nullptr);
        EXPECT_EQ(entry->info, 0u);
    }
    PageStatistics s = pages.GetStatistics();
    EXPECT_EQ(s.reservedPages, 0u);
    EXPECT_EQ(s.handedOutPages, 0u);
    EXPECT_EQ(s.runs, 0u);
    // Peaks outlive the frees: 3 + 2 pages in 2 runs were out at once.
    EXPECT_EQ(s.peakHandedOutPages, 5u);
    EXPECT_EQ(s.peakRuns, 2u);
}

TEST_F(PageManagerTest, AdjacentFreedRunsMergeForALargerRequest) {
    auto *keep = static_cast<uint8_t *>(pages.AllocatePages(&owner, 4));
    auto *a = static_cast<uint8_t *>(pages.AllocatePages(&owner, 4));
    auto *b = static_cast<uint8_t *>(pages.AllocatePages(&owner, 4));
    auto *c = static_cast<uint8_t *>(pages.AllocatePages(&owner, 4));
    // The four runs fill all 16 pages, so the only room for 8 pages later is a and b joined.
    // Without merging, a second metapage would be needed.
    EXPECT_EQ(pages.GetMetaPageCount(), 1u);
    pages.FreePages(&owner, a, 4);
    pages.FreePages(&owner, b, 4);
    EXPECT_EQ(pages.AllocatePages(&owner, 8), a);
    EXPECT_EQ(pages.GetMetaPageCount(), 1u);
    pages.FreePages(&owner, a, 8);
    pages.FreePages(&owner, c, 4);
    pages.FreePages(&owner, keep, 4);
}

TEST_F(PageManagerTest, MaximumTotalLimitsCommitment) {
    PageManager limited(0, 0x20000, 0x10000);
    void *a = limited.AllocatePages(&owner, 16);
    void *b = limited.AllocatePages(&owner, 16);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Two runs of 16 pages use up the 0x20000 bytes allowed, so even one more page gives null.
    EXPECT_EQ(limited.AllocatePages(&owner, 1), nullptr);
    limited.FreePages(&owner, a, 16);
    limited.FreePages(&owner, b, 16);
}

TEST_F(PageManagerTest, PagesAreEngineWords) {
    void *run = pages.AllocatePages(&owner, 2);
    EXPECT_EQ(Mem_WordToPtr(Mem_PtrToWord(run)), run);
    pages.FreePages(&owner, run, 2);
}

// The freed address is 64 pages past the run, four times the size of the only metapage this
// manager holds. EXPECT_EXIT runs the block in a child process, so the fatal exit does not end the
// test program.
TEST(PageManagerDeathTest, FreeingPagesNoMetaPageHoldsIsFatal) {
    EXPECT_EXIT(
        {
            PageManager pages;
            Owner owner;
            void *run = pages.AllocatePages(&owner, 1);
            pages.FreePages(&owner, static_cast<uint8_t *>(run) + 64 * 4096, 2);
        },
        testing::ExitedWithCode(255), "Unable to find the metapage containing page 0x[0-9A-F]{8} \\[Length: 2\\]");
}

} // namespace
