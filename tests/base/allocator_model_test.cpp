/*
 * Runs the arena allocators through long seeded random sequences and checks that blocks keep their
 * contents. One test gives a hybrid allocator its own pool and packed allocators and mirrors its
 * calls in a map, so the statistics can be compared with exact zeros at the end. The other has
 * four threads share the default allocator. Both describe a block by its size and a start value,
 * from which `Fill` writes a pattern that `Holds` later verifies.
 */
#include "base/memory/address32.h"
#include "base/memory/hybridallocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/pagemanager.h"
#include "base/memory/poolallocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <thread>
#include <vector>

namespace {

struct Live {
    uint32_t size;
    uint8_t fill;
};

// Byte i must equal `fill` + i modulo 256: with a fill of 250, byte 10 is 4. Because the value
// depends on the position, contents copied to a shifted place fail too. A block of size 0 holds
// trivially.
bool Holds(uint8_t *p, const Live &live) {
    for (uint32_t i = 0; i < live.size; ++i)
        if (p[i] != static_cast<uint8_t>(live.fill + i)) return false;
    return true;
}

void Fill(uint8_t *p, const Live &live) {
    for (uint32_t i = 0; i < live.size; ++i) p[i] = static_cast<uint8_t>(live.fill + i);
}

// Picks one of four ranges with equal chance: 0 to 16, 0 to 256, 200 to 399, or 0 to 39999. Zero
// can come up, so empty requests are part of the run.
uint32_t RandomSize(std::mt19937 &rng) {
    switch (rng() % 4) {
    case 0: return rng() % 17;
    case 1: return rng() % 257;
    case 2: return 200 + rng() % 200;
    default: return rng() % 40000;
    }
}

// Allocates, frees and reallocates at random through a hybrid allocator of
// its own, against a map from address to size and contents: every live block
// keeps its bytes, no two blocks overlap, every block lies in the arena, and
// at the end the statistics are back where they started.
TEST(AllocatorModel, RandomRunAgreesWithTheModel) {
    PoolAllocator pool;
    PackedAllocator packed("ModelAlloc", 256);
    HybridAllocator hybrid(&pool, false, &packed, false);
    PageManager *pages = PageManager::GetInstance();
    std::map<uint8_t *, Live> live;
    std::mt19937 rng(1234);
    for (int step = 0; step < 20000; ++step) {
        uint32_t action = rng() % 10;
        // Actions 0 to 3 allocate, 4 to 6 free and 7 to 9 reallocate. An empty map forces an
        // allocation, since picking a victim takes a remainder by `live.size()`.
        if (action < 4 || live.empty()) {
            Live l{RandomSize(rng), static_cast<uint8_t>(rng())};
            auto *p = static_cast<uint8_t *>(hybrid.Malloc(l.size));
            ASSERT_NE(p, nullptr);
            Fill(p, l);
            live[p] = l;
        } else {
            auto it = live.begin();
            std::advance(it, rng() % live.size());
            uint8_t *p = it->first;
            Live l = it->second;
            ASSERT_TRUE(Holds(p, l)) << "block at step " << step;
            // The entry goes before the allocator is called, because the address stops being valid
            // there and a reallocation may return another one. `p` and `l` are copies and outlive
            // it.
            live.erase(it);
            if (action < 7) {
                hybrid.Free(p);
                continue;
            }
            uint32_t size = RandomSize(rng);
            auto *q = static_cast<uint8_t *>(hybrid.Realloc(p, size));
            ASSERT_NE(q, nullptr);
            // Only the bytes common to both sizes must survive: growing from 100 to 300 checks 100
            // bytes, shrinking from 300 to 100 also 100.
            ASSERT_TRUE(Holds(q, Live{std::min(size, l.size), l.fill})) << "realloc at step " << step;
            Live moved{size, static_cast<uint8_t>(rng())};
            Fill(q, moved);
            live[q] = moved;
        }
        if (step % 500) continue;
        uint8_t *end = nullptr;
        for (auto &[p, l] : live) {
            // The map iterates in ascending address order, so comparing each start with the
            // previous end finds an overlap. A 40-byte block at 1000 sets `end` to 1040, and the
            // next may not start below that.
            ASSERT_GE(p, end) << "overlap";
            ASSERT_TRUE(Mem_FitsWord(p));
            ASSERT_TRUE(pages->OwnerOf(p) == &pool || pages->OwnerOf(p) == &packed);
            end = p + l.size;
        }
    }
    for (auto &[p, l] : live) {
        ASSERT_TRUE(Holds(p, l));
        hybrid.Free(p);
    }
    for (const MemStats &s : {pool.GetTotals(), packed.GetStatistics()}) {
        EXPECT_EQ(s.allocs, 0u);
        EXPECT_EQ(s.requested, 0u);
        EXPECT_EQ(s.used, 0u);
        EXPECT_EQ(s.pages, 0u);
        EXPECT_EQ(s.pagesFull, 0u);
    }
    // A free booked under the wrong class could leave the total right, so the classes are checked
    // one by one.
    for (uint32_t k = 0; k < PoolAllocator::kClassCount; ++k) EXPECT_EQ(pool.GetClassStatistics(k).allocs, 0u);
    EXPECT_EQ(packed.GetOpenRunCount() + packed.GetFullRunCount(), 0u);
}

// Four threads on the default allocator at once, each checking its own blocks.
TEST(AllocatorThreads, DefaultAllocatorServesThreadsAtOnce) {
    Allocator *hybrid = Mem_GetDefaultAllocator();
    std::vector<std::thread> threads;
    // Each thread counts damage in its own element, so the counters need no lock; they are read
    // after the joins.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([hybrid, t, &failures] {
            std::mt19937 rng(t);
            std::vector<std::pair<uint8_t *, Live>> mine(300, {nullptr, Live{0, 0}});
            for (int step = 0; step < 20000; ++step) {
                auto &slot = mine[rng() % mine.size()];
                if (slot.first) {
                    if (!Holds(slot.first, slot.second)) ++failures[t];
                    Mem_Free(slot.first);
                }
                Live l{static_cast<uint32_t>(rng() % 2000), static_cast<uint8_t>(rng())};
                slot = {static_cast<uint8_t *>(hybrid->Malloc(l.size)), l};
                Fill(slot.first, l);
            }
            for (auto &slot : mine) Mem_Free(slot.first);
        });
    }
    for (auto &t : threads) t.join();
    for (int f : failures) EXPECT_EQ(f, 0);
}

} // namespace
