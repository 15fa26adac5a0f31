// Reading kit and action files; see ACTload.h.
#include "engine/animation/ACTload.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/animation/ANIshape.h"
#include "engine/events/EVEload.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns kit and action files into single zeroed memory blocks and queues the keys those files
// name. The key loader's callbacks at the end fetch a file's bytes by position and hand them to
// the matching parser. A kit queues its slots with ACT_LoadAction as the callback, so its actions
// are parsed later; an action likewise queues its track lists and shapes. Each queued reference
// carries the address of a field inside the new block, so whatever can refuse a file comes before
// its first key is queued.
constexpr uint32_t kEmptyKitSlots = 625;
constexpr uint32_t kEmptyActionItems = 16;
// Bytes an item and a transition key take at least (the compact layout).
constexpr uint32_t kCompactItemBytes = 50;
// A 4-byte key and a 4-byte record. The normal layout adds a skipped word for each key, so the
// size check made with this is only a lower bound there.
constexpr uint32_t kCompactTransitionBytes = 8;

bool IsEmptyKey(uint32_t key) { return key == 0 || key == 0xFFFFFFFF; }

template <class T> T *ZeroedBlock(size_t bytes) {
    void *block = Mem_AllocateArray(1, bytes);
    std::memset(block, 0, bytes);
    return static_cast<T *>(block);
}

// Room and count are separate: an empty file gets 625 null slots but a count of 0, so look-ups
// bounded by the count find no action. The slots lie right behind the head, and one free releases
// both.
ACT_tdst_ActionKit *NewKit(uint32_t slots, uint16_t count) {
    auto *kit = ZeroedBlock<ACT_tdst_ActionKit>(sizeof(ACT_tdst_ActionKit) + slots * sizeof(ACT_tdst_Action *));
    kit->dpst_Actions = reinterpret_cast<ACT_tdst_Action **>(kit + 1);
    kit->uw_NbActions = count;
    return kit;
}

ACT_tdst_Action *NewAction(uint32_t items, uint8_t count) {
    auto *action = ZeroedBlock<ACT_tdst_Action>(sizeof(ACT_tdst_Action) + items * sizeof(ACT_tdst_ActionItem));
    action->dst_Items = reinterpret_cast<ACT_tdst_ActionItem *>(action + 1);
    action->uc_NbItems = count;
    return action;
}

// Frees an action that was never shared: its tables and its block.
void FreeUnsharedAction(ACT_tdst_Action *action) {
    // Entries and records lie inside the table's own block, so one free for each item releases
    // them too.
    for (uint8_t i = 0; i < action->uc_NbItems; ++i) Mem_Free(action->dst_Items[i].pst_Transitions);
    Mem_Free(action);
}

// A transition block; null (logged) when its count does not fit the file.
ACT_tdst_TransitionTable *ReadTransitions(LOA_tdst_Cursor *c, bool *ok) {
    LOA_ReadULong(c, LOA_C_NotInStream);
    uint32_t count = LOA_ReadULong(c, 0);
    LOA_ReadULong(c, LOA_C_NotInStream);
    LOA_ReadULong(c, 0); // the growth step of a table that never grows here
    // The product is taken in 64 bits: 0x20000000 entries times 8 would wrap to 0 in 32 bits and
    // pass. Testing before the allocation also keeps a bad count from sizing the block.
    if (c->b_Failed || uint64_t(count) * kCompactTransitionBytes > LOA_Remaining(c)) {
        LOG_Printf("ACT: action refused: transition block of %u entries does not fit\n", unsigned(count));
        *ok = false;
        return nullptr;
    }
    // With 8-byte pointers the head and each entry take 16 bytes, so for 3 entries the records
    // start at 64 and the block ends at 76.
    size_t entriesAt = sizeof(ACT_tdst_TransitionTable);
    size_t recordsAt = entriesAt + count * sizeof(ACT_tdst_TransitionEntry);
    auto *table = ZeroedBlock<ACT_tdst_TransitionTable>(recordsAt + count * sizeof(ACT_tdst_Transition));
    auto *base = reinterpret_cast<uint8_t *>(table);
    table->dst_Entries = reinterpret_cast<ACT_tdst_TransitionEntry *>(base + entriesAt);
    table->i_Count = int32_t(count);
    auto *records = reinterpret_cast<ACT_tdst_Transition *>(base + recordsAt);
    // The file holds all keys first, then all records. Each entry is tied to its record by pointer
    // here, so the later sort can move entries while the records stay in file order.
    for (uint32_t i = 0; i < count; ++i) {
        table->dst_Entries[i].ul_Key = LOA_ReadULong(c, 0);
        LOA_ReadULong(c, LOA_C_NotInStream);
        table->dst_Entries[i].pst_Transition = &records[i];
    }
    // Running out of bytes here is not reported through ok; ACT_ReadAction tests the cursor once
    // the blocks are read.
    for (uint32_t i = 0; i < count; ++i) LOA_ReadPackedRecord4(c, &records[i], 0);
    // Look-ups halve the table: keys out of order are sorted, the first of equal keys kept first.
    std::stable_sort(table->dst_Entries, table->dst_Entries + count,
                     [](const ACT_tdst_TransitionEntry &a, const ACT_tdst_TransitionEntry &b) {
                         return a.ul_Key < b.ul_Key;
                     });
    return table;
}

// Holds an item's keys until the whole file is accepted; the item's own pointers stay null
// meanwhile.
struct ItemKeys {
    uint32_t aul_Lists[ACT_C_NbChannels];
    uint32_t ul_Shape;
};

// When no data comes back the length is passed as 0, which both parsers answer with an empty kit
// or action instead of null.
template <class T> void *ReadActionPart(uint32_t position, T *(*parse)(const void *, uint32_t)) {
    uint32_t length = 0;
    const void *data = BIG_ReadFileAtPos(position, &length, 1);
    return parse(data, data ? length : 0);
}

} // namespace

ACT_tdst_ActionKit *ACT_ReadActionKit(const void *data, uint32_t length) {
    if (!length) return NewKit(kEmptyKitSlots, 0);
    // A streamed slot is a key alone, otherwise a key and a skipped word: 40 bytes make 10 slots
    // or 5.
    uint32_t entry = LOA_IsStreaming() ? 4 : 8;
    // Bytes after the last whole entry name no slot.
    uint32_t slots = length / entry;
    // The count field has 16 bits, so 65536 slots would be stored as 0.
    if (slots > 0xFFFF) {
        LOG_Printf("ACT: kit of %u slots refused: more than an action number can reach\n", unsigned(slots));
        return nullptr;
    }
    ACT_tdst_ActionKit *kit = NewKit(slots, uint16_t(slots));
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length);
    for (uint32_t i = 0; i < slots; ++i) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        LOA_ReadULong(&cursor, LOA_C_NotInStream);
        // An empty key leaves its slot null but still takes up its number, since an action's
        // number is its position in the file.
        if (!IsEmptyKey(key)) LOA_AddPendingRef(key, &kit->dpst_Actions[i], ACT_LoadAction, LOA_C_Required);
    }
    return kit;
}

ACT_tdst_Action *ACT_ReadAction(const void *data, uint32_t length) {
    if (!length) return NewAction(kEmptyActionItems, 0);
    LOA_tdst_Cursor cursor = LOA_Cursor(data, length), *c = &cursor;
    uint8_t count = LOA_ReadUChar(c, 0);
    uint8_t loop = LOA_ReadUChar(c, 0);
    LOA_ReadUShort(c, LOA_C_NotInStream);
    if (c->b_Failed || uint64_t(count) * kCompactItemBytes > LOA_Remaining(c)) {
        LOG_Printf("ACT: action refused: %u items do not fit\n", unsigned(count));
        return nullptr;
    }
    ACT_tdst_Action *action = NewAction(count, count);
    action->uc_LoopItem = loop;
    // 256 entries cover any 8-bit item count, so the arrays need no bound check.
    ItemKeys keys[256];
    bool hasTransitions[256];
    for (uint8_t i = 0; i < count; ++i) {
        ACT_tdst_ActionItem *item = &action->dst_Items[i];
        for (uint32_t &key : keys[i].aul_Lists) key = LOA_ReadULong(c, 0);
        item->f_Frequency = LOA_ReadFloat(c, 0);
        // Only tells whether a transition block exists; the blocks follow after the last item,
        // hence the second pass.
        hasTransitions[i] = LOA_ReadULong(c, 0) != 0;
        keys[i].ul_Shape = LOA_ReadULong(c, 0);
        item->uc_Repeat = LOA_ReadUChar(c, 0);
        if (!item->uc_Repeat) item->uc_Repeat = 1;
        item->uc_Reserved = LOA_ReadUChar(c, 0);
        item->uc_Mode = LOA_ReadUChar(c, 0);
        item->uc_ItemFlags = LOA_ReadUChar(c, 0);
        item->uw_ItemWord = LOA_ReadUShort(c, 0);
        LOA_ReadUShort(c, LOA_C_NotInStream);
    }
    bool ok = !c->b_Failed;
    for (uint8_t i = 0; i < count && ok; ++i)
        if (hasTransitions[i]) action->dst_Items[i].pst_Transitions = ReadTransitions(c, &ok);
    // Catches a block whose count fitted but whose records ran out. If ReadTransitions refused a
    // block, ok is already false and its line is already logged.
    if (ok && c->b_Failed) {
        LOG_Printf("ACT: action refused: transition records beyond the file\n");
        ok = false;
    }
    if (!ok) {
        // No key has been queued yet, so no pending reference points into the block being freed.
        FreeUnsharedAction(action);
        return nullptr;
    }
    for (uint8_t i = 0; i < count; ++i) {
        ACT_tdst_ActionItem *item = &action->dst_Items[i];
        for (int k = 0; k < ACT_C_NbChannels; ++k)
            if (!IsEmptyKey(keys[i].aul_Lists[k]))
                LOA_AddPendingRef(keys[i].aul_Lists[k], &item->apst_Lists[k], EVE_LoadListTracks, LOA_C_Required);
        if (keys[i].ul_Shape != 0xFFFFFFFF)
            LOA_AddPendingRef(keys[i].ul_Shape, &item->pst_Shape, ANI_ReadShape, LOA_C_Required);
    }
    return action;
}

void *ACT_LoadActionKit(uint32_t position) { return ReadActionPart(position, ACT_ReadActionKit); }
void *ACT_LoadAction(uint32_t position) { return ReadActionPart(position, ACT_ReadAction); }
