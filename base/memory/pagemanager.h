// The page manager: runs of 4 KB pages for the pool and packed allocators.
//
// It commits metapages from the native layer's low arena, hands out page runs
// from them (oldest metapage first, best fit inside it), and releases a
// metapage as soon as none of its pages is handed out. The page table has one
// entry per 4 KB page of the arena: the owning allocator, the index of the
// first page of the run holding the page, and the page's state; it lies in the
// arena itself, in pages marked as table pages. The owner lookup reads the
// table without a lock; every write happens under the page manager's lock,
// which allocators take while holding their own (allocator, then page manager,
// then error manager).
#pragma once

#include "base/criticalsection.h"
#include "base/memory/metapage.h"
#include "base/singleton.h"

#include <cstdint>

class Allocator;

enum PageState : uint32_t { PAGE_UNUSED = 0, PAGE_FREE = 1, PAGE_TABLE = 2, PAGE_HANDED_OUT = 3 };

struct PageEntry {
    Allocator *owner;
    // Bits 0-23: index of the run's first page; bits 24-31: the PageState.
    uint32_t info;
    // Free for the owner's use while the page is handed out (0 when handed
    // out); written under the owner's lock.
    uint32_t ownerWord;

    uint32_t FirstPage() const { return info & 0xFFFFFF; }
    PageState State() const { return static_cast<PageState>(info >> 24); }
};

struct PageStatistics {
    uint32_t reservedPages, handedOutPages, runs;
    uint32_t peakReservedPages, peakHandedOutPages, peakRuns;
};

class PageManager {
public:
    static constexpr const char *kClassName = "PageManager";
    static constexpr bool kOnHeap = true;
    static constexpr uint32_t kPageSize = 4096;
    static PageManager *GetInstance();
    // The singleton when it is alive, without creating it.
    static PageManager *Peek() { return zyl::Singleton<PageManager>::Peek(); }
    static bool IsDestroyed() { return zyl::Singleton<PageManager>::IsDestroyed(); }

    PageManager(uint32_t initialSize = 0, uint32_t maximumSize = 0xFFFFFFFF, uint32_t growthSize = 0x10000);
    ~PageManager();
    PageManager(const PageManager &) = delete;
    PageManager &operator=(const PageManager &) = delete;

    // count contiguous pages owned by owner, or null.
    void *AllocatePages(Allocator *owner, uint32_t count);
    void FreePages(Allocator *owner, void *address, uint32_t count);

    // The entry of the address's page; null outside the application range.
    const PageEntry *Entry(const void *address) const {
        uintptr_t offset = reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(m_pLowest);
        return offset < m_uiSpan ? &m_pTable[offset / kPageSize] : nullptr;
    }
    Allocator *OwnerOf(const void *address) const {
        const PageEntry *entry = Entry(address);
        return entry ? entry->owner : nullptr;
    }
    void SetOwnerWord(const void *address, uint32_t word) { m_pTable[IndexOf(address)].ownerWord = word; }
    // Calls visit(page address, entry) for every page owned by owner, in
    // address order, under the lock; visit may free pages.
    template <class Visit> void ForEachPage(const Allocator *owner, Visit visit) {
        zyl::CriticalSectionLock hold(m_lock);
        for (uint32_t i = 0, n = static_cast<uint32_t>(m_uiSpan / kPageSize); i < n; ++i)
            if (m_pTable[i].owner == owner) visit(PageAddress(i), m_pTable[i]);
    }
    // Address of the page with this table index.
    uint8_t *PageAddress(uint32_t index) const { return m_pLowest + uint64_t(index) * kPageSize; }

    uint8_t *GetLowest() const { return m_pLowest; }
    uint8_t *GetHighest() const { return m_pHighest; }
    uint32_t GetReservedBytes() const { return m_uiReservedBytes; }
    uint32_t GetMetaPageCount() const { return m_metaPages.Count(); }
    PageStatistics GetStatistics() const { return m_stats; }

private:
    uint32_t IndexOf(const void *address) const {
        return static_cast<uint32_t>((static_cast<const uint8_t *>(address) - m_pLowest) / kPageSize);
    }
    void MarkPages(uint32_t first, uint32_t count, Allocator *owner, uint32_t runFirst, PageState state);
    MetaPage *CommitMetaPage(uint32_t count);
    void ReleaseMetaPage(MetaPage *meta);

    uint32_t m_uiInitialSize;
    uint32_t m_uiMaximumSize;
    uint32_t m_uiGrowthSize;
    uint32_t m_uiReservedBytes = 0;
    PageEntry *m_pTable = nullptr;
    uint8_t *m_pLowest = nullptr;
    uint8_t *m_pHighest = nullptr;
    uintptr_t m_uiSpan = 0;
    MetaPageManager m_metaPages;
    PageStatistics m_stats = {};
    zyl::CriticalSection m_lock;
};
