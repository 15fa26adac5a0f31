// What game objects call in the modifiers: their chain of modifiers. Not built
// yet: seams that do nothing (no object has modifiers).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

void MDF_DuplicateChain(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source);
void MDF_ReinitAll(OBJ_tdst_GameObject *object);
void MDF_DestroyChain(OBJ_tdst_GameObject *object);
// The flags of every modifier of the object's chain, or-ed; 0 without one.
uint32_t MDF_ChainFlags(OBJ_tdst_GameObject *object);
// Whether the object's bounding-volume centre lies within the type-27 shape.
int MDF_Type27Shape_TestObject(void *shape, OBJ_tdst_GameObject *object, void *spare);
// The shape held by the object's first modifier, or null.
void *MDF_GetFirstShape(OBJ_tdst_GameObject *object);
// After a teleport: the object's two-segment chain modifier (type 25), bound
// when not yet bound and solved once; null when it had data or there is none,
// else the modifier without data.
void *MDF_Type25Teleported(OBJ_tdst_GameObject *object);
