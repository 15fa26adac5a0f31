// Shared helpers of several modifier types: one- and two-dimensional gradient
// noise and a normalisation that leaves a zero vector zero.
#pragma once

#include "sdk/MATHs/MATHvector.h"

// Perlin's reference 1D gradient noise over the shared noise tables: about
// -1 to 1, 0 at every whole number.
float MDF_Noise1D(float x);
// Perlin's reference 2D gradient noise over the same tables: about -1 to 1,
// 0 at every point of whole coordinates.
float MDF_Noise2D(float x, float y);
// out = v / |v|, or (0, 0, 0) when every component of v is zero (-0 included).
void Vec3_NormalizeOrZero(MATH_tdst_Vector *out, const MATH_tdst_Vector *v);
