// Rotations and frames of MATH_tdst_Matrix: set from scratch, applied in place
// and built from sight and up directions.
#include "sdk/MATHs/MATHmatrix.h"

#include "sdk/MATHs/MATHtables.h"

#include <cmath>
#include <initializer_list>

namespace {

struct SinCos {
    float s, c;
};

SinCos Angle(float a) { return {static_cast<float>(std::sin(double(a))), static_cast<float>(std::cos(double(a)))}; }

void Reset(MATH_tdst_Matrix *m, bool reset) {
    m->lType |= MATH_Ci_Rotation;
    if (!reset) return;
    m->Sx = m->Sy = m->Sz = 0.0f;
    m->T = MATH_gst_ZeroVector;
    m->lType &= ~(MATH_Ci_Scale | MATH_Ci_Translation);
}

void SetRows(MATH_tdst_Matrix *m, const MATH_tdst_Vector &i, const MATH_tdst_Vector &j, const MATH_tdst_Vector &k) {
    Matrix_SetRow(m, 0, &i);
    Matrix_SetRow(m, 1, &j);
    Matrix_SetRow(m, 2, &k);
}

// Turns the two components (u, v) of each row: u' = u c - v s, v' = v c + u s.
void TurnComponents(MATH_tdst_Matrix *m, int u, int v, float angle) {
    SinCos a = Angle(angle);
    for (int row = 0; row < 3; row++) {
        float *r = &m->Ix + row * 4;
        float ru = r[u], rv = r[v];
        r[u] = ru * a.c - rv * a.s;
        r[v] = rv * a.c + ru * a.s;
    }
    m->lType |= MATH_Ci_Rotation;
}

// Mixes rows p and q: p' = p c + q s, q' = q c - p s.
void TurnRows(MATH_tdst_Matrix *m, int p, int q, float angle) {
    SinCos a = Angle(angle);
    MATH_tdst_Vector rp = Matrix_GetRow(m, p), rq = Matrix_GetRow(m, q), np, nq;
    np = {rp.x * a.c + rq.x * a.s, rp.y * a.c + rq.y * a.s, rp.z * a.c + rq.z * a.s};
    nq = {rq.x * a.c - rp.x * a.s, rq.y * a.c - rp.y * a.s, rq.z * a.c - rp.z * a.s};
    Matrix_SetRow(m, p, &np);
    Matrix_SetRow(m, q, &nq);
    m->lType |= MATH_Ci_Rotation;
}

bool AllBelow(const MATH_tdst_Vector &v, float bound) {
    return std::fabs(v.x) < bound && std::fabs(v.y) < bound && std::fabs(v.z) < bound;
}

MATH_tdst_Vector Normalized(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector n;
    Vec3_Normalize(&n, &v);
    return n;
}

MATH_tdst_Vector Cross(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    MATH_tdst_Vector c;
    Vec3_Cross(&c, &a, &b);
    return c;
}

// The direction opposite to sight, of unit length.
MATH_tdst_Vector Backward(const MATH_tdst_Vector *sight) {
    MATH_tdst_Vector j;
    Vec3_ScaledCopy(&j, sight, -1.0f / Vec3_Length(sight));
    return j;
}

// Builds two rows from the kept row (which is first replaced by fallback when
// null) and normalises all three: second = kept x other, third = second x kept.
void OrthonormalizeKeep(MATH_tdst_Matrix *m, int kept, const MATH_tdst_Vector &fallback, bool reset) {
    int next = (kept + 1) % 3, last = (kept + 2) % 3;
    MATH_tdst_Vector k = Matrix_GetRow(m, kept);
    if (Vec3_IsNull(&k)) k = fallback;
    MATH_tdst_Vector n = Matrix_GetRow(m, next);
    MATH_tdst_Vector l = Cross(k, n);
    n = Cross(l, k);
    k = Normalized(k);
    n = Normalized(n);
    l = Normalized(l);
    Matrix_SetRow(m, kept, &k);
    Matrix_SetRow(m, next, &n);
    Matrix_SetRow(m, last, &l);
    Reset(m, reset);
}

} // namespace

void Matrix_RotationAroundPoint(MATH_tdst_Matrix *m, const MATH_tdst_Vector *point, const MATH_tdst_Vector *axis,
                                float angle, MATH_tdst_Quaternion *q, bool resetScale) {
    Matrix_FromAxisAngle(m, axis, angle, q, false);
    if (resetScale) {
        m->Sx = m->Sy = m->Sz = 0.0f;
        m->lType &= ~MATH_Ci_Scale;
    }
    MATH_tdst_Vector turned;
    Matrix_TransformVector(&turned, m, point);
    Vec3_Sub(&m->T, point, &turned);
    m->lType |= MATH_Ci_Translation | MATH_Ci_Rotation;
}

void Matrix_SetRotationX(MATH_tdst_Matrix *m, float angle, bool reset) {
    SinCos a = Angle(angle);
    SetRows(m, {1, 0, 0}, {0, a.c, a.s}, {0, -a.s, a.c});
    Reset(m, reset);
}

void Matrix_SetRotationY(MATH_tdst_Matrix *m, float angle, bool reset) {
    SinCos a = Angle(angle);
    SetRows(m, {a.c, 0, -a.s}, {0, 1, 0}, {a.s, 0, a.c});
    Reset(m, reset);
}

void Matrix_SetRotationZ(MATH_tdst_Matrix *m, float angle, bool reset) {
    SinCos a = Angle(angle);
    SetRows(m, {a.c, a.s, 0}, {-a.s, a.c, 0}, {0, 0, 1});
    Reset(m, reset);
}

void Matrix_RotateParentX(MATH_tdst_Matrix *m, float angle) { TurnComponents(m, 1, 2, angle); }
// z' = z c - x s and x' = x c + z s: the same turn with the components swapped.
void Matrix_RotateParentY(MATH_tdst_Matrix *m, float angle) { TurnComponents(m, 2, 0, angle); }
void Matrix_RotateZ(MATH_tdst_Matrix *m, float angle) { TurnComponents(m, 0, 1, angle); }
void Matrix_RotateX(MATH_tdst_Matrix *m, float angle) { TurnRows(m, 1, 2, angle); }
// I' = I c - K s and K' = K c + I s: the rows swapped.
void Matrix_RotateY(MATH_tdst_Matrix *m, float angle) { TurnRows(m, 2, 0, angle); }
void Matrix_RotateLocalZ(MATH_tdst_Matrix *m, float angle) { TurnRows(m, 0, 1, angle); }

void Matrix_SetSightEx(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up, bool reset) {
    MATH_tdst_Vector j = Backward(sight), i;
    if (up) {
        MATH_tdst_Vector u = Normalized(*up);
        i = Cross(j, u);
        // An up along the sight is nudged off the line: along x when that
        // helps, along y for a line that x alone cannot leave.
        for (float MATH_tdst_Vector::*axis : {&MATH_tdst_Vector::x, &MATH_tdst_Vector::y}) {
            if (!AllBelow(Cross(*sight, u), 1e-9f)) break;
            u.*axis += 0.0001f;
            i = Cross(j, u);
        }
    } else {
        i = Cross(j, Matrix_GetRow(m, 2));
    }
    i = Normalized(i);
    SetRows(m, i, j, Cross(i, j));
    Reset(m, reset);
}

void Matrix_SetSight(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up) {
    Matrix_SetSightEx(m, sight, up, false);
}

void Matrix_SetUpEx(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up, bool reset) {
    MATH_tdst_Vector k = Normalized(*up);
    MATH_tdst_Vector j = sight ? Backward(sight) : Matrix_GetRow(m, 1);
    MATH_tdst_Vector i = Cross(j, k);
    // A sight along up is moved off the line: along x, or along y when up lies along x.
    for (float MATH_tdst_Vector::*axis : {&MATH_tdst_Vector::x, &MATH_tdst_Vector::y}) {
        if (!AllBelow(i, 1e-7f)) break;
        j.*axis += 1.0f;
        i = Cross(j, k);
    }
    i = Normalized(i);
    SetRows(m, i, Cross(k, i), k);
    Reset(m, reset);
}

void Matrix_SetUp(MATH_tdst_Matrix *m, const MATH_tdst_Vector *sight, const MATH_tdst_Vector *up) {
    Matrix_SetUpEx(m, sight, up, false);
}

void Matrix_OrthonormalizeKeepX(MATH_tdst_Matrix *m, bool reset) { OrthonormalizeKeep(m, 0, MATH_gst_BaseVectorI, reset); }
void Matrix_OrthonormalizeKeepY(MATH_tdst_Matrix *m, bool reset) { OrthonormalizeKeep(m, 1, MATH_gst_BaseVectorJ, reset); }
void Matrix_OrthonormalizeKeepZ(MATH_tdst_Matrix *m, bool reset) { OrthonormalizeKeep(m, 2, MATH_gst_BaseVectorK, reset); }

void Matrix_Orthonormalize(MATH_tdst_Matrix *m) {
    MATH_tdst_Vector i = Normalized(Matrix_GetRow(m, 0));
    MATH_tdst_Vector j = Normalized(Cross(Matrix_GetRow(m, 2), i));
    MATH_tdst_Vector k = Normalized(Cross(i, j));
    SetRows(m, i, j, k);
}
