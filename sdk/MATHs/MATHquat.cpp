/*
 * Converts rotations between quaternions and matrix rows and interpolates between them. A
 * quaternion slerp has two stages: ShortArc turns the cosine of a pair into an angle and 1 / sin,
 * then SlerpCore blends with those two numbers, so a caller can keep the first result and repeat
 * only the second. The set-up may negate q1 in the caller's memory, and the blend must read that
 * changed q1. Matrix_Interpolate keeps both stages' input in g_cache, while Vec3_Slerp turns a
 * vector with an axis-angle matrix instead.
 */
#include "sdk/MATHs/MATHquat.h"

#include "sdk/MATHs/MATHtables.h"

#include <cmath>

namespace {

// The process-wide cache of Matrix_Interpolate.
struct InterpolationCache {
    MATH_tdst_Quaternion q0, q1;
    float f_Angle;
    float f_InvSin;
};
// Starts zeroed: until a first recompute the angle is 0 and q0 all zeros, which
// Matrix_SetRotationRows turns into identity rows.
InterpolationCache g_cache;

float Dot(const MATH_tdst_Quaternion *a, const MATH_tdst_Quaternion *b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

void Negate(MATH_tdst_Quaternion *q) { *q = {-q->x, -q->y, -q->z, -q->w}; }

void ScaleQuat(MATH_tdst_Quaternion *q, float s) { *q = {q->x * s, q->y * s, q->z * s, q->w * s}; }

bool IsNearNull(const MATH_tdst_Vector &v, float bound) {
    return std::fabs(v.x) < bound && std::fabs(v.y) < bound && std::fabs(v.z) < bound;
}

// The shorter-arc angle and 1 / sin(angle) for a pair whose cosine is c
// (taken the other way round when negative); none for a pair this close.
// It and SlerpCore are inlined into every slerp: a call more would slow the
// slerps every pose and blend makes.
[[gnu::always_inline]] inline void ShortArc(float c, float *angle, float *invSin) {
    if (c < 0.0f) c = -c;
    // Rounding can lift the dot product of two unit quaternions just above 1, where acos gives
    // NaN.
    if (c > 1.0f) c = 1.0f;
    // Near 1 the root goes to 0 and its inverse to infinity, so angle 0 marks the pair as
    // coincident.
    if (std::fabs(c - 1.0f) > 1e-7f) {
        *angle = std::acos(c);
        *invSin = 1.0f / std::sqrt(1.0f - c * c);
    } else {
        *angle = *invSin = 0.0f;
    }
}

[[gnu::always_inline]] inline void SlerpCore(MATH_tdst_Quaternion *out, float t, const MATH_tdst_Quaternion *q0,
                                             const MATH_tdst_Quaternion *q1, float angle, float invSin) {
    if (angle == 0.0f) {
        *out = *q0;
        return;
    }
    // The weights for t = 0.5 and an angle of 60 degrees are both 0.5 x 1.1547 = 0.577. The four
    // sums are complete before out is written, so out may be q0 or q1.
    float k0 = std::sin((1.0f - t) * angle) * invSin, k1 = std::sin(t * angle) * invSin;
    *out = {q0->x * k0 + q1->x * k1, q0->y * k0 + q1->y * k1, q0->z * k0 + q1->z * k1, q0->w * k0 + q1->w * k1};
    ScaleQuat(out, Quat_InverseLength(out));
}

} // namespace

// Needs a unit q, as nothing here normalises it. A quarter turn about z, (0, 0, 0.7071, 0.7071),
// gives I = (0, 1, 0) and J = (-1, 0, 0).
void Matrix_SetRotationRows(MATH_tdst_Matrix *m, const MATH_tdst_Quaternion *q) {
    float x = q->x, y = q->y, z = q->z, w = q->w;
    m->Ix = 1.0f - 2.0f * (y * y + z * z);
    m->Iy = 2.0f * (x * y + z * w);
    m->Iz = 2.0f * (x * z - y * w);
    m->Jx = 2.0f * (x * y - z * w);
    m->Jy = 1.0f - 2.0f * (x * x + z * z);
    m->Jz = 2.0f * (y * z + x * w);
    m->Kx = 2.0f * (x * z + y * w);
    m->Ky = 2.0f * (y * z - x * w);
    m->Kz = 1.0f - 2.0f * (x * x + y * y);
}

// An all-zero q gives infinity.
float Quat_InverseLength(const MATH_tdst_Quaternion *q) { return 1.0f / std::sqrt(Dot(q, q)); }

void Matrix_FromQuat(MATH_tdst_Matrix *m, const MATH_tdst_Quaternion *q) {
    Matrix_SetRotationRows(m, q);
    m->Sx = m->Sy = m->Sz = 0.0f;
    m->lType = (m->lType & ~MATH_Ci_Scale) | MATH_Ci_Rotation;
}

// The axis must have unit length. Without reset the scale column, T and their flags survive,
// unlike in Matrix_FromQuat, which drops the scale.
void Matrix_FromAxisAngle(MATH_tdst_Matrix *m, const MATH_tdst_Vector *axis, float angle, MATH_tdst_Quaternion *q,
                          bool reset) {
    float half = angle * 0.5f;
    float s = static_cast<float>(std::sin(double(half))), c = static_cast<float>(std::cos(double(half)));
    MATH_tdst_Quaternion rotation = {axis->x * s, axis->y * s, axis->z * s, c};
    if (q) *q = rotation;
    Matrix_SetRotationRows(m, &rotation);
    m->lType |= MATH_Ci_Rotation;
    if (!reset) return;
    m->Sx = m->Sy = m->Sz = 0.0f;
    m->T = MATH_gst_ZeroVector;
    m->lType &= ~(MATH_Ci_Scale | MATH_Ci_Translation);
}

void Quat_FromMatrix(MATH_tdst_Quaternion *q, const MATH_tdst_Matrix *m) {
    float d0 = m->Ix, d1 = m->Jy, d2 = m->Kz;
    float trace = d0 + d1 + d2;
    // For a rotation the trace is 4w² - 1, so s is 2w and differences such as Jz - Ky = 4xw yield
    // x, y and z. A positive trace means w is above 0.5, which keeps the divisor well away from 0.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        float f = 0.5f / s;
        *q = {(m->Jz - m->Ky) * f, (m->Kx - m->Iz) * f, (m->Iy - m->Jx) * f, s * 0.5f};
    } else {
        // With w small, the largest diagonal number picks the largest of x, y and z to divide by.
        // A half turn about x has the diagonal (1, -1, -1): s = 2 and x = 1.
        int largest = d0 >= d1 ? 0 : 1;
        if (d2 > (largest == 0 ? d0 : d1)) largest = 2;
        float s, f;
        switch (largest) {
        case 0:
            s = std::sqrt(d0 + 1.0f - d1 - d2);
            f = 0.5f / s;
            *q = {s * 0.5f, (m->Jx + m->Iy) * f, (m->Kx + m->Iz) * f, (m->Jz - m->Ky) * f};
            break;
        case 1:
            s = std::sqrt(d1 + (1.0f - d0) - d2);
            f = 0.5f / s;
            *q = {(m->Jx + m->Iy) * f, s * 0.5f, (m->Ky + m->Jz) * f, (m->Kx - m->Iz) * f};
            break;
        default:
            s = std::sqrt(d2 + (1.0f - d0 - d1));
            f = 0.5f / s;
            *q = {(m->Kx + m->Iz) * f, (m->Ky + m->Jz) * f, s * 0.5f, (m->Iy - m->Jx) * f};
            break;
        }
    }
    ScaleQuat(q, Quat_InverseLength(q));
}

void Quat_SlerpCore(MATH_tdst_Quaternion *out, float t, const MATH_tdst_Quaternion *q0, const MATH_tdst_Quaternion *q1,
                    float angle, float invSin) {
    SlerpCore(out, t, q0, q1, angle, invSin);
}

void Quat_Slerp(MATH_tdst_Quaternion *out, const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, float t,
                bool shortest) {
    // Without shortest the pair is not measured: the weights follow a fixed quarter turn, about
    // 0.707 each at t = 0.5, and SlerpCore's normalisation corrects the length.
    MATH_tdst_SlerpArc arc = {0.0f, 1.57f, 1.0f};
    if (shortest) Quat_MakeArc(q0, q1, &arc);
    SlerpCore(out, t, q0, q1, arc.f_Angle, arc.f_InvSin);
}

void Quat_SlerpWithArc(MATH_tdst_Quaternion *out, const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, float t,
                       MATH_tdst_SlerpArc *arc) {
    const float c = Dot(q0, q1);
    if (c < 0.0f) Negate(q1);
    // A cosine of 0 is never kept: a zeroed arc holds nothing.
    if (c != arc->f_Cos || c == 0.0f) {
        ShortArc(c, &arc->f_Angle, &arc->f_InvSin);
        // The key is the signed cosine from before the negation. After a pair at -0.8, q1 stays
        // negated, so the next call sees 0.8 and makes the arc once more, with the same angle.
        arc->f_Cos = c;
    }
    SlerpCore(out, t, q0, q1, arc->f_Angle, arc->f_InvSin);
}

void Quat_MakeArc(const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, MATH_tdst_SlerpArc *arc) {
    arc->f_Cos = Dot(q0, q1);
    if (arc->f_Cos < 0.0f) Negate(q1);
    ShortArc(arc->f_Cos, &arc->f_Angle, &arc->f_InvSin);
}

void Matrix_Interpolate(MATH_tdst_Matrix *m, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, float t,
                        bool recompute) {
    // Without recompute a and b are not read; the last pair set up by any caller is used.
    if (recompute) {
        Quat_FromMatrix(&g_cache.q0, a);
        Quat_FromMatrix(&g_cache.q1, b);
        float c = Dot(&g_cache.q0, &g_cache.q1);
        if (c < 0.0f) {
            Negate(&g_cache.q1);
            c = -c;
        }
        // Also catches a cosine rounded above 1, so acos needs no clamp here.
        if (std::fabs(c) < 0.9999999f) {
            g_cache.f_Angle = std::acos(c);
            g_cache.f_InvSin = 1.0f / std::sqrt(1.0f - c * c);
        } else {
            g_cache.f_Angle = g_cache.f_InvSin = 0.0f;
        }
    }
    MATH_tdst_Quaternion q;
    Quat_SlerpCore(&q, t, &g_cache.q0, &g_cache.q1, g_cache.f_Angle, g_cache.f_InvSin);
    Matrix_FromQuat(m, &q);
}

// out must not share memory with a or b, whose lengths are read after out is written.
void Vec3_Slerp(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t, MATH_tdst_Vector *out) {
    constexpr float nullBound = 1e-7f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    bool aNull = IsNearNull(*a, nullBound);
    // A null vector has no direction, so the other one supplies it and only the length changes:
    // from null to (4, 0, 0) at t = 0.25 gives (1, 0, 0).
    if (aNull || IsNearNull(*b, nullBound)) {
        *out = aNull ? *b : *a;
    } else {
        MATH_tdst_Vector axis;
        Vec3_Cross(&axis, a, b);
        // The cross product vanishes for equal and opposite directions alike; the sign of the dot
        // product tells them apart.
        if (IsNearNull(axis, 1e-5f) && Vec3_Dot(a, b) > 0.0f) {
            *out = *a;
        } else {
            if (IsNearNull(axis, 1e-5f)) {
                // Opposite vectors leave the turning axis open, so one perpendicular to a is
                // taken. For a along x this product vanishes too, and a x J serves instead.
                Vec3_Cross(&axis, &MATH_gst_BaseVectorI, a);
                if (IsNearNull(axis, 0.001f)) Vec3_Cross(&axis, a, &MATH_gst_BaseVectorJ);
            }
            Vec3_NormalizeInPlace(&axis);
            // Matrix_FromAxisAngle only adds to and clears bits of the type word, so the matrix
            // must start out initialised.
            MATH_tdst_Matrix turn = MATH_IdentityMatrix;
            Matrix_FromAxisAngle(&turn, &axis, Vec3_SignedAngle(a, b, &axis) * t, nullptr, true);
            Matrix_TransformVector(out, &turn, a);
        }
    }
    if (IsNearNull(*out, nullBound)) *out = MATH_gst_ZeroVector;
    else Vec3_SetLength(out, out, (1.0f - t) * Vec3_Length(a) + t * Vec3_Length(b));
}
