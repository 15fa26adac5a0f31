// Row lengths rounded to 4 decimals, four lanes at once: the one body of
// Vec3_Round4, Matrix_ExtractScale and the scale a matrix product keeps
// (Matrix_Mul inlines it). Internal to the maths library.
#pragma once

#include <emmintrin.h>

// Lane i holds the squared length of the x, y, z lanes of d[i] (lanes 0 to 2),
// summed as x^2 + y^2 + z^2 like Vec3_SquaredLength.
inline __m128 MATH_SquaredRowLengths(const __m128 d[3]) {
    __m128 zero = _mm_setzero_ps();
    __m128 q0 = _mm_mul_ps(d[0], d[0]), q1 = _mm_mul_ps(d[1], d[1]), q2 = _mm_mul_ps(d[2], d[2]);
    __m128 t0 = _mm_unpacklo_ps(q0, q1), t1 = _mm_unpackhi_ps(q0, q1);
    __m128 t2 = _mm_unpacklo_ps(q2, zero), t3 = _mm_unpackhi_ps(q2, zero);
    __m128 x = _mm_movelh_ps(t0, t2), y = _mm_movehl_ps(t2, t0), z = _mm_movelh_ps(t1, t3);
    return _mm_add_ps(_mm_add_ps(x, y), z);
}

// Each lane rounded to 4 decimals (halves to even). A lane too large for the
// integer conversion (its float has no decimals left to round) or not a
// number stays as it is.
inline __m128 MATH_Round4Lanes(__m128 v) {
    const __m128 tenThousand = _mm_set1_ps(10000.0f), limit = _mm_set1_ps(2147483520.0f);
    const __m128 scaled = _mm_mul_ps(v, tenThousand);
    const __m128 rounded = _mm_mul_ps(_mm_cvtepi32_ps(_mm_cvtps_epi32(scaled)), _mm_set1_ps(0.0001f));
    const __m128 inRange = _mm_cmplt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), scaled), limit);
    return _mm_or_ps(_mm_and_ps(inRange, rounded), _mm_andnot_ps(inRange, v));
}

// The lengths of rows d[0..2], rounded to 4 decimals, in lanes 0 to 2.
inline __m128 MATH_RowScales(const __m128 d[3]) { return MATH_Round4Lanes(_mm_sqrt_ps(MATH_SquaredRowLengths(d))); }
