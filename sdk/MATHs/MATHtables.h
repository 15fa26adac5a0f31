// The maths module's shared tables and constants.
//
// MATH_InitModule fills the lookup tables of the fast functions (MATHscalar.h),
// the gradient-noise tables and seeds the shared random generator with 1; it
// runs once on the main thread during the engine module start, before any
// other maths function, and everything here is only read afterwards. The
// lookup tables hold 23-bit float fractions indexed by the top 10 fraction bits
// of the argument (and the exponent's low bit for the square roots).
#pragma once

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

#include <cstdint>

constexpr float MATH_Cf_SinScale = 162.97466f;                 // 1024 / (2 pi)
constexpr double MATH_Cd_FloatToInt = 6755399441055744.0;      // 3 x 2^51
constexpr float MATH_Cf_SinStep = 0.0061359233f;               // 2 pi / 1024

// The sine scale is stored just before the sine table.
struct MATH_tdst_SinTable {
    float f_Scale;
    float af_Sin[1024];
};

extern uint32_t MATH_gaul_Reciprocal[1024];
extern uint32_t MATH_gaul_Sqrt[2048];
extern uint32_t MATH_gaul_InvSqrt[2048];
extern MATH_tdst_SinTable MATH_gst_Sin;

// Perlin's reference gradient-noise tables (B = 256), each entry repeated for
// B + 2 more indices so lookups never wrap.
constexpr int MATH_Ci_NoiseB = 256;
struct MATH_tdst_NoiseTables {
    int32_t p[MATH_Ci_NoiseB * 2 + 2];
    float g1[MATH_Ci_NoiseB * 2 + 2];
    float g2[MATH_Ci_NoiseB * 2 + 2][2];
    float g3[MATH_Ci_NoiseB * 2 + 2][3];
};
extern MATH_tdst_NoiseTables Math_NoiseTables;

inline constexpr MATH_tdst_Matrix MATH_IdentityMatrix = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
inline constexpr MATH_tdst_Vector MATH_gst_IdentityVector = {1, 1, 1};
inline constexpr MATH_tdst_Vector MATH_gst_BaseVectorI = {1, 0, 0};
inline constexpr MATH_tdst_Vector MATH_gst_BaseVectorJ = {0, 1, 0};
inline constexpr MATH_tdst_Vector MATH_gst_BaseVectorK = {0, 0, 1};
inline constexpr MATH_tdst_Vector MATH_gst_ZeroVector = {0, 0, 0};

void MATH_InitModule();
