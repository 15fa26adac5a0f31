// What game objects call in the animation services: the animation record an
// animated object holds in its base record, and the group it belongs to. Not
// built yet: seams that make no record and do nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

void *ANI_CreateAnim(OBJ_tdst_GameObject *object);
void ANI_Free(void *anim);
// Fills the copy's animation record from the source's.
void ANI_Duplicate(OBJ_tdst_GameObject *copy, OBJ_tdst_GameObject *source);
// Back to the start; action 0 when the record has an action kit.
void ANI_Reinit(OBJ_tdst_GameObject *object);
// Grows every action player present to eight channels, or shrinks them to one.
void ANI_SetPlayerChannels(void *anim, int eight, int releaseTracks);
void ANI_SetSecondPlayer(void *anim, int present);
int ANI_HasActionKit(const void *anim);
// Moves the roots of the object's active skeleton by the world-space step (the dynamics move).
void ANI_MoveSkeletonRoots(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *step);
// flags 1: the extra matrix's translation moves by the vector; 2: with a
// pose (ANI_HasPose) the transition player's start pose moves too.
void OBJ_MoveExtraAndPose(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *move, int flags);
// The record's byte that the view-volume test fills with straddle flags; null when none.
unsigned char *ANI_StraddleByte(void *anim);
// The animation record forgets the values it caches (flag 0x10: the first, and
// its handle is released; flag 0x20: the second).
void ANI_ClearCachedValues(void *anim);
// Brings an animated object's extra matrix in line with its current father.
void ANI_AlignToHierarchy(OBJ_tdst_GameObject *object);
// Prepares every track list the object may play: the eight lists of every
// item of every action of its kit, or those of its action player's channels.
void ANI_LinkTrackLists(OBJ_tdst_GameObject *object);
// When an object enters a world: the matrices it borrows from bones are linked,
// and an animated object's skeleton is set up (once).
void OBJ_LinkBorrowedMatrices(OBJ_tdst_GameObject *object);
void OBJ_SetupSkeletonOnce(OBJ_tdst_GameObject *object);

// The object of gizmo g of an animated object's skeleton; null when the
// object has no skeleton or its skeleton has no gizmo g.
OBJ_tdst_GameObject *ANI_GizmoObject(OBJ_tdst_GameObject *object, uint16_t gizmo);

void GRP_Retain(void *group);
void GRP_ObjDetachGroup(OBJ_tdst_GameObject *object);
