// Worlds: creation, the object table and run-time lists, and the world table.
//
// A world owns its object table; a full world also owns the active list and
// the hierarchy list. The world table lists every world the engine knows with
// an active flag (bit 0): the engine frame runs the active ones in table
// order. Objects added to a world count it in ul_WorldCount; closing a world
// removes the objects only it holds. Engine thread only.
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

WOR_tdst_World *WOR_World_Create(const char *name, uint32_t objectCount, bool full);
// Removes the objects that no other world holds, then frees the lists and the record.
void WOR_World_Destroy(WOR_tdst_World *world);
void WOR_World_AddObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Registers the object in the world's active and hierarchy lists (control bit 0x1);
// refused while control bit 0x4000000 is set or for bones.
void WOR_AddObjectToLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Appends the object word unless the list holds it already.
void WOR_AddToList(PtrTable *list, uint32_t word);
void WOR_RemoveObjectFromLists(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Takes the object out of the world's lists and object table, and the world
// out of its holders; false when the table did not hold it.
bool WOR_DetachObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// Visits every object of the world's object table in table order; the visit
// must not add to or remove from the table.
template <class F> void WOR_ForEachObject(WOR_tdst_World *world, F visit) {
    PtrTable *table = &world->st_AllWorldObjects;
    for (PtrTable_tdst_Pair *p = PtrTable_FirstPair(table); p < PtrTable_EndPair(table); ++p)
        if (!PtrTable_IsFree(p->ul_Key)) visit(Mem_WordTo<OBJ_tdst_GameObject>(p->ul_Key));
}
// Sets or clears control bit 0x40000 on every object of the world.
void WOR_World_Activate(WOR_tdst_World *world, bool active);

// Index of the entry, or -1 when the table is full.
int WOR_Universe_Add(WOR_tdst_World *world, bool active);
void WOR_Universe_Remove(WOR_tdst_World *world);
// Index of the world in the table, -1 when absent.
int WOR_GetWorldIndex(const WOR_tdst_World *world);
// The first used and active world at or after index; null when none.
WOR_tdst_World *WOR_FindActiveWorld(int index);
// Sets the entry's active flag and makes the first active world from there the view world.
void WOR_Universe_Activate(int index);
