#include "engine/OBJects/OBJorient.h"

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "sdk/MATHs/MATHmatrix.h"

void OBJ_SetOrientation(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up) {
    MATH_tdst_Vector u = *up;
    // An up vector along the sight fixes no roll: nudge it off the line.
    if (Vec3_IsParallel(sight, &u)) u.x += 0.0001f;
    Matrix_SetSight(object->pst_Matrices, sight, &u);
}

void OBJ_SetBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking) {
    Matrix_SetUpEx(object->pst_Matrices, nullptr, banking, false);
}

void OBJ_SetScale(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale) {
    const MATH_tdst_Vector none{1.0f, 1.0f, 1.0f};
    Matrix_SetScale(object->pst_Matrices, scale ? scale : &none);
    OBJ_ComputeBV(object, 0, OBJ_C_BV_Current);
}

void OBJ_SetScaleAndUpdate(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale) {
    // A zero scale would flatten the matrix past recovery.
    const bool zero = scale && scale->x == 0.0f && scale->y == 0.0f && scale->z == 0.0f;
    OBJ_SetScale(object, zero ? nullptr : scale);
}

void OBJ_SetUniformScale(OBJ_tdst_GameObject *object, float scale) {
    Matrix_SetUniformScale(object->pst_Matrices, scale);
    OBJ_ComputeBV(object, 0, OBJ_C_BV_Current);
}

void OBJ_SetMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) { *object->pst_Matrices = *matrix; }

MATH_tdst_Matrix *OBJ_GetLocalMatrix(OBJ_tdst_GameObject *object) {
    OBJ_tdst_Hierarchy *h =
        (object->ul_IdentityFlags & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_pst_GetHierarchy(object) : nullptr;
    return h ? &h->st_LocalMatrix : nullptr;
}

static void NormalisedRow(const OBJ_tdst_GameObject *object, int row, MATH_tdst_Vector *out) {
    *out = Matrix_GetRow(object->pst_Matrices, row);
    Vec3_NormalizeInPlace(out);
}
void OBJ_GetBankingAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) { NormalisedRow(object, 2, out); }
void OBJ_GetFirstAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) { NormalisedRow(object, 0, out); }
void OBJ_GetSecondAxis(const OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) { NormalisedRow(object, 1, out); }

MATH_tdst_Vector *OBJ_GetInitPosition(OBJ_tdst_GameObject *object) { return &OBJ_GetInitMatrix(object)->T; }

bool OBJ_GetInitSight(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_HasInitialPos)) return false;
    const MATH_tdst_Vector j = Matrix_GetRow(object->pst_Matrices + 1, 1);
    *out = {-j.x, -j.y, -j.z};
    return true;
}
