// The maths built-ins' C twins, which compiled scripts call: scalars, bits,
// random numbers, vectors, and lines, planes and object frames. Vectors come by pointer; vector results go
// through an output pointer given last.
//
// The maths built-ins draw from MATH_rand and test against the engine epsilon
// MATH_gf_Epsilon (sdk/MATHs/MATHscalar.h), which the world reset puts back to
// 0.0001; an integer remainder by 0 is a script error giving 0, and INT_MIN
// mod -1 gives 0.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Scalars.
float AI_EvalFunc_MATHSin_C(float x);
float AI_EvalFunc_MATHCos_C(float x);
float AI_EvalFunc_MATHAcos_C(float x);
float AI_EvalFunc_MATHLog10_C(float x);
float AI_EvalFunc_MATHPow_C(float a, float b);
// -1 for a negative x, 1 otherwise (also for -0).
float AI_EvalFunc_MATHSign_C(float x);
int32_t AI_EvalFunc_MATHIntSign_C(int32_t n);
// The high bound is tested first.
float AI_EvalFunc_MATHClamp_C(float x, float low, float high);
// t limited to 0..1; a NaN t stays NaN.
float AI_EvalFunc_MATHLerp_C(float a, float b, float t);
// Truncated remainder; by 0 a script error giving 0, INT_MIN by -1 gives 0.
int32_t AI_EvalFunc_MATHIntMod_C(int32_t n, int32_t m);
float AI_EvalFunc_MATHFloatMod_C(float a, float b);
// step x round(a / step), halves to even.
float AI_EvalFunc_MATHRoundTo_C(float a, float step);
int32_t AI_EvalFunc_MATHFloatIsZero_C(float x);
int32_t AI_EvalFunc_MATHFloatNear_C(float a, float b, float tolerance);

// Random numbers from the shared generator.
float AI_EvalFunc_MATHRandFloat_C(float a, float b);
int32_t AI_EvalFunc_MATHRandInt_C(int32_t n, int32_t m);

// Vectors.
void AI_VecSet_C(float x, float y, float z, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHVecNormalize_C(const MATH_tdst_Vector *src, MATH_tdst_Vector *dst);
void AI_EvalFunc_MATHVecSetNorm_C(MATH_tdst_Vector *v, float length);
void AI_EvalFunc_MATHVecHorizNormalize_C(MATH_tdst_Vector *v);
void AI_EvalFunc_MATHVecCross_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHVecProject_C(const MATH_tdst_Vector *v, const MATH_tdst_Vector *d, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHVecDiv_C(MATH_tdst_Vector *dst, const MATH_tdst_Vector *src, float x);
float AI_EvalFunc_MATHVecCosAngle_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
float AI_EvalFunc_MATHVecAngleAbs_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
// Unsigned when axis is null.
float AI_EvalFunc_MATHVecAngle_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *axis);
void AI_EvalFunc_MATHVecBlend_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHVecSlerp_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float t, MATH_tdst_Vector *out);
// The axis comes back of unit length.
void AI_EvalFunc_MATHVecRotate_C(const MATH_tdst_Vector *v, MATH_tdst_Vector *axis, float angle,
                                 MATH_tdst_Vector *out);
int32_t AI_EvalFunc_MATHVecIsNull_C(const MATH_tdst_Vector *v);
int32_t AI_EvalFunc_MATHVecIsNullEps_C(const MATH_tdst_Vector *v, float tolerance);
int32_t AI_EvalFunc_MATHVecNear_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, float tolerance);

// The tolerance tests AI_VecNearTest and AI_VecIsNullTest are in sdk/MATHs/MATHvector.h.
// Rodrigues' rotation of v about axis by angle (right-handed); the axis is
// made of unit length in place. An axis of squared length below 1e-9 leaves v.
void AI_VecRotateAroundAxis(MATH_tdst_Vector *out, MATH_tdst_Vector *axis, const MATH_tdst_Vector *v, float angle);

// Lines, planes and object frames.
// The orthogonal projection of p on the line through a and b (a when a = b):
// the maths library's projection, which its closest points use too.
void AI_VecPointToLine(MATH_tdst_Vector *out, const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                       const MATH_tdst_Vector *b);
void AI_EvalFunc_MATHPointToLineVec_C(const MATH_tdst_Vector *p, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                      MATH_tdst_Vector *out);
void AI_EvalFunc_MATHSegClosestPoint_C(const MATH_tdst_Vector *p, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                       MATH_tdst_Vector *out);
// The closest point kept at least d from both ends (the middle of a segment
// shorter than 4 d).
void AI_EvalFunc_MATHSegClosestPointInset_C(const MATH_tdst_Vector *p, const MATH_tdst_Vector *a,
                                            const MATH_tdst_Vector *b, float d, MATH_tdst_Vector *out);
// Where the line through p along d meets the plane through q (the origin for
// the second) with normal n; out is left as it is when they are parallel.
void AI_EvalFunc_MATHLinePlaneIntersect_C(const MATH_tdst_Vector *p, const MATH_tdst_Vector *q,
                                          const MATH_tdst_Vector *n, const MATH_tdst_Vector *d, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHPointProjectOnPlane_C(const MATH_tdst_Vector *p, const MATH_tdst_Vector *n,
                                           const MATH_tdst_Vector *d, MATH_tdst_Vector *out);
// Where the segment ab (the whole line for the second) meets the plane
// through q with normal n; the zero vector when it does not.
void AI_EvalFunc_MATHSegPlaneIntersect_C(const MATH_tdst_Vector *q, const MATH_tdst_Vector *n,
                                         const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHLineThroughPlane_C(const MATH_tdst_Vector *q, const MATH_tdst_Vector *n,
                                        const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, MATH_tdst_Vector *out);
// 1 when p lies between a and b on each axis, bounds included, corners in either order.
int32_t AI_EvalFunc_MATHPointInBox_C(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b, const MATH_tdst_Vector *p);
// By the object's world matrix: its inverse, its rotation alone, the whole
// matrix. Without an object out is left as it is.
void AI_EvalFunc_MATHVecToLocal_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *v, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHVecTransform_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *v, MATH_tdst_Vector *out);
void AI_EvalFunc_MATHPointToGlobal_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *p, MATH_tdst_Vector *out);

// The evaluators.
AI_tdst_Node *AI_EvalFunc_MATHSin(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHCos(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHAcos(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSqrt(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHLog(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHLog10(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPow(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHAbs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHIntAbs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSign(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHIntSign(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHClamp(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHMin(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHMax(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHLerp(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHIntMod(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHFloatMod(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHRoundTo(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHFloatIsZero(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHFloatIsZeroEps(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHFloatNear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHEpsilonSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHEpsilonGet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHBitSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHBitClear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHBitToggle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHBitTest(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHRandFloat(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHRandInt(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHRandSteps(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecSet(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecLength(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecSquaredLength(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecDistance(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecNormalize(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecNormalizeVar(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecSetNorm(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecHorizNormalize(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecZero(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecDot(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecCross(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecProject(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecCosAngle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecAngleAbs(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecAngle(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecSine(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecBlend(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecSlerp(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecRotate(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecCone(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecRoundTo(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecIsExactlyNull(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecIsNull(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecIsNullEps(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecNear(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPointToLineDist(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPointToLineVec(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSegClosestPoint(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSegClosestPointInset(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHLinePlaneIntersect(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPointProjectOnPlane(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSegPlaneIntersect(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHLineThroughPlane(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPointInBox(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecToLocal(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecTransform(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHPointToGlobal(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHVecFromSightUp(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSightUpBlend(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHCurvePoint(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHBezier2(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHSegHitSphere(AI_tdst_Node *node);
AI_tdst_Node *AI_EvalFunc_MATHInterceptPoint(AI_tdst_Node *node);
