// The free-extent index: the free space of a metapage (unit 4096, in pages) or
// of a packed run (unit 1, in bytes) as extents kept in two AVL trees, one by
// address and one by length in units. The index stores both of its nodes inside
// each free extent, so an extent spans at least 40 bytes and the index itself
// is nine 32-bit words that live in the metapage record or the run header.
// Taking uses best fit; inserting merges with adjacent free extents.
#pragma once

#include "base/memory/avltree.h"

#include <cstdint>

struct FreeExtentIndex {
    static constexpr uint32_t kMinExtentBytes = 2 * sizeof(AvlNode32);

    uint32_t unit;
    AvlTree32 byAddress;
    AvlTree32 byLength;

    void Init(uint32_t unitBytes);
    // Files [address, address + length units), merging with free neighbours.
    void Insert(void *address, uint32_t length);
    // Takes the smallest extent of at least *length units; when less than 40
    // bytes would remain, the whole extent is given and *length raised to it.
    // Null when no extent is large enough.
    void *Take(uint32_t *length);
    // Length in units of the largest extent; 0 when none.
    uint32_t Largest() const;
    uint32_t Count() const { return byAddress.count; }

    // Walks the extents in address order: visit(address, length in units).
    template <class Visit> void ForEach(Visit visit) const {
        for (AvlNode32 *n = Avl<AvlNode32>::First(byAddress); n; n = Avl<AvlNode32>::Next(n))
            visit(reinterpret_cast<uint8_t *>(n), LengthNode(n)->key);
    }

private:
    static AvlNode32 *LengthNode(AvlNode32 *addressNode) { return addressNode + 1; }
    void Remove(AvlNode32 *addressNode);
};
