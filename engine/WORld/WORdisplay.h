// The world's drawing lists: the display list, the light table and the
// second display table of a full world.
//
// An object with something to draw (a visual, an animation record, or a
// display modifier) joins the display list when it enters the world and is
// not hidden; control bit 0x2 says it is there. The list stays sorted by
// WOR_CompareDisplayOrder, so the world render draws objects grouped by kind
// and, for geometry, by draw class and sort value. A displayed light also
// joins the light table, and an object of identity 0x40000000 the second
// display table. Objects leave on detach, on hiding and when their world
// leaves the SuperWorld. Engine thread.
#pragma once

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"

// Made and freed with a full world.
void WOR_InitDisplayLists(WOR_tdst_World *world);
void WOR_FreeDisplayLists(WOR_tdst_World *world);

// False for a bone; true with identity 0x2, 0x10, 0x4000 or 0x40000000, or
// a display modifier in the chain.
bool OBJ_HasDisplay(const OBJ_tdst_GameObject *object);
// Nothing for a bone, a displayed object or a light world; a hidden object
// only gets detail 0.
void WOR_AddObjectToDisplay(OBJ_tdst_GameObject *object, WOR_tdst_World *world);
void WOR_RemoveObjectFromDisplay(OBJ_tdst_GameObject *object, WOR_tdst_World *world);
// Takes a former light out of the light table.
void WOR_DropFromLightTable(OBJ_tdst_GameObject *object, WOR_tdst_World *world);
// Hides (control 0x200000: out of the display list) or shows it again.
void WOR_SetObjectHidden(OBJ_tdst_GameObject *object, WOR_tdst_World *world, bool hidden);
// -1, 0 or 1: a sorts before, with or after b.
int WOR_CompareDisplayOrder(const OBJ_tdst_GameObject *a, const OBJ_tdst_GameObject *b);
// Visits the display list in order; the visit may take its own object off
// the list, no other.
template <class F> void WOR_ForEachDisplayed(WOR_tdst_World *world, F visit) {
    for (List_tdst_Node *node = world->st_DisplayList.pst_Head, *next; node; node = next) {
        next = node->pst_Next;
        visit(static_cast<OBJ_tdst_GameObject *>(node->p_Data));
    }
}
