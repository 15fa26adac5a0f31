// The packed allocator (allocator 1, "BigAlloc"): blocks of any size with a
// 16-byte header, packed into runs of at least four 4 KB pages.
//
// Each run starts with a 128-byte header (markers, its node in the
// allocator's run tree, the free-extent index of its free bytes, its largest
// free extent, allocation and page counts); blocks and free extents share the
// rest. Runs are kept in two trees ordered by their largest free extent: the
// open tree, searched best fit for every request, and the full tree, runs of
// more than 25 pages or with no free extent above the threshold, never
// searched. A run goes back to the page manager as soon as its last block is
// freed. A block header holds a marker, the payload size and the size the
// statistics count for the block. One recursive critical section serialises
// the allocator (page manager and error manager are called under it).
#pragma once

#include "base/criticalsection.h"
#include "base/memory/allocator.h"
#include "base/memory/avltree.h"
#include "base/memory/freeextentindex.h"
#include "base/memory/memstats.h"

struct PackedAllocatorPage {
    static constexpr uint32_t kMarkerStart = 0xBAAAAAAB;
    static constexpr uint32_t kMarkerEnd = 0xEAAAAAAE;
    static constexpr uint32_t kHeaderSize = 128;
    static constexpr uint32_t kMaxTriedPages = 25;

    uint32_t markerStart;
    AvlNode32 node;
    FreeExtentIndex freeBytes;
    uint32_t largest;
    uint32_t allocCount;
    uint32_t pageCount;
    uint32_t markerEnd;

    uint8_t *Begin() { return reinterpret_cast<uint8_t *>(this) + kHeaderSize; }
    uint8_t *End() { return reinterpret_cast<uint8_t *>(this) + uint64_t(pageCount) * 4096; }
    static PackedAllocatorPage *OfNode(AvlNode32 *n) {
        return reinterpret_cast<PackedAllocatorPage *>(reinterpret_cast<uint8_t *>(n) - sizeof(uint32_t));
    }
};
static_assert(sizeof(PackedAllocatorPage) <= PackedAllocatorPage::kHeaderSize, "run header");

struct PackedBlock {
    static constexpr uint32_t kMarker = 0xB123456B;
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kMinLength = 48;

    uint32_t marker;
    uint32_t payload;
    uint32_t counted;
    uint32_t spare;

    static PackedBlock *Of(void *payloadAddress) {
        return reinterpret_cast<PackedBlock *>(static_cast<uint8_t *>(payloadAddress) - kHeaderSize);
    }
};

class PackedAllocator : public UntaggedAllocator {
public:
    // The tagged forms stay visible beside the plain ones overridden here.
    using UntaggedAllocator::Free;
    using UntaggedAllocator::Malloc;
    using UntaggedAllocator::MoveTo;
    using UntaggedAllocator::Realloc;

    PackedAllocator(const char *name, uint32_t fullThreshold);
    ~PackedAllocator() override;

    void *Malloc(uint32_t size) override;
    void Free(void *block) override;
    void FreeAll() override;
    void *Realloc(void *block, uint32_t size) override;
    void Dump(uint32_t flags, const uint32_t *first, const uint32_t *last, zyl::BlockStream *stream,
              const char *title) override;
    uint32_t GetMaxAllocSize() override { return 0xFFFFFFFF; }
    int GetLogChannel() override { return m_iLogChannel; }
    // Throws zyl::MemoryException instead of giving null.
    void *Realloc(void *block, uint32_t size, uint32_t tag, const char *file, uint32_t line) override;
    void *MoveTo(Allocator *target, void *block, uint32_t size) override;
#ifdef VANTOR_ARENA_POISONING
    uint32_t BlockCapacity(const void *block) override {
        return PackedBlock::Of(const_cast<void *>(block))->payload;
    }
#endif

    MemStats GetStatistics();
    // The run holding a block (from the page table).
    static PackedAllocatorPage *RunOf(const void *block);
    uint32_t GetOpenRunCount() const { return m_open.count; }
    uint32_t GetFullRunCount() const { return m_full.count; }

    // Block length (header included) for a request, 0 when it cannot fit.
    static uint32_t BlockLength(uint32_t size);

private:
    bool CountsAsFull(const PackedAllocatorPage *run, uint32_t largest) const {
        return run->pageCount > PackedAllocatorPage::kMaxTriedPages || largest <= m_uiThreshold;
    }
    PackedAllocatorPage *OpenRun(uint32_t length);
    void Refile(PackedAllocatorPage *run, bool wasFull);
    void DumpRun(PackedAllocatorPage *run, uint32_t flags, zyl::BlockStream *stream);

    MemStats m_stats;
    int m_iLogChannel;
    zyl::CriticalSection m_lock;
    AvlTree32 m_open;
    AvlTree32 m_full;
    uint32_t m_uiThreshold;
};
