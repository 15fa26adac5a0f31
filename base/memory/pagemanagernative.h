// The page manager's operating-system layer: the low arena.
//
// At construction it reserves one range of address space below 4 GB (1 GB at
// one of a few fixed low bases, ending at or below 0x7FFF0000 so the address
// sanitizer's shadow stays untouched; smaller when none is free) without
// backing memory. Commit makes pieces of it readable and writable (zeroed) in
// 64 KB granules, first fit; Release gives the address space back. Up to
// 32 MB of released memory stays readable and writable and serves the next
// commits without a system call (a metapage that empties and fills again
// costs nothing); beyond that Release drops the memory. The arena is the application address range that the page table
// covers, so every block of allocators 0, 1 and 2 lies below 4 GB.
//
// The memory model as a whole: engine memory comes from this arena; allocators
// 0 (pool), 1 (packed) and 2 (hybrid, the default) serve from it, allocator 4
// is the C heap. Addresses kept in 32-bit words go through Mem_PtrToWord /
// Mem_WordToPtr (address32.h), and the executables are linked without PIE so
// their code and statics also lie below 4 GB. The singletons of the base
// library (base/singleton.h) die at exit in reverse order of creation. Lock
// order: allocator, then page manager, then error manager. bench_alloc opens
// mimalloc with dlopen and local symbols, so it never replaces malloc.
#pragma once

#include "base/criticalsection.h"

#include <cstdint>

class PageManagerNative {
public:
    static constexpr const char *kClassName = "PageManagerNative";
    static constexpr bool kOnHeap = true;
    static constexpr uint32_t kGranule = 0x10000;
    static constexpr uint32_t kMaxArena = 0x40000000;
    static constexpr uintptr_t kArenaCeiling = 0x7FFF0000;
    static PageManagerNative *GetInstance();

    PageManagerNative();
    ~PageManagerNative();

    // The arena: lowest and highest address, multiples of 4096 (both null
    // when no arena could be reserved).
    void GetAddressRange(uint8_t **lowest, uint8_t **highest) const;
    // A read-write piece of size bytes (raised to 64 KB), or null; its
    // contents are zero when zeroed is set, else undefined.
    void *Commit(uint32_t size, bool zeroed);
    // Gives back a piece by the address Commit returned.
    void Release(void *address);
    uint32_t GetCommittedBytes() const { return m_uiCommitted; }
    uint32_t GetRetainedBytes() const { return m_uiRetained; }

private:
    static constexpr uint32_t kMaxGranules = kMaxArena / kGranule;
    static constexpr uint32_t kRetainLimit = 32 << 20;
    static bool Bit(const uint64_t *bits, uint32_t granule) { return bits[granule / 64] >> (granule % 64) & 1; }
    static void SetBits(uint64_t *bits, uint32_t first, uint32_t count, bool value);
    // First run of count granules that are free (and retained when
    // retainedOnly); -1 when none.
    int64_t FindRun(uint32_t count, bool retainedOnly) const;

    uint8_t *m_pArena = nullptr;
    uint32_t m_uiSize = 0;
    uint32_t m_uiCommitted = 0;
    uint32_t m_uiRetained = 0;
    zyl::CriticalSection m_lock;
    uint64_t m_aUsed[kMaxGranules / 64] = {};
    uint64_t m_aRetained[kMaxGranules / 64] = {};
    // Granule count of each committed piece, at its first granule.
    uint32_t m_aPieceGranules[kMaxGranules] = {};
};
