// Worlds: creation and closing, the object table and run-time lists, and the
// world table.
//
// A world owns its object table; a full world also owns the active list and
// the flag lists (see WORstruct.h). The world table lists every world the
// engine knows with an active flag (bit 0): the engine frame runs the active
// ones in table order. Objects added to a world count it in ul_WorldCount;
// closing a world removes the objects only it holds, except bones, which
// their skeleton owns. Engine thread, or the loader thread while the main
// thread waits (closing passes loader checkpoints between objects).
//
// Where things are: the display list, light table and second display table
// (WORdisplay.cpp: joined on load, merge, copy and showing, left on detach,
// hiding and the SuperWorld's purge), world rendering (WORrender.cpp), the
// engine and world frames (WORframe.cpp, passes in their fixed order), the
// ".wow" and object-list readers and world-list expansion, and the SuperWorld
// (WORsuperworld.cpp): every loaded world file stays a light world of its own
// and is merged into the SuperWorld; ul_WorldCount counts the loaded worlds
// holding an object, and the last one removed frees it. The readers queue
// object references only once a file is accepted, so a refused file leaves no
// reference into freed memory. The world reset and world change
// (engine/world_change.cpp) reach the application's one-world reset and
// loop-running flag through ENG_gst_AppLinks, filled by ENG_InitApplication.
// WOR_LeaveWorld is the one way out of a world's table and lists
// (WOR_DetachObject also cuts the object's children loose and hides and
// disables it). tools/datakit writes ".wow", object lists and world lists
// (wow_writer, worldlist_writer).
//
// Run-time lists: every run-time list of a full world is a pair table (object
// word, identity flags when listed or last refreshed); kRunTimeLists in
// WORworld.cpp gives each list its capacity and kFlagLists the identity flag
// that fills it. An identity change that removes 0x2, 0x4, 0x20 or 0x2000000
// refreshes the active list's value words and drops the object from that
// flag's list. The AI list is sorted by priority at the start of the world
// frame after an object enters it. Removed run-time copies hand their visuals
// to the deferred-destroy ring (WORdestroy.cpp), which the main loop drains
// once a frame against the display's frame counter. The display list (kept
// sorted by WOR_CompareDisplayOrder), the light table and the second display
// table stay out of kRunTimeLists: leaving the world lists (a disabled object)
// does not take an object off the display; hiding, detaching and a world's
// purge do.
#pragma once

#include <cstdint>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"

constexpr uint32_t WOR_C_EntryUsed = 0x80000000;
constexpr uint32_t WOR_C_EntryActive = 0x1;
constexpr int WOR_C_MaxWorlds = 64;

struct WOR_tdst_WorldTableEntry {
    WOR_tdst_World *pst_World;
    uint32_t ul_Flags;
};

struct WOR_tdst_WorldTable {
    WOR_tdst_WorldTableEntry ast_Entries[WOR_C_MaxWorlds];
    int i_End;
};

extern WOR_tdst_WorldTable WOR_gst_Universe;
extern WOR_tdst_World *WOR_gpst_CurrentWorld;
// The world-level script instance that the engine frame runs before the worlds, or null.
struct AI_tdst_Instance;
extern AI_tdst_Instance *WOR_gpst_WorldAIInstance;

// A zeroed world record.
WOR_tdst_World *WOR_World_Alloc();
// The object table with room for capacity, one view; with full the active
// list and the flag lists too.
void WOR_World_Init(WOR_tdst_World *world, uint32_t capacity, bool full);
// A new named world (WOR_World_Alloc, then WOR_World_Init).
WOR_tdst_World *WOR_World_Create(const char *name, uint32_t objectCount, bool full);
// Removes the objects only this world holds (bones stay), then frees the
// tables, lists and views. Null is accepted. Returns 0.
int WOR_World_Close(WOR_tdst_World *world);
// Closes the world, takes it out of the world table and the key loader, frees
// its mute list and the record. Null is accepted. Returns 0.
int WOR_World_Destroy(WOR_tdst_World *world);
// Adds the object to the world's table unless it is there, counting the world among its holders.
void WOR_World_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Adds the object to the world's table (with value) unless it is there, then
// registers it in the world's lists (bones are not).
void WOR_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object, uint32_t value);
// Registers the object (control bit 0x1) in the world's active list and in the
// flag lists its identity names; nothing for a registered object, a bone, or
// one that is disabled (0x400000) or out of the lists (0x4000000).
void WOR_AddObjectToLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Appends the object with its identity flags as value word.
void WOR_AddToList(PtrTable *list, OBJ_tdst_GameObject *object);
// Appends the object unless the list holds it already.
void WOR_AddToListOnce(PtrTable *list, OBJ_tdst_GameObject *object);
void WOR_RemoveFromList(PtrTable *list, OBJ_tdst_GameObject *object);
// A registered object leaves the world's hierarchy and under-bone lists.
void WOR_RemoveFromHierarchyLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Takes a registered object out of every list of the world; clears control bit 0x1.
void WOR_RemoveObjectFromLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Takes the object out of the world's lists and object table, and the world
// out of its holders; false when the table did not hold it. Control bits 0x1
// and 0x2 stay set while another world it is in still lists or displays it.
bool WOR_LeaveWorld(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Clears the object as owner of every effect of every world of the universe
// and of the current world: scripts make effects in the current world's lists
// whatever world their owner is in, so a removed object is forgotten in all.
void WOR_ForgetEffectOwner(const OBJ_tdst_GameObject *object);
// Detaches the object from the world: in the current world the children it
// fathers are cut loose first; the object then leaves the world
// (WOR_LeaveWorld) and is hidden and disabled. False when the table did not
// hold it (nothing changes then).
bool WOR_DetachObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Name map: WOR_FindChildren = WOR_CollectChildren.
// Writes up to capacity of the world's registered, enabled objects whose
// current father is the father, in table order; how many (0 for no father).
int WOR_CollectChildren(WOR_tdst_World *world, const OBJ_tdst_GameObject *father, OBJ_tdst_GameObject **out,
                        int capacity);
// Cuts loose every child of the world that hangs from the father, when the
// father carries control flag 0x40 (may be a father).
void WOR_ReleaseChildren(WOR_tdst_World *world, OBJ_tdst_GameObject *father);
// Drops the child's hierarchy link: aligned to where the hierarchy put it,
// out of the world's hierarchy lists, its hierarchy record freed.
void WOR_DropHierarchyLink(WOR_tdst_World *world, OBJ_tdst_GameObject *child);
// The first bone among the object's fathers; null when a father without a
// hierarchy comes first or there is none.
OBJ_tdst_GameObject *WOR_FindBoneAbove(const OBJ_tdst_GameObject *object);
// Visits every live object of a list (pairs), in list order.
template <class F> void WOR_ForEachListed(const PtrTable *list, F visit) {
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(list); p && p < PtrTable_EndPair(list); ++p)
        if (!PtrTable_IsFree(p->ul_Key)) visit(Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key));
}
// Visits, in table order, every object the world's object table holds when
// the walk starts. A visit may add objects (bones entering the world with
// their skeleton), which may move the table, but must not remove any.
template <class F> void WOR_ForEachObject(WOR_tdst_World *world, F visit) {
    const PtrTable *table = &world->st_AllWorldObjects;
    const auto count = table->pul_Base ? size_t(PtrTable_EndPair(table) - PtrTable_FirstPair(table)) : size_t(0);
    for (size_t i = 0; i < count; ++i)
        if (uint32_t key = PtrTable_FirstPair(table)[i].ul_Key; !PtrTable_IsFree(key))
            visit(Mem_WordTo<OBJ_tdst_GameObject>(key));
}
// Sets control bit 0x40000 on every object of the world.
void WOR_ActivateObjects(WOR_tdst_World *world);
// For each object no other world holds: its deactivation callback (8) when
// its activation callbacks ran, the sound engine forgets it, and control bit
// 0x40000 is cleared. Runs on the loader thread too, while the main thread
// waits (see engine/DynamicLoading/cLoader.h).
void WOR_DeactivateObjects(WOR_tdst_World *world);

// Index of the entry, or -1 when the table is full.
int WOR_Universe_Add(WOR_tdst_World *world, bool active);
void WOR_Universe_Remove(WOR_tdst_World *world);
// Index of the world in the table, -1 when absent.
int WOR_GetWorldIndex(const WOR_tdst_World *world);
// Name map: WOR_FirstActiveFrom = WOR_FindActiveWorld.
// The first used and active world at or after index; null when none.
WOR_tdst_World *WOR_FindActiveWorld(int index);
// Sets the entry's active flag and makes the first active world from there the view world.
void WOR_Universe_Activate(int index);
