// Writing poses into skeletons: the players' poses blended into the bones,
// the world's pose pass (owners posed before the objects hanging from their
// bones) and the placement of each bone relative to its owner.
#pragma once

#include "engine/animation/ANIstruct.h"

struct WOR_tdst_World;

// Mixes the active players' poses into the bones: each after the first plays
// its frame and is mixed with 1 minus its blend weight; an active partial
// player plays its frame and is mixed on its bones by its envelope.
void ANI_BlendPlayers(OBJ_tdst_GameObject *object);
// The bones' pose matrices (at most 64) copied into to.
void ANI_KeepPose(const ANI_tdst_Anim *anim, MATH_tdst_Matrix *to);
// The bones' pose matrices put back from a kept pose.
void ANI_RestorePose(const ANI_tdst_Anim *anim, const MATH_tdst_Matrix *from);
// Each bone (only the bones of mask when given) becomes its kept pose in from
// mixed towards its current pose by factor.
void ANI_MixPose(const ANI_tdst_Anim *anim, const MATH_tdst_Matrix *from, float factor, const uint32_t *mask);
// Recomputes the action player's reference into the extra matrix (bit 0x1)
// and the transition player's into its own matrix (bit 0x2).
void ANI_RefreshPose(OBJ_tdst_GameObject *object, int which);
void ANI_WorldPosePass(WOR_tdst_World *world);
// Name map: MDF_PoseHook = ANI_RunPoseHooks.
// Once per pose of an animated object: the bone chains' two-bone pose is
// snapshot and the object's pose script callback runs.
void ANI_RunPoseHooks(OBJ_tdst_GameObject *object);
void ANI_ApplyPose(OBJ_tdst_GameObject *object);
// out = the bone's matrix relative to its owner; with write the bone's global
// matrix follows (unless it keeps its own, control 0x80000000). near: the
// bone table index the father's search starts from (the pose pass gives the
// previous bone's, where a chain's father usually stands).
void OBJ_PlaceBone(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *owner, MATH_tdst_Matrix *out, int write,
                   uint32_t near = 0);
