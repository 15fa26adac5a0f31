// World-list expansion; see WORDynLoad.h.
#include "engine/WORld/WORDynLoad.h"

#include <algorithm>

#include "base/log.h"
#include "engine/WORld/WORload.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

namespace {

using KeyList = std::vector<uint32_t, MemAllocator<uint32_t>>;

// Needs a sorted set, and keeps it sorted and free of duplicates.
void Insert(WOR_tdst_KeySet *keys, uint32_t key) {
    auto at = std::lower_bound(keys->begin(), keys->end(), key);
    if (at == keys->end() || *at != key) keys->insert(at, key);
}

// open holds the path of lists now being expanded, not every list seen: a list named by two
// siblings is expanded twice, and Insert drops the repeats.
uint32_t Expand(uint32_t listKey, WOR_tdst_KeySet *keys, KeyList *open) {
    uint32_t length = 0;
    void *data = nullptr;
    if (LOA_IsStreaming()) {
        data = BIG_ReadFileAtPos(0, &length, 1);
    } else {
        uint32_t position = BIG_FindKeyIndex(listKey);
        if (position == BIG_C_NoKey || position == listKey) {
            LOG_Printf("WORDynLoad(206): Invalid key (%08X) found WOR_ExpandWorldList\n", listKey);
            return BIG_C_NoKey;
        }
        data = BIG_ReadFileAtPos(position, &length, 1);
    }
    LOA_tdst_Cursor cursor = LOA_Cursor(data, data ? length / 8 * 8 : 0);
    LOA_tdst_Cursor magic = cursor;
    // Only the outermost file may be a world. The test reads through a copy, so cursor still
    // starts at the first entry.
    if (open->empty() && LOA_Remaining(&magic) && LOA_ReadULong(&magic, 0) == WOR_C_WowMagic) {
        Insert(keys, listKey);
        return listKey;
    }
    open->push_back(listKey);
    KeyList nested;
    uint32_t result = BIG_C_NoKey;
    while (LOA_Remaining(&cursor)) {
        uint32_t key = LOA_ReadULong(&cursor, 0);
        uint32_t type = LOA_ReadULong(&cursor, 0);
        // A list naming itself directly is skipped without a log and leaves result alone.
        if (type == WOR_C_WolType && key != listKey) {
            nested.push_back(key);
            // A nested list takes the main world from any world before it: A, list L gives L's
            // main world, while A, L, B gives B.
            result = BIG_C_NoKey;
        } else if (type == WOR_C_WowType) {
            Insert(keys, key);
            result = key;
        }
    }
    uint32_t lastNested = BIG_C_NoKey;
    for (uint32_t list : nested) {
        if (std::find(open->begin(), open->end(), list) != open->end()) {
            LOG_Printf("WORDynLoad: world list %08X names itself through %08X: refused\n", list, listKey);
            continue;
        }
        lastNested = Expand(list, keys, open);
    }
    open->pop_back();
    return result == BIG_C_NoKey ? lastNested : result;
}

} // namespace

// Adds to keys without clearing it, so the caller may gather several lists; the set must be sorted
// on entry.
uint32_t WOR_ExpandWorldList(uint32_t listKey, WOR_tdst_KeySet *keys) {
    KeyList open;
    return Expand(listKey, keys, &open);
}
