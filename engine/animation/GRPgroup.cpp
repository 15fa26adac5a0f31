// Group records; see GRPgroup.h.
#include "engine/animation/GRPgroup.h"

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORworld.h"
#include "engine/DynamicLoading/cLoader.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

PtrTable *GRP_NewObjectTable(uint32_t capacity) {
    auto *table = static_cast<PtrTable *>(Mem_AllocZeroed(sizeof(PtrTable)));
    // Threshold 1.0 keeps the table out of the compaction registry: a bone's
    // position is its number and must never move.
    PtrTable_Init(table, capacity, 1.0f);
    return table;
}

// The user count starts at 0: creating a group is not a use of it, attaching an object is.
GRP_tdst_Group *GRP_Create() {
    auto *group = static_cast<GRP_tdst_Group *>(Mem_AllocZeroed(sizeof(GRP_tdst_Group)));
    group->pst_Objects = GRP_NewObjectTable(0);
    return group;
}

void GRP_Free(GRP_tdst_Group *group) {
    if (!group) return;
    if (group->pst_Objects) {
        // The loader forgets each address before its memory is freed, so it cannot hand out a dead
        // one.
        LOA_DeleteAddress(group->pst_Objects);
        PtrTable_Destroy(group->pst_Objects);
        Mem_Free(group->pst_Objects);
    }
    LOA_DeleteAddress(group);
    Mem_Free(group);
}

void GRP_AddObject(GRP_tdst_Group *group, OBJ_tdst_GameObject *object) {
    if (!group->pst_Objects) group->pst_Objects = GRP_NewObjectTable(0);
    PtrTable_Add(group->pst_Objects, Mem_PtrToWord(object), 0);
}

namespace {

// Detaches and removes the members in table order, stopping at the first
// object that is not a bone; skip is left alone.
void RemoveMembers(GRP_tdst_Group *group, const OBJ_tdst_GameObject *skip, int timeSliced) {
    // Free slots are passed over, but an object that is not a bone ends the walk, so bones behind
    // it stay.
    for (uint32_t i = 0, n = GRP_SlotCount(group); i < n; ++i) {
        OBJ_tdst_GameObject *member = GRP_GetObject(group, i);
        if (!member) continue;
        if (!(member->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)) break;
        if (member == skip) continue;
        // A member without a world is detached from the current one; with neither, it is only
        // removed.
        if (WOR_tdst_World *world = member->pst_World ? member->pst_World : WOR_gpst_CurrentWorld)
            WOR_DetachObject(world, member);
        OBJ_GameObject_Remove(member, timeSliced);
    }
}

} // namespace

void GRP_Release(GRP_tdst_Group *group, int timeSliced) {
    // From 2 the count drops to 1 and the group stays; from 1, or from a count still at 0, it is
    // freed.
    if (!group || --group->l_NbUsers > 0) return;
    RemoveMembers(group, nullptr, timeSliced);
    GRP_Free(group);
}

GRP_tdst_Group *GRP_ObjAttachGroup(OBJ_tdst_GameObject *object, GRP_tdst_Group *group) {
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Group)
        GRP_ObjDetachGroup(object, 0);
    else
        OBJ_EnsureExtended(object);
    // Without an extended record no link is made and no use counted, yet the group is still
    // returned.
    if (object->pst_Extended && group) {
        object->ul_IdentityFlags |= OBJ_C_IdentityFlag_Group;
        object->pst_Extended->pst_Group = group;
        ++group->l_NbUsers;
    }
    return group;
}

void GRP_ObjDetachGroup(OBJ_tdst_GameObject *object, int checkpoint) {
    OBJ_tdst_Extended *ext = object->pst_Extended;
    if (!ext || !ext->pst_Group) return;
    auto *group = static_cast<GRP_tdst_Group *>(ext->pst_Group);
    // The link is cut before members are removed, so a nested detach of this object returns at
    // once.
    ext->pst_Group = nullptr;
    object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Group;
    // Compares the count before the decrement: 1 means this was the last user.
    if (group->l_NbUsers-- != 1) return;
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) {
        if (checkpoint) ENG_LoaderCheckpoint("GRP_ObjDetachGroup");
        // The object itself is skipped, being still in its caller's hands.
        RemoveMembers(group, object, checkpoint);
    }
    GRP_Free(group);
}
