// The blend of two vectors by a factor that is not clamped (the sound
// listener's place between two objects).
#pragma once

#include "sdk/MATHs/MATHvector.h"

// dst = b + (a - b) x t: t = 1 gives a, t = 0 gives b.
inline void Vec3_Blend(MATH_tdst_Vector *dst, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t) {
    *dst = {b->x + (a->x - b->x) * t, b->y + (a->y - b->y) * t, b->z + (a->z - b->z) * t};
}
