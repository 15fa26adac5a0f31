// Sorted key lists; see WORkeylist.h.
#include "engine/WORld/WORkeylist.h"

#include "base/log.h"
#include "base/memory/allocator.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"

void *WOR_ReadKeyList(uint32_t position) {
    uint32_t length = 0;
    void *data = BIG_ReadFileAtPos(position, &length, 1);
    uint32_t entry = LOA_IsStreaming() ? 4 : 8;
    uint32_t count = data ? length / entry : 0;
    if (!count) return nullptr;
    Allocator *allocator = Mem_GetDefaultAllocator();
    auto *list = static_cast<WOR_tdst_KeyList *>(Allocator::Allocate(allocator, sizeof(WOR_tdst_KeyList)));
    list->ul_Count = count;
    list->pul_Keys = static_cast<uint32_t *>(Allocator::Allocate(allocator, count * sizeof(uint32_t)));
    LOA_tdst_Cursor cursor = LOA_Cursor(data, count * entry);
    for (uint32_t i = 0; i < count; ++i) {
        list->pul_Keys[i] = LOA_ReadULong(&cursor, 0);
        LOA_ReadULong(&cursor, LOA_C_NotInStream);
        if (i && list->pul_Keys[i] < list->pul_Keys[i - 1]) {
            LOG_Printf("WOR: key list refused: key %08X out of order\n", list->pul_Keys[i]);
            WOR_FreeKeyList(list);
            return nullptr;
        }
    }
    return list;
}

void WOR_FreeKeyList(WOR_tdst_KeyList *list) {
    if (!list) return;
    Mem_Free(list->pul_Keys);
    Mem_Free(list);
}
