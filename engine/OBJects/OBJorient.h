// Setting an object's orientation, scale and whole matrix, and reading and
// setting its initial placement: the matrix services the script built-ins and other
// subsystems share. They work on the global matrix as it stands; callers in
// a hierarchy recompute the local matrix afterwards. Engine thread only.
#pragma once

#include "engine/OBJects/OBJstruct.h"

// Second axis = minus the normalised sight, third from the banking (up)
// vector, first their cross product (an up along the sight is nudged off the
// line); the global matrix it built. The scripts' turn and turn-to-object
// name it OBJ_SetOrientation.
MATH_tdst_Matrix *OBJ_SetSightBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                      const MATH_tdst_Vector *banking);
inline constexpr auto &OBJ_SetOrientation = OBJ_SetSightBanking;
// OBJ_SetSightAndBanking keeping the current sight.
void OBJ_SetBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking);
// The matrix scale (none for (1, 1, 1) or null, or within 0.0001 of 1.0), then the bounding volume.
void OBJ_SetScale(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale);
void OBJ_SetUniformScale(OBJ_tdst_GameObject *object, float scale);
// Name map: OBJ_SetPositionAndUpdate = OBJ_SetScaleAndUpdate.
// The scripts' scale with its update: OBJ_SetScale, a zero vector also taken as no scale.
void OBJ_SetScaleAndUpdate(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale);
void OBJ_SetMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
// A copy of the global matrix into out.
void OBJ_GetMatrix(const OBJ_tdst_GameObject *object, MATH_tdst_Matrix *out);
// Only with identity 0x10000: the initial matrix takes the matrix (a global
// one), and so does the extra matrix (identity 0x4000000); under an initial
// father the initial matrix is then kept relative to that father's global
// matrix, as the reset reads it.
void OBJ_SetInitMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
// For a pair of matrices kept as (current, previous): the current one becomes
// the previous, then takes the matrix, or only its translation (marking it
// translated).
void MATRIX_SetKeepPrevious(MATH_tdst_Matrix *pair, const MATH_tdst_Matrix *matrix, bool translationOnly);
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
