/*
 * Cuts page runs out of metapages, which are themselves pieces from the native layer, and keeps
 * the page table, the metapage records and the counters in step. A request first tries the
 * metapages already held and commits another only when none has a fitting run. A returned run is
 * matched to its metapage by address and may release that metapage in the same call. AllocatePages
 * and FreePages take the lock, and the private helpers they call rely on it being held.
 */
#include "base/memory/pagemanager.h"

#include "base/errormanager.h"
#include "base/memory/allocator.h"
#include "base/memory/pagemanagernative.h"
#include "base/singleton.h"

#include <algorithm>
#include <new>

static_assert(offsetof(MetaPage, endNode) == 0, "metapages are found from their end node");

PageManager *PageManager::GetInstance() { return zyl::Singleton<PageManager>::GetInstance(); }

// Without an arena or a table, m_pTable stays null and m_uiSpan stays 0: Entry then gives null for
// any address and AllocatePages gives null for any count.
PageManager::PageManager(uint32_t initialSize, uint32_t maximumSize, uint32_t growthSize)
    : m_uiInitialSize(initialSize), m_uiMaximumSize(maximumSize), m_uiGrowthSize(growthSize) {
    // Created before this one registers its destruction, so they outlive it.
    Mem_GetLogChannel();
    Mem_GetSystemAllocator();
    PageManagerNative *native = PageManagerNative::GetInstance();
    native->GetAddressRange(&m_pLowest, &m_pHighest);
    m_metaPages.Init(m_pLowest);
    if (!m_pLowest) return;
    uint32_t pages = static_cast<uint32_t>((m_pHighest - m_pLowest) / kPageSize);
    // A 1 GB arena has 262144 pages; at 16 bytes an entry the table takes 4 MB, or 1024 pages.
    uint32_t tableBytes = (pages * uint32_t(sizeof(PageEntry)) + kPageSize - 1) / kPageSize * kPageSize;
    // Zeroed memory already reads as PAGE_UNUSED with no owner, so only the table's own pages need
    // marking below.
    m_pTable = static_cast<PageEntry *>(native->Commit(tableBytes, true));
    if (!m_pTable) return;
    // Set only once the table exists, because Entry checks the span and not the table pointer.
    m_uiSpan = uintptr_t(pages) * kPageSize;
    uint32_t tableIndex = IndexOf(m_pTable);
    MarkPages(tableIndex, tableBytes / kPageSize, nullptr, tableIndex, PAGE_TABLE);
}

// Metapages go before the table, since releasing one still writes its table entries.
PageManager::~PageManager() {
    while (MetaPage *meta = m_metaPages.Any()) ReleaseMetaPage(meta);
    if (m_pTable) PageManagerNative::GetInstance()->Release(m_pTable);
}

void PageManager::MarkPages(uint32_t first, uint32_t count, Allocator *owner, uint32_t runFirst, PageState state) {
    // Index 5 with PAGE_HANDED_OUT packs to 0x03000005. The owner word restarts at 0 on every
    // change of state.
    PageEntry entry{owner, runFirst | (uint32_t(state) << 24), 0};
    std::fill(m_pTable + first, m_pTable + first + count, entry);
}

MetaPage *PageManager::CommitMetaPage(uint32_t count) {
    uint64_t want = uint64_t(count) * kPageSize;
    // The initial size applies whenever nothing is reserved, so also after the last metapage has
    // been released.
    uint64_t size = (m_uiReservedBytes == 0 && m_uiInitialSize) ? m_uiInitialSize : m_uiGrowthSize;
    size = std::max(size, want);
    size = std::min<uint64_t>(size, m_uiMaximumSize - uint64_t(m_uiReservedBytes));
    // Twenty pages want 81920 bytes; with the default growth of 65536 that is raised to 81920 and
    // rounded here to 131072, giving 32 pages.
    size = (size + 0xFFFF) & ~uint64_t(0xFFFF);
    if (size < want || size > 0xFFFF0000u) return nullptr;
    // Taken before the commit, so a failed commit leaves just this record to give back.
    void *record = Mem_GetSystemAllocator()->Malloc(sizeof(MetaPage));
    if (!record) return nullptr;
    void *os = PageManagerNative::GetInstance()->Commit(static_cast<uint32_t>(size), false);
    if (!os) {
        Mem_FreeSystem(record);
        return nullptr;
    }
    auto *meta = new (record) MetaPage{};
    meta->osAddress = os;
    meta->first = static_cast<uint8_t *>(os);
    meta->end = meta->first + size;
    meta->size = static_cast<uint32_t>(size);
    meta->pageCount = meta->size / kPageSize;
    meta->freePages.Init(kPageSize);
    meta->freePages.Insert(meta->first, meta->pageCount);
    m_stats.reservedPages += meta->pageCount;
    m_stats.peakReservedPages = std::max(m_stats.peakReservedPages, m_stats.reservedPages);
    uint32_t first = IndexOf(meta->first);
    MarkPages(first, meta->pageCount, nullptr, first, PAGE_FREE);
    m_uiReservedBytes += meta->size;
    m_metaPages.Add(meta);
    return meta;
}

// The record is destroyed last because the steps before it read its fields; it was built by
// placement new, hence the explicit destructor call.
void PageManager::ReleaseMetaPage(MetaPage *meta) {
    m_stats.reservedPages -= meta->pageCount;
    MarkPages(IndexOf(meta->first), meta->pageCount, nullptr, 0, PAGE_UNUSED);
    m_uiReservedBytes -= meta->size;
    m_metaPages.Remove(meta);
    PageManagerNative::GetInstance()->Release(meta->osAddress);
    meta->~MetaPage();
    Mem_FreeSystem(meta);
}

void *PageManager::AllocatePages(Allocator *owner, uint32_t count) {
    zyl::CriticalSectionLock hold(m_lock);
    if (!m_pTable || !count) return nullptr;
    MetaPage *meta = nullptr;
    uint8_t *run = m_metaPages.TakePages(count, &meta);
    if (!run) {
        if (!CommitMetaPage(count)) return nullptr;
        // The metapage just committed has at least count pages, all free, so the search is
        // repeated instead of cutting the run here.
        run = m_metaPages.TakePages(count, &meta);
    }
    uint32_t first = IndexOf(run);
    Mem_Unpoison(run, uint64_t(count) * kPageSize);
    MarkPages(first, count, owner, first, PAGE_HANDED_OUT);
    m_stats.handedOutPages += count;
    m_stats.runs += 1;
    m_stats.peakHandedOutPages = std::max(m_stats.peakHandedOutPages, m_stats.handedOutPages);
    m_stats.peakRuns = std::max(m_stats.peakRuns, m_stats.runs);
    return run;
}

// The owner argument is ignored. PoolAllocator::FreeAll calls this from within ForEachPage, so the
// same thread may already hold the lock.
void PageManager::FreePages(Allocator *, void *address, uint32_t count) {
    zyl::CriticalSectionLock hold(m_lock);
    auto *run = static_cast<uint8_t *>(address);
    MetaPage *meta = m_pTable ? m_metaPages.FindHolding(run, count) : nullptr;
    if (!meta)
        ErrorManager::GetInstance()->Fatal(Mem_GetLogChannel(), __FILE__, __LINE__,
                                           "Unable to find the metapage containing page 0x%08llX [Length: %u] in "
                                           "the metapage manager!",
                                           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(address)),
                                           count);
    uint32_t first = IndexOf(run);
    MarkPages(first, count, nullptr, first, PAGE_FREE);
    m_metaPages.GiveBack(meta, run, count);
    m_stats.handedOutPages -= count;
    m_stats.runs -= 1;
    // With a non-zero initial size the oldest metapage is kept even when empty; with the default
    // of 0 none is.
    if (!meta->usedPages && !(m_uiInitialSize && m_metaPages.IsOldest(meta))) ReleaseMetaPage(meta);
}
