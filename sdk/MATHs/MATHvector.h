// Three-component vectors and the point, line and plane constructions built
// on them. Every function is a pure computation on caller memory; the
// destination may be one of the inputs unless a function says otherwise.
#pragma once

#include <cstdint>
#include <cstring>

struct MATH_tdst_Vector {
    float x, y, z;
};
static_assert(sizeof(MATH_tdst_Vector) == 12);

inline void Vec3_Add(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    *dst = {a->x + b->x, a->y + b->y, a->z + b->z};
}
inline void Vec3_Sub(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    *dst = {a->x - b->x, a->y - b->y, a->z - b->z};
}
inline void Vec3_AddInPlace(MATH_tdst_Vector *a, const MATH_tdst_Vector *b) { Vec3_Add(a, a, b); }
inline MATH_tdst_Vector *Vec3_SubInPlace(MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    Vec3_Sub(a, a, b);
    return a;
}
inline void Vec3_ScaledCopy(MATH_tdst_Vector *dst, const MATH_tdst_Vector *v, float s) {
    *dst = {v->x * s, v->y * s, v->z * s};
}
inline void Vec3_Scale(MATH_tdst_Vector *v, float s) { Vec3_ScaledCopy(v, v, s); }
// p + v x s
inline void Vec3_AddScaled(MATH_tdst_Vector *dst, const MATH_tdst_Vector *p, const MATH_tdst_Vector *v, float s) {
    *dst = {p->x + v->x * s, p->y + v->y * s, p->z + v->z * s};
}
inline float Vec3_Dot(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}
// Name map: Vec3_SquaredLengthOf = Vec3_SquaredLength.
inline float Vec3_SquaredLength(const MATH_tdst_Vector *v) { return Vec3_Dot(v, v); }
inline void Vec3_Cross(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    *dst = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
}
// True when all three components are +0 or -0.
inline bool Vec3_IsNull(const MATH_tdst_Vector *v) {
    uint32_t bits[3];
    std::memcpy(bits, v, sizeof bits);
    return ((bits[0] | bits[1] | bits[2]) & 0x7FFFFFFFu) == 0;
}

// True when every component of a x b is below 1e-7 in magnitude.
inline bool Vec3_IsParallel(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    MATH_tdst_Vector c;
    Vec3_Cross(&c, a, b);
    return (c.x < 1e-7f && c.x > -1e-7f) && (c.y < 1e-7f && c.y > -1e-7f) && (c.z < 1e-7f && c.z > -1e-7f);
}

// -v by flipping the three sign bits (0 becomes -0).
void Vec3_Neg(MATH_tdst_Vector *dst, const MATH_tdst_Vector *v);
// 0 when the squared length is not above 0.
float Vec3_Length(const MATH_tdst_Vector *v);
// 1 / length, or the squared length itself (0) when that is not above 0.
float Vec3_InverseLength(const MATH_tdst_Vector *v);
float Vec3_Distance(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
// A null vector stays null.
void Vec3_Normalize(MATH_tdst_Vector *dst, const MATH_tdst_Vector *v);
// The caller passes a vector that is not null.
void Vec3_NormalizeInPlace(MATH_tdst_Vector *v);
// v made unit unless all three components are zero (either sign).
inline void Vec3_NormalizeIfNotNull(MATH_tdst_Vector *v) { Vec3_Normalize(v, v); }
// dst = src x InverseLength(src) x length (a null src gives a null dst).
void Vec3_SetLength(MATH_tdst_Vector *dst, const MATH_tdst_Vector *src, float length);
// t clamped to 0..1; t = 0 copies a, t = 1 copies b.
void Vec3_Lerp(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t);
// Each component rounded to 4 decimals.
void Vec3_Round4(MATH_tdst_Vector *v);
// The angle from a to b in radians (0 to pi), negative when the cross product of
// the normalised a and b points away from axis.
float Vec3_SignedAngle(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *axis);

// Where the line through p with direction d meets the plane through the origin
// with normal n; out is not written when the line is parallel to the plane.
void Vec3_LinePlaneIntersect(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *n,
                             const MATH_tdst_Vector *d);
// The same for the plane through q.
void Vec3_ProjectAlongOnPlane(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *q,
                              const MATH_tdst_Vector *n, const MATH_tdst_Vector *d);
// The orthogonal projection of p on the line through a and b (a itself when a = b).
void Vec3_ProjectOnLine(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                        const MATH_tdst_Vector *b);
void Vec3_ClosestPointOnSegment(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b);
// Name map: Vec3_ClosestPointInset = Vec3_ClosestPointInsideSegment.
// The same on the segment shortened by r at both ends.
void Vec3_ClosestPointInsideSegment(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                                    const MATH_tdst_Vector *b, float r);

// Tolerance tests on the float bit patterns (sign cleared, compared as signed
// integers, x first): a NaN never passes, a negative tolerance passes nothing.
// The script built-ins and the collision code share them.
bool AI_VecNearTest(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float tolerance);
bool AI_VecIsNullTest(const MATH_tdst_Vector *v, float tolerance);
