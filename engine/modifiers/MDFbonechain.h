// The bone-chain modifier (type 10): up to 50 objects of the owner's group
// hang and swing under gravity from an anchor. Each step (at draw, or in the
// skeleton update for a bone) moves the points' world positions by Verlet
// integration, pulls them back to the segment length along the chain, keeps
// them above a floor, then writes positions and rotations into the point
// objects' world matrices. While the time recorder plays back, the chain only
// follows. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHmatrix.h"

constexpr uint32_t MDF_C_BoneChainMaxPoints = 50;

constexpr uint32_t MDF_C_BoneChain_YUpChain = 0x1;
constexpr uint32_t MDF_C_BoneChain_ResetVelocities = 0x4;
constexpr uint32_t MDF_C_BoneChain_PlaneSpring = 0x8;

struct MDF_tdst_BoneChainData {
    OBJ_tdst_GameObject *pst_Owner;
    OBJ_tdst_GameObject *pst_Anchor;
    uint32_t ul_Flags;
    float f_SegmentLength;
    MATH_tdst_Vector st_Gravity;
    float f_StoredA;
    float f_FloorZ;
    float f_StoredB;
    float f_StoredC;
    MATH_tdst_Vector ast_Accel[MDF_C_BoneChainMaxPoints];
    MATH_tdst_Vector ast_ConstantAccel[MDF_C_BoneChainMaxPoints];
    MATH_tdst_Vector ast_StepAccel[MDF_C_BoneChainMaxPoints];
    uint32_t ul_NbPoints;
    int32_t l_AnchorIndex;
    uint32_t al_PointIndex[MDF_C_BoneChainMaxPoints];
    OBJ_tdst_GameObject *apst_PointObject[MDF_C_BoneChainMaxPoints];
    MATH_tdst_Matrix *apst_PointMatrix[MDF_C_BoneChainMaxPoints];
    MATH_tdst_Vector ast_PrevPos[MDF_C_BoneChainMaxPoints];
    MATH_tdst_Vector st_PlaneNormal;
    MATH_tdst_Vector st_LastOwnerPos;
    int32_t b_Playback;
};

void MDF_BoneChain_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_BoneChain_Apply(MDF_tdst_Modifier *modifier, void *subject);
// Refuses a point count above 50.
uint32_t MDF_BoneChain_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_BoneChain_Reinit(MDF_tdst_Modifier *modifier);

// Script operations; a point object that is not one of the chain's changes nothing.
void MDF_BoneChain_AddWeight(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point, float weight);
// The next step changes the point's velocity by impulse (a still frame counts as a sixtieth).
void MDF_BoneChain_AddImpulse(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point,
                              const MATH_tdst_Vector *impulse);
void MDF_BoneChain_AddWeightAndImpulse(MDF_tdst_BoneChainData *data, OBJ_tdst_GameObject *point,
                                       const MATH_tdst_Vector *impulse, float weight);
void MDF_BoneChain_ClearWeights(MDF_tdst_BoneChainData *data);

// The steps of Apply.
void MDF_BoneChain_ResolvePoints(MDF_tdst_Modifier *modifier);
void MDF_BoneChain_CancelOwnerMotion(MDF_tdst_BoneChainData *data);
void MDF_BoneChain_AccumulateForces(MDF_tdst_BoneChainData *data);
void MDF_BoneChain_PlaneSpring(MDF_tdst_BoneChainData *data);
void MDF_BoneChain_Integrate(MDF_tdst_BoneChainData *data, float dt);
void MDF_BoneChain_SolveLengths(MDF_tdst_BoneChainData *data);
void MDF_BoneChain_OrientObjects(MDF_tdst_BoneChainData *data);
