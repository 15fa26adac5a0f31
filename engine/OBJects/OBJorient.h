// Setting an object's orientation, scale and whole matrix, and reading its
// initial placement: the matrix services the script built-ins and other
// subsystems share. They work on the global matrix as it stands; callers in
// a hierarchy recompute the local matrix afterwards. Engine thread only.
#pragma once

#include "engine/OBJects/OBJstruct.h"

// Second axis = minus the normalised sight, third from the up vector, first their cross product.
void OBJ_SetOrientation(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up);
// OBJ_SetSightAndBanking keeping the current sight.
void OBJ_SetBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking);
// The matrix scale (none for (1, 1, 1) or null, or within 0.0001 of 1.0), then the bounding volume.
void OBJ_SetScale(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale);
void OBJ_SetUniformScale(OBJ_tdst_GameObject *object, float scale);
// Name map: OBJ_SetPositionAndUpdate = OBJ_SetScaleAndUpdate.
// The scripts' scale with its update: OBJ_SetScale, a zero vector also taken as no scale.
void OBJ_SetScaleAndUpdate(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale);
void OBJ_SetMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
// The hierarchy record's local matrix, null without identity 0x400000.
MATH_tdst_Matrix *OBJ_GetLocalMatrix(OBJ_tdst_GameObject *object);
// Name map: OBJ_GetAxisFirst = OBJ_GetFirstAxis, OBJ_GetAxisThird = OBJ_GetBankingAxis.
// The third (banking) and the first axis, normalised.
void OBJ_GetBankingAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void OBJ_GetFirstAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The remaining (second) axis, normalised: minus the sight.
void OBJ_GetSecondAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The initial matrix's translation (the matrix's without one).
MATH_tdst_Vector *OBJ_GetInitPosition(OBJ_tdst_GameObject *object);
// Minus the initial matrix's second axis; false (out not written) without one.
bool OBJ_GetInitSight(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
