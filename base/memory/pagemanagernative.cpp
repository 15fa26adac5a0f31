#include "base/memory/pagemanagernative.h"

#include "base/memory/address32.h"
#include "base/singleton.h"

#include <sys/mman.h>

#ifndef MAP_FIXED_NOREPLACE
#define MAP_FIXED_NOREPLACE 0x100000
#endif

PageManagerNative *PageManagerNative::GetInstance() { return zyl::Singleton<PageManagerNative>::GetInstance(); }

PageManagerNative::PageManagerNative() {
    // Largest arena first, its end as high as allowed, then lower bases in
    // 256 MB steps; older kernels take the fixed address only as a hint.
    for (uint32_t size = kMaxArena; size >= 0x10000000 && !m_pArena; size /= 2) {
        for (uintptr_t base = kArenaCeiling - size; base >= 0x10000000 && !m_pArena; base -= 0x10000000) {
            void *p = mmap(reinterpret_cast<void *>(base), size, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED_NOREPLACE, -1, 0);
            if (p == MAP_FAILED) continue;
            if (p != reinterpret_cast<void *>(base)) {
                munmap(p, size);
                continue;
            }
            m_pArena = static_cast<uint8_t *>(p);
            m_uiSize = size;
        }
    }
    g_uiMemArenaLow = reinterpret_cast<uintptr_t>(m_pArena);
    g_uiMemArenaSize = m_uiSize;
}

PageManagerNative::~PageManagerNative() {
    if (!m_pArena) return;
    g_uiMemArenaSize = 0;
    g_uiMemArenaLow = 0;
    munmap(m_pArena, m_uiSize);
}

void PageManagerNative::GetAddressRange(uint8_t **lowest, uint8_t **highest) const {
    *lowest = m_pArena;
    *highest = m_pArena ? m_pArena + m_uiSize : nullptr;
}

void PageManagerNative::Mark(uint32_t first, uint32_t count, bool used) {
    for (uint32_t g = first; g < first + count; ++g) {
        if (used) m_aUsed[g / 64] |= uint64_t(1) << (g % 64);
        else m_aUsed[g / 64] &= ~(uint64_t(1) << (g % 64));
    }
}

void *PageManagerNative::Commit(uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    uint32_t need = static_cast<uint32_t>((uint64_t(size) + kGranule - 1) / kGranule);
    uint32_t granules = m_uiSize / kGranule;
    if (!need || need > granules) return nullptr;
    uint32_t run = 0;
    for (uint32_t g = 0; g < granules; ++g) {
        if (g % 64 == 0 && m_aUsed[g / 64] == ~uint64_t(0)) {
            run = 0;
            g += 63;
            continue;
        }
        run = IsUsed(g) ? 0 : run + 1;
        if (run < need) continue;
        uint32_t first = g + 1 - need;
        uint8_t *piece = m_pArena + uint64_t(first) * kGranule;
        if (mprotect(piece, uint64_t(need) * kGranule, PROT_READ | PROT_WRITE) != 0) return nullptr;
        Mark(first, need, true);
        m_aPieceGranules[first] = need;
        m_uiCommitted += need * kGranule;
        return piece;
    }
    return nullptr;
}

void PageManagerNative::Release(void *address) {
    zyl::CriticalSectionLock hold(m_lock);
    auto *piece = static_cast<uint8_t *>(address);
    if (piece < m_pArena || piece >= m_pArena + m_uiSize) return;
    uint32_t first = static_cast<uint32_t>((piece - m_pArena) / kGranule);
    uint32_t count = m_aPieceGranules[first];
    if (!count) return;
    // Mapping fresh inaccessible memory over the piece drops its pages at once.
    mmap(piece, uint64_t(count) * kGranule, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1,
         0);
    Mark(first, count, false);
    m_aPieceGranules[first] = 0;
    m_uiCommitted -= count * kGranule;
}
