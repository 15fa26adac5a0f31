// Making, initialising and freeing dynamics records and their sub-records.
#pragma once

#include "engine/collision/DYNstruct.h"

struct OBJ_tdst_GameObject;

DYN_tdst_Dynamics *DYN_Alloc();
void DYN_Init(DYN_tdst_Dynamics *dyn, uint32_t flags, float mass, float speedLimit, float gravitySpeedLimit,
              const MATH_tdst_Vector *speed, MATH_tdst_Vector *position);
// Makes the sub-records of newly set flags and frees those of newly cleared ones.
void DYN_SetFlags(DYN_tdst_Dynamics *dyn, uint32_t flags, uint32_t oldFlags);
void DYN_Free(DYN_tdst_Dynamics *dyn);
// A record with the defaults (active, no force source, mass 1, no limits) on the object's translation.
DYN_tdst_Dynamics *DYN_Create(OBJ_tdst_GameObject *object);
// Gives the object's record the defaults again.
void DYN_Reinit(OBJ_tdst_GameObject *object);

void DYN_ForcesInit(DYN_tdst_Forces *forces, const MATH_tdst_Vector *gravity, const MATH_tdst_Vector *forceB,
                    const MATH_tdst_Vector *forceC, const MATH_tdst_Vector *friction);
DYN_tdst_Bounce *DYN_CreateFactors();
// Bounce 0, slide 1, slope limits 1 and 1.
void DYN_InitFactors(DYN_tdst_Bounce *bounce);
DYN_tdst_Rotation *DYN_RotationAlloc();
void DYN_RotationInit(DYN_tdst_Rotation *rotation);
DYN_tdst_Constraint *DYN_ConstraintAlloc();
void DYN_ConstraintInit(DYN_tdst_Constraint *constraint);
void DYN_ConstraintSet(DYN_tdst_Constraint *constraint, uint8_t type, const MATH_tdst_Vector *a,
                       const MATH_tdst_Vector *b, const MATH_tdst_Vector *c, float param);
