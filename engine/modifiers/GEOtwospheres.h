// The two-bone reach: a middle joint placed where a sphere around the root and
// a sphere around the end meet, both bones turned along the limb.
#pragma once

struct MATH_tdst_Matrix;

// Moves middle's position to where a sphere of radius a around root meets a
// sphere of radius b around end, and turns root and middle so that their third
// rows point along the bones (root to middle, middle to end), keeping their
// second rows as the bending plane's reference. Out of reach the limb is
// stretched towards the end; with end on root nothing moves.
void GEO_TwoSpheresIntersectPoint(MATH_tdst_Matrix *root, MATH_tdst_Matrix *middle, const MATH_tdst_Matrix *end,
                                  float a, float b);
