/*
 * Replaces the upper half of an object's control word, then brings the current world's lists in
 * line with it. The word is stored before the list calls and read again for the result, so changes
 * they make to it are returned. Without a current world only the word changes.
 */
#include "engine/OBJects/OBJcontrol.h"

#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORdisplay.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"

uint32_t OBJ_SetControlFlags(OBJ_tdst_GameObject *object, uint32_t flags) {
    const uint32_t old = object->ul_ControlFlags;
    const uint32_t now = (flags & 0xFFFF0000u) | (old & 0xFFFFu);
    object->ul_ControlFlags = now;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world) return now;
    // Removal runs whenever the bit is set, even if it was set before, while the object is put
    // back only when the bit goes from set to clear.
    if (now & OBJ_C_ControlFlag_ForceInactive) WOR_RemoveObjectFromLists(world, object);
    if (now & OBJ_C_ControlFlag_ForceInvisible) WOR_RemoveObjectFromDisplay(object, world);
    if ((old & OBJ_C_ControlFlag_ForceInactive) && !(now & OBJ_C_ControlFlag_ForceInactive))
        WOR_AddObjectToLists(world, object);
    if ((old & OBJ_C_ControlFlag_ForceInvisible) && !(now & OBJ_C_ControlFlag_ForceInvisible))
        WOR_AddObjectToDisplay(object, world);
    return object->ul_ControlFlags;
}
