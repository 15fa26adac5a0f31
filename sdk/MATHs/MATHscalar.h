// Scalar maths: the table-driven square root, reciprocal, inverse square root
// and sine (a handful of integer operations and one table read each, filled
// by MATH_InitModule), random floats from the shared generator, a cube root and
// a solver for equations of the third degree.
#pragma once

#include "sdk/MATHs/MATHtables.h"

#include <cmath>
#include <cstdint>
#include <cstring>

// The engine's tolerance of the near-zero tests, which scripts read and set;
// the world reset puts it back to its starting value.
constexpr float MATH_Cf_EpsilonStart = 0.0001f;
extern float MATH_gf_Epsilon;

inline uint32_t MATH_FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

inline float MATH_BitsFloat(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// x rounded to the nearest integer (ties to even): the low 32 bits of
// x + 3 x 2^51 computed in double precision.
inline int32_t MATH_RoundToInt(float x) {
    double d = double(x) + MATH_Cd_FloatToInt;
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
}

// About 10 bits of accuracy; the sign is ignored and 0 gives 2^-64 x sqrt(2).
inline float Math_FastSqrt(float x) {
    uint32_t b = MATH_FloatBits(x);
    uint32_t exponent = (((b & 0x7F800000u) + 0x3F800000u) >> 1) & 0x7F800000u;
    return MATH_BitsFloat(exponent + MATH_gaul_Sqrt[(b >> 13) & 0x7FF]);
}

// Exact for powers of two.
inline float Math_FastInverse(float x) {
    uint32_t b = MATH_FloatBits(x);
    return MATH_BitsFloat(MATH_gaul_Reciprocal[(b >> 13) & 0x3FF] - (b & 0xFF800000u) + 0x7E800000u);
}

inline float Math_FastInvSqrt(float x) {
    uint32_t b = MATH_FloatBits(x);
    uint32_t exponent = ((0u - (b & 0x7F800000u) - 0x42800000u) >> 1) & 0x7F800000u;
    return MATH_BitsFloat(MATH_gaul_InvSqrt[(b >> 13) & 0x7FF] + exponent);
}

inline float Math_FastSin(float a) {
    return MATH_gst_Sin.af_Sin[static_cast<uint32_t>(MATH_RoundToInt(a * MATH_Cf_SinScale)) & 1023];
}

inline float Math_FastCos(float a) {
    return MATH_gst_Sin.af_Sin[(static_cast<uint32_t>(MATH_RoundToInt(a * MATH_Cf_SinScale)) + 256) & 1023];
}

inline float Math_Sqrt(float x) { return std::sqrt(x); }
inline float Math_Tan(float x) { return std::tan(x); }
inline float Math_FMin(float a, float b) { return b < a ? b : a; }
inline float Math_FMax(float a, float b) { return b > a ? b : a; }
inline float Math_FMin3(float a, float b, float c) { return Math_FMin(Math_FMin(a, b), c); }
inline float Math_FMax3(float a, float b, float c) { return Math_FMax(Math_FMax(a, b), c); }
// True for 0 and for every n whose two lowest bits are 01.
inline bool Math_IsZeroOrOneMod4(uint32_t n) { return n == 0 || (n & 3) == 1; }

// a + (b - a) x r / 32767 with r the next value of the shared generator.
float Math_RandomFloat(float a, float b);
// x^(1/3), with -((-x)^(1/3)) for negative x.
float Math_Cbrt(float x);
// Solves x^3 + a x^2 + b x + c = 0; writes all three roots and returns how
// many are distinct (1 to 3).
int Math_SolvePoly3(float a, float b, float c, float roots[3]);
