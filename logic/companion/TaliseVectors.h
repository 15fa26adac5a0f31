// The vector arithmetic of the companion's procedures: sums, differences,
// scaling, dot products, lengths and unit vectors (zero for a null vector).
#pragma once

#include <cmath>

#include "sdk/MATHs/MATHvector.h"

namespace TaliseVectors {

inline MATH_tdst_Vector Add(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline MATH_tdst_Vector Sub(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline MATH_tdst_Vector Scale(const MATH_tdst_Vector &a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline float Dot(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float Length(const MATH_tdst_Vector &a) { return std::sqrt(Dot(a, a)); }
inline MATH_tdst_Vector Unit(const MATH_tdst_Vector &a) {
    const float l = Length(a);
    return l > 0.0f ? Scale(a, 1.0f / l) : MATH_tdst_Vector{};
}

} // namespace TaliseVectors
