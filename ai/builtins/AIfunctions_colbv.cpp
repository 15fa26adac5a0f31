// Collision built-ins on an object's bounding volume: half extents, a random
// point, the corners the tests use with their stored copies, position and
// overlap tests; and the flags of the collision map. See AIcollision.h.
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/COLstruct.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

using Vec = MATH_tdst_Vector;
using Object = OBJ_tdst_GameObject;

// Floats of the volume: a box's corners the tests use and their copies; a
// sphere's or cylinder's radius.
constexpr int kMin = 0, kMax = 3, kMinCopy = 6, kMaxCopy = 9, kRadius = 3;

bool IsBox(const Object *object) { return OBJ_BV_GetType(object->pst_BV) == OBJ_C_BV_AABBox; }
Vec At(const float *bv, int first) { return {bv[first], bv[first + 1], bv[first + 2]}; }
void Put(float *bv, int first, const Vec &v) {
    bv[first] = v.x;
    bv[first + 1] = v.y;
    bv[first + 2] = v.z;
}
Vec Extents(const float *bv) {
    Vec e;
    Vec min = At(bv, kMin), max = At(bv, kMax);
    Vec3_Sub(&e, &max, &min);
    return e;
}

// Box: half the extent Pick chooses; sphere and cylinder: the radius.
template <float (*Pick)(float, float, float)> float HalfExtent(Object *object) {
    if (!object) return 0.0f;
    if (!IsBox(object)) return object->pst_BV[kRadius];
    Vec e = Extents(object->pst_BV);
    return 0.5f * Pick(e.x, e.y, e.z);
}

// Box only: the corner the tests use and its copy.
template <int Corner, int Copy> void CornerSet(Object *object, const Vec *corner) {
    if (!object || !IsBox(object)) return;
    Put(object->pst_BV, Corner, *corner);
    Put(object->pst_BV, Copy, *corner);
}

template <int Copy, int Sign> void CornerGet(Object *object, Vec *out) {
    if (!object) {
        *out = MATH_gst_ZeroVector;
        return;
    }
    if (IsBox(object)) {
        *out = At(object->pst_BV, Copy);
        return;
    }
    float r = float(Sign) * object->pst_BV[kRadius];
    *out = {r, r, r};
}

float Fraction() { return float(MATH_rand()) / float(MATH_RAND_MAX); }

// The collision map of an object with identity 0x100, or null.
COL_tdst_ColMap *CobMap(const Object *object) {
    if (!object || !(object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) || !object->pst_Extended ||
        !object->pst_Extended->pst_Collision)
        return nullptr;
    return object->pst_Extended->pst_Collision->pst_CobMap;
}

} // namespace

float AI_EvalFunc_COLBVRadiusGet_C(Object *object) { return HalfExtent<&Math_FMax3>(object); }

void AI_EvalFunc_COLBVRandomPointGet_C(Object *object, int32_t middleHeight, Vec *out) {
    if (!object) {
        *out = MATH_gst_ZeroVector;
        return;
    }
    const MATH_tdst_Matrix *m = OBJ_pst_GetAbsoluteMatrix(object);
    const float *bv = object->pst_BV;
    Vec low, size;
    if (IsBox(object)) {
        Vec min = At(bv, kMin);
        Vec3_Add(&low, &m->T, &min);
        size = Extents(bv);
    } else {
        Vec local = At(bv, 0), centre;
        Matrix_TransformVertexNoScale(&centre, m, &local);
        float r = bv[kRadius];
        low = {centre.x - r, centre.y - r, centre.z - r};
        size = {2 * r, 2 * r, 2 * r};
    }
    // The draws in the order x, y, z; none for z at middle height.
    float cx = Fraction(), cy = Fraction(), cz = middleHeight ? 0.5f : Fraction();
    *out = {low.x + size.x * cx, low.y + size.y * cy, low.z + size.z * cz};
}

void AI_EvalFunc_COLBVMinGet_C(Object *object, Vec *out) { CornerGet<kMinCopy, -1>(object, out); }
void AI_EvalFunc_COLBVMaxGet_C(Object *object, Vec *out) { CornerGet<kMaxCopy, 1>(object, out); }

int32_t AI_EvalFunc_COLBVTest_C(Object *object, Object *other) {
    return COL_ObjectPositionInBV(other, object, 1);
}

int32_t AI_EvalFunc_COLBVTestEx_C(Object *object, Object *other) {
    return COL_ObjectPositionInBV(object, other, 1);
}

int32_t AI_EvalFunc_COLBVPointTest_C(Object *object, const Vec *point) {
    return object ? COL_PointInObjectBV(object, point) : 0;
}

int32_t AI_EvalFunc_COLObjectsCollide_C(Object *object, Object *other) {
    return object && other ? COL_ObjectsCollide(object, other, 1, 1, 1) : 0;
}

int32_t AI_EvalFunc_COLInstanceFlagsGet_C(Object *object) {
    const COL_tdst_ColMap *map = CobMap(object);
    return map ? map->uc_Active : 0;
}

void AI_EvalFunc_COLInstanceFlags_C(Object *object, int32_t setMask, int32_t clearMask) {
    if (COL_tdst_ColMap *map = CobMap(object))
        map->uc_Active = uint8_t(uint32_t(setMask) | (map->uc_Active & ~uint32_t(clearMask)));
}

int32_t AI_EvalFunc_COLFirstCobFlagsGet_C(Object *object) {
    const COL_tdst_ColMap *map = CobMap(object);
    return map && map->uc_NbCobs && map->dpst_Cob && map->dpst_Cob[0] ? map->dpst_Cob[0]->uc_Flags : 0;
}

AI_tdst_Node *AI_EvalFunc_COLBVRadiusGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVRadiusGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVRandomPointGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVRandomPointGet_C, AI_ArgCalledObject, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMinGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVMinGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMinSet(AI_tdst_Node *node) {
    return MakeEvaluator<&CornerSet<kMin, kMinCopy>, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMaxGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVMaxGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMaxSet(AI_tdst_Node *node) {
    return MakeEvaluator<&CornerSet<kMax, kMaxCopy>, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVInnerRadiusGet(AI_tdst_Node *node) {
    return MakeEvaluator<&HalfExtent<&Math_FMin3>, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLObjectsCollide(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLObjectsCollide_C, AI_ArgCalledObject, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVTest_C, AI_ArgCalledObject, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVTestEx(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVTestEx_C, AI_ArgCalledObject, AI_ArgObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVPointTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVPointTest_C, AI_ArgCalledObject, AI_ArgVector>(node);
}
AI_tdst_Node *AI_EvalFunc_COLFirstCobFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLFirstCobFlagsGet_C, AI_ArgCalledObject>(node);
}
AI_tdst_Node *AI_EvalFunc_COLInstanceFlags(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLInstanceFlags_C, AI_ArgCalledObject, AI_ArgInt, AI_ArgInt>(node);
}
AI_tdst_Node *AI_EvalFunc_COLInstanceFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLInstanceFlagsGet_C, AI_ArgCalledObject>(node);
}
