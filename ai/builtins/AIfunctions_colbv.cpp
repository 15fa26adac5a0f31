// Collision built-ins of bounding volumes, overlap lists, position tests and
// the collision map.
#include <cstring>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJBoundingvolume.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbroadphase.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/COLutil.h"
#include "sdk/MATHs/MATHmatrix.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using Vec = MATH_tdst_Vector;

// Box corners as the tests use them, and the kept copies.
constexpr int kMin = 0, kMax = 3, kMinCopy = 6, kMaxCopy = 9;

// Reads pst_BV without a null test of the object, so callers rule out a null object first.
bool IsBox(const OBJ_tdst_GameObject *object) { return OBJ_BV_GetType(object->pst_BV) == OBJ_C_BV_AABBox; }
// Float 3 is the radius only for a round volume, whose centre fills floats 0 to 2. In a box the
// same float is the x of the maximum corner, so IsBox must be asked first.
float Radius(const OBJ_tdst_GameObject *object) { return object->pst_BV[3]; }
Vec At(const OBJ_tdst_GameObject *object, int first) {
    return {object->pst_BV[first], object->pst_BV[first + 1], object->pst_BV[first + 2]};
}
void Store(OBJ_tdst_GameObject *object, int first, const Vec *v) { std::memcpy(object->pst_BV + first, v, sizeof *v); }

Vec Extents(const OBJ_tdst_GameObject *object) {
    Vec min = At(object, kMin), max = At(object, kMax);
    return {max.x - min.x, max.y - min.y, max.z - min.z};
}

// Half the shortest side of a box: sides of 2, 3 and 8 give 1, where AI_EvalFunc_COLBVRadiusGet_C
// gives 4 from the longest. Both give a round volume's radius unchanged and 0 for a null object.
float SmallRadius(OBJ_tdst_GameObject *object) {
    if (!object) return 0.0f;
    if (!IsBox(object)) return Radius(object);
    Vec e = Extents(object);
    return Math_FMin3(e.x, e.y, e.z) * 0.5f;
}

// The corner of a box's kept copy, or (sign r, sign r, sign r) of a round volume.
void Corner(OBJ_tdst_GameObject *object, int copy, float sign, Vec *out) {
    if (!object) {
        *out = {0, 0, 0};
    } else if (IsBox(object)) {
        *out = At(object, copy);
    } else {
        // With radius 2, the minimum side (sign -1) gives (-2, -2, -2) and the maximum side (2, 2,
        // 2).
        float r = sign * Radius(object);
        *out = {r, r, r};
    }
}

// Writes the corner twice, so that the tests and the getters, which read the kept copy, see the
// same value. Round volumes are left alone, since floats 0 to 5 hold their centre and radius
// rather than corners.
template <int Corner, int Copy> void SetCorner(OBJ_tdst_GameObject *object, const Vec *v) {
    if (!object || !IsBox(object)) return;
    Store(object, Corner, v);
    Store(object, Copy, v);
}

// Both operands become floats before the division; an integer division would drop the fraction.
float Fraction() { return float(MATH_rand()) / float(MATH_RAND_MAX); }

// Enters the object into the current world's broad phase on first use; its
// overlap list, or null.
OBJ_tdst_DetectionList *OverlapList(OBJ_tdst_GameObject *object) {
    if (!object) return nullptr;
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    // The flag makes this a one-time step. With no world or no broad phase the flag stays clear,
    // so a later call tries again.
    if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_HasCobMap) && world && world->pst_BroadPhase) {
        object->ul_ControlFlags |= OBJ_C_ControlFlag_HasCobMap;
        COL_BroadPhaseUpdateObject(object, world->pst_BroadPhase);
        COL_BroadPhaseSortAxes(world->pst_BroadPhase, 0);
    }
    OBJ_tdst_Collision *collision = COL_CollisionOf(object);
    // Callers treat null as an empty list, so an object without collision data needs no special
    // case.
    return collision ? collision->pst_Detection : nullptr;
}

// Calls f on each listed object passing the filter, in list order, until it returns false.
template <class F> void ForEachOverlap(OBJ_tdst_GameObject *object, int32_t set, int32_t clear, int32_t kind, F f) {
    OBJ_tdst_DetectionList *list = OverlapList(object);
    if (!list || !list->pul_Entries) return;
    for (uint32_t k = 0; k < list->ul_Count; ++k) {
        OBJ_tdst_GameObject *other = Mem_WordTo<OBJ_tdst_GameObject>(list->pul_Entries[k]);
        // The order of the tests matters: null and filtered-out entries never reach f, and only a
        // false from f itself ends the walk.
        if (other && OBJ_FilterTest(other, uint32_t(set), uint32_t(clear), kind) && !f(other)) return;
    }
}

// Counts the raw entries with no filter, so the number can exceed what
// AI_EvalFunc_COLOverlapListGet_C stores for the same object.
int32_t OverlapCount(OBJ_tdst_GameObject *object) {
    OBJ_tdst_DetectionList *list = OverlapList(object);
    return list ? int32_t(list->ul_Count) : 0;
}

// A script passes no capacity, so the array's own room supplies it: room for 8 words takes at most
// 7 objects and the closing 0.
int32_t OverlapListInto(OBJ_tdst_GameObject *object, uint32_t *array, int32_t set, int32_t clear, int32_t kind) {
    return AI_EvalFunc_COLOverlapListGet_C(object, array, AI_ArrayRoom(array), set, clear, kind);
}

// Null stands for a null object, one without the collision map flag, or one with no map; the
// callers below then read 0 or change nothing.
COL_tdst_ColMap *CobMap(OBJ_tdst_GameObject *object) {
    return object && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_ColMap) ? COL_MapOf(object) : nullptr;
}

using Obj = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using V = AI_ArgVector;
using Arr = AI_ArgArray;

} // namespace

// Counts elements of the given number of words from first on, and gives 0 when first is null, the
// element size is not positive or no variable block holds the address.
int32_t AI_ArrayRoom(const uint32_t *first, int32_t words) {
    AI_tdst_Bounds block;
    if (!first || words <= 0 || !AI_ArrayBounds(first, &block)) return 0;
    const auto *begin = reinterpret_cast<const uint8_t *>(first);
    // The division drops a partial element: 40 bytes left with 3-word elements give 40 / 12 = 3.
    auto room = int32_t((block.pc_End - begin) / (4 * words));
    // The word before the array may hold its length, but is read only if it lies inside the same
    // block.
    if (begin - 4 >= block.pc_Begin) {
        uint32_t length;
        std::memcpy(&length, begin - 4, 4);
        // A length counts only from 1 to room. With room for 10, a preceding 4 gives 4, while 0 or
        // 11 is taken as unrelated data and gives 10.
        if (length != 0 && length <= uint32_t(room)) return int32_t(length);
    }
    return room;
}

float AI_EvalFunc_COLBVRadiusGet_C(OBJ_tdst_GameObject *object) {
    if (!object) return 0.0f;
    if (!IsBox(object)) return Radius(object);
    Vec e = Extents(object);
    return Math_FMax3(e.x, e.y, e.z) * 0.5f;
}

void AI_EvalFunc_COLBVRandomPointGet_C(OBJ_tdst_GameObject *object, int32_t middleHeight, Vec *out) {
    *out = {0, 0, 0};
    // The output is already zero here, so a null object yields the origin.
    if (!object) return;
    Vec min, max;
    const Vec &t = OBJ_pst_GetAbsoluteMatrix(object)->T;
    if (IsBox(object)) {
        Vec lo = At(object, kMin), hi = At(object, kMax);
        // A box is only moved by the object's position, never turned, so its sides stay parallel
        // to the world axes.
        Vec3_Add(&min, &t, &lo);
        Vec3_Add(&max, &t, &hi);
    } else {
        // A round volume's centre is an offset in the object's own space, so it must go through
        // the matrix and follows the object's rotation.
        Vec centre = At(object, 0), c;
        Matrix_TransformVertexNoScale(&c, OBJ_pst_GetAbsoluteMatrix(object), &centre);
        float r = Radius(object);
        // The draw covers the cube around the sphere: centre x 10 and radius 2 let x run from 8 to
        // 12.
        min = {c.x - r, c.y - r, c.z - r};
        max = {c.x + r, c.y + r, c.z + r};
    }
    // Drawn in the order x, y, z; a middle height draws no third fraction.
    float cx = Fraction();
    float cy = Fraction();
    // Heights from -1 to 3 give z = 1 when the middle is asked for. The generator then advances
    // twice instead of three times, which shifts every later draw from it.
    float d = middleHeight ? 0.5f : Fraction();
    *out = {min.x + (max.x - min.x) * cx, min.y + (max.y - min.y) * cy, min.z + (max.z - min.z) * d};
}

// Reads the kept copy at floats 6 to 8, not the corner at 0 to 2; the maximum likewise comes from
// 9 to 11.
void AI_EvalFunc_COLBVMinGet_C(OBJ_tdst_GameObject *object, Vec *out) { Corner(object, kMinCopy, -1.0f, out); }
void AI_EvalFunc_COLBVMaxGet_C(OBJ_tdst_GameObject *object, Vec *out) { Corner(object, kMaxCopy, 1.0f, out); }

int32_t AI_EvalFunc_COLBVTest_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    return object && other ? COL_ObjectPositionInBV(object, other, 0) : 0;
}

int32_t AI_EvalFunc_COLBVTestEx_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    return object && other ? COL_ObjectPositionInBV(object, other, 1) : 0;
}

int32_t AI_EvalFunc_COLBVPointTest_C(OBJ_tdst_GameObject *object, const Vec *point) {
    return object ? COL_PointInObjectBV(object, point) : 0;
}

int32_t AI_EvalFunc_COLObjectsCollide_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other) {
    return object && other ? COL_ObjectsCollide(object, other, 1, 1, 1) : 0;
}

OBJ_tdst_GameObject *AI_EvalFunc_COLOverlapFirstGet_C(OBJ_tdst_GameObject *object, int32_t setMask,
                                                      int32_t clearMask, int32_t kind) {
    OBJ_tdst_GameObject *first = nullptr;
    ForEachOverlap(object, setMask, clearMask, kind, [&](OBJ_tdst_GameObject *other) {
        first = other;
        // Returning false stops the walk at the first match; with no match the result stays null.
        return false;
    });
    return first;
}

int32_t AI_EvalFunc_COLOverlapListGet_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity,
                                        int32_t setMask, int32_t clearMask, int32_t kind) {
    // Without room for even the closing 0, nothing is written.
    if (!array || capacity <= 0) return 0;
    int32_t count = 0;
    // The closing 0 keeps the last word.
    ForEachOverlap(object, setMask, clearMask, kind, [&](OBJ_tdst_GameObject *other) {
        // A capacity of 4 stores at most 3 objects, and a capacity of 1 stores only the 0. Further
        // matches are dropped without notice.
        if (count >= capacity - 1) return false;
        array[count++] = Ref32::Of(other).ul_Word;
        return true;
    });
    // count is at most capacity - 1 here, so this write stays inside. Words after the 0 keep their
    // old contents, and the returned count leaves the 0 out.
    array[count] = 0;
    return count;
}

// A result of 0 can mean either no map or a map whose flags are all clear.
int32_t AI_EvalFunc_COLInstanceFlagsGet_C(OBJ_tdst_GameObject *object) {
    COL_tdst_ColMap *map = CobMap(object);
    return map ? map->uc_Active : 0;
}

// Clears before it sets, so a bit in both masks ends up set: 0x0F with set 0x10 and clear 0x03
// becomes 0x0C, then 0x1C. Bits above the low 8 are lost in the cast.
void AI_EvalFunc_COLInstanceFlags_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    if (COL_tdst_ColMap *map = CobMap(object))
        map->uc_Active = uint8_t(uint32_t(setMask) | (map->uc_Active & ~uint32_t(clearMask)));
}

int32_t AI_EvalFunc_COLFirstCobFlagsGet_C(OBJ_tdst_GameObject *object) {
    COL_tdst_ColMap *map = CobMap(object);
    // Each test guards the next read: the count, then the table, then its first slot, which may
    // itself be null.
    return map && map->uc_NbCobs && map->dpst_Cob && map->dpst_Cob[0] ? map->dpst_Cob[0]->uc_Flags : 0;
}

// The result is 2 or 0, not 1 or 0, so compare it with 0 rather than with 1.
int32_t AI_EvalFunc_COLCobFlag2Test_C(OBJ_tdst_GameObject *object) { return AI_EvalFunc_COLFirstCobFlagsGet_C(object) & 2; }

void AI_EvalFunc_COLCobFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask) {
    COL_tdst_ColMap *map = CobMap(object);
    // An 8-bit index is enough because the count is 8 bits too: at most 255, which the index
    // reaches without wrapping. Null slots are skipped, and a bit in both masks ends up set.
    for (uint8_t i = 0; map && map->dpst_Cob && i < map->uc_NbCobs; ++i)
        if (COL_tdst_Cob *cob = map->dpst_Cob[i]) cob->uc_Flags = uint8_t(setMask | (cob->uc_Flags & ~clearMask));
}

// In these wrappers the types after the function name its arguments in order, so they must change
// together with its signature.
AI_tdst_Node *AI_EvalFunc_COLOverlapCount(AI_tdst_Node *node) { return MakeEvaluator<&OverlapCount, Obj>(node); }
AI_tdst_Node *AI_EvalFunc_COLOverlapFirstGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLOverlapFirstGet_C, Obj, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLOverlapListGet(AI_tdst_Node *node) {
    return MakeEvaluator<&OverlapListInto, Obj, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLObjectsCollide(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLObjectsCollide_C, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVTest_C, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVTestEx(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVTestEx_C, Obj, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVPointTest(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVPointTest_C, Obj, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLFirstCobFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLFirstCobFlagsGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVRadiusGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLBVRadiusGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVSmallRadiusGet(AI_tdst_Node *node) { return MakeEvaluator<&SmallRadius, Obj>(node); }
// The vector form suits functions that return nothing and write their result through a last Vec
// pointer, which is not listed among the arguments.
AI_tdst_Node *AI_EvalFunc_COLBVRandomPointGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVRandomPointGet_C, Obj, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMinGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVMinGet_C, Obj>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMaxGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLBVMaxGet_C, Obj>(node);
}
// The corner and its copy are fixed as template arguments, so the script passes only the object
// and the vector.
AI_tdst_Node *AI_EvalFunc_COLBVMinSet(AI_tdst_Node *node) {
    return MakeEvaluator<&SetCorner<kMin, kMinCopy>, Obj, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLBVMaxSet(AI_tdst_Node *node) {
    return MakeEvaluator<&SetCorner<kMax, kMaxCopy>, Obj, V>(node);
}
AI_tdst_Node *AI_EvalFunc_COLInstanceFlags(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLInstanceFlags_C, Obj, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLInstanceFlagsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLInstanceFlagsGet_C, Obj>(node);
}
