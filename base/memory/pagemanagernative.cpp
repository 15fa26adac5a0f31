/*
 * Tracks the arena in 64 KB granules with two bitmaps and an array of piece lengths. A granule is
 * in use, retained (free but still backed by memory) or free without backing, and is never marked
 * both used and retained. Commit looks for a retained run before any free run, and Release sends a
 * piece to one of the two free states. Both hold the lock throughout, and FindRun and SetBits
 * depend on that.
 */
#include "base/memory/pagemanagernative.h"

#include "base/memory/address32.h"
#include "base/memory/arenasanitizer.h"
#include "base/singleton.h"
#include "platform/virtual_memory.h"

#include <cstring>

PageManagerNative *PageManagerNative::GetInstance() { return zyl::Singleton<PageManagerNative>::GetInstance(); }

PageManagerNative::PageManagerNative() {
    // Largest arena first, its end as high as allowed, then lower bases in
    // 256 MB steps; older kernels take the fixed address only as a hint.
    for (uint32_t size = kMaxArena; size >= 0x10000000 && !m_pArena; size /= 2) {
        // For 1 GB the bases tried are 0x3FFF0000, 0x2FFF0000 and 0x1FFF0000; after that the size
        // is halved, down to 256 MB.
        for (uintptr_t base = kArenaCeiling - size; base >= 0x10000000 && !m_pArena; base -= 0x10000000) {
            void *p = plat::ReserveAddressRange(base, size);
            if (!p) continue;
            m_pArena = static_cast<uint8_t *>(p);
            m_uiSize = size;
        }
    }
    g_uiMemArenaLow = reinterpret_cast<uintptr_t>(m_pArena);
    g_uiMemArenaSize = m_uiSize;
}

PageManagerNative::~PageManagerNative() {
    if (!m_pArena) return;
    // The published range becomes empty before its addresses are given up.
    g_uiMemArenaSize = 0;
    g_uiMemArenaLow = 0;
    plat::ReleaseAddressRange(m_pArena, m_uiSize);
}

void PageManagerNative::GetAddressRange(uint8_t **lowest, uint8_t **highest) const {
    *lowest = m_pArena;
    *highest = m_pArena ? m_pArena + m_uiSize : nullptr;
}

void PageManagerNative::SetBits(uint64_t *bits, uint32_t first, uint32_t count, bool value) {
    for (uint32_t g = first; g < first + count; ++g) {
        if (value) bits[g / 64] |= uint64_t(1) << (g % 64);
        else bits[g / 64] &= ~(uint64_t(1) << (g % 64));
    }
}

int64_t PageManagerNative::FindRun(uint32_t count, bool retainedOnly) const {
    // Each possible arena size gives a multiple of 64 granules, so the whole-word steps below
    // never pass the end.
    uint32_t granules = m_uiSize / kGranule;
    uint32_t run = 0;
    for (uint32_t g = 0; g < granules;) {
        uint64_t candidates = ~m_aUsed[g / 64] & (retainedOnly ? m_aRetained[g / 64] : ~uint64_t(0));
        if (g % 64 == 0 && (candidates == 0 || candidates == ~uint64_t(0))) {
            run = candidates ? run + 64 : 0;
            g += 64;
            // The run may have begun in an earlier word: with granules 62 and 63 free and the next
            // word wholly free, g is 128 and run is 66, so the result is 62.
            if (run >= count) return int64_t(g) - run;
            continue;
        }
        run = (candidates >> (g % 64) & 1) ? run + 1 : 0;
        ++g;
        if (run >= count) return int64_t(g) - count;
    }
    return -1;
}

void *PageManagerNative::Commit(uint32_t size, bool zeroed) {
    zyl::CriticalSectionLock hold(m_lock);
    uint32_t need = static_cast<uint32_t>((uint64_t(size) + kGranule - 1) / kGranule);
    // Refuses a size of 0, and every size when there is no arena.
    if (!need || need > m_uiSize / kGranule) return nullptr;
    int64_t first = FindRun(need, true);
    bool fresh = first < 0;
    if (fresh) first = FindRun(need, false);
    if (first < 0) return nullptr;
    uint8_t *piece = m_pArena + uint64_t(first) * kGranule;
    // Comes before any bookkeeping, so a failure leaves the bitmaps and counters as they were.
    if (fresh && !plat::CommitPages(piece, uint64_t(need) * kGranule)) return nullptr;
    Mem_Unpoison(piece, uint64_t(need) * kGranule);
    // A run from the second search can still include some retained granules. Only those hold old
    // contents, so only they are cleared; the rest rely on newly committed memory being zero.
    for (uint32_t g = uint32_t(first); g < uint32_t(first) + need; ++g) {
        if (!Bit(m_aRetained, g)) continue;
        if (zeroed) std::memset(m_pArena + uint64_t(g) * kGranule, 0, kGranule);
        m_uiRetained -= kGranule;
    }
    SetBits(m_aRetained, uint32_t(first), need, false);
    SetBits(m_aUsed, uint32_t(first), need, true);
    // Release gets only an address, so the length is kept here.
    m_aPieceGranules[first] = need;
    m_uiCommitted += need * kGranule;
    return piece;
}

void PageManagerNative::Release(void *address) {
    zyl::CriticalSectionLock hold(m_lock);
    auto *piece = static_cast<uint8_t *>(address);
    if (piece < m_pArena || piece >= m_pArena + m_uiSize) return;
    uint32_t first = static_cast<uint32_t>((piece - m_pArena) / kGranule);
    uint32_t count = m_aPieceGranules[first];
    // No piece starts in this granule. A repeated Release also ends here, until the granule is
    // handed out again.
    if (!count) return;
    SetBits(m_aUsed, first, count, false);
    m_aPieceGranules[first] = 0;
    m_uiCommitted -= count * kGranule;
    Mem_Poison(piece, uint64_t(count) * kGranule);
    // A piece is kept whole or not at all: with 31 MB retained, a 1 MB piece still fits the limit
    // but a 2 MB piece is decommitted.
    if (m_uiRetained + count * kGranule <= kRetainLimit) {
        SetBits(m_aRetained, first, count, true);
        m_uiRetained += count * kGranule;
        return;
    }
    plat::DecommitPages(piece, uint64_t(count) * kGranule);
}
