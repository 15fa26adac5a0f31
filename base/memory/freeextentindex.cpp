/*
 * Files free memory under two keys at once, start address and length, with both tree nodes stored
 * in the extent's first bytes. Insert uses the address tree to find neighbours to merge; Take uses
 * the length tree to find the best fit and hands any usable tail back to Insert. Both trees must
 * hold the same extents.
 */
#include "base/memory/freeextentindex.h"

#include "base/memory/arenasanitizer.h"

using Avl32 = Avl<AvlNode32>;

void FreeExtentIndex::Init(uint32_t unitBytes) {
    unit = unitBytes;
    Avl32::Init(byAddress);
    Avl32::Init(byLength);
}

void FreeExtentIndex::Remove(AvlNode32 *addressNode) {
    Avl32::Remove(byAddress, addressNode);
    Avl32::Remove(byLength, LengthNode(addressNode));
}

// In sanitizer builds an extent is poisoned but for its two nodes.
void FreeExtentIndex::Insert(void *address, uint32_t length) {
    uint32_t start = Mem_PtrToWord(address);
    AvlNode32 *node = static_cast<AvlNode32 *>(address);
    Mem_Unpoison(node, kMinExtentBytes);
    AvlNode32 *prev = Avl32::Below(byAddress, start);
    AvlNode32 *next = Avl32::UpperBound(byAddress, start);
    // Units times length gives bytes: at unit 1, start 1000 and length 64 touch an extent keyed
    // 1064.
    if (next && start + unit * length == next->key) {
        length += LengthNode(next)->key;
        Remove(next);
    }
    if (prev && prev->key + unit * LengthNode(prev)->key == start) {
        length += LengthNode(prev)->key;
        // The previous extent keeps its start, so only its length is refiled.
        Avl32::Remove(byLength, LengthNode(prev));
        node = prev;
    } else {
        Avl32::Insert(byAddress, node, start);
    }
    Avl32::Insert(byLength, LengthNode(node), length);
    Mem_Poison(reinterpret_cast<uint8_t *>(node) + kMinExtentBytes, uint64_t(unit) * length - kMinExtentBytes);
}

void *FreeExtentIndex::Take(uint32_t *length) {
    AvlNode32 *lengthNode = Avl32::LowerBound(byLength, *length);
    if (!lengthNode) return nullptr;
    AvlNode32 *node = lengthNode - 1;
    uint32_t have = lengthNode->key;
    Remove(node);
    uint8_t *address = reinterpret_cast<uint8_t *>(node);
    // With unit 1, taking 64 from 100 leaves 36, too little for two nodes, so the caller gets 100.
    if (unit * (have - *length) < kMinExtentBytes) *length = have;
    else Insert(address + unit * *length, have - *length);
    return address;
}

uint32_t FreeExtentIndex::Largest() const {
    AvlNode32 *last = Avl32::Last(byLength);
    return last ? last->key : 0;
}
