// Maths built-ins of points, lines and planes, object frames, orientation
// frames of a sight and an up vector, curves, a segment against a sphere and
// the interception point of a pursuer. None but the object frames addresses
// an object, so the others leave the called pair as it is.
#include <cmath>

#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/GEOprimitives.h"
#include "sdk/MATHs/MATHcurve.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHquat.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using Vec = MATH_tdst_Vector;

// A float variable that the built-in writes: its typed address.
struct ArgFloatVar {
    using Type = float *;
    static Type Take() { return static_cast<float *>(AI_TakeEntry().p_Value); }
};

// Where the line through a and b meets the plane through q with normal n, at
// g = ((q - a) . n) / ((b - a) . n); the zero vector when the line is parallel
// to the plane or, for a segment, when g lies outside 0..1.
void LinePlane(const Vec *q, const Vec *n, const Vec *a, const Vec *b, bool segment, Vec *out) {
    Vec ab, aq;
    Vec3_Sub(&ab, b, a);
    Vec3_Sub(&aq, q, a);
    float f = Vec3_Dot(&ab, n);
    float g = f != 0.0f ? Vec3_Dot(&aq, n) / f : 0.0f;
    if (f == 0.0f || (segment && !(g >= 0.0f && g <= 1.0f))) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    Vec point;
    Vec3_ScaledCopy(&point, a, 1.0f - g);
    Vec3_AddScaled(out, &point, b, g);
}

// The rotation whose rows are U x S, -S and U (the frame looks along -J),
// neither normalised nor made orthogonal.
void SightUpFrame(MATH_tdst_Matrix *m, const Vec *sight, const Vec *up) {
    Matrix_SetIdentity(m);
    Vec side, back;
    Vec3_Cross(&side, up, sight);
    Vec3_Neg(&back, sight);
    Matrix_SetRow(m, 0, &side);
    Matrix_SetRow(m, 1, &back);
    Matrix_SetRow(m, 2, up);
    m->lType |= MATH_Ci_Rotation;
}

float PointToLineDistance(const Vec *p, const Vec *a, const Vec *b) {
    Vec ab, ap, across;
    Vec3_Sub(&ab, b, a);
    Vec3_Normalize(&ab, &ab);
    Vec3_Sub(&ap, p, a);
    Vec3_Cross(&across, &ap, &ab);
    return Vec3_Length(&across);
}

void FromSightUp(const Vec *v, const Vec *sight, const Vec *up, Vec *out) {
    MATH_tdst_Matrix frame;
    SightUpFrame(&frame, sight, up);
    Matrix_TransformDirection(out, &frame, v);
}

// The rotation between the two frames at t (limited to 0..1); the sight
// variable gets its -J row and the up variable its K row.
void SightUpBlend(Vec *sightVar, Vec *upVar, const Vec *s1, const Vec *u1, const Vec *s2, const Vec *u2, float t) {
    t = Math_FMax(0.0f, Math_FMin(t, 1.0f));
    MATH_tdst_Matrix a, b, blend;
    SightUpFrame(&a, s1, u1);
    SightUpFrame(&b, s2, u2);
    Matrix_SetIdentity(&blend);
    Matrix_Interpolate(&blend, &a, &b, t, true);
    Vec back = Matrix_GetRow(&blend, 1);
    Vec3_Neg(sightVar, &back);
    *upVar = Matrix_GetRow(&blend, 2);
}

void CurvePoint(const Vec *v1, const Vec *v2, const Vec *v3, const Vec *v4, float t, Vec *out) {
    Vec tangent;
    Math_CurveThroughPoints(out, &tangent, v1, v2, v3, v4, t);
}

// p0 + 2t (p1 - p0) + t^2 (p0 - 2 p1 + p2)
void Bezier2(float t, const Vec *p0, const Vec *p1, const Vec *p2, Vec *out) {
    Vec d1, d2;
    Vec3_Sub(&d1, p1, p0);
    Vec3_AddScaled(&d2, p0, p1, -2.0f);
    Vec3_AddInPlace(&d2, p2);
    Vec3_AddScaled(out, p0, &d1, 2.0f * t);
    Vec3_AddScaled(out, out, &d2, t * t);
}

// 1 when the segment ab reaches the sphere: the hit point and its distance
// from a go to the variables; a start inside gives the distance -1.
int32_t SegmentHitsSphere(Vec *hit, float *distance, const Vec *a, const Vec *b, const Vec *centre, float radius) {
    Vec dir;
    Vec3_Sub(&dir, b, a);
    float length = Vec3_Length(&dir);
    Vec3_Normalize(&dir, &dir);
    const float sphere[4] = {centre->x, centre->y, centre->z, radius};
    return GEO_RayIntersectSphere(a, &dir, sphere, hit, length, distance);
}

// Where a pursuer at p running at speed meets a target at c moving by d: c + s
// d for the time s with |c + s d - p| = s speed, the positive root first.
// Equal speeds leave a linear equation; without a real root (nor a linear
// one) the result is the target's position rather than NaN.
void InterceptPoint(const Vec *p, const Vec *c, float speed, const Vec *d, Vec *out) {
    float a = Vec3_Length(d);
    if (a < MATH_gf_Epsilon) {
        *out = *c;
        return;
    }
    Vec cp;
    Vec3_Sub(&cp, p, c);
    float m = Vec3_Length(&cp);
    float k = AI_EvalFunc_MATHVecCosAngle_C(d, &cp);
    float r = -2.0f * a * m * k, x = a * a - speed * speed;
    float s;
    if (x == 0.0f) {
        // The square term vanishes: r s + m^2 = 0.
        if (r == 0.0f) {
            *out = *c;
            return;
        }
        s = -m * m / r;
    } else {
        float discriminant = r * r - 4.0f * m * m * x;
        if (!(discriminant >= 0.0f)) {
            *out = *c;
            return;
        }
        float u = std::sqrt(discriminant);
        float s1 = (u - r) / (2.0f * x), s2 = (-u - r) / (2.0f * x);
        s = s2 > 0.0f ? s2 : s1;
    }
    Vec3_AddScaled(out, c, d, s);
}

using V = AI_ArgVector;
using VVar = AI_ArgVectorVar;
using Flt = AI_ArgFloat;

} // namespace

void AI_VecPointToLine(Vec *out, const Vec *p, const Vec *a, const Vec *b) { Vec3_ProjectOnLine(out, p, a, b); }

void AI_EvalFunc_MATHPointToLineVec_C(const Vec *p, const Vec *a, const Vec *b, Vec *out) {
    AI_VecPointToLine(out, p, a, b);
}
void AI_EvalFunc_MATHSegClosestPoint_C(const Vec *p, const Vec *a, const Vec *b, Vec *out) {
    Vec3_ClosestPointOnSegment(out, p, a, b);
}
void AI_EvalFunc_MATHSegClosestPointInset_C(const Vec *p, const Vec *a, const Vec *b, float d, Vec *out) {
    Vec3_ClosestPointInsideSegment(out, p, a, b, d);
}
void AI_EvalFunc_MATHLinePlaneIntersect_C(const Vec *p, const Vec *q, const Vec *n, const Vec *d, Vec *out) {
    Vec3_ProjectAlongOnPlane(out, p, q, n, d);
}
void AI_EvalFunc_MATHPointProjectOnPlane_C(const Vec *p, const Vec *n, const Vec *d, Vec *out) {
    Vec3_LinePlaneIntersect(out, p, n, d);
}
void AI_EvalFunc_MATHSegPlaneIntersect_C(const Vec *q, const Vec *n, const Vec *a, const Vec *b, Vec *out) {
    LinePlane(q, n, a, b, true, out);
}
void AI_EvalFunc_MATHLineThroughPlane_C(const Vec *q, const Vec *n, const Vec *a, const Vec *b, Vec *out) {
    LinePlane(q, n, a, b, false, out);
}

int32_t AI_EvalFunc_MATHPointInBox_C(const Vec *a, const Vec *b, const Vec *p) {
    const float *lo = &a->x, *hi = &b->x, *at = &p->x;
    for (int i = 0; i < 3; ++i)
        if (!(at[i] >= Math_FMin(lo[i], hi[i]) && at[i] <= Math_FMax(lo[i], hi[i]))) return 0;
    return 1;
}

void AI_EvalFunc_MATHVecToLocal_C(OBJ_tdst_GameObject *object, const Vec *v, Vec *out) {
    if (object) Matrix_InvTransformVector(out, OBJ_pst_GetAbsoluteMatrix(object), v);
}
void AI_EvalFunc_MATHVecTransform_C(OBJ_tdst_GameObject *object, const Vec *v, Vec *out) {
    if (object) Matrix_TransformDirection(out, OBJ_pst_GetAbsoluteMatrix(object), v);
}
void AI_EvalFunc_MATHPointToGlobal_C(OBJ_tdst_GameObject *object, const Vec *p, Vec *out) {
    if (object) Matrix_TransformVertex(out, OBJ_pst_GetAbsoluteMatrix(object), p);
}

AI_tdst_Node *AI_EvalFunc_MATHPointToLineDist(AI_tdst_Node *node) {
    return MakePlainEvaluator<&PointToLineDistance, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHPointToLineVec(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHPointToLineVec_C, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSegClosestPoint(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHSegClosestPoint_C, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSegClosestPointInset(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHSegClosestPointInset_C, V, V, V, Flt>(node);
}
// A parallel line pushes the zero vector.
AI_tdst_Node *AI_EvalFunc_MATHLinePlaneIntersect(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHLinePlaneIntersect_C, V, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHPointProjectOnPlane(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHPointProjectOnPlane_C, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSegPlaneIntersect(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHSegPlaneIntersect_C, V, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHLineThroughPlane(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_MATHLineThroughPlane_C, V, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHPointInBox(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_MATHPointInBox_C, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecToLocal(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_MATHVecToLocal_C, AI_ArgCalledObject, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecTransform(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_MATHVecTransform_C, AI_ArgCalledObject, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHPointToGlobal(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_MATHPointToGlobal_C, AI_ArgCalledObject, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHVecFromSightUp(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&FromSightUp, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSightUpBlend(AI_tdst_Node *node) {
    return MakePlainEvaluator<&SightUpBlend, VVar, VVar, V, V, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHCurvePoint(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&CurvePoint, V, V, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHBezier2(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&Bezier2, Flt, V, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHSegHitSphere(AI_tdst_Node *node) {
    return MakePlainEvaluator<&SegmentHitsSphere, VVar, ArgFloatVar, V, V, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_MATHInterceptPoint(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&InterceptPoint, V, V, Flt, V>(node);
}
