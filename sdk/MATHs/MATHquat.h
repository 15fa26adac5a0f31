// Quaternions, their conversion to and from MATH_tdst_Matrix, and spherical
// interpolation of quaternions, matrices and directions. Pure computations on
// caller memory, except Matrix_Interpolate, which keeps one cache for the
// process (the quaternion pair of the last matrices) and belongs to the main
// thread.
#pragma once

#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHvector.h"

// A rotation by angle a about the unit axis u is (u sin(a/2), cos(a/2)).
struct MATH_tdst_Quaternion {
    float x, y, z, w;
};

float Quat_InverseLength(const MATH_tdst_Quaternion *q);
// The 3x3 part becomes the rotation of q; the scale column is zeroed, flag 8
// cleared and flag 4 set; T is untouched.
void Matrix_FromQuat(MATH_tdst_Matrix *m, const MATH_tdst_Quaternion *q);
// Only the three rotation rows become those of q: the scale column, T and the
// type word are left as they are.
void Matrix_SetRotationRows(MATH_tdst_Matrix *m, const MATH_tdst_Quaternion *q);
// From m's 3x3 part only; the result is normalised.
void Quat_FromMatrix(MATH_tdst_Quaternion *q, const MATH_tdst_Matrix *m);
// angle 0 copies q0.
void Quat_SlerpCore(MATH_tdst_Quaternion *out, float t, const MATH_tdst_Quaternion *q0, const MATH_tdst_Quaternion *q1,
                    float angle, float invSin);
// With shortest, q1 is negated in place when it lies in the other hemisphere.
void Quat_Slerp(MATH_tdst_Quaternion *out, const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, float t,
                bool shortest);
// The shorter-arc set-up of a slerp made for one cosine of a pair: the angle
// and 1 / sin(angle). A caller that interpolates the same pair frame after
// frame keeps one and spares the arc cosine and the root; a zeroed arc holds
// nothing.
struct MATH_tdst_SlerpArc {
    float f_Cos; // the cosine it was made for
    float f_Angle;
    float f_InvSin;
};
// Quat_Slerp with shortest, to the bit: the set-up comes from arc when it was
// made for this pair's cosine, else it is made again into arc.
void Quat_SlerpWithArc(MATH_tdst_Quaternion *out, const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, float t,
                       MATH_tdst_SlerpArc *arc);
// Quat_Slerp's shorter-arc set-up alone: q1 negated in place when it lies in
// the other hemisphere, and arc made for the pair. Quat_SlerpCore with arc's
// angle and 1 / sin then gives Quat_Slerp's result to the bit; apart, a caller
// with many pairs can make every arc first and interpolate after.
void Quat_MakeArc(const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, MATH_tdst_SlerpArc *arc);
// m's rotation between a and b at t; pass recompute on the first call for a
// pair. m's translation is not touched.
void Matrix_Interpolate(MATH_tdst_Matrix *m, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, float t,
                        bool recompute);
// Turns a towards b by the fraction t and interpolates the length.
void Vec3_Slerp(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t, MATH_tdst_Vector *out);
