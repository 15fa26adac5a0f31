// The animation record of an animated object (identity 0x2) and its players:
// creation, duplication, reset and release; skeletons attached, duplicated,
// borrowed and returned.
#pragma once

#include "engine/animation/ANIstruct.h"

struct WOR_tdst_World;

ANI_tdst_Anim *ANI_Create();
// A zeroed player with eight channels for an object with identity
// 0x10000000, else one.
ACT_tdst_ActionPlayer *ACT_CreatePlayer(const OBJ_tdst_GameObject *object);
// Zeroes the partial player: one channel, action 0xFFFF, item 255.
void ACT_InitPartialPlayer(ACT_tdst_ActionPlayer *player);
// Frees a player's channels (releasing their lists with release) and the record.
void ACT_FreePlayer(ACT_tdst_ActionPlayer *player, int release);
// Creates (present) or frees the partial player (identity 0x800).
void ANI_SetPartialPlayer(ANI_tdst_Anim *anim, int present);
// Every player present grows to eight channels or shrinks to one; the
// channels dropped release their lists with release.
void OBJ_SetPlayerChannels(ANI_tdst_Anim *anim, int eight, int release);

void ANI_Free(ANI_tdst_Anim *anim, int checkpoint);
void ANI_Duplicate(WOR_tdst_World *world, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source);
void ANI_Reset(OBJ_tdst_GameObject *object);
// Name map: ANI_CopyAnimationSetup = ANI_CopyPose.
// Gives object (without a visual) a copy of source's skeleton and shapes;
// with n other than -1 it holds the first pose of source's action n (its
// initial one when the kit borrows).
void ANI_CopyPose(WOR_tdst_World *world, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *source, int n);

// The bones hang from object, are group members and leave the display list.
void ANI_AttachSkeleton(GRP_tdst_Group *skeleton, OBJ_tdst_GameObject *object);
// A bone's vector entries (a skinned bone's) point at the owner's additional
// matrices of their stored indices.
void ANI_LinkBoneMatrices(OBJ_tdst_GameObject *bone, OBJ_tdst_GameObject *owner);
// Copies every bone of the template into the world and into group; fathers
// among the template's bones become the matching copies.
void ANI_DuplicateSkeleton(WOR_tdst_World *world, GRP_tdst_Group *model, GRP_tdst_Group *group);
// Name map: OBJ_GetSkeletonOwner = ANI_GetBoneRoot.
OBJ_tdst_GameObject *ANI_GetBoneRoot(OBJ_tdst_GameObject *object);
// Name map: ANI_ShareSkeleton = ANI_BorrowSkeleton, ANI_RestoreSkeleton = ANI_ReturnSkeleton.
void ANI_BorrowSkeleton(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
void ANI_ReturnSkeleton(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
// The owner's additional matrix i, or null (none, vector entries, out of
// range). Inline: the pose asks for it for every bone and every bone's father.
inline MATH_tdst_Matrix *ANI_AddMatrix(OBJ_tdst_GameObject *owner, int32_t i) {
    if (!owner || !(owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix) ||
        (owner->ul_IdentityFlags & OBJ_C_IdentityFlag_AddMatArePointer) || !owner->pst_Base)
        return nullptr;
    OBJ_tdst_AddMatrices *add = owner->pst_Base->pst_AddMatrices;
    if (!add || !add->p_Entries || i < 0 || i >= add->l_Count) return nullptr;
    return static_cast<MATH_tdst_Matrix *>(add->p_Entries) + i;
}
