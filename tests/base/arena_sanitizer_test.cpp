// In sanitizer builds the address sanitizer sees arena memory: reads and
// writes past a block, into a freed block or into pages given back to the page
// manager are reported. Other builds skip the reporting tests; the randomised
// run checks every build.
#include "base/memory/allocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/pagemanager.h"
#include "base/memory/poolallocator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

#ifdef VANTOR_ARENA_POISONING
constexpr bool kPoisoning = true;
#else
constexpr bool kPoisoning = false;
#endif

// The volatile access and noinline keep the compiler from dropping a read whose result nobody
// uses, or a write to memory nobody reads again.
[[gnu::noinline]] uint8_t ReadByte(const uint8_t *at) { return *static_cast<const volatile uint8_t *>(at); }
[[gnu::noinline]] void WriteByte(uint8_t *at) { *static_cast<volatile uint8_t *>(at) = 0x5A; }

// Index 0 is cast to PoolAllocator and index 1 to PackedAllocator further down; 48-byte blocks
// taken through index 2 show up in the totals of allocator 0.
uint8_t *Block(int allocator, uint32_t size) {
    return static_cast<uint8_t *>(Allocator::Allocate(Mem_GetAllocator(allocator), size));
}

class ArenaSanitizer : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, so no bad access is made in a build
        // that would not report it.
        if (!kPoisoning) GTEST_SKIP() << "only sanitizer builds poison arena memory";
    }
};

// The `run` functions are lambdas without captures, which convert to plain function pointers. Rows
// that leave out `report` expect the use-after-poison text; the double-free rows give their own.
struct BadAccess {
    const char *what;
    void (*run)();
    const char *report = "AddressSanitizer: use-after-poison";
};

const BadAccess kBadAccesses[] = {
    {"read one byte past a 40-byte block of allocator 2", [] { ReadByte(Block(2, 40) + 40); }},
    {"write past a 20-byte pool block", [] { WriteByte(Block(0, 20) + 20); }},
    {"write past a 1000-byte packed block", [] { WriteByte(Block(1, 1000) + 1000); }},
    {"read of a freed packed block",
     [] {
         uint8_t *p = Block(1, 1000);
         Mem_Free(p);
         ReadByte(p + 500);
     }},
    {"read of a freed pool block",
     [] {
         uint8_t *p = Block(0, 64);
         Mem_Free(p);
         ReadByte(p);
     }},
    {"read of an extent given back to the page manager",
     [] {
         PageManager *pages = PageManager::GetInstance();
         auto *run = static_cast<uint8_t *>(pages->AllocatePages(Mem_GetAllocator(0), 3));
         // Writing all three pages first shows that the extent was usable while it was held. The
         // read after the release is at byte 4196, inside the second page.
         std::memset(run, 1, 3 * 4096);
         pages->FreePages(Mem_GetAllocator(0), run, 3);
         ReadByte(run + 4096 + 100);
     }},
    {"write into the first word of a freed pool block its pool took back",
     [] {
         uint8_t *p = Block(0, 64);
         Mem_Free(p);
         // Draining moves freed blocks out of the quarantine and back to their pool, so the write
         // hits a block the pool has taken back, not one still waiting. The row above covers a
         // block that may still be waiting.
         Mem_DrainQuarantine();
         WriteByte(p);
     }},
    {"second free of a block",
     [] {
         uint8_t *p = Block(2, 100);
         // No drain comes between the two frees, so the second one meets the block while it waits
         // in quarantine.
         Mem_Free(p);
         Mem_Free(p);
     },
     "AddressSanitizer: attempting double-free on arena block"},
    {"second free of a pool block its pool took back",
     [] {
         // Its page keeps a live neighbour, so the pool keeps the page.
         uint8_t *before = Block(2, 100), *p = Block(2, 100), *after = Block(2, 100);
         Mem_Free(p);
         Mem_DrainQuarantine();
         // The report should end the process here; the frees of the neighbours run only if it does
         // not.
         Mem_Free(p);
         Mem_Free(before);
         Mem_Free(after);
     },
     "AddressSanitizer: attempting double-free on arena block"},
};

TEST_F(ArenaSanitizer, BadAccessesToArenaMemoryAreReported) {
    for (const BadAccess &bad : kBadAccesses) {
        SCOPED_TRACE(bad.what);
        // EXPECT_DEATH runs the access in a child process, so whatever it does to the allocators
        // does not reach the next row.
        EXPECT_DEATH(bad.run(), bad.report);
    }
}

TEST_F(ArenaSanitizer, FreedBlocksWaitBeforeReuseWhileStatisticsStayExact) {
    auto *pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0));
    // The allocator is shared with the rest of the program and may already hold blocks, so the
    // test compares against this snapshot and not against zero.
    MemStats before = pool->GetTotals();
    uint8_t *first = Block(2, 48);
    Mem_Free(first);
    uint8_t *second = Block(2, 48);
    EXPECT_NE(first, second) << "a freed block came straight back";
    Mem_Free(second);
    // The counts must be back without a drain: a block leaves the statistics when it is freed, not
    // when the quarantine lets it go.
    EXPECT_EQ(pool->GetTotals().allocs, before.allocs);
    EXPECT_EQ(pool->GetTotals().requested, before.requested);
}

TEST_F(ArenaSanitizer, BlocksStillLiveAtExitAreReportedWithTheirDump) {
    // `std::exit` runs the exit handlers, which `_exit` would skip, and the report is expected at
    // exit. The exit code stays 0 although a block is live. The 3000 bytes asked for are reported
    // as 3008, so the figure is larger than the request.
    EXPECT_EXIT(
        {
            uint8_t *kept = Block(1, 3000);
            WriteByte(kept);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "ArenaLeakSanitizer: 1 live arena block\\(s\\), 3008 bytes, of allocator 0x[0-9A-F]+ at exit"
        "(.|\n)*Used size(.|\n)*3008");
}

#ifdef VANTOR_ARENA_POISONING
// Kept out of line so that the function has a stack frame of its own, whose name the report is
// expected to show.
[[gnu::noinline]] void *KeepBlock(Allocator *pool) {
    auto *block = static_cast<uint8_t *>(pool->Malloc(40));
    WriteByte(block);
    return block;
}
// Same request as `KeepBlock`, but freed again: if its record outlived the free, the report would
// list a second block.
[[gnu::noinline]] void DropBlock(Allocator *pool) {
    auto *block = static_cast<uint8_t *>(pool->Malloc(40));
    WriteByte(block);
    pool->Free(block);
}

// With VANTOR_ARENA_SITES the report names where each live block was handed
// out, and only the live ones: a freed block's record goes with it.
TEST_F(ArenaSanitizer, SiteRecordNamesTheCallerOfEachLiveBlockOnly) {
    setenv("VANTOR_ARENA_SITES", "1", 1); // read by the child, which runs the program afresh
    // The pattern is anchored at its end and allows just one "handed out at" heading followed by
    // stack frame lines, so a record for the dropped block would break the match. `_exit` skips
    // the exit handlers, which could otherwise print more text after the report.
    EXPECT_EXIT(
        {
            PoolAllocator pool;
            void *kept = KeepBlock(&pool);
            DropBlock(&pool);
            Mem_ReportLiveBlocks(&pool, 1, 48);
            pool.Free(kept);
            _exit(0);
        },
        ::testing::ExitedWithCode(0),
        "ArenaLeakSanitizer: 1 live arena block\\(s\\), 48 bytes(.|\n)*End of allocations[^\n]*\n"
        "live arena block 0x[0-9A-F]+ handed out at:\n(    #[^\n]*\n)*    #[^\n]*KeepBlock[^\n]*\n(    #[^\n]*\n)*$");
    // Removed again so that child processes started by later tests do not inherit the setting.
    unsetenv("VANTOR_ARENA_SITES");
}
#endif

// Every byte asked for is usable, contents survive reallocation across the
// pool and packed allocators, and nothing is reported: the allocators' own
// bookkeeping never touches what they poisoned.
TEST(ArenaMemory, RandomAllocateFreeAndReallocateRunStaysClean) {
    struct Live {
        uint8_t *block;
        uint32_t size;
        uint8_t fill;
    };
    Allocator *hybrid = Mem_GetDefaultAllocator();
    auto *packed = static_cast<PackedAllocator *>(Mem_GetAllocator(1));
    auto *pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0));
    MemStats poolBefore = pool->GetTotals(), packedBefore = packed->GetStatistics();
    std::mt19937 rng(41);
    std::vector<Live> live(200, Live{nullptr, 0, 0});
    auto holds = [](const Live &l) {
        for (uint32_t i = 0; i < l.size; ++i)
            if (l.block[i] != l.fill) return false;
        return true;
    };
    int damaged = 0;
    for (int step = 0; step < 20000; ++step) {
        Live &l = live[rng() % live.size()];
        // Three requests in four are below 300 bytes and the rest below 9000, so a reallocation
        // often moves between small and large sizes.
        uint32_t size = rng() % 4 ? rng() % 300 : rng() % 9000;
        // An empty slot gives 0 and is allocated; a used one draws 1 or 2, free or reallocate,
        // with equal chance.
        switch (l.block ? 1 + rng() % 2 : 0) {
        case 0:
            l = {static_cast<uint8_t *>(Allocator::Allocate(hybrid, size)), size, static_cast<uint8_t>(rng())};
            break;
        case 1:
            damaged += !holds(l);
            Mem_Free(l.block);
            l = {nullptr, 0, 0};
            // Skips the memset below, which has no block to fill after a free.
            continue;
        default:
            damaged += !holds(l);
            l.block = static_cast<uint8_t *>(Allocator::Reallocate(hybrid, l.block, size));
            damaged += !holds(Live{l.block, std::min(l.size, size), l.fill});
            l.size = size;
            break;
        }
        // Writes all the requested bytes, including the tail gained by growing, so a byte left
        // poisoned inside a block would be reported here.
        std::memset(l.block, l.fill, l.size);
    }
    for (Live &l : live) {
        damaged += l.block && !holds(l);
        Mem_Free(l.block);
    }
    EXPECT_EQ(damaged, 0);
    EXPECT_EQ(pool->GetTotals().allocs, poolBefore.allocs);
    EXPECT_EQ(packed->GetStatistics().allocs, packedBefore.allocs);
    EXPECT_EQ(packed->GetStatistics().requested, packedBefore.requested);
}

} // namespace
