// The vector arithmetic the game models share, as values: sums, differences,
// scaling, negation, dot products, lengths, distances, unit vectors (zero for
// a null vector) and an object's position. Where the engine's maths has the
// very operation these call it; lengths and distances stay plain square roots,
// since the engine's give 0 where a NaN coordinate gives NaN here.
#pragma once

#include <cmath>

#include "ai/builtins/AIobjmove.h"
#include "sdk/MATHs/MATHvector.h"

namespace VectorOps {

// One degree in radians, to the five places the game's data and scripts use.
inline constexpr float kOneDegree = 0.017453f;

inline MATH_tdst_Vector Add(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    MATH_tdst_Vector sum;
    Vec3_Add(&sum, &a, &b);
    return sum;
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    MATH_tdst_Vector difference;
    Vec3_Sub(&difference, &a, &b);
    return difference;
}
inline MATH_tdst_Vector Scale(const MATH_tdst_Vector &a, float k) {
    MATH_tdst_Vector scaled;
    Vec3_ScaledCopy(&scaled, &a, k);
    return scaled;
}
// a + b x k
inline MATH_tdst_Vector AddScaled(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float k) {
    MATH_tdst_Vector sum;
    Vec3_AddScaled(&sum, &a, &b, k);
    return sum;
}
// -v with every sign flipped, zeros included.
inline MATH_tdst_Vector Negated(const MATH_tdst_Vector &v) {
    MATH_tdst_Vector negated;
    Vec3_Neg(&negated, &v);
    return negated;
}
inline float Dot(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return Vec3_Dot(&a, &b); }
// All three components zero, of either sign.
inline bool IsZero(const MATH_tdst_Vector &v) { return Vec3_IsNull(&v); }
// The vector with its height dropped.
inline MATH_tdst_Vector Flat(const MATH_tdst_Vector &v) { return {v.x, v.y, 0.0f}; }
inline float Length(const MATH_tdst_Vector &a) { return std::sqrt(Dot(a, a)); }
inline float Distance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return Length(Sub(a, b)); }
// The distance with the heights ignored.
inline float FlatDistance(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return Length(Flat(Sub(a, b))); }
inline MATH_tdst_Vector Unit(const MATH_tdst_Vector &a) {
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : MATH_tdst_Vector{};
}
// The same, but a vector of length 0 is kept as it is.
inline MATH_tdst_Vector UnitOrUnchanged(const MATH_tdst_Vector &a) {
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : a;
}
// The object's position, the origin for no object.
inline MATH_tdst_Vector PositionOf(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector p{};
    AI_EvalFunc_OBJPosGet_C(object, &p);
    return p;
}
// The object's sight, the null vector for no object.
inline MATH_tdst_Vector SightOf(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector s{};
    AI_EvalFunc_OBJSightGet_C(object, &s);
    return s;
}

} // namespace VectorOps
