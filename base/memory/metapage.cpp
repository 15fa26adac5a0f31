/*
 * Keeps metapages in a partial and a full set, each with a tree by end and a tree by sequence.
 * TakePages searches the partial sequence tree and moves a metapage to the full set once its last
 * page goes; FindHolding searches by end and moves it back, after which GiveBack returns the
 * pages. The full flag must match the set a record is filed in, since Unfile picks its trees by
 * it.
 */
#include "base/memory/metapage.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>

namespace {

// The cast works because endNode is the first member of MetaPage; moving it would break this.
MetaPage *OfEnd(AvlNodeNative *node) { return reinterpret_cast<MetaPage *>(node); }
MetaPage *OfSequence(AvlNodeNative *node) {
    return reinterpret_cast<MetaPage *>(reinterpret_cast<char *>(node) - offsetof(MetaPage, sequenceNode));
}

uint32_t SubtreeLargest(AvlNodeNative *node) { return node ? OfSequence(node)->subtreeLargestFree : 0; }

struct LargestFreeAugment {
    // Derives the value from the node and its two children, so the children must already be up to
    // date.
    static void Update(AvlNodeNative *node) {
        MetaPage *meta = OfSequence(node);
        meta->subtreeLargestFree = std::max({meta->largestFree, SubtreeLargest(Avl<AvlNodeNative>::Left(node)),
                                             SubtreeLargest(Avl<AvlNodeNative>::Right(node))});
    }
};

} // namespace

using AvlNative = Avl<AvlNodeNative>;
using SequenceTree = Avl<AvlNodeNative, LargestFreeAugment>;

void MetaPageManager::Init(uint8_t *base) {
    m_pBase = base;
    AvlNative::Init(m_partialByEnd);
    AvlNative::Init(m_partialBySequence);
    AvlNative::Init(m_fullByEnd);
    AvlNative::Init(m_fullBySequence);
}

// The end is exclusive: a metapage covering pages 16 to 31 from the base has key 32.
uint32_t MetaPageManager::EndKey(const MetaPage *meta) const {
    return static_cast<uint32_t>((meta->end - m_pBase) / 4096);
}

void MetaPageManager::File(MetaPage *meta, bool full) {
    meta->full = full;
    AvlNative::Insert(full ? m_fullByEnd : m_partialByEnd, &meta->endNode, EndKey(meta));
    SequenceTree::Insert(full ? m_fullBySequence : m_partialBySequence, &meta->sequenceNode, meta->sequence);
}

void MetaPageManager::Unfile(MetaPage *meta) {
    AvlNative::Remove(meta->full ? m_fullByEnd : m_partialByEnd, &meta->endNode);
    SequenceTree::Remove(meta->full ? m_fullBySequence : m_partialBySequence, &meta->sequenceNode);
}

// The metapage must be filed, since Refresh works on its node in the sequence tree. Without it,
// the search in TakePages would follow outdated subtree values.
void MetaPageManager::UpdateLargest(MetaPage *meta) {
    meta->largestFree = meta->freePages.Largest();
    SequenceTree::Refresh(&meta->sequenceNode);
}

// The oldest partial metapage whose largest free run holds count pages: the
// leftmost such node of the sequence tree, found by skipping every left
// subtree whose largest run is too short.
uint8_t *MetaPageManager::TakePages(uint32_t count, MetaPage **from) {
    AvlNodeNative *n = SequenceTree::Root(m_partialBySequence);
    if (!n || SubtreeLargest(n) < count) return nullptr;
    for (;;) {
        if (AvlNodeNative *left = SequenceTree::Left(n); left && SubtreeLargest(left) >= count) n = left;
        else if (OfSequence(n)->largestFree >= count) break;
        else n = SequenceTree::Right(n);
    }
    MetaPage *meta = OfSequence(n);
    // Take may raise count, but a leftover page is far above the 40-byte minimum, so here count
    // stays as asked.
    auto *pages = static_cast<uint8_t *>(meta->freePages.Take(&count));
    UpdateLargest(meta);
    meta->usedPages += count;
    if (!meta->freePages.Count()) {
        Unfile(meta);
        File(meta, true);
    }
    *from = meta;
    return pages;
}

void MetaPageManager::Add(MetaPage *meta) {
    // Set directly, because the node is in no tree yet; File then carries it into the subtree
    // values.
    meta->largestFree = meta->freePages.Largest();
    meta->sequence = m_uiNextSequence++;
    File(meta, false);
}

void MetaPageManager::GiveBack(MetaPage *meta, uint8_t *pages, uint32_t count) {
    meta->freePages.Insert(pages, count);
    UpdateLargest(meta);
    meta->usedPages -= count;
}

MetaPage *MetaPageManager::FindHolding(uint8_t *address, uint32_t count) {
    uint32_t key = static_cast<uint32_t>((address - m_pBase) / 4096);
    for (AvlTreeNative *tree : {&m_partialByEnd, &m_fullByEnd}) {
        // The first end key above the address's page is the one candidate in this tree: page 31
        // finds key 32, while page 32 belongs to a later metapage. The range check then rejects
        // gaps and runs that cross the end.
        AvlNodeNative *n = AvlNative::UpperBound(*tree, key);
        if (!n) continue;
        MetaPage *meta = OfEnd(n);
        if (address < meta->first || address + uint64_t(count) * 4096 > meta->end) continue;
        if (meta->full) {
            Unfile(meta);
            // Its largestFree is still 0 until GiveBack runs.
            File(meta, false);
        }
        return meta;
    }
    return nullptr;
}

void MetaPageManager::Remove(MetaPage *meta) { Unfile(meta); }

MetaPage *MetaPageManager::Any() const {
    if (AvlNodeNative *n = AvlNative::Root(m_partialByEnd)) return OfEnd(n);
    if (AvlNodeNative *n = AvlNative::Root(m_fullByEnd)) return OfEnd(n);
    return nullptr;
}

// Compares across both sets, as the oldest metapage may be full.
bool MetaPageManager::IsOldest(const MetaPage *meta) const {
    AvlNodeNative *a = SequenceTree::First(m_partialBySequence), *b = SequenceTree::First(m_fullBySequence);
    uint32_t oldest = a ? OfSequence(a)->sequence : ~0u;
    if (b && OfSequence(b)->sequence < oldest) oldest = OfSequence(b)->sequence;
    return meta->sequence == oldest;
}
