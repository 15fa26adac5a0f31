// A page of the pool allocator: one 4 KB page of equal elements of one size
// class. It starts with a header of eight 32-bit words (markers, the links of
// the class list the page is on, its first free run, element size, allocation
// count, capacity); the elements follow from byte 32. Free elements form runs:
// the first element of a run holds the next run and the number of consecutive
// free elements there. The owning pool allocator's lock guards the page.
// Sanitizer builds keep every free element poisoned whole, a run's own words
// too: the page reads and writes them through ReadRun and WriteRun, so a late
// write into a freed element or its second free is reported, never taken
// into the free list (where it would hand the element out twice or give the
// page back while it still holds live elements).
#pragma once

#include "base/memory/address32.h"
#include "base/memory/arenasanitizer.h"

#include <cstdint>

namespace zyl { class BlockStream; }

struct PoolAllocatorPage {
    static constexpr uint32_t kMarkerStart = 0xBAAAAAAB;
    static constexpr uint32_t kMarkerEnd = 0xEAAAAAAE;
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kElementArea = 4096 - kHeaderSize;

    uint32_t markerStart;
    uint32_t prev;
    uint32_t next;
    uint32_t firstRun;
    uint32_t elementSize;
    uint32_t allocCount;
    uint32_t capacity;
    uint32_t markerEnd;

    struct Run {
        uint32_t next;
        uint32_t count;
    };

    static PoolAllocatorPage *Of(const void *element) {
        return reinterpret_cast<PoolAllocatorPage *>(reinterpret_cast<uintptr_t>(element) & ~uintptr_t(4095));
    }
    uint8_t *Elements() { return reinterpret_cast<uint8_t *>(this) + kHeaderSize; }

    // Writes the header for elementSize with one run over every element.
    void Init(uint32_t size);
    // Hands out the first element of the first run; the page must have one.
    // The rest of a run starts one element further on, so its word follows
    // by plain arithmetic. When the run is used up, the element the next
    // Take hands out is fetched ahead: runs sit anywhere in the page and are
    // rarely still in the cache.
    void *Take() {
        uint32_t word = firstRun;
        Run run = ReadRun(word);
        if (--run.count) {
            firstRun = word + elementSize;
            WriteRun(firstRun, run);
        } else {
            firstRun = run.next;
            if (firstRun) __builtin_prefetch(Mem_WordToPtr(firstRun), 1);
        }
        ++allocCount;
        return Mem_WordToPtr(word);
    }
    // Puts an element back as a run of one at the head of the runs.
    void Give(void *element) {
        Mem_Poison(element, elementSize);
        Mem_ForgetSite(element);
        WriteRun(Mem_PtrToWord(element), Run{firstRun, 1});
        firstRun = Mem_PtrToWord(element);
        --allocCount;
    }
    bool IsFull() const { return firstRun == 0; }

    // Whether element lies in one of the free runs (a second free).
    bool HoldsFree(const void *element);

    // Dump listings; both skip a page whose runs do not add up.
    void DumpAllocations(zyl::BlockStream *stream);
    void DumpFreeList(zyl::BlockStream *stream);

    // A run's words, at a free element that stays poisoned in sanitizer builds.
    static Run ReadRun(uint32_t word) {
        auto *at = Mem_WordTo<Run>(word);
        Mem_Unpoison(at, sizeof(Run));
        Run run = *at;
        Mem_Poison(at, sizeof(Run));
        return run;
    }
    static void WriteRun(uint32_t word, Run run) {
        auto *at = Mem_WordTo<Run>(word);
        Mem_Unpoison(at, sizeof(Run));
        *at = run;
        Mem_Poison(at, sizeof(Run));
    }

private:
    // A free run: its first element's address and its element count.
    struct RunAt {
        uint8_t *at;
        uint32_t count;
        bool operator<(const RunAt &other) const { return at < other.at; }
    };
    // The page's free runs sorted by address; false when they do not add up.
    bool GatherRuns(RunAt *runs, uint32_t *count);
};
static_assert(sizeof(PoolAllocatorPage) == PoolAllocatorPage::kHeaderSize, "eight words");
