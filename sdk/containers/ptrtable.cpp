/*
 * Stores 32-bit words or word pairs in growing arrays where removal leaves holes, and closes those
 * holes on demand. Both kinds share the same internal routines, which step through the array by
 * the slot width that the table's kind gives. Adding only writes at the end, so holes are not
 * reused until a compaction slides live slots over them. Tables with a threshold other than 1.0
 * are also held by address in a registry, so such a table must stay where it is until it is
 * destroyed or unregistered.
 */
#include "sdk/containers/ptrtable.h"

#include "base/exceptions.h"
#include "base/memory/allocator.h"
#include "sdk/containers/list.h"

#include <cmath>
#include <cstring>

namespace {

struct Registry {
    DList_tdst_List st_List;
    bool b_Initialised;
};

Registry g_registry;

constexpr uint32_t kMinCapacity = 2;
constexpr uint32_t kMinGrowth = 50;

uint32_t SlotWords(const PtrTable *table) { return table->uc_Kind == PtrTable_Ci_Pairs ? 2 : 1; }

uint32_t UsedSlots(const PtrTable *table) {
    return static_cast<uint32_t>(table->pul_End - table->pul_Base) / SlotWords(table);
}

uint32_t *AllocateSlots(uint32_t capacity, uint32_t words) {
    // Keeps the byte count within 32 bits: for pairs (8 bytes a slot) the largest capacity let
    // through is 0x1FFFFFFF.
    if (capacity > 0xFFFFFFFFu / (words * 4)) throw zyl::MemoryException();
    uint32_t bytes = capacity * words * 4;
    auto *slots = static_cast<uint32_t *>(Allocator::Allocate(Mem_GetDefaultAllocator(), bytes));
    // Zeroed words count as free slots.
    std::memset(slots, 0, bytes);
    return slots;
}

void Init(PtrTable *table, uint32_t capacity, float threshold, uint8_t kind) {
    if (capacity < kMinCapacity) capacity = kMinCapacity;
    table->uc_Kind = kind;
    table->pul_Base = AllocateSlots(capacity, SlotWords(table));
    // Points at the last slot, not past it, so a table is full once its end lies beyond this.
    table->pul_Last = table->pul_Base + (capacity - 1) * SlotWords(table);
    table->pul_End = table->pul_Base;
    table->ul_NbFree = 0;
    table->ul_NbUsed = 0;
    table->f_Threshold = threshold;
    if (threshold != 1.0f) DList_Append(&g_registry.st_List, table);
}

void Resize(PtrTable *table, uint32_t capacity) {
    uint32_t words = SlotWords(table);
    uint32_t current = PtrTable_GetCapacity(table);
    uint32_t difference = capacity > current ? capacity - current : current - capacity;
    // A request less than 50 slots away from the current capacity, in either direction, becomes
    // current + 50: with 100 slots, asking for 111 gives 150.
    if (difference < kMinGrowth) capacity = current + kMinGrowth;
    if (capacity < kMinCapacity) capacity = kMinCapacity;

    uint32_t *slots = AllocateSlots(capacity, words);
    uint32_t kept = capacity < current ? capacity : current;
    std::memcpy(slots, table->pul_Base, size_t(kept) * words * 4);
    uint32_t used = UsedSlots(table);
    if (used > capacity - 1) used = capacity - 1;
    Mem_Free(table->pul_Base);
    table->pul_Base = slots;
    // The array has moved, so slot pointers taken before a resize are stale; callers that hold a
    // place across one should keep an index.
    table->pul_End = slots + used * words;
    table->pul_Last = slots + (capacity - 1) * words;
}

// Makes room for one more slot at the end: grows a full table by about 10 %.
uint32_t *PrepareAppend(PtrTable *table) {
    if (table->pul_End > table->pul_Last) {
        // Holes count towards the new size as well. A full table of 1000 slots asks for 1100 + 1 =
        // 1101, while one of 100 asks for 111 and gets 150 through the minimum growth.
        double live = double(table->ul_NbUsed) + double(table->ul_NbFree);
        Resize(table, static_cast<uint32_t>(std::lround(live * 1.1)) + 1);
    }
    uint32_t *slot = table->pul_End;
    table->pul_End += SlotWords(table);
    table->ul_NbUsed++;
    return slot;
}

// Removes the slot; the last slot before the end moves the end back instead of
// leaving a hole. Pair slots always get their value word cleared.
uint32_t *RemoveAt(PtrTable *table, uint32_t *slot, bool markLast) {
    uint32_t words = SlotWords(table);
    // Read before the slot is overwritten, because it decides which of the two counts changes.
    bool live = !PtrTable_IsFree(slot[0]);
    // Only this one slot is cut off; holes just before it stay counted. From A, B, C, removing B
    // leaves A, 1, C (used 2, free 1), and removing C then leaves A, 1 (used 1, free 1).
    if (slot + words == table->pul_End) {
        table->pul_End = slot;
        if (markLast) slot[0] = 1;
        if (live) table->ul_NbUsed--;
        else table->ul_NbFree--;
    } else if (live) {
        slot[0] = 1;
        table->ul_NbFree++;
        table->ul_NbUsed--;
    }
    if (words == 2) slot[1] = 0;
    return slot;
}

// Linear search that gives the first match. Holes are not skipped, so the key must be a live word:
// 1 would match a removed slot.
uint32_t *FindSlot(const PtrTable *table, uint32_t key) {
    uint32_t words = SlotWords(table);
    for (uint32_t *slot = table->pul_Base; slot < table->pul_End; slot += words) {
        if (slot[0] == key) return slot;
    }
    return nullptr;
}

// Fills every hole with the next live slot after it, keeping the order.
void Compact(PtrTable *table) {
    uint32_t words = SlotWords(table);
    uint32_t *end = table->pul_End;
    // The new end follows from the free count at once, while the loop below still runs to the old
    // end. For A, 1, B, 1, C with two holes the end becomes 3; B moves to index 1, C to index 2,
    // and the search then runs out.
    table->pul_End = end - size_t(table->ul_NbFree) * words;
    uint32_t *search = table->pul_Base;
    for (uint32_t *hole = table->pul_Base; hole < end; hole += words) {
        if (!PtrTable_IsFree(hole[0])) continue;
        // The search never falls behind the hole, so live slots only move towards the base and
        // keep their order.
        if (search < hole) search = hole;
        while (search < end && PtrTable_IsFree(search[0])) search += words;
        if (search == end) {
            // A hole that the free count did not know about (a live word of 0).
            if (table->ul_NbFree == 0) table->pul_End -= words;
            break;
        }
        std::memcpy(hole, search, size_t(words) * 4);
        // The slot moved from becomes a hole itself, which a later pass fills in turn.
        search[0] = 1;
    }
    table->ul_NbFree = 0;
}

} // namespace

uint32_t PtrTable_GetCapacity(const PtrTable *table) {
    // The last slot is inside the array, hence the + 1: for 10 pairs the distance is 18 words, 18
    // / 2 + 1 = 10.
    return static_cast<uint32_t>(table->pul_Last - table->pul_Base) / SlotWords(table) + 1;
}

void PtrTable_Init(PtrTable *table, uint32_t capacity, float threshold) {
    Init(table, capacity, threshold, PtrTable_Ci_Pairs);
}

void PtrTable_InitWords(PtrTable *table, uint32_t capacity, float threshold) {
    Init(table, capacity, threshold, PtrTable_Ci_Words);
}

PtrTable_tdst_Pair *PtrTable_Add(PtrTable *table, uint32_t key, uint32_t value) {
    uint32_t *slot = PrepareAppend(table);
    slot[0] = key;
    slot[1] = value;
    // This is the position after the new pair, so the pair itself is one before the result.
    return PtrTable_EndPair(table);
}

uint32_t *PtrTable_AddWord(PtrTable *table, uint32_t word) {
    uint32_t *slot = PrepareAppend(table);
    slot[0] = word;
    return table->pul_End;
}

void PtrTable_Resize(PtrTable *table, uint32_t capacity) { Resize(table, capacity); }
void PtrTable_ResizeWords(PtrTable *table, uint32_t capacity) { Resize(table, capacity); }

PtrTable_tdst_Pair *PtrTable_RemoveAt(PtrTable *table, PtrTable_tdst_Pair *slot) {
    return reinterpret_cast<PtrTable_tdst_Pair *>(RemoveAt(table, &slot->ul_Key, true));
}

uint32_t *PtrTable_RemoveWordAt(PtrTable *table, uint32_t *slot) { return RemoveAt(table, slot, false); }

PtrTable_tdst_Pair *PtrTable_RemoveKey(PtrTable *table, uint32_t key) {
    uint32_t *slot = FindSlot(table, key);
    if (!slot) return PtrTable_EndPair(table);
    return reinterpret_cast<PtrTable_tdst_Pair *>(RemoveAt(table, slot, true));
}

uint32_t *PtrTable_RemoveWord(PtrTable *table, uint32_t word) {
    uint32_t *slot = FindSlot(table, word);
    if (!slot) return table->pul_End;
    return RemoveAt(table, slot, false);
}

int32_t PairTable_FindIndex(const PtrTable *table, uint32_t key) {
    uint32_t *slot = FindSlot(table, key);
    // The distance is in words and a pair takes two: a key in the third pair lies 4 words in and
    // gives index 2.
    return slot ? static_cast<int32_t>((slot - table->pul_Base) / 2) : -1;
}

PtrTable_tdst_Pair *PairTable_FindEntry(const PtrTable *table, uint32_t key) {
    return reinterpret_cast<PtrTable_tdst_Pair *>(FindSlot(table, key));
}

uint32_t *PtrTable_FindWord(const PtrTable *table, uint32_t word) { return FindSlot(table, word); }

void PtrTable_Compact(PtrTable *table) { Compact(table); }
void PtrTable_CompactWords(PtrTable *table) { Compact(table); }

// Keeps the array, its capacity and any registration, so the table can be filled again without a
// new Init.
void PtrTable_Clear(PtrTable *table) {
    table->pul_End = table->pul_Base;
    table->ul_NbFree = 0;
    table->ul_NbUsed = 0;
}

void PtrTable_Destroy(PtrTable *table) {
    Mem_Free(table->pul_Base);
    table->pul_Last = nullptr;
    table->pul_End = nullptr;
    table->ul_NbFree = 0;
    table->ul_NbUsed = 0;
    table->pul_Base = nullptr;
    // Does nothing for a table that was never listed. Without it the registry would keep the
    // address of a dead table.
    PtrTable_Unregister(table);
}

void PtrTable_InitRegistry() {
    // Frees the registry's nodes only; tables listed before keep their contents but are no longer
    // reached by PtrTable_CompactAll.
    DList_FreeNodes(g_registry.st_List.pst_Head);
    g_registry.st_List = {};
    g_registry.b_Initialised = true;
}

void PtrTable_CloseRegistry() {
    if (!g_registry.b_Initialised) return;
    DList_FreeNodes(g_registry.st_List.pst_Head);
    g_registry.st_List = {};
    g_registry.b_Initialised = false;
}

void PtrTable_Unregister(PtrTable *table) {
    for (DList_tdst_Node *node = g_registry.st_List.pst_Head; node; node = node->pst_Next) {
        if (node->p_Data == table) {
            DList_Unlink(&g_registry.st_List, node);
            // The node has been freed, so the walk must end here instead of reading its next link.
            return;
        }
    }
}

void PtrTable_CompactAll() {
    for (DList_tdst_Node *node = g_registry.st_List.pst_Head; node; node = node->pst_Next) {
        auto *table = static_cast<PtrTable *>(node->p_Data);
        // With a threshold of 0.25, 10 holes to 30 live entries (0.33) trigger a compaction. Holes
        // with no live entry give infinity, which exceeds any finite threshold; an empty table
        // gives 0 / 0, which compares false and is skipped.
        if (float(table->ul_NbFree) / float(table->ul_NbUsed) > table->f_Threshold) Compact(table);
    }
}
