// Worlds and the world table; see WORworld.h.
#include "engine/WORld/WORworld.h"
#include "engine/WORld/WORlights.h"

#include <cstdio>
#include <cstring>

#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/WORld/WORdestroy.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/GRId/GRI_load.h"
#include "engine/WORld/WORkeylist.h"
#include "engine/WORld/WORportal.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORview.h"
#include "engine/animation/ANIobject.h"
#include "engine/modifiers/MDFportal.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLreport.h"
#include "engine/DynamicLoading/cLoader.h"
#include "engine/WORld/WORnetwork.h"
#include "engine/script_links.h"
#include "engine/world.h"
#include "engine/world_change.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects/effect.h"
#include "graphics/graphic_object.h"
#include "sound/sound_interface.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

// Tracks which objects belong to which world, which run-time lists they stand in and which worlds
// fill the fixed-size world table. WOR_AddObject goes from object table to lists to display, and
// WOR_LeaveWorld takes an object out of all three. The listed and displayed bits sit in the
// object, not in the world, so code that clears them has to think of other worlds holding the same
// object. ul_WorldCount decides whether a closing world removes an object or only lets go of it.
// Destroying a world closes it first, then drops the table entry and the globals naming it, and
// frees the record last.
WOR_tdst_WorldTable WOR_gst_Universe;
WOR_tdst_World *WOR_gpst_CurrentWorld = nullptr;
AI_tdst_Instance *WOR_gpst_WorldAIInstance = nullptr;

namespace {

constexpr uint32_t kActiveCapacity = 1000;
constexpr uint32_t kFlagListCapacity = 500;
constexpr uint32_t kAttachedCapacity = 32;
constexpr uint32_t kFrameModifierCapacity = 150;
constexpr uint32_t kModifierCapacity = 32;
// Bounds the climb in WOR_FindBoneAbove, so a father chain that loops back on itself ends in null
// instead of running forever.
constexpr int kMaxFatherClimb = 256;

// The lists an identity flag puts a registered object in.
struct FlagList {
    uint32_t ul_Flag;
    // A pointer to member, so one constant table serves all worlds: world->*pst_List picks that
    // world's own list.
    PtrTable WOR_tdst_World::*pst_List;
};
// Rows are tested independently: an object with both the AI and Dyna flags gets an entry in
// st_AIList and one in st_DynamicsList, besides the active list.
constexpr FlagList kFlagLists[] = {
    {OBJ_C_IdentityFlag_Anims, &WOR_tdst_World::st_AnimationList},
    {OBJ_C_IdentityFlag_AI, &WOR_tdst_World::st_AIList},
    {OBJ_C_IdentityFlag_ColMap, &WOR_tdst_World::st_ColMapList},
    {OBJ_C_IdentityFlag_ZoneSetA, &WOR_tdst_World::st_ZoneSetAList},
    {OBJ_C_IdentityFlag_ZoneSetB, &WOR_tdst_World::st_ZoneSetBList},
    {OBJ_C_IdentityFlag_Events, &WOR_tdst_World::st_EventList},
    {OBJ_C_IdentityFlag_Hierarchy, &WOR_tdst_World::st_HierarchyObjects},
    {OBJ_C_IdentityFlag_Dyna, &WOR_tdst_World::st_DynamicsList},
};

// Every run-time list of a full world with its capacity.
struct RunTimeList {
    PtrTable WOR_tdst_World::*pst_List;
    uint32_t ul_Capacity;
};
// WOR_World_Init, WOR_RemoveObjectFromLists and WOR_World_Close all walk this table, so a list
// with a row here is created, cleared of leaving objects and destroyed; a list without one gets
// none of that from them.
constexpr RunTimeList kRunTimeLists[] = {
    {&WOR_tdst_World::st_ActivObjects, kActiveCapacity},
    {&WOR_tdst_World::st_AnimationList, kFlagListCapacity},
    {&WOR_tdst_World::st_AIList, kFlagListCapacity},
    {&WOR_tdst_World::st_ColMapList, kFlagListCapacity},
    {&WOR_tdst_World::st_ZoneSetAList, kFlagListCapacity},
    {&WOR_tdst_World::st_ZoneSetBList, kFlagListCapacity},
    {&WOR_tdst_World::st_EventList, kFlagListCapacity},
    {&WOR_tdst_World::st_HierarchyObjects, kFlagListCapacity},
    {&WOR_tdst_World::st_AttachedToBone, kAttachedCapacity},
    {&WOR_tdst_World::st_FrameModifierList, kFrameModifierCapacity},
    {&WOR_tdst_World::st_ModifierList, kModifierCapacity},
    {&WOR_tdst_World::st_DynamicsList, kFlagListCapacity},
};

} // namespace

void WOR_DropHierarchyLink(WOR_tdst_World *world, OBJ_tdst_GameObject *child) {
    // Aligned first, while the father link still stands; after the next two lines there is no
    // hierarchy left to align to.
    if (child->ul_IdentityFlags & OBJ_C_IdentityFlag_ExtraMatrix) ANI_AlignToHierarchy(child);
    // The record is used unchecked, so the child must have one. WOR_ReleaseChildren tests the
    // Hierarchy flag and the father before calling.
    OBJ_tdst_Hierarchy *h = OBJ_pst_GetHierarchy(child);
    h->pst_Father = h->pst_InitialFather = nullptr;
    child->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Hierarchy;
    WOR_RemoveFromHierarchyLists(world, child);
    // A child with borrowed matrices only lets go of the record; it is not freed here.
    if (!(child->ul_IdentityFlags & OBJ_C_IdentityFlag_BorrowedMatrices)) Mem_Free(h);
    child->pst_Base->pst_Hierarchy = nullptr;
}

OBJ_tdst_GameObject *WOR_FindBoneAbove(const OBJ_tdst_GameObject *object) {
    // The search starts at the father, so an object that is itself a bone is not its own answer.
    OBJ_tdst_GameObject *father = OBJ_GetHierarchyFather(object);
    for (int steps = 0; father && steps < kMaxFatherClimb; ++steps) {
        if (father->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone) return father;
        // Tested before the father is asked for its own father: the top of a chain has no
        // hierarchy record and ends the search.
        if (!father->pst_Base || !OBJ_pst_GetHierarchy(father)) return nullptr;
        father = OBJ_GetHierarchyFather(father);
    }
    return nullptr;
}

WOR_tdst_World *WOR_World_Alloc() {
    return static_cast<WOR_tdst_World *>(OBJ_AllocZeroed(sizeof(WOR_tdst_World)));
}

void WOR_World_Init(WOR_tdst_World *world, uint32_t capacity, bool full) {
    world->ul_NbTotalGameObjects = capacity;
    world->ul_TextKey = 0xFFFFFFFF;
    world->b_Full = full;
    Matrix_SetIdentity(&world->st_WorldMatrix);
    // A capacity of 0 still asks for one slot, while ul_NbTotalGameObjects keeps the 0.
    PtrTable_Init(&world->st_AllWorldObjects, capacity ? capacity : 1, 1.0f);
    WOR_View_Add(world);
    // A light world gets none of these lists, which is why the functions that register or
    // unregister objects test b_Full before touching them.
    if (full) {
        for (const RunTimeList &list : kRunTimeLists) PtrTable_Init(&(world->*list.pst_List), list.ul_Capacity, 1.0f);
        WOR_InitDisplayLists(world);
        world->pst_BroadPhase = COL_BroadPhaseCreate();
        world->dst_Reports = COL_CreateReportTable();
    }
    world->i_BroadPhaseRebuild = 1;
}

WOR_tdst_World *WOR_World_Create(const char *name, uint32_t objectCount, bool full) {
    WOR_tdst_World *world = WOR_World_Alloc();
    WOR_World_Init(world, objectCount, full);
    // A name too long for sz_Name is cut and still terminated, and the "%s" keeps percent signs in
    // a name from being read as formats.
    std::snprintf(world->sz_Name, sizeof world->sz_Name, "%s", name);
    return world;
}

void WOR_AddToList(PtrTable *list, OBJ_tdst_GameObject *object) {
    // The value word is a snapshot of the flags at this moment; a later change to ul_IdentityFlags
    // does not update it by itself.
    PtrTable_Add(list, Mem_PtrToWord(object), object->ul_IdentityFlags);
}

void WOR_AddToListOnce(PtrTable *list, OBJ_tdst_GameObject *object) {
    if (!PairTable_FindEntry(list, Mem_PtrToWord(object))) WOR_AddToList(list, object);
}

void WOR_RemoveFromList(PtrTable *list, OBJ_tdst_GameObject *object) {
    PtrTable_RemoveKey(list, Mem_PtrToWord(object));
}

void WOR_RemoveFromHierarchyLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    // A null world is accepted here, unlike in WOR_RemoveObjectFromLists. The InActiveList bit
    // stays set afterwards, because the object leaves only these two lists and remains in the
    // others.
    if (!world || !world->b_Full || !(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList)) return;
    WOR_RemoveFromList(&world->st_HierarchyObjects, object);
    WOR_RemoveFromList(&world->st_AttachedToBone, object);
}

namespace {

// Appends the object to the world's table; false when the table holds it already.
bool AddToTable(WOR_tdst_World *world, OBJ_tdst_GameObject *object, uint32_t value) {
    // Tables hold an object as a 32-bit word, and the same word is the key for finding and
    // removing it.
    uint32_t word = Mem_PtrToWord(object);
    if (PairTable_FindEntry(&world->st_AllWorldObjects, word)) return false;
    PtrTable_Add(&world->st_AllWorldObjects, word, value);
    return true;
}

} // namespace

void WOR_World_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    // A repeated add returns before the count rises, so ul_WorldCount counts worlds and not calls.
    if (!AddToTable(world, object, 0)) return;
    // The first world to add the object stays its pst_World. A new object added to A and then to B
    // ends with pst_World A and a count of 2.
    if (!object->pst_World) object->pst_World = world;
    ++object->ul_WorldCount;
}

void WOR_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object, uint32_t value) {
    // The result is ignored on purpose of the flow: an object already in the table is still
    // offered to the lists and the display. Unlike WOR_World_AddObject, this function sets neither
    // pst_World nor ul_WorldCount itself.
    AddToTable(world, object, value);
    WOR_AddObjectToLists(world, object);
    WOR_AddObjectToDisplay(object, world);
}

void WOR_AddObjectToLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    // Having InActiveList among the refusals makes a second call do nothing. As the bit belongs to
    // the object, one already listed by another world is not listed here either until the bit is
    // cleared.
    constexpr uint32_t kRefused = OBJ_C_ControlFlag_InActiveList | OBJ_C_ControlFlag_ForceInactive |
                                  OBJ_C_ControlFlag_RemovedFromLists;
    if (!world->b_Full || (object->ul_ControlFlags & kRefused) ||
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone))
        return;
    WOR_AddToList(&world->st_ActivObjects, object);
    object->ul_ControlFlags |= OBJ_C_ControlFlag_InActiveList;
    uint32_t id = object->ul_IdentityFlags;
    for (const FlagList &list : kFlagLists)
        if (id & list.ul_Flag) WOR_AddToList(&(world->*list.pst_List), object);
    if (id & OBJ_C_IdentityFlag_AI) world->i_AISortRequest = 1;
    // Any bone up the chain counts, not just the direct father: an object hanging from a second
    // object that hangs from a bone is listed as attached too.
    if ((id & OBJ_C_IdentityFlag_Hierarchy) && WOR_FindBoneAbove(object))
        WOR_AddToListOnce(&world->st_AttachedToBone, object);
    if (object->pst_Extended && object->pst_Extended->pst_Modifiers) WOR_RegisterModifierLists(world, object);
}

void WOR_RemoveObjectFromLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    if (!world->b_Full || !(object->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList)) return;
    // With the bit cleared, WOR_AddObjectToLists will accept the object again; while it is set,
    // that function refuses it.
    object->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
    // Every list, whatever the flags say now: a flag dropped since the object
    // was listed must not leave its address behind.
    for (const RunTimeList &list : kRunTimeLists) WOR_RemoveFromList(&(world->*list.pst_List), object);
}

// The control bits that say the object is listed (0x1) and displayed (0x2)
// that some full world other than this one still backs with its lists.
static uint32_t BitsHeldElsewhere(const WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    uint32_t held = 0;
    auto look = [world, object, &held](WOR_tdst_World *other) {
        // A light world has no lists to back a bit, so it is passed over even though it may count
        // among the object's holders.
        if (!other || other == world || !other->b_Full) return;
        if (PairTable_FindEntry(&other->st_ActivObjects, Mem_PtrToWord(object)))
            held |= OBJ_C_ControlFlag_InActiveList;
        for (List_tdst_Node *node = other->st_DisplayList.pst_Head; node; node = node->pst_Next)
            if (node->p_Data == object) held |= OBJ_C_ControlFlag_InDisplayList;
    };
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        // The current world is left out here and looked at once after the loop, so it is covered
        // whether or not the table lists it.
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World != WOR_gpst_CurrentWorld) look(entry.pst_World);
    }
    look(WOR_gpst_CurrentWorld);
    return held;
}

bool WOR_LeaveWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    uint32_t word = Mem_PtrToWord(object);
    if (!PairTable_FindEntry(&world->st_AllWorldObjects, word)) return false;
    // The bits are the object's, the lists each world's: an object still
    // listed or displayed by another world keeps them for that world, whose
    // own removal reads them. A light world has no lists to leave.
    const uint32_t held = world->b_Full && object->ul_WorldCount > 1 ? BitsHeldElsewhere(world, object) : 0;
    WOR_RemoveObjectFromLists(world, object);
    WOR_RemoveObjectFromDisplay(object, world);
    // Put back only after the removals, since WOR_RemoveObjectFromLists clears its bit. If full
    // worlds A and B both list an object with a count of 2 and it leaves A, the bit goes off with
    // A's lists and comes back here, because B's st_ActivObjects still has the object.
    object->ul_ControlFlags |= held;
    COL_BroadPhaseRemoveObject(object, world);
    // Effects keep their owner as a plain pointer: none may outlive the object's stay.
    for (SpecialEffect *&list : world->apst_Effects) Effect_ForgetOwner(&list, object);
    PtrTable_RemoveKey(&world->st_AllWorldObjects, word);
    // WOR_AddObject fills the table without raising the count, so 0 is possible here and must not
    // be decremented.
    if (object->ul_WorldCount) --object->ul_WorldCount;
    return true;
}

void WOR_ForgetEffectOwner(const OBJ_tdst_GameObject *object) {
    auto forget = [object](WOR_tdst_World *world) {
        for (SpecialEffect *&list : world->apst_Effects) Effect_ForgetOwner(&list, object);
    };
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        // Skipped here and handled after the loop, so the current world is done exactly once, in
        // the table or not.
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World && entry.pst_World != WOR_gpst_CurrentWorld)
            forget(entry.pst_World);
    }
    if (WOR_gpst_CurrentWorld) forget(WOR_gpst_CurrentWorld);
}

int WOR_CollectChildren(WOR_tdst_World *world, const OBJ_tdst_GameObject *father, OBJ_tdst_GameObject **out,
                        int capacity) {
    if (!world || !father) return 0;
    int n = 0;
    WOR_ForEachListed(&world->st_AllWorldObjects, [&](OBJ_tdst_GameObject *o) {
        // A full buffer does not end the walk, it only skips the remaining objects. With a
        // capacity of 2 and three children the result is 2, so a result equal to the capacity may
        // mean that some were left out.
        if (n >= capacity || !(o->ul_ControlFlags & OBJ_C_ControlFlag_InActiveList) ||
            (o->ul_ControlFlags & OBJ_C_ControlFlag_ForceInactive) ||
            !(o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) || OBJ_GetHierarchyFather(o) != father)
            return;
        out[n++] = o;
    });
    return n;
}

void WOR_ReleaseChildren(WOR_tdst_World *world, OBJ_tdst_GameObject *father) {
    // Objects without the flag return before the whole table is walked, so a father has to carry
    // it for its children to be found.
    if (!(father->ul_ControlFlags & OBJ_C_ControlFlag_MayBeFather)) return;
    // Dropping a link edits the hierarchy lists but removes nothing from st_AllWorldObjects, which
    // keeps to the rule that WOR_ForEachObject sets for its visits.
    WOR_ForEachObject(world, [world, father](OBJ_tdst_GameObject *o) {
        if ((o->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) && OBJ_GetHierarchyFather(o) == father)
            WOR_DropHierarchyLink(world, o);
    });
}

bool WOR_DetachObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object) {
    if (!PairTable_FindEntry(&world->st_AllWorldObjects, Mem_PtrToWord(object))) return false;
    bool current = world == WOR_gpst_CurrentWorld;
    if (current) WOR_ReleaseChildren(world, object);
    // An object that draws leaves the display as a displayed one does, even
    // when its bit is clear, so that no list of the world keeps it.
    if (current && OBJ_HasDisplay(object)) object->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
    WOR_LeaveWorld(world, object);
    // For a world other than the current one the detach ends here: the children keep their links,
    // the two Force bits are not set and the script instance is not detached.
    if (!current) return true;
    // ForceInactive is among the bits WOR_AddObjectToLists refuses, so the object cannot be listed
    // again until something clears it.
    object->ul_ControlFlags |= OBJ_C_ControlFlag_ForceInvisible | OBJ_C_ControlFlag_ForceInactive;
    if (object->pst_Extended) ENG_gst_ScriptLinks.pfnv_DetachInstance(object->pst_Extended->pst_AI);
    return true;
}

void WOR_ActivateObjects(WOR_tdst_World *world) {
    WOR_ForEachObject(world, [](OBJ_tdst_GameObject *o) { o->ul_ControlFlags |= OBJ_C_ControlFlag_ActiveThisFrame; });
}

void WOR_DeactivateObjects(WOR_tdst_World *world) {
    constexpr int kCallbackDeactivate = 8;
    WOR_ForEachObject(world, [](OBJ_tdst_GameObject *o) {
        // An object with a count of 2 still has a holder after this world goes, so it keeps its
        // sounds and its ActiveThisFrame bit and gets no callback.
        if (o->ul_WorldCount > 1) return;
        if (o->pst_Extended && o->pst_Extended->pst_AI && (o->uc_MiscFlags & OBJ_C_MiscFlag_Activated))
            ENG_gst_ScriptLinks.pfni_RunCallback(o, kCallbackDeactivate);
        SNDITF_ForgetObject(o);
        o->ul_ControlFlags &= ~OBJ_C_ControlFlag_ActiveThisFrame;
    });
}

int WOR_World_Close(WOR_tdst_World *world) {
    if (!world) return 0;
    ENG_gst_ScriptLinks.pfnv_FreeUnboundInstances();
    // Effects point at their owners, so they are destroyed while those objects still exist.
    GFX_DestroyWorldEffects(world, 0);
    COL_BroadPhaseFree(world);
    COL_FreeReportTable(world);
    ENG_LoaderCheckpoint("WOR_World_Close");
    PtrTable *table = &world->st_AllWorldObjects;
    // Removing an object may remove others (its children), so the bounds are read at each step.
    for (uint32_t i = 0; PtrTable_FirstPair(table) + i < PtrTable_EndPair(table); ++i) {
        PtrTable_tdst_Pair *slot = PtrTable_FirstPair(table) + i;
        if (PtrTable_IsFree(slot->ul_Key)) continue;
        ENG_LoaderCheckpoint("WOR_World_Close");
        auto *o = Mem_WordTo<OBJ_tdst_GameObject>(slot->ul_Key);
        // Out of the table before it is removed, so callbacks that walk this world during the
        // removal no longer meet it.
        PtrTable_RemoveAt(table, slot);
        // Bones belong to their skeleton, objects another world holds to that
        // world; the lists go with this world.
        if (o->ul_WorldCount > 1 || (o->ul_IdentityFlags & OBJ_C_IdentityFlag_Bone)) {
            WOR_RemoveObjectFromDisplay(o, world); // a survivor must be free to join another display list
            if (o->ul_WorldCount) --o->ul_WorldCount;
            // The survivor must not point at a world that is being torn down. It is left without a
            // home world here, even when another world still holds it.
            if (o->pst_World == world) o->pst_World = nullptr;
            // Only the bit is cleared, as the lists themselves are destroyed below. Left set, it
            // would make WOR_AddObjectToLists refuse the object in another world. A light world
            // backs no such bit and leaves it alone.
            if (world->b_Full) o->ul_ControlFlags &= ~OBJ_C_ControlFlag_InActiveList;
            continue;
        }
        // The children still to go would read their freed father in their
        // own removal callbacks, and survivors would keep it.
        WOR_ReleaseChildren(world, o);
        OBJ_GameObject_Remove(o, g_pLoader && g_pLoader->RemovalTimeSliced());
        // The removal callbacks of the objects still to go may name this one
        // by key: the compiled functions resolve their keys again, and find
        // none where a callback meant to forget it (damaged data) did not run.
        ++ENG_gul_ReferenceGeneration;
    }
    ENG_LoaderCheckpoint("WOR_World_Close");
    PtrTable_Destroy(table);
    if (world->b_Full) {
        for (const RunTimeList &list : kRunTimeLists) PtrTable_Destroy(&(world->*list.pst_List));
        WOR_FreeDisplayLists(world);
        DepthList_Reset();
    }
    ENG_LoaderCheckpoint("WOR_World_Close");
    if (world->b_Full) {
        // The SuperWorld's record lists networks its merged worlds own.
        if (world->pst_Networks) Mem_Free(world->pst_Networks->dpst_Networks);
        Mem_Free(world->pst_Networks);
    } else {
        NET_FreeNetworks(world->pst_Networks);
    }
    world->pst_Networks = nullptr;
    GRI_FreeGridList(&world->pst_AllGrids);
    if (WOR_gpst_ViewWorld == world) WOR_gpst_ViewWorld = nullptr;
    WOR_View_FreeAll(world);
    return 0;
}

int WOR_World_Destroy(WOR_tdst_World *world) {
    if (!world) return 0;
    if (WOR_World_Close(world)) return 1;
    // The entry stays until the close is done, so code that walks the table while objects are
    // being removed still reaches this world.
    WOR_Universe_Remove(world);
    LOA_DeleteAddress(world);
    // Handles by key (the portal manager's worlds) must not keep the freed record.
    Handle_ForgetObject(world);
    PortalMgr_FreeWorldList(world->pst_PortalObjects);
    WOR_ResetFogZones();
    // The view world, the current display and the current world are each compared by address and
    // let go before the record is freed, so none of them keeps pointing at released memory.
    if (WOR_gpst_ViewWorld == world) WOR_gpst_ViewWorld = nullptr;
    if (GFX_gpst_CurrentDisplay && GFX_gpst_CurrentDisplay->pst_World == world)
        Display_AttachWorld(GFX_gpst_CurrentDisplay, nullptr);
    if (WOR_gpst_CurrentWorld == world) WOR_gpst_CurrentWorld = nullptr;
    WOR_FreePortals(world);
    WOR_FreeKeyList(world->pst_MuteList);
    Mem_Free(world);
    return 0;
}

int WOR_Universe_Add(WOR_tdst_World *world, bool active) {
    WOR_tdst_WorldTable &table = WOR_gst_Universe;
    for (int i = 0; i < WOR_C_MaxWorlds; ++i) {
        WOR_tdst_WorldTableEntry &entry = table.ast_Entries[i];
        // The first free slot is taken, so holes left by WOR_Universe_Remove are reused and a
        // lower index does not mean an older world.
        if (entry.ul_Flags & WOR_C_EntryUsed) continue;
        entry = {world, WOR_C_EntryUsed | (active ? WOR_C_EntryActive : 0u)};
        // One past the highest slot used so far; removal does not lower it. With slots 0 and 1
        // taken, a third world goes into 2 and i_End becomes 3.
        if (i >= table.i_End) table.i_End = i + 1;
        return i;
    }
    return -1;
}

void WOR_Universe_Remove(WOR_tdst_World *world) {
    // The entry is cleared in place and later ones are not moved down, so the other worlds keep
    // their indices.
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i)
        if (WOR_gst_Universe.ast_Entries[i].pst_World == world) WOR_gst_Universe.ast_Entries[i] = {};
}

int WOR_GetWorldIndex(const WOR_tdst_World *world) {
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        // The used test matters for a null world, which would otherwise match a cleared entry.
        if ((entry.ul_Flags & WOR_C_EntryUsed) && entry.pst_World == world) return i;
    }
    return -1;
}

WOR_tdst_World *WOR_FindActiveWorld(int index) {
    // A negative index searches from 0, and one at or past i_End gives null. The starting entry
    // itself is included.
    for (int i = index < 0 ? 0 : index; i < WOR_gst_Universe.i_End; ++i) {
        const WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[i];
        if ((entry.ul_Flags & WOR_C_EntryUsed) && (entry.ul_Flags & WOR_C_EntryActive)) return entry.pst_World;
    }
    return nullptr;
}

uint8_t WOR_guc_WorldState = 255;
WOR_tdst_World *WOR_gpst_ViewWorld = nullptr;

void WOR_Universe_Activate(int index) {
    // An index out of range or naming an empty entry changes nothing, the view world included.
    if (index < 0 || index >= WOR_gst_Universe.i_End) return;
    WOR_tdst_WorldTableEntry &entry = WOR_gst_Universe.ast_Entries[index];
    if (!(entry.ul_Flags & WOR_C_EntryUsed)) return;
    entry.ul_Flags |= WOR_C_EntryActive;
    // The entry at index is now both used and active, so the search stops there at once and yields
    // that entry's world.
    WOR_gpst_ViewWorld = WOR_FindActiveWorld(index);
}

void WOR_InitModule() {
    // This only forgets the entries; worlds still listed are not destroyed, which is the work of
    // WOR_CloseModule.
    WOR_gst_Universe = {};
    WOR_gpst_CurrentWorld = nullptr;
}

void WOR_CloseModule() {
    WOR_DynamicLoadingClose();
    ENG_gst_ScriptLinks.pfnv_FreeWorldInstance();
    WOR_gpst_ViewWorld = nullptr;
    WOR_guc_WorldState = 254;
    // WOR_World_Destroy clears the world's entry but neither moves the others nor lowers i_End, so
    // a plain index walk reaches each listed world. A world that was never put in the table is not
    // destroyed here.
    for (int i = 0; i < WOR_gst_Universe.i_End; ++i)
        if (WOR_tdst_World *world = WOR_gst_Universe.ast_Entries[i].pst_World) {
            if (WOR_gpst_ViewWorld == world) WOR_gpst_ViewWorld = nullptr;
            WOR_World_Destroy(world);
        }
    WOR_gst_Universe = {};
    // Nothing draws any more: the visuals still waiting go now.
    WOR_FlushDeferredDestroys(1);
    // The objects are gone: a game started again in this process numbers its
    // objects, and so spreads their work over frames, as the first did.
    OBJ_gul_NextSerial = 0;
}
