// Collision built-ins of event lines: the six queries of the current world,
// and the reading, searching and turning of their hits. Only the queries and
// 11188 address an object (and reset the called pair).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/collision/COLevent.h"
#include "engine/collision/DYNstruct.h"

namespace {

using Vec = MATH_tdst_Vector;
using GameObject = OBJ_tdst_GameObject;

// Edges whose dot product is above this are turned perpendicular.
constexpr float kPerpendicular = 0.0001f;

using Crossings = int (*)(int, const Vec *, float, int, uint32_t, int *, Vec *, int);

// Common guard of the sphere crossings: with a missing array or no room it answers 0 and the query
// is not run. The script words are passed on as int and Vec, so points needs three words for each
// crossing and indices one.
int32_t LineCrossings(Crossings crossings, int32_t n, const Vec *centre, float radius, int32_t type, int32_t mask,
                      uint32_t *indices, uint32_t *points, int32_t most) {
    if (!indices || !points || most <= 0) return 0;
    return crossings(n, centre, radius, type, uint32_t(mask), reinterpret_cast<int *>(indices),
                     reinterpret_cast<Vec *>(points), most);
}

// The crossings written at most to the shorter of the two arrays.
template <Crossings F>
int32_t CrossedInto(int32_t n, const Vec *centre, float radius, int32_t type, int32_t mask, uint32_t *indices,
                    uint32_t *points, int32_t most) {
    // The three limits count crossings, not words. If most is 20, indices has room for 10 and
    // points holds 24 words, enough for 8 vectors, at most 8 are written.
    const int32_t room = std::min({most, AI_ArrayRoom(indices), AI_ArrayRoom(points, 3)});
    return LineCrossings(F, n, centre, radius, type, mask, indices, points, room);
}

using Me = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Flt = AI_ArgFloat;
using V = AI_ArgVector;
using Arr = AI_ArgArray;

} // namespace

// Runs a query under number n; the readers further down take the same n to get at its hits. A null
// object answers 0 without running the query, so this call then changes nothing under n.
int32_t AI_EvalFunc_COLLineEvtTest_C(GameObject *object, int32_t n, const Vec *centre, float radius) {
    return object ? COL_EventLineQuerySphere(n, object, centre, radius) : 0;
}

// Same guard, handing the sphere to the engine's local query. The object comes first here and
// second in the engine call, because the evaluator lists Me first.
int32_t AI_EvalFunc_COLLineEvtTestLocal_C(GameObject *object, int32_t n, const Vec *centre, float radius) {
    return object ? COL_EventLineQuerySphereLocal(n, object, centre, radius) : 0;
}

// Describes the box between corners p and q as an oriented box with unit axes, so the general box
// query can serve it.
int32_t AI_EvalFunc_COLLineEvtTestBox_C(GameObject *object, int32_t n, const Vec *p, const Vec *q) {
    if (!object) return 0;
    // Layout is centre, three axes, half extents. Corners (0, 0, 0) and (4, 2, 6) give centre (2,
    // 1, 3) and halves (2, 1, 3). The halves keep the sign of q - p, so they are positive only if
    // q is the upper corner on each axis.
    float obb[15] = {(p->x + q->x) * 0.5f, (p->y + q->y) * 0.5f, (p->z + q->z) * 0.5f, 1, 0, 0, 0, 1, 0, 0, 0, 1,
                     (q->x - p->x) * 0.5f, (q->y - p->y) * 0.5f, (q->z - p->z) * 0.5f};
    return COL_EventLineQueryOBB(n, object, obb);
}

// The local query takes the two corners directly, so no oriented box is built here.
int32_t AI_EvalFunc_COLLineEvtTestBoxLocal_C(GameObject *object, int32_t n, const Vec *p, const Vec *q) {
    return object ? COL_EventLineQueryBoxLocal(n, object, p, q) : 0;
}

int32_t AI_EvalFunc_COLLineEvtTestAxes_C(GameObject *object, int32_t n, const Vec *point, float b, float c) {
    return object ? COL_EventLineQueryAxesLocal(n, object, point, b, c) : 0;
}

// Queries the rectangle spanned by u and v from origin. When the two are not perpendicular, v is
// replaced by an edge in the same plane, at right angles to u and as long as v. u and v must be
// non-null and not parallel, or the normal has no length to divide by.
int32_t AI_EvalFunc_COLLineEvtTestRect_C(GameObject *object, int32_t n, const Vec *origin, const Vec *u, const Vec *v) {
    if (!object) return 0;
    Vec normal, edge = *v;
    Vec3_Cross(&normal, u, v);
    Vec3_Scale(&normal, 1.0f / Vec3_Length(&normal));
    // The bound applies to the raw dot product, not to an angle, so long edges reach it at a
    // smaller deviation than short ones.
    if (std::fabs(Vec3_Dot(u, v)) > kPerpendicular) {
        const float length = Vec3_Length(v);
        // The order normal, then u keeps the new edge on the side of u where v lies. For u (2, 0,
        // 0) and v (1, 1, 0) the normal is (0, 0, 1), the cross product (0, 2, 0) and the scaled
        // edge (0, 1.414, 0).
        Vec3_Cross(&edge, &normal, u);
        Vec3_Scale(&edge, length / Vec3_Length(&edge));
    }
    // Twelve floats in the order origin, unit normal, first edge, second edge. Each copy of 12
    // bytes moves the three floats of one vector.
    float shape[12];
    std::memcpy(shape, origin, 12);
    std::memcpy(shape + 3, &normal, 12);
    std::memcpy(shape + 6, u, 12);
    std::memcpy(shape + 9, &edge, 12);
    return COL_EventLineQueryParallelogram(n, object, shape);
}

// The readers from here on need no object: n picks the query and m the hit within it, and both go
// to the engine as given.
int32_t AI_EvalFunc_COLLineEvtCountGet_C(int32_t n) { return COL_EventLineQueryHitCount(n); }
int32_t AI_EvalFunc_COLLineEvtTypeGet_C(int32_t n, int32_t m) { return COL_EventLineHitType(n, m); }
// The flag word changes type only; with its top bit set the script sees a negative number, yet the
// bits are the same.
int32_t AI_EvalFunc_COLLineEvtFlagsGet_C(int32_t n, int32_t m) { return int32_t(COL_EventLineHitFlags(n, m)); }
GameObject *AI_EvalFunc_COLLineEvtOwnerGet_C(int32_t n, int32_t m) { return COL_EventLineHitOwner(n, m); }
int32_t AI_EvalFunc_COLLineEvtValueGet_C(int32_t n, int32_t m) { return COL_EventLineHitValue(n, m); }
float AI_EvalFunc_COLLineEvtLengthGet_C(int32_t n, int32_t m) { return COL_EventLineHitLength(n, m); }

// out is cleared first, so the script gets a zero vector if the engine call leaves it unwritten.
// end is passed on to choose the end point.
void AI_EvalFunc_COLLineEvtPointGet_C(int32_t n, int32_t m, int32_t end, Vec *out) {
    *out = {0, 0, 0};
    COL_EventLineHitEndPoint(n, m, end, out);
}

void AI_EvalFunc_COLLineEvtUpGet_C(int32_t n, int32_t m, Vec *out) {
    *out = {0, 0, 0};
    COL_EventLineHitUpVector(n, m, out);
}

// Clearing out comes before the engine reads point, so the two must not be the same vector; the
// point would be wiped first.
void AI_EvalFunc_COLLineEvtClosestPointGet_C(int32_t n, int32_t m, const Vec *point, Vec *out) {
    *out = {0, 0, 0};
    COL_EventLineHitClosestPoint(n, m, point, out);
}

// Takes no point argument: the engine call works from n and m alone, and the cleared out covers
// the case where it writes nothing.
void AI_EvalFunc_COLLineEvtSnap_C(int32_t n, int32_t m, Vec *out) {
    *out = {0, 0, 0};
    COL_EventLineHitSnapQueryPoint(n, m, out);
}

// The engine's answer is returned unchanged, including whatever it gives when nothing matches;
// this layer adds no value of its own for that.
int32_t AI_EvalFunc_COLLineEvtNearestGet_C(int32_t n, const Vec *point, int32_t type, int32_t mask) {
    return COL_EventLineQueryNearestHit(n, point, type, uint32_t(mask));
}

int32_t AI_EvalFunc_COLLineEvtNextGet_C(int32_t n, int32_t m, int32_t type, int32_t mask, int32_t selector) {
    return COL_EventLineQueryNextHit(n, m, type, uint32_t(mask), selector);
}

// Like the plain next search, with the direction placed before the selector. The evaluator's type
// list has to keep that order.
int32_t AI_EvalFunc_COLLineEvtNextInDirGet_C(int32_t n, int32_t m, int32_t type, int32_t mask, const Vec *direction,
                                             int32_t selector) {
    return COL_EventLineQueryNextHitInDir(n, m, type, uint32_t(mask), direction, selector);
}

// most must not exceed what indices can hold, since the array's room is not consulted here. A
// missing array or a most of 0 or less answers 0 without a search.
int32_t AI_EvalFunc_COLLineEvtClosestFind_C(int32_t n, const Vec *point, float distance, int32_t type, int32_t mask,
                                            uint32_t *indices, int32_t most) {
    if (!indices || most <= 0) return 0;
    return COL_EventLineQueryClosestFind(n, point, distance, type, uint32_t(mask), reinterpret_cast<int *>(indices),
                                         most);
}

// For callers that know the size of their arrays: most is used as given. The script evaluator goes
// through CrossedInto instead, which measures the arrays first.
int32_t AI_EvalFunc_COLLineEvtSphereHits_C(int32_t n, const Vec *centre, float radius, int32_t type, int32_t mask,
                                           uint32_t *indices, uint32_t *points, int32_t most) {
    return LineCrossings(&COL_EventLineQuerySphereCrossings, n, centre, radius, type, mask, indices, points, most);
}

// Differs from the function above only in the engine query it hands to LineCrossings.
int32_t AI_EvalFunc_COLLineEvtSphereHitsLocal_C(int32_t n, const Vec *centre, float radius, int32_t type,
                                                int32_t mask, uint32_t *indices, uint32_t *points, int32_t most) {
    return LineCrossings(&COL_EventLineQuerySphereCrossingsLocal, n, centre, radius, type, mask, indices, points, most);
}

void AI_EvalFunc_COLLineEvtOrientSet_C(int32_t n, int32_t m, const Vec *direction) {
    COL_EventLineHitOrientAlong(n, m, direction);
}

void AI_EvalFunc_COLLineEvtChainOrient_C(int32_t n, int32_t m, int32_t k) { COL_EventLineHitOrientLike(n, m, k); }

// Only a turning body (a dynamics record with its rotation sub-record) re-places its lines.
void AI_EvalFunc_COLLineEvtAlignToObject_C(GameObject *object) {
    // The links are tested from the outside in, since each pointer is read through the one before
    // it. An object lacking any of them is left alone.
    if (!object || !object->pst_Base || !object->pst_Base->pst_Dynamics) return;
    const DYN_tdst_Rotation *rotation = object->pst_Base->pst_Dynamics->pst_Rotation;
    if (!rotation) return;
    // The engine gets the address of the centre of mass inside the rotation record, not a copy,
    // along with the object's absolute matrix.
    COL_EventLinesReorient(object, OBJ_pst_GetAbsoluteMatrix(object), &rotation->st_CentreOfMass);
}

AI_tdst_Node *AI_EvalFunc_COLLineEvtTestLocal(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTestLocal_C, Me, Int, V, Flt>(node);
}
// Me must be listed first because the C function takes the object first; n, centre and radius
// follow in parameter order.
AI_tdst_Node *AI_EvalFunc_COLLineEvtTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTest_C, Me, Int, V, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestBoxLocal(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTestBoxLocal_C, Me, Int, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestBox(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTestBox_C, Me, Int, V, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestAxes(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTestAxes_C, Me, Int, V, Flt, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestRect(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtTestRect_C, Me, Int, V, V, V>(node);
}
// An evaluator with Me, as the lines to be re-placed are found through the addressed object.
AI_tdst_Node *AI_EvalFunc_COLLineEvtAlignToObject(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLLineEvtAlignToObject_C, Me>(node);
}
// Plain evaluators serve the readers, which work on n and m and address no object.
AI_tdst_Node *AI_EvalFunc_COLLineEvtCountGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtCountGet_C, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtTypeGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtTypeGet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtFlagsGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtFlagsGet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtOwnerGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtOwnerGet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtValueGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtValueGet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtLengthGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtLengthGet_C, Int, Int>(node);
}
// The three integers are n, m and end; the out vector is the result and is not listed.
AI_tdst_Node *AI_EvalFunc_COLLineEvtPointGet(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_COLLineEvtPointGet_C, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtUpGet(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_COLLineEvtUpGet_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtClosestPointGet(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_COLLineEvtClosestPointGet_C, Int, Int, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtSnap(AI_tdst_Node *node) {
    return MakePlainVectorEvaluator<&AI_EvalFunc_COLLineEvtSnap_C, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtNearestGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtNearestGet_C, Int, V, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtNextGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtNextGet_C, Int, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtNextInDirGet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtNextInDirGet_C, Int, Int, Int, Int, V, Int>(node);
}
// The engine query is a template argument, which gives the evaluator an ordinary function whose
// parameters match the script's arguments. The first Arr receives the indices, the second the
// points.
AI_tdst_Node *AI_EvalFunc_COLLineEvtSphereHits(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CrossedInto<&COL_EventLineQuerySphereCrossings>, Int, V, Flt, Int, Int, Arr, Arr, Int>(
        node);
}
// Same argument list as the evaluator above; only the query fixed in the template differs.
AI_tdst_Node *AI_EvalFunc_COLLineEvtSphereHitsLocal(AI_tdst_Node *node) {
    return MakePlainEvaluator<&CrossedInto<&COL_EventLineQuerySphereCrossingsLocal>, Int, V, Flt, Int, Int, Arr, Arr,
                              Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLLineEvtOrientSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtOrientSet_C, Int, Int, V>(node);
}
// The arguments are n, m and k, all plain integers, and the call yields no value.
AI_tdst_Node *AI_EvalFunc_COLLineEvtChainOrient(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLLineEvtChainOrient_C, Int, Int, Int>(node);
}
