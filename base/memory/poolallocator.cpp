#include "base/memory/poolallocator.h"

#include "base/blockstream.h"
#include "base/errormanager.h"
#include "base/memory/address32.h"
#include "base/memory/pagemanager.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {
bool g_bNoPageWarningOff = false;
bool g_bPageOwnerWarningOff = false;
} // namespace

PoolAllocator::PoolAllocator() : m_aClasses(), m_totals() {
    PageManager::GetInstance();
    m_iLogChannel = ErrorManager::GetInstance()->CreateChannel(Mem_GetLogChannel(), "PoolAllocator-");
    for (uint32_t k = 0; k < kClassCount; ++k) m_aClasses[k].elementSize = 16 * (k + 1);
}

PoolAllocator::~PoolAllocator() {
    Mem_DrainQuarantine();
    Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, nullptr, nullptr);
    FreeAll();
}

// Malloc reads a class's head before taking the lock, so the head is only
// ever written atomically.
void PoolAllocator::SetHead(SizeClass &c, PoolAllocatorPage *page) {
    std::atomic_ref<PoolAllocatorPage *>(c.freeHead).store(page, std::memory_order_relaxed);
}

void PoolAllocator::Append(SizeClass &c, PoolAllocatorPage *page) {
    page->next = 0;
    page->prev = Mem_PtrToWord(c.freeTail);
    if (c.freeTail) c.freeTail->next = Mem_PtrToWord(page);
    else SetHead(c, page);
    c.freeTail = page;
}

void PoolAllocator::Unlink(SizeClass &c, PoolAllocatorPage *page) {
    auto *prev = Mem_WordTo<PoolAllocatorPage>(page->prev);
    auto *next = Mem_WordTo<PoolAllocatorPage>(page->next);
    if (prev) prev->next = page->next;
    else SetHead(c, next);
    if (next) next->prev = page->prev;
    else c.freeTail = prev;
    page->prev = page->next = 0;
}

PoolAllocatorPage *PoolAllocator::NewPageFor(uint32_t *classIndex) {
    SizeClass &c = m_aClasses[*classIndex];
    auto *page = static_cast<PoolAllocatorPage *>(PageManager::GetInstance()->AllocatePages(this, 1));
    if (page) {
        page->Init(c.elementSize);
        Append(c, page);
        c.stats.AddPages(1);
        m_totals.AddPages(1);
        return page;
    }
    for (uint32_t k = *classIndex + 1; k < kClassCount; ++k) {
        if (m_aClasses[k].freeHead) {
            *classIndex = k;
            return m_aClasses[k].freeHead;
        }
    }
    return nullptr;
}

// Hands out an element of a page of class c that has one; true when the
// page has just filled up and must leave the list (Refile).
inline bool PoolAllocator::TakeElement(SizeClass &c, PoolAllocatorPage *page, void **element) {
    *element = page->Take();
    MemStats::Raise(c.stats.allocs, c.stats.peakAllocs, 1);
    MemStats::Raise(m_totals.allocs, m_totals.peakAllocs, 1);
    MemStats::Raise(m_totals.requested, m_totals.peakRequested, c.elementSize);
    return page->IsFull();
}

// Takes an element back into its page; true when the page was full or is
// now empty and must change list (Refile).
inline bool PoolAllocator::GiveElement(PoolAllocatorPage *page, void *block) {
    SizeClass &c = ClassOfPage(page);
    c.stats.allocs -= 1;
    m_totals.allocs -= 1;
    m_totals.requested -= c.elementSize;
    page->Give(block);
    return page->allocCount + 1 == page->capacity || !page->allocCount;
}

// A page leaves the list when it fills up, rejoins it at the tail when it
// gets its first element back and goes back to the page manager when empty.
// The page manager outlives every pool allocator, so Peek finds it.
void PoolAllocator::Refile(PoolAllocatorPage *page) {
    SizeClass &c = ClassOfPage(page);
    if (page->IsFull()) {
        Unlink(c, page);
        PageManager::Peek()->SetOwnerWord(page, m_uiFills++);
        c.stats.AddPagesFull(1);
        m_totals.AddPagesFull(1);
    } else if (page->allocCount) {
        Append(c, page);
        c.stats.pagesFull -= 1;
        m_totals.pagesFull -= 1;
    } else {
        ReleasePage(c, page);
    }
}

[[gnu::noinline]] void PoolAllocator::ReleasePage(SizeClass &c, PoolAllocatorPage *page) {
    Unlink(c, page);
    c.stats.pages -= 1;
    m_totals.pages -= 1;
    PageManager::Peek()->FreePages(this, page, 1);
}

// Giving an empty page back calls the page manager, so the brief entry
// becomes an ordinary one first; the list moves call nothing.
[[gnu::noinline]] void *PoolAllocator::RefileAndLeave(PoolAllocatorPage *page, void *element) {
    if (page->allocCount) {
        Refile(page);
        m_lock.LeaveBrief();
    } else {
        m_lock.Claim();
        Refile(page);
        m_lock.Leave();
    }
    return element;
}

// Malloc and Free first try the usual case, which needs no stack frame: the
// lock is free (not even held by this thread), for Malloc the class has an
// open page, and no page changes list. The lock is then entered briefly, as
// nothing before the leave can enter it again. Anything else goes the
// general way.
void *PoolAllocator::Malloc(uint32_t size) {
    // Nothing asks for more; a larger request has no class here.
    if (size > kMaxSize) [[unlikely]]
        return nullptr;
    SizeClass &c = m_aClasses[ClassOf(size)];
    // Page headers all share the same few cache sets, so the head's header
    // is seldom still cached: it is fetched while the lock is taken.
    __builtin_prefetch(std::atomic_ref<PoolAllocatorPage *>(c.freeHead).load(std::memory_order_relaxed));
    if (!m_lock.TryEnterBrief()) [[unlikely]]
        return MallocLocked(size);
    PoolAllocatorPage *page = c.freeHead;
    if (!page) [[unlikely]] {
        m_lock.LeaveBrief();
        return MallocLocked(size);
    }
    void *element;
    if (TakeElement(c, page, &element)) [[unlikely]]
        return HandOut(RefileAndLeave(page, element), size);
    m_lock.LeaveBrief();
    return HandOut(element, size);
}

void *PoolAllocator::MallocLocked(uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    uint32_t k = ClassOf(size);
    PoolAllocatorPage *page = PageFor(&k);
    if (!page) {
        ErrorManager::GetInstance()->Warning(
            Mem_GetLogChannel(), &g_bNoPageWarningOff, __FILE__, __LINE__,
            "PoolAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. Returning NULL.", size);
        return nullptr;
    }
    void *element;
    if (TakeElement(m_aClasses[k], page, &element)) Refile(page);
    return HandOut(element, size);
}

void PoolAllocator::Free(void *block) {
    if (!block) [[unlikely]]
        return;
    PoolAllocatorPage *page = PoolAllocatorPage::Of(block);
    // A freed block and its page header are seldom in the cache: both are
    // fetched while the lock is taken, so the two misses overlap.
    __builtin_prefetch(page, 1);
    __builtin_prefetch(block, 1);
    if (!m_lock.TryEnterBrief()) [[unlikely]]
        return FreeLocked(block);
    if (GiveElement(page, block)) [[unlikely]] {
        RefileAndLeave(page, nullptr);
        return;
    }
    m_lock.LeaveBrief();
}

void PoolAllocator::FreeLocked(void *block) {
    zyl::CriticalSectionLock hold(m_lock);
    PoolAllocatorPage *page = PoolAllocatorPage::Of(block);
    if (GiveElement(page, block)) Refile(page);
}

#ifdef VANTOR_ARENA_POISONING
bool PoolAllocator::HoldsFreeBlock(const void *block) {
    zyl::CriticalSectionLock hold(m_lock);
    return PoolAllocatorPage::Of(block)->HoldsFree(block);
}
#endif

// Blocks keep no record of the size asked for, so the statistics count whole
// elements: a reallocation that stays in place changes none of them.
void *PoolAllocator::Realloc(void *block, uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    if (!block) return Malloc(size);
    uint32_t e = PoolAllocatorPage::Of(block)->elementSize;
    uint64_t r = (uint64_t(size) + 15) & ~uint64_t(15);
    if (r <= e && !(e > 16 && r < e / 2)) return HandOut(block, size);
    return Mem_ReallocByCopy(this, block, e, size);
}

void *PoolAllocator::MoveTo(Allocator *target, void *block, uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    return Mem_MoveByCopy(this, target, block, PoolAllocatorPage::Of(block)->elementSize, size);
}

void PoolAllocator::FreeAll() {
    zyl::CriticalSectionLock hold(m_lock);
    PageManager *pages = PageManager::GetInstance();
    pages->ForEachPage(this, [this, pages](uint8_t *page, const PageEntry &) { pages->FreePages(this, page, 1); });
    for (SizeClass &c : m_aClasses) {
        c.stats.ClearCurrent();
        SetHead(c, nullptr);
        c.freeTail = nullptr;
    }
    m_totals.ClearCurrent();
}

std::vector<PoolAllocator::FullPage> PoolAllocator::FullPages() {
    std::vector<FullPage> full;
    PageManager::GetInstance()->ForEachPage(this, [this, &full](uint8_t *address, const PageEntry &entry) {
        auto *page = reinterpret_cast<PoolAllocatorPage *>(address);
        if (page->IsFull() && page->elementSize - 1 < kMaxSize)
            full.push_back({ClassOf(page->elementSize), m_uiFills - entry.ownerWord, page});
    });
    std::sort(full.begin(), full.end(), [](const FullPage &a, const FullPage &b) {
        return a.classIndex != b.classIndex ? a.classIndex < b.classIndex : a.age > b.age;
    });
    return full;
}

MemStats PoolAllocator::Statistics(const SizeClass &c) {
    MemStats s = c.stats;
    s.requested = s.used = s.allocs * c.elementSize;
    s.peakRequested = s.peakUsed = s.peakAllocs * c.elementSize;
    return s;
}

MemStats PoolAllocator::Totals() const {
    MemStats s = m_totals;
    s.used = s.requested;
    s.peakUsed = s.peakRequested;
    return s;
}

MemStats PoolAllocator::GetTotals() {
    Mem_DrainQuarantine();
    zyl::CriticalSectionLock hold(m_lock);
    return Totals();
}

MemStats PoolAllocator::GetClassStatistics(uint32_t classIndex) {
    Mem_DrainQuarantine();
    zyl::CriticalSectionLock hold(m_lock);
    return Statistics(m_aClasses[classIndex % kClassCount]);
}

bool PoolAllocator::OwnsPage(PoolAllocatorPage *page, zyl::BlockStream *) {
    Allocator *owner = PageManager::GetInstance()->OwnerOf(page);
    if (owner == this) return true;
    ErrorManager::GetInstance()->Warning(Mem_GetLogChannel(), &g_bPageOwnerWarningOff, __FILE__, __LINE__,
                                         "Invalid Page Owner while dumping memory statistics!. Allocator: 0x%08llX. "
                                         "Page: 0x%08X. Marked Owner: 0x%08llX\n",
                                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)),
                                         Mem_PtrToWord(page),
                                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(owner)));
    return false;
}

void PoolAllocator::Dump(uint32_t flags, const uint32_t *, const uint32_t *, zyl::BlockStream *stream,
                         const char *title) {
    zyl::CriticalSectionLock hold(m_lock);
    stream = MemStats_BeginDump(stream, title);
    if (!stream) return;
    auto self = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    if (flags & MEM_DUMP_USAGE) {
        zyl::Stream_Printf(stream, "\r\nDumping usage statistics for PoolAllocator 0x%08llX\tOverhead per alloc: %u\r\n",
                           self, 0u);
        MemStats_WriteHeader(stream, "Pool Size");
        for (SizeClass &c : m_aClasses) {
            char label[16];
            std::snprintf(label, sizeof label, "%u", c.elementSize);
            MemStats_WriteLine(stream, label, Statistics(c));
        }
        MemStats_WriteLine(stream, "TOTAL", Totals());
        zyl::Stream_Printf(stream, "\r\n");
    }
    if (flags & MEM_DUMP_TAGS)
        zyl::Stream_Printf(stream, "\r\nDumping tags statistics for PoolAllocator 0x%08llX\tOverhead per alloc: %u\r\n",
                           self, 0u);
    if (flags & (MEM_DUMP_ALLOCATIONS | MEM_DUMP_FREELISTS)) DumpPages(flags, stream);
    stream->Flush();
}

void PoolAllocator::DumpPages(uint32_t flags, zyl::BlockStream *stream) {
    auto self = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    // Each class's pages in listing order: the full ones, then the list.
    std::vector<FullPage> full = FullPages();
    auto listPages = [this, &full, stream](uint32_t k, auto list) {
        for (const FullPage &f : full)
            if (f.classIndex == k) list(f.page);
        for (PoolAllocatorPage *p = m_aClasses[k].freeHead; p; p = Mem_WordTo<PoolAllocatorPage>(p->next))
            if (OwnsPage(p, stream)) list(p);
    };
    if (flags & MEM_DUMP_ALLOCATIONS) {
        bool listed = false;
        for (uint32_t k = 0; k < kClassCount; ++k) {
            if (!m_aClasses[k].stats.pages) continue;
            if (!listed) zyl::Stream_Printf(stream, "\r\nDumping allocations for PoolAllocator 0x%08llX\r\n", self);
            listed = true;
            zyl::Stream_Printf(stream, "Pool: %u bytes\r\n", m_aClasses[k].elementSize);
            listPages(k, [stream](PoolAllocatorPage *p) { p->DumpAllocations(stream); });
        }
        if (listed) zyl::Stream_Printf(stream, "\r\nEnd of allocations for PoolAllocator 0x%08llX\r\n", self);
    }
    if (flags & MEM_DUMP_FREELISTS) {
        zyl::Stream_Printf(stream, "\r\nDumping freelists for PoolAllocator 0x%08llX\r\n", self);
        for (uint32_t k = 0; k < kClassCount; ++k)
            listPages(k, [stream](PoolAllocatorPage *p) { p->DumpFreeList(stream); });
        zyl::Stream_Printf(stream, "\r\nEnd of freelists for PoolAllocator 0x%08llX\r\n", self);
    }
}
