// Two-bone IK modifiers: a limb of two bones (upper bone, middle joint, end)
// bent so that the end reaches a target; the middle joint goes where a sphere
// around the upper bone meets a sphere around the end, on the side of its
// bending axis. Both are applied at draw (and in the skeleton update).
//   type 3  MDF_TwoBoneIK  on the middle joint; upper bone and target named by
//                          archive key or by number in the modifier's group
//   type 25 MDF_ChainIK    on the end bone; middle joint and upper bone are its
//                          father and grandfather (also driven by teleports and
//                          the skeleton update's pose snapshot)
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

// Type 3 flags.
constexpr uint32_t MDF_C_TwoBoneIK_GroupNumbers = 0x10;
constexpr uint32_t MDF_C_TwoBoneIK_InitialLengths = 0x20;
constexpr uint32_t MDF_C_TwoBoneIK_LengthsTaken = 0x40;

// The stored word of each object is a key or (flag 0x10) a group number: the
// number and the object are kept apart.
struct MDF_tdst_TwoBoneIKData {
    OBJ_tdst_GameObject *pst_Upper;
    OBJ_tdst_GameObject *pst_Target;
    float f_UpperLength;
    float f_LowerLength;
    OBJ_tdst_GameObject *pst_Third;
    uint32_t ul_Flags;
    uint32_t ul_UpperNumber;
    uint32_t ul_TargetNumber;
    uint32_t ul_ThirdNumber;
};

struct MDF_tdst_ChainIKData {
    uint32_t ul_Mode;
    float f_ReachFactor;
    OBJ_tdst_GameObject *pst_Upper;
    OBJ_tdst_GameObject *pst_Middle;
    OBJ_tdst_GameObject *pst_End;
    float f_UpperLength;
    float f_LowerLength;
    MATH_tdst_Matrix st_UpperPose;
    MATH_tdst_Matrix st_MiddlePose;
    MATH_tdst_Matrix st_EndPose;
};

void MDF_TwoBoneIK_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_TwoBoneIK_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_TwoBoneIK_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_TwoBoneIK_Reinit(MDF_tdst_Modifier *modifier);

void MDF_ChainIK_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_ChainIK_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_ChainIK_Apply(MDF_tdst_Modifier *modifier, void *subject);
// End = the object, middle its father, upper the middle's father, lengths
// from their initial local translations.
void MDF_ChainIK_Bind(OBJ_tdst_GameObject *end, MDF_tdst_ChainIKData *data);
void MDF_ChainIK_Solve(MDF_tdst_ChainIKData *data);
// For every object of the skeleton: each type-25 chain is bound when
// incomplete, else its three current matrices are kept as its pose.
void MDF_ChainIK_SnapshotSkeleton(OBJ_tdst_GameObject *object, GRP_tdst_Group *skeleton);
