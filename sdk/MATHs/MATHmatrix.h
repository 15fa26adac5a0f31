// MATH_tdst_Matrix: the engine's one transform type.
//
// Rows are vectors: a point p becomes p.x I + p.y J + p.z K (each term first
// multiplied by Sx, Sy or Sz when the scale flag is set) plus T. The rows hold
// no scale; the scale lives in its own column. The type word records which
// parts are present (2 translation, 4 rotation, 8 scale; a 3x3 part is present
// when a bit of 0x3C is set) and a clear flag means the part counts as absent
// whatever its numbers are; products and transforms use it to skip work.
// Operations that build a matrix keep w = 1 and the scale column at 0 while the
// scale flag is clear. Every function is a pure computation on caller memory.
#pragma once

#include "sdk/MATHs/MATHvector.h"

#include <cstdint>

struct MATH_tdst_Quaternion;

struct MATH_tdst_Matrix {
    float Ix, Iy, Iz, Sx;
    float Jx, Jy, Jz, Sy;
    float Kx, Ky, Kz, Sz;
    MATH_tdst_Vector T;
    float w;
    uint32_t lType;
};
static_assert(sizeof(MATH_tdst_Matrix) == 68);

constexpr uint32_t MATH_Ci_Translation = 2;
constexpr uint32_t MATH_Ci_Rotation = 4;
constexpr uint32_t MATH_Ci_Scale = 8;
constexpr uint32_t MATH_Ci_Has33 = 0x3C;

// Row 0 to 2 (I, J, K) as a vector, without its scale.
inline MATH_tdst_Vector Matrix_GetRow(const MATH_tdst_Matrix *m, int row) {
    const float *r = &m->Ix + row * 4;
    return {r[0], r[1], r[2]};
}
inline void Matrix_SetRow(MATH_tdst_Matrix *m, int row, const MATH_tdst_Vector *v) {
    float *r = &m->Ix + row * 4;
    r[0] = v->x;
    r[1] = v->y;
    r[2] = v->z;
}

// Building, copying and the type word.
void Matrix_Build(MATH_tdst_Matrix *m, const MATH_tdst_Vector *i, const MATH_tdst_Vector *j, const MATH_tdst_Vector *k,
                  const MATH_tdst_Vector *t, const MATH_tdst_Vector *scale, uint32_t type);
// Copies the whole matrix, type word included.
void Matrix_Copy(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src);
// Identity rotation, scale column and translation 0, w 1, bits 0x3C cleared.
MATH_tdst_Matrix *Matrix_SetIdentity(MATH_tdst_Matrix *m);
// Copies the nine rotation numbers; adds flag 4 when src has it (never clears it).
void Matrix_CopyRotation(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src);
// Name map: Matrix_FromRotation = Matrix_CopyRotationOnly.
// Copies the nine rotation numbers and zeroes the scale column and T; flags 2
// and 8 cleared, 4 set.
void Matrix_CopyRotationOnly(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src);
// The type word the contents call for. Snaps rows within 1e-4 of the axes to
// the exact identity or else orthonormalizes the 3x3 part; m's type word is left.
uint32_t Matrix_ComputeType(MATH_tdst_Matrix *m);
bool Matrix_IsTypeCorrect(MATH_tdst_Matrix *m);
void Matrix_UpdateType(MATH_tdst_Matrix *m);

// Scale.
void Matrix_GetScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m);
// A scale within 1e-4 of (1, 1, 1) or (0, 0, 0) clears the scale flag.
void Matrix_SetScale(MATH_tdst_Matrix *m, const MATH_tdst_Vector *scale);
void Matrix_SetUniformScale(MATH_tdst_Matrix *m, float scale);
float Matrix_GetMaxScale(const MATH_tdst_Matrix *m);
// A plain 4x4 transform: rows multiplied by the scale, scale flag cleared.
// dst may be src.
void Matrix_ApplyScale(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src);
void Matrix_ScaleRows(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, const MATH_tdst_Vector *scale);
void Matrix_Scale33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src, float factor);
// The row lengths, rounded to 4 decimals.
void Matrix_ExtractScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m);

// Rotations set from scratch: flag 4 set; reset also zeroes the scale column
// and T and clears flags 8 and 2.
void Matrix_FromAxisAngle(MATH_tdst_Matrix *m, const MATH_tdst_Vector *axis, float angle, MATH_tdst_Quaternion *q,
                          bool reset);
// A rotation about the axis through point; the point stays in place.
void Matrix_RotationAroundPoint(MATH_tdst_Matrix *m, const MATH_tdst_Vector *point, const MATH_tdst_Vector *axis,
                                float angle, MATH_tdst_Quaternion *q, bool resetScale);
void Matrix_SetRotationX(MATH_tdst_Matrix *m, float angle, bool reset);
void Matrix_SetRotationY(MATH_tdst_Matrix *m, float angle, bool reset);
void Matrix_SetRotationZ(MATH_tdst_Matrix *m, float angle, bool reset);

// Name map: Matrix_RotateWorldX = Matrix_RotateParentX, Matrix_RotateWorldY = Matrix_RotateParentY.
// Rotations applied in place (flag 4 set, scale and T kept): about the
// parent's axes, then about the matrix's own axes.
void Matrix_RotateParentX(MATH_tdst_Matrix *m, float angle);
void Matrix_RotateParentY(MATH_tdst_Matrix *m, float angle);
void Matrix_RotateZ(MATH_tdst_Matrix *m, float angle);
void Matrix_RotateX(MATH_tdst_Matrix *m, float angle);
void Matrix_RotateY(MATH_tdst_Matrix *m, float angle);
void Matrix_RotateLocalZ(MATH_tdst_Matrix *m, float angle);

// Frames from directions (flag 4 set; reset as above). J looks against the
// sight, K is up.
void Matrix_SetSightEx(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up, bool reset);
// Name map: Matrix_FromSight = Matrix_SetSight.
void Matrix_SetSight(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up);
void Matrix_SetUpEx(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up, bool reset);
void Matrix_SetUp(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up);
void Matrix_OrthonormalizeKeepX(MATH_tdst_Matrix *m, bool reset);
void Matrix_OrthonormalizeKeepY(MATH_tdst_Matrix *m, bool reset);
void Matrix_OrthonormalizeKeepZ(MATH_tdst_Matrix *m, bool reset);
// Keeps the direction of I; the type word is not changed.
void Matrix_Orthonormalize(MATH_tdst_Matrix *m);

// Products and transforms. Matrix_Mul applies a first, then b; dst must differ
// from a and b.
void Matrix_Mul(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b);
void Matrix_Mul33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, bool setFlag);
// out may be v.
void Matrix_TransformVector(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v);
void Matrix_TransformVectorNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v);
inline void Matrix_TransformDirection(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v) {
    Matrix_TransformVectorNoScale(out, m, v);
}
void Matrix_TransformVertex(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p);
void Matrix_TransformVertexNoScale(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p);
// Exact when the scale is absent or uniform; dst must differ from m.
void Matrix_Invert(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *m);
void Matrix_InvTransformVector(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *v);
void Matrix_InvTransformVertex(MATH_tdst_Vector *out, const MATH_tdst_Matrix *m, const MATH_tdst_Vector *p);
void Matrix_Transpose33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *m);
void Matrix_Transpose33InPlace(MATH_tdst_Matrix *m);
// The general inverse of the 3x3 part (no test for a zero determinant); dst
// must differ from src.
void Matrix_Invert33(MATH_tdst_Matrix *dst, const MATH_tdst_Matrix *src);
