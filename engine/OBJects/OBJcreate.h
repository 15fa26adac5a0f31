// Creating and removing game objects and the sub-records they own.
//
// OBJ_GameObject_Create builds the header and the sub-records named by the
// identity word with their defaults; OBJ_GameObject_Remove tells the script,
// sound and recorder services that the object goes, then frees everything it
// owns (a matrix block and hierarchy borrowed with identity 0x8 stay) and
// drops one use of every shared record it holds (graphic object, material,
// vertex data, light, group, shapes). Records of other subsystems are made,
// copied and freed by those subsystems; this module only holds their
// pointers. Engine thread, or the loader thread while the main thread waits.
#pragma once

#include <cstdint>

#include "engine/OBJects/OBJstruct.h"

OBJ_tdst_GameObject *OBJ_GameObject_Create(uint32_t identityFlags);
// The serial the next object gets; the world module's close, which removes
// every object, starts it from 0 again.
extern uint32_t OBJ_gul_NextSerial;
// With timeSliced the loader thread may yield between the groups of steps.
void OBJ_GameObject_Remove(OBJ_tdst_GameObject *object, int timeSliced = 0);
// Name map: WOR_RegisterObjectResources = OBJ_RetainSharedRecords.
// One use of each shared record the object holds (graphic object, material,
// light, group, the action kit and its actions or, without a kit, the track
// lists of the players): what preparing an
// object for a world takes and its removal gives back.
void OBJ_RetainSharedRecords(OBJ_tdst_GameObject *object);

// Zeroed block of allocator 2 through the front end.
void *OBJ_AllocZeroed(uint32_t size);
// Sub-records with their defaults, shared by creation, identity changes and duplication.
OBJ_tdst_Visual *OBJ_NewVisual();
OBJ_tdst_Hierarchy *OBJ_NewHierarchy();
OBJ_tdst_Extended *OBJ_NewExtended();
// Destroys a visual: its particle data freed, its uses of its graphic object,
// material and vertex data dropped, then the record freed.
void OBJ_VisualDestroy(OBJ_tdst_Visual *visual);
void OBJ_FreeAddMatrices(OBJ_tdst_Base *base);
void OBJ_FreeLinks(OBJ_tdst_Extended *ext);
// Creates the extended record with its defaults when missing; returns the old identity word.
uint32_t OBJ_EnsureExtended(OBJ_tdst_GameObject *object);
OBJ_tdst_Collision *OBJ_EnsureCollision(OBJ_tdst_GameObject *object);
// Extended and collision records when missing, then a new detection list (control bit 0x20).
void OBJ_CreateDetectionList(OBJ_tdst_GameObject *object);
// Name map: COL_FreeOverlapList = OBJ_FreeDetectionList.
void OBJ_FreeDetectionList(OBJ_tdst_GameObject *object);
// Collision record when missing, then a new empty collision map.
COL_tdst_ColMap *OBJ_CreateCobMap(OBJ_tdst_GameObject *object);
// Replaces the additional matrices by count zeroed entries (vector references when vectors).
void OBJ_SetAddMatrixCount(OBJ_tdst_GameObject *object, int32_t count, int vectors);
