// Maths built-ins on vectors: building, lengths, normalisation, products,
// angles, interpolation, rotation, cone limits, rounding to a step and the
// zero and near-equality tests. Some work on a vector variable in place.
#include <cmath>

#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImaths.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using Vec = MATH_tdst_Vector;
constexpr float kPi = 3.1415927f;

// The sine of the angle: |â x b̂|, negative when (â x b̂) . axis < 0.
float SignedSine(const Vec *a, const Vec *b, const Vec *axis) {
    // Normalising both copies first makes the length of the cross product the sine itself,
    // whatever the lengths of a and b. With a = (2,0,0) and b = (0,3,0) the cross product is
    // (0,0,1), so the sine is 1, and an axis of (0,0,-1) turns it into -1.
    Vec na, nb, cross;
    Vec3_Normalize(&na, a);
    Vec3_Normalize(&nb, b);
    Vec3_Cross(&cross, &na, &nb);
    float s = Vec3_Length(&cross);
    // Without an axis the sine stays unsigned. An axis at right angles to the cross product gives
    // a dot product of 0 and also leaves it positive.
    return axis && Vec3_Dot(&cross, axis) < 0.0f ? -s : s;
}

float VectorLength(const Vec *v) { return Vec3_Length(v); }
float SquaredLength(const Vec *v) { return Vec3_SquaredLength(v); }
float Distance(const Vec *a, const Vec *b) { return Vec3_Distance(b, a); }
float Dot(const Vec *a, const Vec *b) { return Vec3_Dot(a, b); }
float Sine(const Vec *a, const Vec *b, const Vec *axis) { return SignedSine(a, b, axis); }
void NormalizeVar(Vec *v) { Vec3_Scale(v, 1.0f / Vec3_Length(v)); }
void ZeroVar(Vec *v) { *v = {0.0f, 0.0f, 0.0f}; }
// The same test as the IsNull built-ins, with a tolerance of 0 in place of MATH_gf_Epsilon or the
// script's own.
int32_t IsExactlyNull(const Vec *v) { return AI_VecIsNullTest(v, 0.0f) ? 1 : 0; }

void RoundVar(Vec *v, float step) {
    // The loop goes through pointers so that each rounded component is written back into the
    // script's variable.
    for (float *c : {&v->x, &v->y, &v->z}) *c = AI_EvalFunc_MATHRoundTo_C(*c, step);
}

void Rotate(const Vec *v, const Vec *axis, float angle, Vec *out) {
    // The rotation normalises the axis it is given in place, so it works on a copy and the
    // script's argument keeps its length.
    Vec unit = *axis;
    AI_EvalFunc_MATHVecRotate_C(v, &unit, angle, out);
}

// Flags: 1 direction already unit, 2 v counts as unit, 4 the result is to be unit.
void Cone(const Vec *v, const Vec *direction, float angle, int32_t flags, Vec *out) {
    Vec d = *direction;
    if (!(flags & 1)) Vec3_NormalizeInPlace(&d);
    // k is the cosine of the angle between v and d only once the length of v is divided out; flag
    // 2 skips that by taking the length as 1.
    float len = (flags & 2) ? 1.0f : Vec3_Length(v);
    float k = Vec3_Dot(v, &d) / len;
    float cosine = std::cos(angle);
    // A larger cosine is a smaller angle. For a limit of 60 degrees (cosine 0.5), a v at 45
    // degrees gives k = 0.707 and passes unturned. A v exactly on the limit takes the path below.
    if (k > cosine) {
        *out = *v;
        if ((flags & 4) && !(flags & 2)) Vec3_Scale(out, 1.0f / len);
        return;
    }
    Vec across, q;
    // For a unit d, (d x v) x d is v less its part along d. Normalised, it is the direction at
    // right angles to d on the side where v lies.
    Vec3_Cross(&across, &d, v);
    Vec3_Cross(&q, &across, &d);
    Vec3_NormalizeInPlace(&q);
    // The cosine along d plus the sine along q is a unit vector at exactly the limit angle. With d
    // = (1,0,0), v = (0,2,0) and 60 degrees, q is (0,1,0) and out is (0.5, 0.866, 0).
    Vec3_ScaledCopy(out, &d, cosine);
    Vec3_AddScaled(out, out, &q, std::sin(angle));
    // The result is unit at this point. The length of v is put back only if neither flag 2 nor
    // flag 4 is set; the example above then becomes (1, 1.732, 0).
    if (!(flags & 6)) Vec3_Scale(out, len);
}

} // namespace

// Splits v into a part along the axis, which stays, and a part across it, which turns. The axis is
// left normalised for the caller, except on the early return. The angle is in radians.
void AI_VecRotateAroundAxis(Vec *out, Vec *axis, const Vec *v, float angle) {
    float n2 = Vec3_SquaredLength(axis);
    // The test is on the squared length, so it catches axes shorter than about 0.00003. There is
    // no direction to turn about then, and v comes out unchanged.
    if (std::fabs(n2) < 1e-9f) {
        *out = *v;
        return;
    }
    Vec along, across, turn;
    // Dividing by the squared length gives the right projection for an axis of any length. It has
    // to come before the axis is normalised, because n2 belongs to the original length.
    Vec3_ScaledCopy(&along, axis, Vec3_Dot(v, axis) / n2);
    Vec3_Sub(&across, v, &along);
    Vec3_NormalizeInPlace(axis);
    // With a unit axis, turn is as long as across and at right angles to it. For axis (0,0,2), v =
    // (1,0,5) and 90 degrees, along is (0,0,5), across (1,0,0) and turn (0,1,0), which gives
    // (0,1,5).
    Vec3_Cross(&turn, axis, &across);
    float c = float(std::cos(double(angle))), s = float(std::sin(double(angle)));
    Vec3_ScaledCopy(out, &across, c);
    Vec3_AddInPlace(out, &along);
    Vec3_AddScaled(out, out, &turn, s);
}

void AI_VecSet_C(float x, float y, float z, Vec *out) { *out = {x, y, z}; }
void AI_EvalFunc_MATHVecNormalize_C(const Vec *src, Vec *dst) { Vec3_Normalize(dst, src); }
void AI_EvalFunc_MATHVecSetNorm_C(Vec *v, float length) { Vec3_SetLength(v, v, length); }
void AI_EvalFunc_MATHVecHorizNormalize_C(Vec *v) {
    // Dropping z first makes the length that of x and y alone, so (3,4,12) becomes (0.6,0.8,0).
    v->z = 0.0f;
    NormalizeVar(v);
}
void AI_EvalFunc_MATHVecCross_C(const Vec *a, const Vec *b, Vec *out) {
    // The product is built in a local, so out may be the same vector as a or b.
    Vec r;
    Vec3_Cross(&r, a, b);
    *out = r;
}
// This is the projection when d is unit: v = (3,1,0) on d = (1,0,0) gives (3,0,0). Any other
// length of d scales the result by its square.
void AI_EvalFunc_MATHVecProject_C(const Vec *v, const Vec *d, Vec *out) { Vec3_ScaledCopy(out, d, Vec3_Dot(v, d)); }
void AI_EvalFunc_MATHVecDiv_C(Vec *dst, const Vec *src, float x) { Vec3_ScaledCopy(dst, src, 1.0f / x); }

float AI_EvalFunc_MATHVecCosAngle_C(const Vec *a, const Vec *b) {
    Vec na, nb;
    Vec3_Normalize(&na, a);
    Vec3_Normalize(&nb, b);
    return Vec3_Dot(&na, &nb);
}

float AI_EvalFunc_MATHVecAngleAbs_C(const Vec *a, const Vec *b) { return AI_EvalFunc_MATHVecAngle_C(a, b, nullptr); }

float AI_EvalFunc_MATHVecAngle_C(const Vec *a, const Vec *b, const Vec *axis) {
    if (axis) return Vec3_SignedAngle(a, b, axis);
    float c = AI_EvalFunc_MATHVecCosAngle_C(a, b);
    // Rounding can put the cosine of two parallel vectors slightly above 1, or of opposite ones
    // slightly below -1, where acos gives NaN. Both ends are therefore answered directly.
    if (c >= 1.0f) return 0.0f;
    if (c <= -1.0f) return kPi;
    return std::acos(c);
}

void AI_EvalFunc_MATHVecBlend_C(const Vec *a, const Vec *b, float t, Vec *out) { Vec3_Lerp(out, a, b, t); }
void AI_EvalFunc_MATHVecSlerp_C(const Vec *a, const Vec *b, float t, Vec *out) { Vec3_Slerp(a, b, t, out); }

void AI_EvalFunc_MATHVecRotate_C(const Vec *v, Vec *axis, float angle, Vec *out) {
    Vec r;
    AI_VecRotateAroundAxis(&r, axis, v, angle);
    *out = r;
}

int32_t AI_EvalFunc_MATHVecIsNull_C(const Vec *v) { return AI_VecIsNullTest(v, MATH_gf_Epsilon) ? 1 : 0; }
int32_t AI_EvalFunc_MATHVecIsNullEps_C(const Vec *v, float tolerance) { return AI_VecIsNullTest(v, tolerance) ? 1 : 0; }
int32_t AI_EvalFunc_MATHVecNear_C(const Vec *a, const Vec *b, float tolerance) {
    return AI_VecNearTest(a, b, tolerance) ? 1 : 0;
}

AI_tdst_Node *AI_EvalFunc_MATHVecSet(AI_tdst_Node *node) {
    // The vector form of the evaluator serves functions that answer through a last Vec pointer;
    // that pointer is not in the argument list.
    return MakePlainVectorEvaluator<&AI_VecSet_C, AI_ArgFloat, AI_ArgFloat, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecLength(AI_tdst_Node *node) {
    return MakePlainEvaluator<&VectorLength, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecSquaredLength(AI_tdst_Node *node) {
    return MakePlainEvaluator<&SquaredLength, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecDistance(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Distance, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecNormalize(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHVecNormalize_C, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecNormalizeVar(AI_tdst_Node *node) {
    // AI_ArgVectorVar is used where the function writes through its vector pointer, AI_ArgVector
    // where it only reads.
    return MakePlainEvaluator<&NormalizeVar, AI_ArgVectorVar>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecSetNorm(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecSetNorm_C, AI_ArgVectorVar, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecHorizNormalize(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecHorizNormalize_C, AI_ArgVectorVar>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecZero(AI_tdst_Node *node) { return MakePlainEvaluator<&ZeroVar, AI_ArgVectorVar>(node); }
AI_tdst_Node *AI_EvalFunc_MATHVecDot(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Dot, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecCross(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHVecCross_C, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecProject(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHVecProject_C, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecCosAngle(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecCosAngle_C, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecAngleAbs(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecAngleAbs_C, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecAngle(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecAngle_C, AI_ArgVector, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecSine(AI_tdst_Node *node) {
    return MakePlainEvaluator<&Sine, AI_ArgVector, AI_ArgVector, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecBlend(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHVecBlend_C, AI_ArgVector, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecSlerp(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHVecSlerp_C, AI_ArgVector, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecRotate(AI_tdst_Node *node) {
    // Bound to the local Rotate, whose axis is const, and not to the _C function, which changes
    // its axis.
    return MakePlainVectorEvaluator<&Rotate, AI_ArgVector, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecCone(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&Cone, AI_ArgVector, AI_ArgVector, AI_ArgFloat, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecRoundTo(AI_tdst_Node *node) {
    return MakePlainEvaluator<&RoundVar, AI_ArgVectorVar, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecIsExactlyNull(AI_tdst_Node *node) {
    return MakePlainEvaluator<&IsExactlyNull, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecIsNull(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecIsNull_C, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecIsNullEps(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecIsNullEps_C, AI_ArgVector, AI_ArgFloat>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecNear(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHVecNear_C, AI_ArgVector, AI_ArgVector, AI_ArgFloat>(node);
}
