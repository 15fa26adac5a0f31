// Skeletons set up when animated objects enter a world: shape files and
// group object lists read through the key loader, the bones entering the
// world, shapes applied to the bones, and the matrices objects borrow from
// skeletons linked.
#pragma once

#include <cstdint>

#include "engine/animation/ANIstruct.h"

struct WOR_tdst_World;

// Shape files (ANI_ReadShape, ANIshape.h): one byte n (cut to 64), then n
// entries (bone, value A, value B). Null (logged) when the entries do not fit
// the file.
ANI_tdst_Shape *ANI_ParseShape(const void *data, uint32_t length);
// Group object lists: an object key per entry (followed by a word in the
// normal layout); each key is queued into its slot of the table. Null
// (logged) for a length that is not a whole number of entries.
PtrTable *GRP_ParseObjectList(const void *data, uint32_t length);
void *GRP_ReadObjectList(uint32_t position);
// The group loader: the object-list key and the group's word.
GRP_tdst_Group *GRP_ParseGroup(const void *data, uint32_t length);
void *GRP_LoadGroup(uint32_t position);

// When an object enters a world: the matrices it borrows from bones are linked,
// and an animated object's skeleton is set up (once).
void OBJ_LinkBorrowedMatrices(OBJ_tdst_GameObject *object);
void OBJ_SetupSkeletonOnce(OBJ_tdst_GameObject *object);
void OBJ_SetupSkeleton(uint32_t trackListKey, uint32_t shapeKey, uint32_t skeletonKey, OBJ_tdst_GameObject *object,
                       WOR_tdst_World *world);
void GRP_AddObjectsToWorld(GRP_tdst_Group *group, WOR_tdst_World *world);
// Every bone takes the visual the current shape's table B names for it.
void ANI_ApplyShapeToBones(OBJ_tdst_GameObject *object);
// The modifiers of the object and of the skeleton's objects look their object
// numbers up in the new skeleton.
void ANI_NotifySkeletonModifiers(OBJ_tdst_GameObject *object, GRP_tdst_Group *skeleton);
