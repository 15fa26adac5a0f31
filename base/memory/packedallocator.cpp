/*
 * Carves variable-sized blocks out of page runs, each with its own byte-wise free-extent index and
 * a header in front of every block. Runs sit in m_open or m_full, keyed by their largest free
 * extent; Malloc takes the tightest open run or opens a new one, and Refile moves a run between
 * the trees after its free space changes. Free finds the run through the page table and gives it
 * back to the page manager when its last block goes. Statistics are updated beside each change,
 * under m_lock.
 */
#include "base/memory/packedallocator.h"

#include "base/blockstream.h"
#include "base/errormanager.h"
#include "base/memory/pagemanager.h"

#include <initializer_list>
#include <algorithm>
#include <cstring>

using Avl32 = Avl<AvlNode32>;

namespace {
bool g_bNoRunWarningOff = false;
} // namespace

// The m_stats() initializer zeroes the counters, which have no defaults of their own.
PackedAllocator::PackedAllocator(const char *name, uint32_t fullThreshold) : m_stats(), m_uiThreshold(fullThreshold) {
    Avl32::Init(m_open);
    Avl32::Init(m_full);
    PageManager::GetInstance();
    m_iLogChannel = ErrorManager::GetInstance()->CreateChannel(Mem_GetLogChannel(), name);
}

// The order matters: the dump lists blocks still in the runs, so it comes after the drain and
// before FreeAll gives the runs back.
PackedAllocator::~PackedAllocator() {
    Mem_DrainQuarantine();
    Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, nullptr, nullptr);
    FreeAll();
}

// Adds the header and rounds to 16 in 64 bits, so large sizes cannot wrap. Returns 0 for a request
// that is too large, which Malloc treats as having no run; the cap also keeps the page arithmetic
// in OpenRun within 32 bits.
uint32_t PackedAllocator::BlockLength(uint32_t size) {
    uint64_t length = (uint64_t(size) + PackedBlock::kHeaderSize + 15) & ~uint64_t(15);
    if (length > 0xFFFF0000u - PackedAllocatorPage::kHeaderSize) return 0;
    return std::max<uint32_t>(static_cast<uint32_t>(length), PackedBlock::kMinLength);
}

// Works for a block on any page of the run, since the page's entry leads to the run's first page,
// where the run header lies.
PackedAllocatorPage *PackedAllocator::RunOf(const void *block) {
    PageManager *pages = PageManager::GetInstance();
    return reinterpret_cast<PackedAllocatorPage *>(pages->PageAddress(pages->Entry(block)->FirstPage()));
}

PackedAllocatorPage *PackedAllocator::OpenRun(uint32_t length) {
    // Rounds length + 128 up to whole pages, with at least 4: a length of 16256 gives 4 pages,
    // 16257 gives 5.
    uint32_t count = std::max<uint32_t>(4, (length + 127) / 4096 + 1);
    auto *run = static_cast<PackedAllocatorPage *>(PageManager::GetInstance()->AllocatePages(this, count));
    if (!run) return nullptr;
    run->markerStart = PackedAllocatorPage::kMarkerStart;
    run->markerEnd = PackedAllocatorPage::kMarkerEnd;
    run->pageCount = count;
    run->allocCount = 0;
    // Unit 1 makes this index count bytes, so its lengths compare directly with block lengths.
    run->freeBytes.Init(1);
    run->largest = count * 4096 - PackedAllocatorPage::kHeaderSize;
    run->freeBytes.Insert(run->Begin(), run->largest);
    Avl32::Insert(m_open, &run->node, run->largest);
    m_stats.AddPages(count);
    return run;
}

// Files the run by its new largest free extent after a change.
void PackedAllocator::Refile(PackedAllocatorPage *run, bool wasFull) {
    uint32_t largest = run->freeBytes.Largest();
    bool full = CountsAsFull(run, largest);
    run->largest = largest;
    // wasFull must name the tree that holds the node now, or the removal would work on the wrong
    // tree. The pagesFull counter moves along with the run.
    if (wasFull != full) {
        Avl32::Remove(wasFull ? m_full : m_open, &run->node);
        Avl32::Insert(full ? m_full : m_open, &run->node, largest);
        if (full) m_stats.AddPagesFull(run->pageCount);
        else m_stats.pagesFull -= run->pageCount;
    } else if (run->node.key != largest) {
        Avl32::Rekey(full ? m_full : m_open, &run->node, largest);
    }
}

void *PackedAllocator::Malloc(uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    uint32_t length = BlockLength(size);
    PackedAllocatorPage *run = nullptr;
    // Checking the largest key first guarantees that LowerBound finds a run. Runs in m_full are
    // not searched, even if one has a hole that would fit.
    if (length && m_open.count && Avl32::Last(m_open)->key >= length)
        run = PackedAllocatorPage::OfNode(Avl32::LowerBound(m_open, length));
    else if (length)
        run = OpenRun(length);
    if (!run) {
        ErrorManager::GetInstance()->Warning(
            Mem_GetLogChannel(), &g_bNoRunWarningOff, __FILE__, __LINE__,
            "PackedAllocator::Malloc(): Unable to find a suitable page for allocation! Size: %u. Returning NULL.", size);
        return nullptr;
    }
    // Take may raise length when under 40 bytes would be left: asking 64 of a 96-byte extent gives
    // all 96. The payload is therefore computed from the length after the call.
    auto *block = static_cast<PackedBlock *>(run->freeBytes.Take(&length));
    block->marker = PackedBlock::kMarker;
    block->payload = length - PackedBlock::kHeaderSize;
    // A new block counts for its whole payload, not the size asked for; Realloc may later lower
    // this.
    block->counted = block->payload;
    run->allocCount += 1;
    m_stats.AddBlock(block->counted, block->payload);
    // The run came from m_open in both branches, hence false.
    Refile(run, false);
    Mem_ShapeBlock(block + 1, size, block->payload);
    return block + 1;
}

void PackedAllocator::Free(void *payload) {
    if (!payload) return;
    zyl::CriticalSectionLock hold(m_lock);
    PackedAllocatorPage *run = RunOf(payload);
    PackedBlock *block = PackedBlock::Of(payload);
    // The header is read before the extent is inserted, because Insert may write its tree nodes
    // over it.
    m_stats.RemoveBlock(block->counted, block->payload);
    Mem_ForgetSite(payload);
    // run->largest still holds the value from the last filing, so it tells which tree the run is
    // in.
    bool wasFull = CountsAsFull(run, run->largest);
    run->freeBytes.Insert(block, block->payload + PackedBlock::kHeaderSize);
    if (--run->allocCount) {
        Refile(run, wasFull);
        return;
    }
    // The node lies inside the run, so it must leave its tree before the pages are given back.
    Avl32::Remove(wasFull ? m_full : m_open, &run->node);
    if (wasFull) m_stats.pagesFull -= run->pageCount;
    m_stats.pages -= run->pageCount;
    PageManager::GetInstance()->FreePages(this, run, run->pageCount);
}

// A block that stays keeps the size it now counts for in its header, so the
// free that follows takes back exactly what the statistics hold.
void *PackedAllocator::Realloc(void *payload, uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    // Malloc takes m_lock again while it is held here, so the lock must allow re-entry by the same
    // thread.
    if (!payload) return Malloc(size);
    PackedBlock *block = PackedBlock::Of(payload);
    uint64_t r = (uint64_t(size) + 15) & ~uint64_t(15);
    // Moves the block when it must grow past its payload, or when the rounded size is at least 48
    // and under half the payload. With a payload of 208, size 90 rounds to 96 and moves, while
    // size 100 rounds to 112 and stays. Size 0 also stays and does not free the block.
    if (r > block->payload || (r > 47 && r < block->payload / 2)) {
        // Sizes above 0xFFFFFFF0 round up to 2^32, which no longer fits; the old block is kept.
        if (r > 0xFFFFFFFFu) return nullptr;
        return Mem_ReallocByCopy(this, payload, block->payload, static_cast<uint32_t>(r));
    }
    // Only the requested bytes change; the block keeps its length, so the used bytes stay.
    m_stats.ChangeRequested(block->counted, size);
    block->counted = size;
    Mem_ShapeBlock(payload, size, block->payload);
    return payload;
}

void *PackedAllocator::MoveTo(Allocator *target, void *payload, uint32_t size) {
    // Passes the payload length from the header rather than the counted size, which Realloc may
    // have lowered.
    return Mem_MoveByCopy(this, target, payload, PackedBlock::Of(payload)->payload, size);
}

void *PackedAllocator::Realloc(void *block, uint32_t size, uint32_t, const char *, uint32_t) {
    zyl::CriticalSectionLock hold(m_lock);
    return Allocator::Reallocate(this, block, size);
}

void PackedAllocator::FreeAll() {
    zyl::CriticalSectionLock hold(m_lock);
    // Clears the current counters but leaves the peaks.
    m_stats.ClearCurrent();
    PageManager *pages = PageManager::GetInstance();
    for (AvlTree32 *tree : {&m_open, &m_full}) {
        // Takes the root anew each time, because stepping on from a node would read a run already
        // given back. Blocks are not visited one by one, so all payload pointers into these runs
        // become invalid.
        while (AvlNode32 *root = Avl32::Root(*tree)) {
            Avl32::Remove(*tree, root);
            PackedAllocatorPage *run = PackedAllocatorPage::OfNode(root);
            pages->FreePages(this, run, run->pageCount);
        }
    }
}

MemStats PackedAllocator::GetStatistics() {
    // Drained before the lock is taken; the copy is then made under it, so the counters agree with
    // one another.
    Mem_DrainQuarantine();
    zyl::CriticalSectionLock hold(m_lock);
    return m_stats;
}

namespace {

// Walks a run from its first usable byte, stepping over free extents (in
// address order) and blocks. Stops at an extent outside the run or a block
// that cannot be one. True when the walk adds up: it ends at the run's end,
// free and block bytes fill the run and the blocks match its count.
template <class OnBlock, class OnExtent>
bool WalkRun(PackedAllocatorPage *run, OnBlock onBlock, OnExtent onExtent) {
    uint8_t *at = run->Begin();
    uint8_t *end = run->End();
    uint64_t freeBytes = 0, blockBytes = 0;
    uint32_t blocks = 0;
    AvlNode32 *extent = Avl32::First(run->freeBytes.byAddress);
    while (at < end) {
        auto *extentAt = reinterpret_cast<uint8_t *>(extent);
        if (extent && extentAt == at) {
            // The length sits in the extent's second node, right behind the address node.
            uint32_t length = (extent + 1)->key;
            if (extentAt < run->Begin() || length > uint64_t(end - extentAt)) return false;
            onExtent(extentAt, length);
            freeBytes += length;
            at += length;
            extent = Avl32::Next(extent);
            continue;
        }
        auto *block = reinterpret_cast<PackedBlock *>(at);
        uint64_t length = uint64_t(block->payload) + PackedBlock::kHeaderSize;
        // A block must fit in the run, have a length that is a multiple of 16 and end no later
        // than the next free extent starts. The 64-bit length keeps a damaged payload value from
        // wrapping and passing.
        if (length > uint64_t(end - at) || length % 16 || (extent && extentAt < at + length)) return false;
        onBlock(block);
        blockBytes += length;
        ++blocks;
        at += length;
    }
    // An extent still pending here lies outside the walked path, so the run does not add up.
    return at == end && freeBytes + blockBytes == uint64_t(end - run->Begin()) && blocks == run->allocCount &&
           !extent;
}

} // namespace

void PackedAllocator::DumpRun(PackedAllocatorPage *run, uint32_t flags, zyl::BlockStream *stream) {
    if (flags & MEM_DUMP_ALLOCATIONS) {
        zyl::Stream_Printf(stream, "%-12s\t%12s\r\n", "Address", "Used size");
        bool whole = WalkRun(
            run,
            [stream](PackedBlock *b) { zyl::Stream_Printf(stream, "0x%08X\t%14u\r\n", Mem_PtrToWord(b + 1), b->payload); },
            [](uint8_t *, uint32_t) {});
        // Lines are printed during the walk, so a damaged run may show some entries; the total
        // appears only when the walk adds up.
        if (whole) zyl::Stream_Printf(stream, "Number of allocations: %u\r\n\r\n", run->allocCount);
    }
    if ((flags & MEM_DUMP_FREELISTS) && run->freeBytes.Count()) {
        zyl::Stream_Printf(stream, "\r\nFreelist PackedAllocatorPage: 0x%08X PageCount: %u PageSize: %u\r\n%-12s\t%12s\r\n",
                           Mem_PtrToWord(run), run->pageCount, run->pageCount * 4096, "Address", "size");
        uint32_t listed = 0;
        bool whole = WalkRun(
            run, [](PackedBlock *) {},
            [stream, &listed](uint8_t *at, uint32_t length) {
                zyl::Stream_Printf(stream, "0x%08X\t%16u\r\n", Mem_PtrToWord(at), length);
                ++listed;
            });
        if (whole && listed) zyl::Stream_Printf(stream, "Number of nodes: %u\r\n", listed);
    }
}

void PackedAllocator::Dump(uint32_t flags, const uint32_t *, const uint32_t *, zyl::BlockStream *stream,
                           const char *title) {
    zyl::CriticalSectionLock hold(m_lock);
    stream = MemStats_BeginDump(stream, title);
    if (!stream) return;
    auto self = static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this));
    if (flags & MEM_DUMP_USAGE) {
        zyl::Stream_Printf(stream,
                           "\r\nDumping memory usage statistics for PackedAllocator 0x%08llX\tOverhead per alloc: %u\r\n",
                           self, PackedBlock::kHeaderSize);
        MemStats_WriteHeader(stream, nullptr);
        MemStats_WriteLine(stream, nullptr, m_stats);
    }
    if (flags & MEM_DUMP_TAGS)
        zyl::Stream_Printf(stream, "\r\nDumping tags statistics for PackedAllocator 0x%08llX\tOverhead per alloc: %u\r\n",
                           self, PackedBlock::kHeaderSize);
    if ((flags & (MEM_DUMP_ALLOCATIONS | MEM_DUMP_FREELISTS)) && (m_open.count || m_full.count)) {
        zyl::Stream_Printf(stream, "\r\nDumping page statistics for PackedAllocator 0x%08llX\r\n", self);
        // Open runs come first, then full ones, each group by growing largest free extent rather
        // than by address.
        for (AvlTree32 *tree : {&m_open, &m_full})
            for (AvlNode32 *n = Avl32::First(*tree); n; n = Avl32::Next(n))
                DumpRun(PackedAllocatorPage::OfNode(n), flags, stream);
        zyl::Stream_Printf(stream, "\r\nEnd of page statistics for PackedAllocator 0x%08llX\r\n", self);
    }
    stream->Flush();
}
