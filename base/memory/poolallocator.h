// The pool allocator (allocator 0): requests of 1 to 256 bytes in sixteen size
// classes of 16 to 256 bytes, each class living in whole 4 KB pages from the
// page manager. A class lists its pages with free elements (allocation takes
// the head, a full page that gets an element back joins the tail). Full pages
// are on no list: a page that fills up leaves the list without touching any
// other page, and its page-table entry keeps the order in which it filled, so
// dumps still show a class's full pages oldest first and FreeAll finds them in
// the page table. A page goes back to the page manager as soon as its last
// element is freed. No block has a header. One recursive critical section
// serialises every operation; the page manager and the error manager are
// called while it is held.
#pragma once

#include "base/criticalsection.h"
#include "base/memory/allocator.h"
#include "base/memory/memstats.h"
#include "base/memory/poolallocatorpage.h"

#include <vector>

class PoolAllocator : public UntaggedAllocator {
public:
    static constexpr uint32_t kClassCount = 16;
    static constexpr uint32_t kMaxSize = 256;

    // Every element of a class counts its whole size as both requested and
    // used bytes, so a class's byte counters are its allocation counters
    // times the element size: the class block keeps only the counts (its
    // byte fields stay 0) and the totals keep requested bytes, which equal
    // used bytes. The readers below fill in the rest.
    struct SizeClass {
        PoolAllocatorPage *freeHead, *freeTail;
        uint32_t elementSize;
        MemStats stats;
    };

    // The tagged forms stay visible beside the plain ones overridden here.
    using UntaggedAllocator::Free;
    using UntaggedAllocator::Malloc;
    using UntaggedAllocator::MoveTo;
    using UntaggedAllocator::Realloc;

    PoolAllocator();
    ~PoolAllocator() override;

    void *Malloc(uint32_t size) override;
    void Free(void *block) override;
    void FreeAll() override;
    void *Realloc(void *block, uint32_t size) override;
    void Dump(uint32_t flags, const uint32_t *first, const uint32_t *last, zyl::BlockStream *stream,
              const char *title) override;
    uint32_t GetMaxAllocSize() override { return kMaxSize; }
    int GetLogChannel() override { return m_iLogChannel; }
    void *MoveTo(Allocator *target, void *block, uint32_t size) override;
#ifdef VANTOR_ARENA_POISONING
    uint32_t BlockCapacity(const void *block) override { return PoolAllocatorPage::Of(block)->elementSize; }
    bool HoldsFreeBlock(const void *block) override;
#endif

    // Copies of the counters, for statistics readers.
    MemStats GetTotals();
    MemStats GetClassStatistics(uint32_t classIndex);

    // Class index of a request: sizes 0 and 1 to 16 are class 0.
    static uint32_t ClassOf(uint32_t size) { return size ? (size + 15) / 16 - 1 : 0; }

private:
    static void SetHead(SizeClass &c, PoolAllocatorPage *page);
    static void Append(SizeClass &c, PoolAllocatorPage *page);
    static void Unlink(SizeClass &c, PoolAllocatorPage *page);
    // A page with a free element for the class, taken from the page manager
    // when the class has none; else the free page of the nearest larger
    // class, whose index is returned in classIndex.
    PoolAllocatorPage *PageFor(uint32_t *classIndex) {
        PoolAllocatorPage *head = m_aClasses[*classIndex].freeHead;
        return head ? head : NewPageFor(classIndex);
    }
    PoolAllocatorPage *NewPageFor(uint32_t *classIndex);
    SizeClass &ClassOfPage(const PoolAllocatorPage *page) { return m_aClasses[page->elementSize / 16 - 1]; }
    bool TakeElement(SizeClass &c, PoolAllocatorPage *page, void **element);
    bool GiveElement(PoolAllocatorPage *page, void *block);
    void Refile(PoolAllocatorPage *page);
    void ReleasePage(SizeClass &c, PoolAllocatorPage *page);
    void *RefileAndLeave(PoolAllocatorPage *page, void *element);
    void *MallocLocked(uint32_t size);
    // An element handed out for size bytes: its slack is poisoned in
    // sanitizer builds.
    static void *HandOut(void *element, uint32_t size) {
        Mem_ShapeBlock(element, size, PoolAllocatorPage::Of(element)->elementSize);
        return element;
    }
    void FreeLocked(void *block);
    // The full pages of every class, by class and then oldest first.
    struct FullPage {
        uint32_t classIndex, age;
        PoolAllocatorPage *page;
    };
    std::vector<FullPage> FullPages();
    // The allocation and free-list sections of a dump.
    void DumpPages(uint32_t flags, zyl::BlockStream *stream);
    static MemStats Statistics(const SizeClass &c);
    MemStats Totals() const;
    bool OwnsPage(PoolAllocatorPage *page, zyl::BlockStream *stream);

    SizeClass m_aClasses[kClassCount];
    MemStats m_totals;
    // Counts pages filling up; a full page's page-table word holds the count
    // it filled at.
    uint32_t m_uiFills = 0;
    int m_iLogChannel;
    zyl::CriticalSection m_lock;
};
