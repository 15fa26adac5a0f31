// Worlds and the world table; see WORworld.h.
#include "engine/WORld/WORworld.h"

#include <cstdio>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "ai/ai_world.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORview.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/world.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

WOR_tdst_WorldTable WOR_gst_Universe;
WOR_tdst_World *WOR_gpst_CurrentWorld = nullptr;

constexpr uint32_t kActiveCapacity = 1000;
constexpr uint32_t kHierarchyCapacity = 500;
constexpr uint32_t kAttachedCapacity = 32;
constexpr uint32_t kDynamicsCapacity = 500;

WOR_tdst_World *WOR_World_Create(const char *name, uint32_t objectCount, bool full) {
    auto *world = static_cast<WOR_tdst_World *>(OBJ_AllocZeroed(sizeof(WOR_tdst_World)));
    std::snprintf(world->sz_Name, sizeof world->sz_Name, "%s", name);
    world->ul_NbTotalGameObjects = objectCount;
    world->ul_TextKey = 0xFFFFFFFF;
    world->i_BroadPhaseRebuild = 1;
    world->b_Full = full;
    Matrix_SetIdentity(&world->st_WorldMatrix);
    PtrTable_Init(&world->st_AllWorldObjects, objectCount ? objectCount : 1, 1.0f);
    if (full) {
        PtrTable_InitWords(&world->st_ActivObjects, kActiveCapacity, 1.0f);
        PtrTable_InitWords(&world->st_HierarchyObjects, kHierarchyCapacity, 1.0f);
        PtrTable_InitWords(&world->st_AttachedToBone, kAttachedCapacity, 1.0f);
        PtrTable_InitWords(&world->st_DynamicsObjects, kDynamicsCapacity, 1.0f);
        world->pst_BroadPhase = COL_BroadPhaseCreate();
    }
    WOR_View_Add(world);
    return world;
}

void WOR_AddToList(PtrTable *list, uint32_t word) {
    if (!PtrTable_FindWord(list, word)) PtrTable_AddWord(list, word);
}

void WOR_World_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    uint32_t word = Mem_PtrToWord(object);
    if (PairTable_FindEntry(&world->st_AllWorldObjects, word)) return;
    PtrTable_Add(&world->st_AllWorldObjects, word, 0);
    if (!object->pst_World) object->pst_World = world;
    ++object->ul_WorldCount;
}

void WOR_AddObjectToLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    if (!world->b_Full || (object->ul_ControlFlags & OBJ_C_ControlFlag_RemovedFromLists) ||
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
        return;
    uint32_t word = Mem_PtrToWord(object);
    WOR_AddToList(&world->st_ActivObjects, word);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) WOR_AddToList(&world->st_HierarchyObjects, word);
    if (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Dyna) WOR_AddToList(&world->st_DynamicsObjects, word);
    object->ul_ControlFlags |= OBJ_C_ControlFlag_InActiveList;
}

void WOR_RemoveObjectFromLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    if (!world->b_Full || !(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList)) return;
    uint32_t word = Mem_PtrToWord(object);
    PtrTable_RemoveWord(&world->st_ActivObjects, word);
    PtrTable_RemoveWord(&world->st_HierarchyObjects, word);
    PtrTable_RemoveWord(&world->st_AttachedToBone, word);
    PtrTable_RemoveWord(&world->st_DynamicsObjects, word);
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
}

bool WOR_DetachObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    uint32_t word = Mem_PtrToWord(object);
    if (!PairTable_FindEntry(&world->st_AllWorldObjects, word)) return false;
    WOR_RemoveObjectFromLists(world, object);
    COL_BroadPhaseRemoveObject(object, world);
    PtrTable_RemoveKey(&world->st_AllWorldObjects, word);
    if (object->ul_WorldCount) --object->ul_WorldCount;
    return true;
}

void WOR_World_Activate(WOR_tdst_World *world, bool active) {
    WOR_ForEachObject(world, [active](OBJ_tdst_GameObject *o) {
        if (active)
            o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame;
        else
            o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    });
}

void WOR_World_Destroy(WOR_tdst_World *world) {
    if (!world) return;
    WOR_Universe_Remove(world);
    COL_BroadPhaseFree(world);
    WOR_ForEachObject(world, [world](OBJ_tdst_GameObject *o) {
        WOR_RemoveObjectFromLists(world, o);
        if (o->ul_WorldCount > 1) {
            --o->ul_WorldCount;
            if (o->pst_World == world) o->pst_World = nullptr;
            return;
        }
        OBJ_GameObject_Remove(o);
    });
    PtrTable_Destroy(&world->st_AllWorldObjects);
    if (world->b_Full) {
        PtrTable_Destroy(&world->st_ActivObjects);
        PtrTable_Destroy(&world->st_HierarchyObjects);
        PtrTable_Destroy(&world->st_AttachedToBone);
        PtrTable_Destroy(&world->st_DynamicsObjects);
    }
    WOR_View_FreeAll(world);
    WOR_FreeKeyList(world->pst_MuteList);
    if (WOR_gpst_CurrentWorld == world) WOR_gpst_CurrentWorld = nullptr;
    if (WOR_gpst_ViewWorld == world) WOR_gpst_ViewWorld = nullptr;
    LOA_DeleteAddress(world);
    Mem_Free(world);
}

int WOR_Universe_Add(WOR_tdst_World *world, bool active) {
    WOR_tdst_WorldTable &table = WOR_gst_Universe;
    for (int i = 0; i < WOR_C_MaxWorlds; ++i) {
        WOR_tdst_WorldTableEntry &entry = table.ast_Entries[i];
        if (entry.ul_Flags & WOR_C_EntryUsed) continue;
        entry = {world, WOR_C_EntryUsed | (active ? WOR_C_EntryActive : 0u)};
        if (i >= table.i_End) table.i_End = i + 1;
        return i;
    }
    return -1;
}

void WOR_Universe_Remove(WOR_tdst_World *world) {
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i)
        if (WOR_gst_Universe.ast_Entries[i].pst_World == world) WOR_gst_Universe.ast_Entries[i] = {};
}

int WOR_GetWorldIndex(const WOR_tdst_World *world) {
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World == world) return i;
    }
    return -1;
}

WOR_tdst_World *WOR_FindActiveWorld(int index) {
    for (int i = index < 0 ? 0 : index; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && (entry.ul_Flags & WOR_C_EntryActive)) return entry.pst_World;
    }
    return nullptr;
}

uint8_t WOR_guc_WorldState = 255;
WOR_tdst_World *WOR_gpst_ViewWorld = nullptr;

void WOR_Universe_Activate(int index) {
    if (index < 0 || index >= WOR_gst_Universe.i_End) return;
    WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[index];
    if (!(entry.ul_Flags & WOR_C_EntryUsed)) return;
    entry.ul_Flags |= WOR_C_EntryActive;
    WOR_gpst_ViewWorld = WOR_FindActiveWorld(index);
}

void WOR_InitModule() {
    WOR_gst_Universe = {};
    WOR_gpst_CurrentWorld = nullptr;
}

void WOR_CloseModule() {
    WOR_DynamicLoadingClose();
    AI_FreeWorldInstance();
    WOR_gpst_ViewWorld = nullptr;
    WOR_guc_WorldState = 254;
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i)
        if (WOR_tdst_World *world = WOR_gst_Universe.ast_Entries[i].pst_World) {
            if (WOR_gpst_ViewWorld == world) WOR_gpst_ViewWorld = nullptr;
            WOR_World_Destroy(world);
        }
    WOR_gst_Universe = {};
}
