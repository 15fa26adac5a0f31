// Follower modifiers: secondary motion of objects hanging in a hierarchy,
// applied when their owner is drawn.
//   type 19 MDF_Dangle       trails behind its rest place under its father like
//                            a damped spring, with gravity and wind, kept in a box
//   type 13 MDF_MotionTilt   the third axis tilts against the motion, pulled back to rest
//   type 14 MDF_FollowChain  up to 20 objects of the owner's group follow the first like a tail
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

constexpr uint32_t MDF_C_FollowChainMaxObjects = 20;

struct MDF_tdst_DangleData {
    uint32_t ul_Started;
    float f_Stiffness;
    float f_Damping;
    float f_WindFactor;
    MATH_tdst_Vector st_BoxMin;
    MATH_tdst_Vector st_BoxMax;
    MATH_tdst_Vector st_Gravity;
    MATH_tdst_Vector st_LastRest;
    MATH_tdst_Vector st_Previous;
    MATH_tdst_Vector st_Current;
    MATH_tdst_Vector st_RestOffset;
};

struct MDF_tdst_MotionTiltData {
    OBJ_tdst_GameObject *pst_Father;
    float af_Rate[3];
    MATH_tdst_Vector st_Rest;
};

struct MDF_tdst_FollowChainData {
    OBJ_tdst_GameObject *apst_Object[MDF_C_FollowChainMaxObjects];
    OBJ_tdst_GameObject *pst_First;
    float af_RestLength[MDF_C_FollowChainMaxObjects]; // of links 1 to 19
    uint32_t ul_NbObjects;
    uint32_t aul_Number[MDF_C_FollowChainMaxObjects];
    float f_TurnRate;
    float f_Elasticity;
    float f_TurnRateStep;
};

void MDF_Dangle_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_Dangle_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_Dangle_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_Dangle_Reinit(MDF_tdst_Modifier *modifier);

void MDF_MotionTilt_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
uint32_t MDF_MotionTilt_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_MotionTilt_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_MotionTilt_Reinit(MDF_tdst_Modifier *modifier);

void MDF_FollowChain_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
// Refuses an object count above 20.
uint32_t MDF_FollowChain_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
void MDF_FollowChain_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_FollowChain_Reinit(MDF_tdst_Modifier *modifier);
