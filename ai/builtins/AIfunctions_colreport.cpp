// Collision built-ins of the current world's collision reports: one report's
// data, references, searches, lists and summaries of the addressed object's
// reports, and the operations that act from them (following a wall's edge,
// tipping over an edge, levelling a rolling body). Without a current world
// or an object they answer as for no report. A report reference names a row
// only while it is below the world's report count.
#include <algorithm>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLreportquery.h"
#include "engine/collision/COLresponse.h"

namespace {

using Vec = MATH_tdst_Vector;
using GameObject = OBJ_tdst_GameObject;
// Handed to AI_ArrayRoom so that room is counted in whole vectors rather than words.
constexpr int kVectorWords = 3;

// Joins the two guards of the report functions: a non-null result means that there is a current
// world and that the object is not null, so callers test one pointer only.
WOR_tdst_World *World(const GameObject *object) { return object ? WOR_gpst_CurrentWorld : nullptr; }

// A null variable means the caller does not want the value, and it is dropped.
void StoreInt(uint32_t *variable, int32_t value) {
    if (variable) *reinterpret_cast<int32_t *>(variable) = value;
}

// A query that writes a list into a buffer of the table's size: at most what
// the script array holds is copied; the number copied.
template <class T, class F> int32_t ReportIntoArray(uint32_t *array, int32_t words, F query) {
    // A null or full-size-zero array ends here, before the query runs.
    const int32_t room = array ? AI_ArrayRoom(array, words) : 0;
    if (room <= 0) return 0;
    // The query writes here before the array's room is applied, so it must not produce more than
    // COL_C_MaxReports entries.
    T found[COL_C_MaxReports];
    // The returned number is what was copied, not what was found: 12 found with room for 8 gives
    // 8.
    const int count = std::min(query(found), room);
    for (int i = 0; i < count; ++i) {
        // Objects become reference words and a null one becomes 0, which keeps the later entries
        // at their positions. Vectors are copied whole, three words each.
        if constexpr (std::is_same_v<T, GameObject *>)
            array[i] = found[i] ? Ref32::Of(found[i]).ul_Word : 0;
        else
            reinterpret_cast<Vec *>(array)[i] = found[i];
    }
    return count;
}

// The list queries write one element even for a most of 0.
int32_t Most(int32_t most, uint32_t *array, int32_t words) {
    // Raises most to at least 1, then cuts it to the array's room. A most of 0 with room for 5
    // gives 1, a most of 9 gives 5, and a null array gives 0.
    return std::min(std::max(most, 1), array ? AI_ArrayRoom(array, words) : 0);
}

// Without a world or object the answer is 0, which a caller cannot tell from a stored value of 0.
float MaterialValue1(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_ReportMaterialValue1(object, world, filter) : 0.0f;
}
float MaterialValue2(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_ReportMaterialValue2(object, world, filter) : 0.0f;
}
// Answers -1 without a world or object, because 0 could be taken for the first report.
int32_t FindByMaterialId(GameObject *object, int32_t filter, int32_t id) {
    WOR_tdst_World *world = World(object);
    return world ? COL_FindReportBySurfaceId(object, world, filter, id) : -1;
}
// Delivers two results: the point as the vector and the report's index through the variable. The
// index starts at -1 and is stored even without a world, so the variable does not keep an old
// value.
void PointByMaterialFlags(GameObject *object, int32_t mask, uint32_t *index, Vec *out) {
    WOR_tdst_World *world = World(object);
    int32_t found = -1;
    *out = world ? COL_FindReportPointBySurface(object, world, uint32_t(mask), &found) : Vec{};
    StoreInt(index, found);
}
// The bounded search with its bound fixed at 0, for the script form that has no bound argument.
GameObject *Opposing(GameObject *object, const Vec *direction, uint32_t *index) {
    return AI_EvalFunc_COLReportOpposingGet_C(object, direction, 0.0f, index);
}
GameObject *OpposingEx(GameObject *object, const Vec *direction, uint32_t *index) {
    WOR_tdst_World *world = World(object);
    // Starts at 0, not -1, so without a world the variable receives 0. The null object, not the
    // index, tells that nothing was found.
    int32_t found = 0;
    GameObject *other = world ? COL_FindOpposedReportObjectEx(object, world, direction, 0.0f, &found) : nullptr;
    StoreInt(index, found);
    return other;
}
// Gives the number alone and needs no array, so unlike the list below it is not cut by an array's
// room.
int32_t CountDistinctNormals(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_CountReportNormals(object, world, filter) : 0;
}
// Returns how many normals were copied, so a short array lowers the number.
int32_t DistinctNormals(GameObject *object, uint32_t *array, int32_t filter) {
    WOR_tdst_World *world = World(object);
    if (!world) return 0;
    return ReportIntoArray<Vec>(array, kVectorWords,
                                [&](Vec *out) { return COL_CollectReportNormals(object, world, out, filter); });
}
int32_t Hitters(GameObject *object, uint32_t *array, const Vec *direction, int32_t mask) {
    WOR_tdst_World *world = World(object);
    if (!world) return 0;
    return ReportIntoArray<GameObject *>(array, 1, [&](GameObject **out) {
        // A script passes a vector by value and has no null to give, so the zero vector stands for
        // no direction and reaches the query as a null pointer.
        return COL_FindPushingObjects(object, world, out, Vec3_IsNull(direction) ? nullptr : direction, uint32_t(mask));
    });
}
// Tests only the object, as the engine call takes no world. out is cleared beforehand, so a null
// object yields the zero vector.
void FollowEdge(GameObject *object, float distance, int32_t mode, int32_t fromLastCast, Vec *out) {
    *out = {};
    if (object) COL_FollowEdge(object, out, distance, mode, fromLastCast);
}

using Me = AI_ArgCalledObject;
using Int = AI_ArgInt;
using Flt = AI_ArgFloat;
using V = AI_ArgVector;
using VecVar = AI_ArgVectorVar;
using Arr = AI_ArgArray;
using IntVar = AI_ArgArray;

} // namespace

int32_t AI_EvalFunc_COLReportExists_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_ReportExists(object, world, filter) : 0;
}

// out is cleared before the query, so without a world or object the result is the zero vector.
void AI_EvalFunc_COLReportFacingNormalGet_C(GameObject *object, int32_t filter, Vec *out) {
    WOR_tdst_World *world = World(object);
    *out = {};
    if (world) COL_GetReportNormal(object, world, out, filter);
}

// The query returns a pointer that may be null; the point is copied through it, and null becomes
// the zero vector. A real contact at the origin looks the same, so use the existence test to tell
// them apart.
void AI_EvalFunc_COLReportContactGet_C(GameObject *object, int32_t filter, Vec *out) {
    WOR_tdst_World *world = World(object);
    const Vec *point = world ? COL_FindReportPoint(object, world, filter) : nullptr;
    *out = point ? *point : Vec{};
}

// Null stands for a missing world or object; otherwise the engine's answer is passed through.
GameObject *AI_EvalFunc_COLReportOtherGet_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_GetReportOther(object, world, filter) : nullptr;
}

int32_t AI_EvalFunc_COLReportSurfaceTypeGet_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_GetReportMaterialType(object, world, filter) : 0;
}

// The surface word is returned as signed with its bits unchanged, so 0xFFFFFFFF reads as -1.
int32_t AI_EvalFunc_COLReportSurfaceFlagsGet_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? int32_t(COL_GetReportSurfaceWord(object, world, filter)) : 0;
}

int32_t AI_EvalFunc_COLReportSurfaceByteGet_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_ReportMaterialByte(object, world, filter) : 0;
}

// The fallback is -1 here, where the type, flags and byte readers use 0. Callers must compare with
// -1.
int32_t AI_EvalFunc_COLReportSurfaceIdGet_C(GameObject *object, int32_t filter) {
    WOR_tdst_World *world = World(object);
    return world ? COL_ReportMaterialId(object, world, filter) : -1;
}

// The mask is passed as an unsigned bit pattern. Without a world or object the answer is -1.
int32_t AI_EvalFunc_COLReportFindBySurfaceFlags_C(GameObject *object, int32_t filter, int32_t mask) {
    WOR_tdst_World *world = World(object);
    return world ? COL_FindReportBySurfaceFlags(object, world, filter, uint32_t(mask)) : -1;
}

// Unlike the searches by flags and by id, the fallback here is 0. normal is cleared before
// direction is read, so a direct caller must pass two different vectors.
int32_t AI_EvalFunc_COLReportFindByNormal_C(GameObject *object, int32_t filter, const Vec *direction, float bound,
                                            Vec *normal) {
    WOR_tdst_World *world = World(object);
    *normal = {};
    return world ? COL_FindReportByNormal(object, world, filter, direction, bound, normal) : 0;
}

// Returns the other object and stores the report's index. index may be null; without a world or
// object it receives 0 and the result is null.
GameObject *AI_EvalFunc_COLReportOpposingGet_C(GameObject *object, const Vec *direction, float bound, uint32_t *index) {
    WOR_tdst_World *world = World(object);
    int32_t found = 0;
    GameObject *other = world ? COL_FindOpposedReportObject(object, world, direction, bound, &found) : nullptr;
    StoreInt(index, found);
    return other;
}

// Gives the averaged vector through out and an integer beside it. Without a world or object they
// are the zero vector and 0.
int32_t AI_EvalFunc_COLReportNormalAverage_C(GameObject *object, int32_t filter, Vec *out) {
    WOR_tdst_World *world = World(object);
    *out = {};
    return world ? COL_AverageReportNormal(object, world, filter, out) : 0;
}

// Limited twice: the collector gets room as its maximum, and ReportIntoArray compares with the
// array's room again while copying.
int32_t AI_EvalFunc_COLReportPointsGet_C(GameObject *object, uint32_t *array, int32_t most, int32_t filter) {
    WOR_tdst_World *world = World(object);
    const int32_t room = Most(most, array, kVectorWords);
    // Has to come before the collector, which writes one element even for a most of 0 and so
    // cannot be given an empty array.
    if (!world || room <= 0) return 0;
    return ReportIntoArray<Vec>(array, kVectorWords,
                                [&](Vec *out) { return COL_CollectReportPoints(world, object, out, room, filter); });
}

// Same scheme as the points, but an object takes one word of the array where a point takes three.
int32_t AI_EvalFunc_COLReportObjectsGet_C(GameObject *object, uint32_t *array, int32_t most, int32_t filter) {
    WOR_tdst_World *world = World(object);
    const int32_t room = Most(most, array, 1);
    if (!world || room <= 0) return 0;
    return ReportIntoArray<GameObject *>(
        array, 1, [&](GameObject **out) { return COL_CollectReportPartners(world, object, filter, out, room); });
}

// Acts on the object alone, so a missing world is not tested here; a null object answers 0.
int32_t AI_EvalFunc_COLTipOverEdge_C(GameObject *object, float push, float torque) {
    return object ? COL_TipOverEdge(object, push, torque) : 0;
}

// Also tests only the object; 0 means that there was none or is the engine's own answer.
int32_t AI_EvalFunc_COLAlignRollAxis_C(GameObject *object) { return object ? COL_AlignRollAxis(object) : 0; }

AI_tdst_Node *AI_EvalFunc_COLReportExists(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportExists_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportFacingNormalGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLReportFacingNormalGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportContactGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLReportContactGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportOtherGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportOtherGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportSurfaceFlagsGet_C, Me, Int>(node);
}
// Value 1 and value 2 are separate script functions with the same arguments; only the engine
// reader differs.
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceValue1Get(AI_tdst_Node *node) {
    return MakeEvaluator<&MaterialValue1, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceValue2Get(AI_tdst_Node *node) {
    return MakeEvaluator<&MaterialValue2, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceTypeGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportSurfaceTypeGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceByteGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportSurfaceByteGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceIdGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportSurfaceIdGet_C, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportFindBySurfaceFlags(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportFindBySurfaceFlags_C, Me, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportFindBySurfaceId(AI_tdst_Node *node) {
    return MakeEvaluator<&FindByMaterialId, Me, Int, Int>(node);
}
// VecVar names a script vector variable, which receives the normal while the integer is the
// result.
AI_tdst_Node *AI_EvalFunc_COLReportFindByNormal(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportFindByNormal_C, Me, Int, V, Flt, VecVar>(node);
}
// The point is the result; IntVar is the variable that receives the index, or -1 without a world.
AI_tdst_Node *AI_EvalFunc_COLReportPointBySurfaceFlags(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&PointByMaterialFlags, Me, Int, IntVar>(node);
}
// Three variants of one search follow: bound fixed at 0, bound given by the script, and the Ex
// query with its bound fixed at 0.
AI_tdst_Node *AI_EvalFunc_COLReportOpposingGet(AI_tdst_Node *node) {
    return MakeEvaluator<&Opposing, Me, V, IntVar>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportOpposingBoundGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportOpposingGet_C, Me, V, Flt, IntVar>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportOpposingExGet(AI_tdst_Node *node) {
    return MakeEvaluator<&OpposingEx, Me, V, IntVar>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportNormalCount(AI_tdst_Node *node) {
    return MakeEvaluator<&CountDistinctNormals, Me, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportNormalsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&DistinctNormals, Me, Arr, Int>(node);
}
// Registered as a vector evaluator, so the average held in out is the result.
AI_tdst_Node *AI_EvalFunc_COLReportNormalAverage(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLReportNormalAverage_C, Me, Int>(node);
}
// The first integer after the array is most, the second the filter, which matches the C function's
// order.
AI_tdst_Node *AI_EvalFunc_COLReportPointsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportPointsGet_C, Me, Arr, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLReportObjectsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLReportObjectsGet_C, Me, Arr, Int, Int>(node);
}
// The script passes a zero vector for V to leave the direction out; see Hitters.
AI_tdst_Node *AI_EvalFunc_COLReportHittersGet(AI_tdst_Node *node) {
    return MakeEvaluator<&Hitters, Me, Arr, V, Int>(node);
}
// Distance, mode and the last-cast switch come from the script; the vector result is what
// COL_FollowEdge writes to out.
AI_tdst_Node *AI_EvalFunc_COLFollowEdge(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&FollowEdge, Me, Flt, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLTipOverEdge(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLTipOverEdge_C, Me, Flt, Flt>(node);
}
AI_tdst_Node *AI_EvalFunc_COLAlignRollAxis(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLAlignRollAxis_C, Me>(node);
}
