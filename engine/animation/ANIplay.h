// Playing animation players into an object: the root tracks move the object
// against its reference matrix, the other tracks move the bones, and blended
// channels are mixed into one pose.
#pragma once

#include "engine/animation/ANIstruct.h"
#include "engine/animation/GRPgroup.h"

// The global animation state: one set, saved and restored around every entry
// point that plays, so that a pose refresh can nest inside a running play.
struct ANI_tdst_State {
    OBJ_tdst_GameObject *pst_Object;
    ANI_tdst_Anim *pst_Anim;
    ACT_tdst_ActionPlayer *pst_Player;
    ANI_tdst_Channel *pst_Channel;
    MATH_tdst_Matrix *pst_Reference; // receives root motion
    int i_OwnReference; // the player's own reference (else the object's extra matrix, which may move)
    float f_FrameTime;
    MATH_tdst_Vector st_StartPosition;
    MATH_tdst_Vector st_Position;
};
extern ANI_tdst_State ANI_gst_State;

// The bone look-ups below are inline: the passes over a skeleton ask them
// for every bone of every player and channel each frame.
//
// The matrix the root keys write: the local matrix of an object hanging from
// a father, else its global matrix.
inline MATH_tdst_Matrix *ANI_PoseMatrix(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Hierarchy *h = (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(object)
                                                                                      : nullptr;
    return h && h->pst_Father ? &h->st_LocalMatrix : object->pst_Matrices;
}
// The reference matrix root motion is expressed against: the object's extra
// matrix; null without one (root poses are then the object's matrix itself).
MATH_tdst_Matrix *ANI_ReferenceMatrix(OBJ_tdst_GameObject *object);
// The skeleton's bone i (null past the skeleton or on a hole).
inline OBJ_tdst_GameObject *ANI_Bone(const ANI_tdst_Anim *anim, uint32_t i) {
    return anim ? GRP_GetObject(anim->pst_Skeleton, i) : nullptr;
}
// Bones a pose covers: the skeleton's slots, at most 64.
inline uint32_t ANI_PoseBoneCount(const ANI_tdst_Anim *anim) {
    uint32_t n = anim ? GRP_SlotCount(anim->pst_Skeleton) : 0;
    return n < ANI_C_MaxBones ? n : ANI_C_MaxBones;
}

// Plays dt seconds of world time; each channel advances dt x its frequency
// / 60 of track time. 1 when the tracks ran out; out gets the unplayed world
// time then. frozen: the transition player's rules (root tracks held).
int ANI_PlayerPlay(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt,
                   float *out, int frozen);
// The frame time of a player whose tracks were just loaded into a new item
// (state bit 0x01): its channel's own time, else dt.
float ANI_PlayerHeldTime(const ACT_tdst_ActionPlayer *player, float dt);
// Only the root tracks of the transition player, against its own matrix.
int ANI_PlayerPlayRoot(OBJ_tdst_GameObject *object, ANI_tdst_Anim *anim, ACT_tdst_ActionPlayer *player, float dt,
                       float *out);
// The reference matrix that reproduces the object's current placement from
// the player's current root pose.
void ANI_PlayerComputePose(OBJ_tdst_GameObject *object, ACT_tdst_ActionPlayer *player, MATH_tdst_Matrix *out);

// Mixes rotation (shorter-arc slerp) and translation (linear) of src into dst
// by factor; used for roots and bones alike.
void ANI_MixMatrix(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, float factor);
