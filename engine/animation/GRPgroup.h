// Groups: counted sets of game objects. A skeleton is a group of bones (an
// object's position in the table is its bone number); an object may also be
// attached to one group through its extended record (identity 0x800000).
#pragma once

#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIstruct.h"

GRP_tdst_Group *GRP_Create();
// An empty object table (never compacted) with room for capacity slots.
PtrTable *GRP_NewObjectTable(uint32_t capacity);
// Destroys the table and the group and forgets their key-loader addresses.
void GRP_Free(GRP_tdst_Group *group);
void GRP_AddObject(GRP_tdst_Group *group, OBJ_tdst_GameObject *object);
// Slots in use, holes included. Inline with GRP_GetObject: every pass over a
// skeleton's bones asks both for each bone.
inline uint32_t GRP_SlotCount(const GRP_tdst_Group *group) {
    if (!group || !group->pst_Objects || !group->pst_Objects->pul_Base) return 0;
    return uint32_t(PtrTable_EndPair(group->pst_Objects) - PtrTable_FirstPair(group->pst_Objects));
}
// The object in slot index (free slots count); null for a null group, a free
// slot or an index past the end.
inline OBJ_tdst_GameObject *GRP_GetObject(const GRP_tdst_Group *group, uint32_t index) {
    if (index >= GRP_SlotCount(group)) return nullptr;
    uint32_t word = PtrTable_FirstPair(group->pst_Objects)[index].ul_Key;
    return PtrTable_IsFree(word) ? nullptr : Mem_WordTo<OBJ_tdst_GameObject>(word);
}
// One use less; the last removes the member bones from their world (up to
// the first object that is not a bone) and frees the group.
void GRP_Release(GRP_tdst_Group *group, int timeSliced);
// Name map: GRP_ObjSetGroup = GRP_ObjAttachGroup.
// Links the object with the group (one use more), leaving any group it had.
GRP_tdst_Group *GRP_ObjAttachGroup(OBJ_tdst_GameObject *object, GRP_tdst_Group *group);
// The object leaves its group; the last user that is itself a member takes
// the other members out of the world and removes them.
void GRP_ObjDetachGroup(OBJ_tdst_GameObject *object, int checkpoint);

// The group the object holds through its extended record, or null.
inline GRP_tdst_Group *GRP_ObjGetGroup(const OBJ_tdst_GameObject *object) {
    return object && object->pst_Extended ? static_cast<GRP_tdst_Group *>(object->pst_Extended->pst_Group) : nullptr;
}

// Visits every live member of the object's group (identity 0x800000); nothing without one.
template <class F> void GRP_ForEachMemberOf(const OBJ_tdst_GameObject *object, F visit) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Group) || !object->pst_Extended) return;
    const auto *group = static_cast<const GRP_tdst_Group *>(object->pst_Extended->pst_Group);
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i)
        if (OBJ_tdst_GameObject *member = GRP_GetObject(group, i)) visit(member);
}
