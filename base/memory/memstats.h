// The statistics block every pool and packed allocator keeps (per size class
// and in total): five current counters and their peaks. A peak follows its
// counter upward and falls only when the block is rebuilt. The table lines
// below are the usage section of the memory dumps.
#pragma once

#include <algorithm>
#include <cstdint>

namespace zyl { class BlockStream; }

struct MemStats {
    uint32_t peakPagesFull, peakPages, peakAllocs, peakRequested, peakUsed;
    uint32_t pagesFull, pages, allocs, requested, used;

    static void Raise(uint32_t &current, uint32_t &peak, uint32_t n) {
        uint32_t value = current + n;
        current = value;
        if (value > peak) peak = value;
    }
    void AddPages(uint32_t n) { Raise(pages, peakPages, n); }
    void AddPagesFull(uint32_t n) { Raise(pagesFull, peakPagesFull, n); }
    void AddBlock(uint32_t requestedBytes, uint32_t usedBytes) {
        uint32_t a = allocs + 1, r = requested + requestedBytes, u = used + usedBytes;
        allocs = a;
        requested = r;
        used = u;
        if (a > peakAllocs) peakAllocs = a;
        if (r > peakRequested) peakRequested = r;
        if (u > peakUsed) peakUsed = u;
    }
    void RemoveBlock(uint32_t requestedBytes, uint32_t usedBytes) {
        allocs -= 1;
        requested -= requestedBytes;
        used -= usedBytes;
    }
    void ChangeRequested(uint32_t from, uint32_t to) {
        requested -= from;
        Raise(requested, peakRequested, to);
    }
    void ClearCurrent() { pagesFull = pages = allocs = requested = used = 0; }
};

// Opens a dump: the stream to write to (the debugger stream when null) with
// the title, if any, written on it; null when there is no stream at all.
zyl::BlockStream *MemStats_BeginDump(zyl::BlockStream *stream, const char *title);
void MemStats_WriteHeader(zyl::BlockStream *stream, const char *label);
void MemStats_WriteLine(zyl::BlockStream *stream, const char *label, const MemStats &stats);
