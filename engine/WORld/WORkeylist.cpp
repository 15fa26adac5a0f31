// Sorted key lists; see WORkeylist.h.
#include "engine/WORld/WORkeylist.h"

#include <algorithm>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/script_links.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportquery.h"
#include "engine/world_change.h"

// Reads sorted key lists and uses one of them to decide whether a world's sounds reach the hero.
// The reader refuses descending keys because the audibility test is a binary search; equal
// neighbours pass. The hero's list is a borrowed pointer to the list of the touched object's
// world, cached by game time, so freeing a list must go through WOR_FreeKeyList, which clears that
// pointer.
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

namespace {

// Ground reports of the hero touching an object of another world, of any
// kind but rejected ones.
constexpr int32_t kReportFlagTouch = 0x40 | int32_t(COL_C_FilterExcluded & ~COL_C_ReportRejected);

WOR_tdst_KeyList *g_heroMuteList = nullptr;
float g_heroMuteTime = -1.0f;

} // namespace

WOR_tdst_KeyList *WOR_GetHeroMuteList() {
    float now = ENG_gst_AppLinks.pf_GameTime ? *ENG_gst_AppLinks.pf_GameTime : 0.0f;
    // The starting time of -1 lets a first call at time 0 do its lookup. Without a hero, a current
    // world or a touched object, the previous list stays in force.
    if (now == g_heroMuteTime) return g_heroMuteList;
    g_heroMuteTime = now;
    OBJ_tdst_GameObject *hero = ENG_gst_ScriptLinks.ppst_MainActors[0];
    if (!hero || !WOR_gpst_CurrentWorld) return g_heroMuteList;
    OBJ_tdst_GameObject *touched = COL_GetReportOther(hero, WOR_gpst_CurrentWorld, kReportFlagTouch);
    // A touched world without a list stores null, which makes every world audible again.
    if (touched && touched->pst_World) g_heroMuteList = touched->pst_World->pst_MuteList;
    return g_heroMuteList;
}

int WOR_IsWorldAudible(uint32_t worldKey) {
    const WOR_tdst_KeyList *list = WOR_GetHeroMuteList();
    if (!list) return 1;
    return std::binary_search(list->pul_Keys, list->pul_Keys + list->ul_Count, worldKey) ? 0 : 1;
}

void WOR_FreeKeyList(WOR_tdst_KeyList *list) {
    if (!list) return;
    // The cached time is left alone, so until the game time changes the answer is null and nothing
    // is muted.
    if (g_heroMuteList == list) g_heroMuteList = nullptr;
    Mem_Free(list->pul_Keys);
    Mem_Free(list);
}
