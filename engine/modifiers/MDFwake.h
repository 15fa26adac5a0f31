// The wake modifier (type 24): its owner disturbs the water surfaces.
//
// At draw time (Apply), once its point arrays exist (made by the first
// Unapply), the modifier measures how far its contact points moved since the
// last frame and hands points and strengths to MDF_Water_AddRipples: three
// points around an animated owner with dynamics and a skeleton, else one (the
// contact point of a rigid body, its reference point moved down along its most
// vertical axis, or the position). A random mode sends a random disturbance
// at a fixed period instead. The stored form names three objects the type
// does not use; they are queued so that they load. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"
#include "sdk/MATHs/MATHvector.h"

struct MDF_tdst_WakeData {
    uint32_t b_Ready;
    float f_Strength;
    uint32_t ul_NbPoints;
    MATH_tdst_Vector *dst_Points; // last frame's world positions
    float *df_Strengths;
    uint32_t b_RandomMode;
    float f_RandomAmplitude;
    float f_RandomPeriod;
    float f_RandomTimer;
    OBJ_tdst_GameObject *apst_Keyed[3]; // the stored objects, loaded and not used
};

void MDF_Wake_Create(OBJ_tdst_GameObject *owner, MDF_tdst_Modifier *modifier, void *source);
void MDF_Wake_Destroy(MDF_tdst_Modifier *modifier);
void MDF_Wake_Apply(MDF_tdst_Modifier *modifier, void *subject);
void MDF_Wake_Unapply(MDF_tdst_Modifier *modifier, void *subject);
uint32_t MDF_Wake_Load(MDF_tdst_Modifier *modifier, LOA_tdst_Cursor *cursor);
// The contact point of an owner whose dynamics have a rigid body (world space).
MATH_tdst_Vector MDF_Wake_ContactPoint(const OBJ_tdst_GameObject *owner);
