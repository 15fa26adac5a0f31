// Group records; see GRPgroup.h.
#include "engine/animation/GRPgroup.h"

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

GRP_tdst_Group *GRP_Create() {
    auto *group = static_cast<GRP_tdst_Group *>(Mem_AllocZeroed(sizeof(GRP_tdst_Group)));
    // Threshold 1.0 keeps the table out of the compaction registry: a bone's
    // position is its number and must never move.
    PtrTable_Init(&group->st_Objects, 0, 1.0f);
    return group;
}

void GRP_Free(GRP_tdst_Group *group) {
    if (!group) return;
    LOA_DeleteAddress(group->st_Objects.pul_Base);
    PtrTable_Destroy(&group->st_Objects);
    LOA_DeleteAddress(group);
    Mem_Free(group);
}

void GRP_AddObject(GRP_tdst_Group *group, OBJ_tdst_GameObject *object) {
    PtrTable_Add(&group->st_Objects, Mem_PtrToWord(object), 0);
}

uint32_t GRP_SlotCount(const GRP_tdst_Group *group) {
    if (!group || !group->st_Objects.pul_Base) return 0;
    return uint32_t(PtrTable_EndPair(&group->st_Objects) - PtrTable_FirstPair(&group->st_Objects));
}

OBJ_tdst_GameObject *GRP_GetObject(const GRP_tdst_Group *group, uint32_t index) {
    if (index >= GRP_SlotCount(group)) return nullptr;
    uint32_t word = PtrTable_FirstPair(&group->st_Objects)[index].ul_Key;
    return PtrTable_IsFree(word) ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}
