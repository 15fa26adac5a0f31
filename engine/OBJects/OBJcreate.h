// Creating and removing game objects and the sub-records they own.
//
// OBJ_GameObject_Create builds the header and the sub-records named by the
// identity word with their defaults; OBJ_GameObject_Remove frees everything the
// object owns (a matrix block and hierarchy borrowed with identity 0x8 stay).
// Records of later subsystems (animation, dynamics, script instance, light,
// group, event tracks, sound) are neither created nor freed here.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

OBJ_tdst_GameObject *OBJ_GameObject_Create(uint32_t identityFlags);
void OBJ_GameObject_Remove(OBJ_tdst_GameObject *object);

// Zeroed block of allocator 2 through the front end.
void *OBJ_AllocZeroed(uint32_t size);
// Creates the extended record with its defaults when missing; returns the old identity word.
uint32_t OBJ_EnsureExtended(OBJ_tdst_GameObject *object);
// Extended and collision records when missing, then a new detection list (control bit 0x20).
void OBJ_CreateDetectionList(OBJ_tdst_GameObject *object);
void OBJ_FreeDetectionList(OBJ_tdst_GameObject *object);
// Replaces the additional matrices by count zeroed entries (vector references when vectors).
void OBJ_SetAddMatrixCount(OBJ_tdst_GameObject *object, int32_t count, int vectors);
