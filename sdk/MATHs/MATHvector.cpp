/*
 * Computes lengths, unit vectors, blends and angles, and builds plane, line and segment
 * constructions on them. Vec3_InverseLength decides what happens to a null vector, and
 * Vec3_Normalize and Vec3_SetLength inherit that. SegmentParameter supplies the position along a
 * segment from which the line and segment projections work, and the inset version starts from the
 * plain segment result. Nothing is kept between calls.
 */
#include "sdk/MATHs/MATHvector.h"

#include "sdk/MATHs/MATHrowscale.h"
#include "sdk/MATHs/MATHscalar.h"

#include <cmath>
#include <initializer_list>

void Vec3_Neg(MATH_tdst_Vector *dst, const MATH_tdst_Vector *v) {
    *dst = {MATH_BitsFloat(MATH_FloatBits(v->x) ^ 0x80000000u), MATH_BitsFloat(MATH_FloatBits(v->y) ^ 0x80000000u),
            MATH_BitsFloat(MATH_FloatBits(v->z) ^ 0x80000000u)};
}

float Vec3_Length(const MATH_tdst_Vector *v) {
    float squared = Vec3_SquaredLength(v);
    // A NaN fails the comparison and gives 0 too. Components around 1e-23 square to 0, so such a
    // tiny vector also counts as null.
    return squared > 0.0f ? std::sqrt(squared) : 0.0f;
}

float Vec3_InverseLength(const MATH_tdst_Vector *v) {
    float squared = Vec3_SquaredLength(v);
    // Returning the squared length rather than a constant 0 lets a NaN pass through to the caller.
    return squared > 0.0f ? 1.0f / std::sqrt(squared) : squared;
}

float Vec3_Distance(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, a, b);
    return Vec3_Length(&d);
}

void Vec3_Normalize(MATH_tdst_Vector *dst, const MATH_tdst_Vector *v) { Vec3_ScaledCopy(dst, v, Vec3_InverseLength(v)); }

// Has no zero test, unlike Vec3_Normalize: a null vector would be multiplied by infinity and
// become NaN.
void Vec3_NormalizeInPlace(MATH_tdst_Vector *v) { Vec3_Scale(v, 1.0f / Vec3_Length(v)); }

void Vec3_SetLength(MATH_tdst_Vector *dst, const MATH_tdst_Vector *src, float length) {
    // Example: (3, 0, 4) with length 10 is scaled by 0.2 x 10 = 2 to (6, 0, 8). A negative length
    // reverses the direction.
    Vec3_ScaledCopy(dst, src, Vec3_InverseLength(src) * length);
}

void Vec3_Lerp(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t) {
    if (t <= 0.0f) {
        *dst = *a;
    } else if (t >= 1.0f) {
        *dst = *b;
    } else {
        float u = 1.0f - t;
        *dst = {u * a->x + t * b->x, u * a->y + t * b->y, u * a->z + t * b->z};
    }
}

void Vec3_Round4(MATH_tdst_Vector *v) {
    // _mm_store_ps needs the 16-byte alignment; the fourth lane is padding and is dropped.
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, MATH_Round4Lanes(_mm_setr_ps(v->x, v->y, v->z, 0.0f)));
    *v = {lanes[0], lanes[1], lanes[2]};
}

float Vec3_SignedAngle(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *axis) {
    MATH_tdst_Vector na, nb, cross;
    Vec3_Normalize(&na, a);
    Vec3_Normalize(&nb, b);
    float cosine = Vec3_Dot(&na, &nb);
    float angle;
    // Rounding can push the dot product of two unit vectors past 1 or -1, where acos gives NaN. A
    // null input gives cosine 0 and so an angle of +pi/2.
    if (cosine >= 1.0f) angle = 0.0f;
    else if (cosine <= -1.0f) angle = 3.14159265358979f;
    else angle = std::acos(cosine);
    Vec3_Cross(&cross, &na, &nb);
    // Example: from x to y the cross product is +z, so axis +z gives pi/2 and axis -z gives -pi/2.
    // Opposite vectors have no usable cross product.
    return Vec3_Dot(&cross, axis) < 0.0f ? -angle : angle;
}

namespace {

// n . d, taken as 1 without computing when n and d are the same numbers.
float PlaneDotDirection(const MATH_tdst_Vector *n, const MATH_tdst_Vector *d) {
    // The shortcut relies on unit length: a normal passed as its own direction must already be
    // normalised.
    return std::memcmp(n, d, sizeof *n) == 0 ? 1.0f : Vec3_Dot(n, d);
}

} // namespace

void Vec3_LinePlaneIntersect(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *n,
                             const MATH_tdst_Vector *d) {
    float g = PlaneDotDirection(n, d);
    if (g == 0.0f) return;
    // Example: p = (0, 0, 5), n = (0, 0, 1), d = (0, 0, -1) gives g = -1 and a step of 5 along d,
    // which ends at the origin.
    Vec3_AddScaled(out, p, d, -Vec3_Dot(p, n) / g);
}

void Vec3_ProjectAlongOnPlane(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *q,
                              const MATH_tdst_Vector *n, const MATH_tdst_Vector *d) {
    float g = PlaneDotDirection(n, d);
    if (g == 0.0f) return;
    MATH_tdst_Vector pq;
    Vec3_Sub(&pq, p, q);
    // Only the distance is measured from q; the step starts at p itself, so nothing has to be
    // shifted back.
    Vec3_AddScaled(out, p, d, -Vec3_Dot(&pq, n) / g);
}

namespace {

// Position of the projection of p along a -> b: 0 at a, 1 at b.
float SegmentParameter(const MATH_tdst_Vector *p, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b) {
    MATH_tdst_Vector ab, ap;
    Vec3_Sub(&ab, b, a);
    Vec3_Sub(&ap, p, a);
    float squared = Vec3_SquaredLength(&ab);
    // Coinciding ends would divide by zero; 0 selects a instead.
    return squared > 0.0f ? Vec3_Dot(&ap, &ab) / squared : 0.0f;
}

} // namespace

void Vec3_ProjectOnLine(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                        const MATH_tdst_Vector *b) {
    float t = SegmentParameter(p, a, b);
    MATH_tdst_Vector ab;
    Vec3_Sub(&ab, b, a);
    Vec3_AddScaled(out, a, &ab, t);
}

void Vec3_ClosestPointOnSegment(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                                const MATH_tdst_Vector *b) {
    float t = SegmentParameter(p, a, b);
    // Example: a = (0, 0, 0), b = (10, 0, 0), p = (12, 3, 0) gives t = 1.2, so the result is b.
    if (t <= 0.0f) *out = *a;
    else if (t >= 1.0f) *out = *b;
    else Vec3_ProjectOnLine(out, p, a, b);
}

void Vec3_ClosestPointInsideSegment(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                                    const MATH_tdst_Vector *b, float r) {
    MATH_tdst_Vector m, toMiddle;
    Vec3_Add(&m, a, b);
    Vec3_Scale(&m, 0.5f);
    if (2.0f * r > Vec3_Distance(&m, a)) {
        *out = m;
        return;
    }
    // A local result, because out may be a or b, which the loop below still reads.
    MATH_tdst_Vector q;
    Vec3_ClosestPointOnSegment(&q, p, a, b);
    for (const MATH_tdst_Vector *end : {a, b}) {
        if (Vec3_Distance(&q, end) < r) {
            Vec3_Sub(&toMiddle, &m, end);
            // A point too near an end is moved to exactly r from it, towards the middle. With ends
            // at 0 and 10 and r = 1, a point at 0.4 moves to 1.
            Vec3_SetLength(&toMiddle, &toMiddle, r);
            Vec3_Add(out, end, &toMiddle);
            return;
        }
    }
    *out = q;
}

namespace {

// |difference| <= tolerance through the bit patterns: NaN never passes.
bool WithinBits(float value, float tolerance) {
    // With the sign cleared, float bit patterns sort like their values, and NaN sorts above
    // infinity. A negative tolerance keeps its sign bit and becomes a negative integer.
    return int32_t(MATH_FloatBits(value) & 0x7FFFFFFFu) <= int32_t(MATH_FloatBits(tolerance));
}

} // namespace

bool AI_VecIsNullTest(const MATH_tdst_Vector *v, float tolerance) {
    return WithinBits(v->x, tolerance) && WithinBits(v->y, tolerance) && WithinBits(v->z, tolerance);
}

bool AI_VecNearTest(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float tolerance) {
    MATH_tdst_Vector d;
    Vec3_Sub(&d, a, b);
    // Tests each axis separately, not the distance: a difference of (0.9, 0.9, 0.9) passes a
    // tolerance of 1 although its length is about 1.56.
    return AI_VecIsNullTest(&d, tolerance);
}
