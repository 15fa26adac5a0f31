// What game objects, worlds and the event player call in the animation
// services beyond the record itself (ANIanim.h): moves of the references,
// the hierarchy's alignment and gizmos.
#pragma once

#include <cstdint>

#include "engine/animation/ANIanim.h"

struct MATH_tdst_Vector;

// flags 1: the extra matrix's translation moves by the vector; 2: with a
// pose (ANI_HasPose) the transition player's start pose moves too.
constexpr int OBJ_C_MoveExtraAndPose = 3;
void OBJ_MoveExtraAndPose(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *move, int flags);
// An active transition player that is not itself a blend of blends.
bool ANI_HasPose(const ANI_tdst_Anim *anim);
// The record's byte that the view-volume test fills with straddle flags; null when none.
unsigned char *ANI_StraddleByte(ANI_tdst_Anim *anim);
// The record forgets a reference object a script gave it (bit 0x10).
void ANI_ClearCachedValues(ANI_tdst_Anim *anim);
// The extra matrix (and the transition player's) turned by the current father's global.
void ANI_AlignToHierarchy(OBJ_tdst_GameObject *object);
// Name map: ANI_RebaseOnFather = ANI_ReparentExtraMatrix.
// The father of an animated object changes to newFather (null: none): the
// extra matrix (and the transition player's) leave the current father's frame
// for the new one's, so that root motion goes on from where the object is.
void ANI_ReparentExtraMatrix(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *newFather);
// Prepares every track list the object's players hold.
void ANI_LinkTrackLists(OBJ_tdst_GameObject *object);
// The bone at position g of an animated object's skeleton; null when the
// object has no skeleton or it has no bone g.
OBJ_tdst_GameObject *ANI_GizmoObject(OBJ_tdst_GameObject *object, uint16_t gizmo);
