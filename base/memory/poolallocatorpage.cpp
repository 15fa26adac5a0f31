/*
 * Lays out a fresh page and reads its free runs back for the second-free check and the dumps. Init
 * must run first, since the readers rely on the capacity, element size and run list it writes.
 * Each reader has GatherRuns copy and sort the runs into a stack array and gives up when they
 * disagree with the header.
 */
#include "base/memory/poolallocatorpage.h"

#include "base/blockstream.h"
#include "base/memory/address32.h"

#include <algorithm>

void PoolAllocatorPage::Init(uint32_t size) {
    markerStart = kMarkerStart;
    markerEnd = kMarkerEnd;
    prev = next = 0;
    elementSize = size;
    allocCount = 0;
    // The division rounds down: 256-byte elements give 4064 / 256 = 15 and leave 224 bytes unused,
    // while 16-byte ones give 254.
    capacity = kElementArea / size;
    Mem_Poison(Elements(), kElementArea);
    firstRun = Mem_PtrToWord(Elements());
    WriteRun(firstRun, Run{0, capacity});
}

bool PoolAllocatorPage::GatherRuns(RunAt *runs, uint32_t *count) {
    constexpr uint32_t kMaxRuns = 256;
    uint8_t *begin = Elements();
    uint8_t *end = begin + uint64_t(capacity) * elementSize;
    uint32_t n = 0, elements = 0;
    for (uint32_t word = firstRun; word;) {
        auto *at = Mem_WordTo<uint8_t>(word);
        // A damaged link could loop or point outside the elements, so both are checked before the
        // run is read. 256 slots suffice, as a page holds at most 254 elements.
        if (n == kMaxRuns || at < begin || at >= end) return false;
        Run run = ReadRun(word);
        if (!run.count) return false;
        runs[n++] = {at, run.count};
        elements += run.count;
        word = run.next;
    }
    if (elements != capacity - allocCount) return false;
    std::sort(runs, runs + n);
    *count = n;
    return true;
}

bool PoolAllocatorPage::HoldsFree(const void *element) {
    RunAt runs[256];
    uint32_t n;
    if (!GatherRuns(runs, &n)) return false;
    auto *at = static_cast<const uint8_t *>(element);
    for (uint32_t r = 0; r < n; ++r)
        if (at >= runs[r].at && at < runs[r].at + uint64_t(runs[r].count) * elementSize) return true;
    return false;
}

void PoolAllocatorPage::DumpAllocations(zyl::BlockStream *stream) {
    RunAt runs[256];
    uint32_t n;
    if (!GatherRuns(runs, &n)) return;
    zyl::Stream_Printf(stream, "%-12s\t%12s\r\n", "Address", "Used size");
    uint8_t *at = Elements();
    uint8_t *end = at + uint64_t(capacity) * elementSize;
    for (uint32_t r = 0; at < end;) {
        // Sorted runs let one index keep pace with the walk: with elements 3 and 4 free, it lists
        // 0 to 2 and jumps to 5.
        if (r < n && at == runs[r].at) {
            at += uint64_t(runs[r++].count) * elementSize;
            continue;
        }
        zyl::Stream_Printf(stream, "0x%08X\t%14u\r\n", Mem_PtrToWord(at), elementSize);
        at += elementSize;
    }
    zyl::Stream_Printf(stream, "Number of allocations: %u\tMax number of allocations: %u\r\n\r\n", allocCount, capacity);
}

void PoolAllocatorPage::DumpFreeList(zyl::BlockStream *stream) {
    RunAt runs[256];
    uint32_t n;
    if (!GatherRuns(runs, &n) || !n) return;
    zyl::Stream_Printf(stream, "\r\nFreelist PoolAllocatorPage: 0x%08X(max alloc size: %u bytes)\r\n%-12s\t%12s\r\n",
                       Mem_PtrToWord(this), elementSize, "Address", "size");
    // The size column shows the run's length in elements, not bytes.
    for (uint32_t r = 0; r < n; ++r)
        zyl::Stream_Printf(stream, "0x%08X\t%14u\r\n", Mem_PtrToWord(runs[r].at), runs[r].count);
    zyl::Stream_Printf(stream, "Number of nodes: %u\r\n", n);
}
