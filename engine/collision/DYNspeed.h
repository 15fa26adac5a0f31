// Speed accessors of a dynamics record, shared by the dynamics pass, the
// collision pass and the script built-ins. Speed = f_InvMass x st_Momentum.
#pragma once

#include "engine/collision/DYNstruct.h"

struct OBJ_tdst_GameObject;

// The object's dynamics record; null without a base record or without dynamics.
DYN_tdst_Dynamics *AI_EvalFunc_DYNGet_C(OBJ_tdst_GameObject *object);
void AI_DYNSpeedVectorGet(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *speed);
// Name map: DYN_SetSpeed = AI_DYNSpeedVectorSet.
void AI_DYNSpeedVectorSet(DYN_tdst_Dynamics *dyn, const MATH_tdst_Vector *speed);
// Scales the momentum so that the speed has the length; a zero momentum stays.
void AI_DYNSpeedNormSet(DYN_tdst_Dynamics *dyn, float length);

// The normalised gravity of the forces sub-record, or false when there is none to use.
bool DYN_GravityDirection(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *out);
