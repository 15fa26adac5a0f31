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
// From m's 3x3 part only; the result is normalised.
void Quat_FromMatrix(MATH_tdst_Quaternion *q, const MATH_tdst_Matrix *m);
// angle 0 copies q0.
void Quat_SlerpCore(MATH_tdst_Quaternion *out, float t, const MATH_tdst_Quaternion *q0, const MATH_tdst_Quaternion *q1,
                    float angle, float invSin);
// With shortest, q1 is negated in place when it lies in the other hemisphere.
void Quat_Slerp(MATH_tdst_Quaternion *out, const MATH_tdst_Quaternion *q0, MATH_tdst_Quaternion *q1, float t,
                bool shortest);
// m's rotation between a and b at t; pass recompute on the first call for a
// pair. m's translation is not touched.
void Matrix_Interpolate(MATH_tdst_Matrix *m, const MATH_tdst_Matrix *a, const MATH_tdst_Matrix *b, float t,
                        bool recompute);
// Turns a towards b by the fraction t and interpolates the length.
void Vec3_Slerp(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t, MATH_tdst_Vector *out);
