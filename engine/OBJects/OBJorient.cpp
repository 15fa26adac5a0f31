/*
 * Works on the matrix block behind pst_Matrices: entry 0 is the live global matrix, and entry 1 is
 * the initial one when the identity flag says it exists. The orientation and scale setters edit
 * entry 0 in place, and the scale setters then recompute the current bounding volume, which the
 * other setters leave as it is. Getters copy out, except those that return a pointer straight into
 * the object's own matrices.
 */
#include "engine/OBJects/OBJorient.h"

#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJaccess.h"
#include "sdk/MATHs/MATHmatrix.h"

MATH_tdst_Matrix *OBJ_SetSightBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *sight,
                                      const MATH_tdst_Vector *banking) {
    Matrix_SetSight(object->pst_Matrices, sight, banking);
    return object->pst_Matrices;
}

void OBJ_SetBanking(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *banking) {
    Matrix_SetUpEx(object->pst_Matrices, nullptr, banking, false);
}

void OBJ_SetScale(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *scale) {
    const MATH_tdst_Vector none{1.0f, 1.0f, 1.0f};
    Matrix_SetScale(object->pst_Matrices, scale ? scale : &none);
    OBJ_ComputeBV(object, 0, OBJ_C_BV_Current);
}

// Only a vector with all three components zero is replaced: (0, 0, 2) goes through unchanged.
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

void OBJ_GetMatrix(const OBJ_tdst_GameObject *object, MATH_tdst_Matrix *out) { *out = *object->pst_Matrices; }

void OBJ_SetInitMatrix(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    const uint32_t id = object->ul_IdentityFlags;
    // Without the flag the block has no initial entry, so entry 1 would be the extra matrix or lie
    // past the end.
    if (!(id & OBJ_C_IdentityFlag_HasInitialPos)) return;
    // The matrix may be one of the block's own.
    const MATH_tdst_Matrix global = *matrix;
    MATH_tdst_Matrix *init = object->pst_Matrices + 1;
    *init = global;
    if (MATH_tdst_Matrix *extra = OBJ_GetExtraMatrix(object)) *extra = global;
    OBJ_tdst_GameObject *father = (id & OBJ_C_IdentityFlag_Hierarchy) ? OBJ_GetInitialFather(object) : nullptr;
    if (!father) return;
    MATH_tdst_Matrix inverse;
    // Inverse of the local times father product in OBJ_RestoreInitMatrix: with a father only
    // translated to (10, 0, 0), a global position of (12, 0, 0) is stored as (2, 0, 0).
    Matrix_Invert(&inverse, father->pst_Matrices);
    Matrix_Mul(init, &global, &inverse);
}

void MATRIX_SetKeepPrevious(MATH_tdst_Matrix *pair, const MATH_tdst_Matrix *matrix, bool translationOnly) {
    // Copied first because matrix may point into the pair: the shift below would overwrite a
    // source that is pair[1].
    const MATH_tdst_Matrix next = *matrix;
    pair[1] = pair[0];
    if (!translationOnly) {
        pair[0] = next;
        return;
    }
    pair[0].T = next.T;
    pair[0].lType |= MATH_Ci_Translation;
}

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
    // Read as stored, without normalising; under an initial father the entry is relative to that
    // father, and so is this sight.
    const MATH_tdst_Vector j = Matrix_GetRow(object->pst_Matrices + 1, 1);
    *out = {-j.x, -j.y, -j.z};
    return true;
}
