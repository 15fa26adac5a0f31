// The pool allocator (allocator 0): requests of 1 to 256 bytes in sixteen size
// classes of 16 to 256 bytes, each class living in whole 4 KB pages from the
// page manager. A class keeps two lists of its pages: those with free elements
// (allocation takes the head) and the full ones. A page goes back to the page
// manager as soon as its last element is freed. No block has a header. One
// recursive critical section serialises every operation; the page manager and
// the error manager are called while it is held.
#pragma once

#include "base/criticalsection.h"
#include "base/memory/allocator.h"
#include "base/memory/memstats.h"
#include "base/memory/poolallocatorpage.h"

class PoolAllocator : public UntaggedAllocator {
public:
    static constexpr uint32_t kClassCount = 16;
    static constexpr uint32_t kMaxSize = 256;

    struct SizeClass {
        MemStats stats;
        PoolAllocatorPage *freeHead, *freeTail;
        PoolAllocatorPage *fullHead, *fullTail;
        uint32_t elementSize;
    };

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

    // Copies of the counters, for statistics readers.
    MemStats GetTotals();
    MemStats GetClassStatistics(uint32_t classIndex);

    // Class index of a request: sizes 0 and 1 to 16 are class 0.
    static uint32_t ClassOf(uint32_t size) { return size ? (size + 15) / 16 - 1 : 0; }

private:
    void Append(PoolAllocatorPage *&head, PoolAllocatorPage *&tail, PoolAllocatorPage *page);
    void Unlink(PoolAllocatorPage *&head, PoolAllocatorPage *&tail, PoolAllocatorPage *page);
    // A page with a free element for the class, taken from the page manager
    // when the class has none; else the free page of the nearest larger
    // class, whose index is returned in classIndex.
    PoolAllocatorPage *PageFor(uint32_t *classIndex) {
        PoolAllocatorPage *head = m_aClasses[*classIndex].freeHead;
        return head ? head : NewPageFor(classIndex);
    }
    PoolAllocatorPage *NewPageFor(uint32_t *classIndex);
    bool OwnsPage(PoolAllocatorPage *page, zyl::BlockStream *stream);

    SizeClass m_aClasses[kClassCount];
    MemStats m_totals;
    int m_iLogChannel;
    zyl::CriticalSection m_lock;
};
