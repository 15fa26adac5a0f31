// Parabolic corner rounding used by movement code: the point of a parabola
// nearest to a point, and a path's corner replaced by a parabolic arc. Pure
// computations on caller memory.
#pragma once

#include "sdk/MATHs/MATHvector.h"

// The point of y = c + k x^2 (plane z = 0) nearest to p (p.z is ignored).
void Math_ClosestPointOnParabola(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, float k, float c);
// Rounds the corner at C of the path A, C, B with a parabolic arc from C + r dA
// to C + r dB; gives the arc point nearest to p and the (unnormalised) tangent
// of the arc there.
void Math_CurveThroughPoints(MATH_tdst_Vector *outPos, MATH_tdst_Vector *outTangent, const MATH_tdst_Vector *p,
                             const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *c, float r);
