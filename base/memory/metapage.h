// Metapages: the pieces of memory the page manager commits (multiples of
// 64 KB), each with a free-extent index of its free 4 KB pages. A metapage
// record is a block of allocator 4. The metapage manager files every metapage
// in one of two sets, partial (some page free) or full, each ordered twice: by
// end (to find the metapage of a freed run) and by creation sequence (to take
// pages from the oldest metapage first). Each node of the sequence trees also
// keeps the largest free run of the metapages in its subtree, so the oldest
// metapage with a long enough run is found by one descent rather than a walk
// over every partial metapage. The page manager's lock guards it.
#pragma once

#include "base/memory/avltree.h"
#include "base/memory/freeextentindex.h"

#include <cstdint>

struct MetaPage {
    AvlNodeNative endNode;
    AvlNodeNative sequenceNode;
    void *osAddress;
    uint8_t *first;
    uint8_t *end;
    FreeExtentIndex freePages;
    uint32_t largestFree; // in pages, kept beside the index for the search
    // The largest largestFree of this metapage's subtree in its sequence tree.
    uint32_t subtreeLargestFree;
    uint32_t size;
    uint32_t pageCount;
    uint32_t usedPages;
    uint32_t sequence;
    bool full;
};

class MetaPageManager {
public:
    // base: lowest application address; end keys are page indexes from it.
    void Init(uint8_t *base);
    // count pages from the oldest partial metapage that has them, or null.
    uint8_t *TakePages(uint32_t count, MetaPage **from);
    // Files a new metapage (all of its pages free) in the partial set.
    void Add(MetaPage *meta);
    // Returns pages to a metapage's free extents (merging with free pages).
    void GiveBack(MetaPage *meta, uint8_t *pages, uint32_t count);
    // The metapage holding [address, address + count pages), moved to the
    // partial set when it was full; null when none holds it.
    MetaPage *FindHolding(uint8_t *address, uint32_t count);
    void Remove(MetaPage *meta);
    // Any filed metapage, or null.
    MetaPage *Any() const;
    uint32_t Count() const { return m_partialByEnd.count + m_fullByEnd.count; }
    bool IsOldest(const MetaPage *meta) const;

private:
    uint32_t EndKey(const MetaPage *meta) const;
    void File(MetaPage *meta, bool full);
    void Unfile(MetaPage *meta);
    // Rereads a metapage's largest free run after its free pages changed.
    void UpdateLargest(MetaPage *meta);

    uint8_t *m_pBase = nullptr;
    uint32_t m_uiNextSequence = 0;
    AvlTreeNative m_partialByEnd, m_partialBySequence, m_fullByEnd, m_fullBySequence;
};
