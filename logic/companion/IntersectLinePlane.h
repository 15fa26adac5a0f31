// The line-plane meeting point that the hero and the companion use at edges
// and walls.
#pragma once

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Where the line through a along d meets the plane through b with normal n:
// a - ((a - b) . n / (n . d)) d, without the division when n . d is exactly
// 1; a itself when n . d is exactly 0 and n equals d; b + n - d for a line
// parallel to the plane. The caller is not used.
void fn_IntersectLinePlane(OBJ_tdst_GameObject *caller, MATH_tdst_Vector *out, const MATH_tdst_Vector *a,
                           const MATH_tdst_Vector *b, const MATH_tdst_Vector *n, const MATH_tdst_Vector *d);
