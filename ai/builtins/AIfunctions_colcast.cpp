// Collision built-ins of ray, sphere and free-direction casts, and the
// readers of the current world's last-cast block.
#include <algorithm>
#include <cmath>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "ai/builtins/AImaths.h"
#include "engine/OBJects/OBJaccess.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLcast.h"
#include "engine/collision/collision.h"

namespace {

using Vec = MATH_tdst_Vector;
using GameObject = OBJ_tdst_GameObject;

// Three switches handed, in this order, to the end of the argument list of the map and
// overlap-list casts. Mode 3 picks {1, 0, 0}: zone on, both filters off.
struct Filters {
    int zone, filter1000, filter200000;
};
// The material filters of modes 1 to 5.
constexpr Filters kModes[5] = {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 1}};

// Objects one sphere collection writes at most.
constexpr int kMostWritten = 256;

// Which filtered cast Cast runs for modes 1 to 5. Mode 0 makes no use of it, because both casters
// then share COL_RayCastObjects.
enum class Caster { Maps, OverlapList };

// Shared body of the direction ray casts. A missing world or object, or a mode outside 0 to 5,
// answers null before anything is cast. zoneWord and excluded matter only to the overlap-list
// cast; the map cast and mode 0 do not receive them. The direction is passed on as given, so the
// caller supplies it already normalised if the cast needs that.
GameObject *Cast(Caster caster, GameObject *object, const Vec *origin, const Vec *direction, float length,
                 int32_t setMask, int32_t clearMask, int32_t kind, int32_t mode, int32_t zoneWord,
                 GameObject *excluded) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || !object || mode < 0 || mode > 5) return nullptr;
    // Mode 0 has to leave here: it has no row in kModes, and the lookup below would read index -1.
    if (mode == 0)
        return COL_RayCastObjects(world, object, origin, direction, length, uint32_t(setMask), uint32_t(clearMask),
                                  kind, nullptr, 1);
    // The checks above leave mode at 1 to 5, so the index is 0 to 4. Mode 5 reads the last row,
    // {0, 1, 1}.
    const Filters &f = kModes[mode - 1];
    if (caster == Caster::Maps)
        return COL_RayCastCollisionMaps(world, object, origin, direction, length, uint32_t(setMask),
                                        uint32_t(clearMask), kind, nullptr, 1, f.zone, f.filter1000, f.filter200000);
    // This cast takes the clear mask and the zone word as 16 bits, so higher bits are dropped:
    // 0x12345 arrives as 0x2345. The map cast above keeps all 32 bits of the clear mask.
    return COL_RayCastOverlapList(world, object, origin, direction, length, uint32_t(setMask), uint16_t(clearMask),
                                  kind, uint16_t(zoneWord), excluded, nullptr, 1, f.zone, f.filter1000,
                                  f.filter200000);
}

// The reach as a direction and a length; false for a null reach.
bool Split(const Vec *reach, Vec *direction, float *length) {
    *length = Vec3_Length(reach);
    // Stops the division below from dividing by zero. On false the length has been written as 0
    // but the direction is left unset, so callers must return without reading it. A reach of (3,
    // 4, 0) gives length 5 and direction (0.6, 0.8, 0).
    if (*length == 0.0f) return false;
    Vec3_ScaledCopy(direction, reach, 1.0f / *length);
    return true;
}

// Casts against the world's st_AllWorldObjects rather than from one object, so it needs a world
// but no caller, and nothing here leaves the calling object out. The reach form and the script's
// direction form both end here.
GameObject *FirstByBV(const Vec *origin, const Vec *direction, float length, int32_t setMask, int32_t clearMask,
                      int32_t kind) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world) return nullptr;
    return COL_RayFirstObjectByBV(&world->st_AllWorldObjects, origin, direction, length, uint32_t(setMask),
                                  uint32_t(clearMask), kind, 1);
}

// Script form of the sphere collection: the capacity the script asks for is cut to what its array
// holds. Asking for 100 with room for 20 writes at most 20.
int32_t SphereInto(GameObject *object, uint32_t *array, const Vec *centre, float radius, int32_t setMask,
                   int32_t clearMask, int32_t kind, int32_t options, int32_t capacity) {
    return AI_EvalFunc_COLSphereObjectsGet_C(object, array, centre, radius, setMask, clearMask, kind, options,
                                             std::min(capacity, AI_ArrayRoom(array)));
}

// The count as the last-cast block holds it, not limited to COL_C_MaxCrossed; without a world it
// is 0.
int32_t CrossedCount() {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    return world ? world->st_LastCast.l_NbCrossed : 0;
}

// The index must be below both the count and COL_C_MaxCrossed, the limit this code sets for
// reading apst_Crossed. Without a world the count is 0, so no index passes and the world pointer
// is not followed.
GameObject *CrossedObject(int32_t index) {
    return index >= 0 && index < std::min(CrossedCount(), COL_C_MaxCrossed)
               ? WOR_gpst_CurrentWorld->st_LastCast.apst_Crossed[index]
               : nullptr;
}

// A tenth: halves to even.
float Tenth(float c) { return std::nearbyint(c * 10.0f) * 0.1f; }
// Rounds each component on its own, so a unit vector may lose its unit length: (0.7071, 0.7071, 0)
// becomes (0.7, 0.7, 0), about 0.99 long. A component of 0.25 becomes 0.2, since 2.5 goes to the
// even 2.
void RoundToTenths(Vec *v) { *v = {Tenth(v->x), Tenth(v->y), Tenth(v->z)}; }

using Me = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using Flt = AI_ArgFloat;
using V = AI_ArgVector;
using Arr = AI_ArgArray;
// An integer variable: its address.
using IntVar = AI_ArgArray;

} // namespace

// Map cast along a given direction and length. The 0 and null fill zoneWord and excluded, which
// this caster does not use.
GameObject *AI_EvalFunc_COLRayCastDir_C(GameObject *object, const Vec *origin, const Vec *direction, float length,
                                        int32_t setMask, int32_t clearMask, int32_t kind, int32_t mode) {
    return Cast(Caster::Maps, object, origin, direction, length, setMask, clearMask, kind, mode, 0, nullptr);
}

// Turns the reach into direction and length, then follows the direction form. A null reach answers
// null with no cast made, so this call leaves the last-cast block as it was.
GameObject *AI_EvalFunc_COLRayCast_C(GameObject *object, const Vec *origin, const Vec *reach, int32_t setMask,
                                     int32_t clearMask, int32_t kind, int32_t mode) {
    Vec direction;
    float length;
    if (!Split(reach, &direction, &length)) return nullptr;
    return AI_EvalFunc_COLRayCastDir_C(object, origin, &direction, length, setMask, clearMask, kind, mode);
}

// Overlap-list counterpart of AI_EvalFunc_COLRayCastDir_C; the zone word and the excluded object
// take effect in modes 1 to 5 only.
GameObject *AI_EvalFunc_COLRayCastObjectsDir_C(GameObject *object, const Vec *origin, const Vec *direction,
                                               float length, int32_t setMask, int32_t clearMask, int32_t kind,
                                               int32_t mode, int32_t zoneWord, GameObject *excluded) {
    return Cast(Caster::OverlapList, object, origin, direction, length, setMask, clearMask, kind, mode, zoneWord,
                excluded);
}

// Reach form of the overlap-list cast, with the same early null for a reach of zero length.
GameObject *AI_EvalFunc_COLRayCastEx_C(GameObject *object, const Vec *origin, const Vec *reach, int32_t setMask,
                                       int32_t clearMask, int32_t kind, int32_t mode, int32_t zoneWord,
                                       GameObject *excluded) {
    Vec direction;
    float length;
    if (!Split(reach, &direction, &length)) return nullptr;
    return AI_EvalFunc_COLRayCastObjectsDir_C(object, origin, &direction, length, setMask, clearMask, kind, mode,
                                              zoneWord, excluded);
}

// The object goes unused, so a null one does not stop the cast as it does in the casts above. Only
// a null reach or a missing world answers null before the query.
GameObject *AI_EvalFunc_COLRayNearestObjectBV_C(GameObject *, const Vec *origin, const Vec *reach, int32_t setMask,
                                                int32_t clearMask, int32_t kind) {
    Vec direction;
    float length;
    if (!Split(reach, &direction, &length)) return nullptr;
    return FirstByBV(origin, &direction, length, setMask, clearMask, kind);
}

// Returns the collector's own count, not the number of elements written. A caller that walks the
// array must limit the count by its capacity and by kMostWritten.
int32_t AI_EvalFunc_COLSphereObjectsGet_C(GameObject *object, uint32_t *array, const Vec *centre, float radius,
                                          int32_t setMask, int32_t clearMask, int32_t kind, int32_t options,
                                          int32_t capacity) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || !object || !array) return 0;
    GameObject *found[kMostWritten];
    // A negative capacity becomes 0 and one above 256 becomes 256, so the collector is not offered
    // more than found can hold.
    const int room = std::clamp(capacity, 0, kMostWritten);
    const int touches = COL_SphereCollectObjects(world, object, centre, radius, uint32_t(setMask), uint32_t(clearMask),
                                                 kind, options, found, room);
    // Only the first room entries of found were offered to the collector, so a larger count must
    // not drive the loop. The array receives 32-bit reference words, not pointers.
    for (int i = 0; i < std::min(touches, room); ++i) array[i] = Ref32::Of(found[i]).ul_Word;
    return touches;
}

// Reads what the last-cast block holds at this moment, so call it right after the cast of
// interest, before another one can replace the point. Without a world the answer is the origin.
void AI_EvalFunc_COLRayHitPointGet_C(GameObject *, Vec *out) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    *out = world ? world->st_LastCast.st_HitPoint : Vec{0, 0, 0};
}

// Comes from the same block as the hit point and has the same call order. Without a world it is
// the zero vector, so do not divide by its length untested.
void AI_EvalFunc_COLRayHitNormalGet_C(GameObject *, Vec *out) {
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    *out = world ? world->st_LastCast.st_HitNormal : Vec{0, 0, 0};
}

// Tries 17 directions in order of preference and takes the first whose end point can be reached
// both from start and from the object's own position. Failing that, it falls back to the first one
// free from start alone. Bits 0x10 and 0x20 of state report which case occurred, and the other
// bits are kept. out is cleared before start and wanted are read, so it must not share storage
// with them.
void AI_EvalFunc_COLFreeDirectionFind_C(GameObject *object, const Vec *start, const Vec *wanted, int32_t setMask,
                                        int32_t clearMask, int32_t kind, int32_t skip, uint32_t *state, Vec *out) {
    *out = {0, 0, 0};
    WOR_tdst_World *world = WOR_gpst_CurrentWorld;
    if (!world || !object || !state) return;
    // Kept so that the result has the reach of wanted whichever direction is chosen.
    const float length = Vec3_Length(wanted);
    Vec w;
    Vec3_ScaledCopy(&w, wanted, 1.0f / length);
    // Turns of 45, 90, 135 and 180 degrees in radians, the smaller ones first and both sides of
    // each, so the search drifts from the wanted direction as little as it can.
    const float angles[7] = {0.7853982f, -0.7853982f, 1.5707964f, -1.5707964f, 2.3561945f, -2.3561945f, 3.1415927f};
    // Slots 0 to 7 hold the wanted direction and its turns, 8 to 15 its horizontal copy and turns,
    // and 16 the one extra direction: 8 + 8 + 1.
    Vec candidates[17];
    candidates[0] = w;
    // Dropping z shortens the vector; the loop below normalises each candidate before it is used.
    candidates[8] = {w.x, w.y, 0};
    for (int base : {0, 8})
        for (int a = 0; a < 7; ++a) {
            // Turning about the z axis keeps the height of the base, so the first group keeps the
            // slope of wanted and the second stays level.
            Vec up{0, 0, 1};
            AI_VecRotateAroundAxis(&candidates[base + 1 + a], &up, &candidates[base], angles[a]);
        }
    const Vec side{1, 0, 0};
    Vec axis = w;
    // The last candidate is the x axis turned about the wanted direction by 1.4707963 radians,
    // roughly 84.3 degrees. axis is a copy, so w stays as it is whatever the call does with its
    // axis argument.
    AI_VecRotateAroundAxis(&candidates[16], &axis, &side, 1.4707963f);

    // The start is rounded in a copy, which leaves the caller's vector unchanged.
    Vec s = *start;
    RoundToTenths(&s);
    const Vec &t = OBJ_pst_GetAbsoluteMatrix(object)->T;
    const uint32_t filterSet = uint32_t(setMask), filterClear = uint32_t(clearMask);
    int firstFree = -1;
    for (int i = 0; i < 17; ++i) {
        Vec d;
        Vec3_ScaledCopy(&d, &candidates[i], Vec3_InverseLength(&candidates[i]));
        // out is scaled from the exact unit direction, before the rounding below, while the rays
        // use the rounded one. With a length of 10, (0.7071, 0.7071, 0) gives out (7.071, 7.071,
        // 0) but is cast along (0.7, 0.7, 0).
        Vec3_ScaledCopy(out, &d, length);
        RoundToTenths(&d);
        candidates[i] = d;
        // Any object hit rules the candidate out. skip goes in the last argument, where Cast
        // passes a fixed 1.
        if (COL_RayCastObjects(world, object, &s, &d, length, filterSet, filterClear, kind, nullptr, skip)) continue;
        // Only the first free candidate is remembered, because earlier ones are preferred.
        if (firstFree < 0) firstFree = i;
        Vec end, e;
        Vec3_Add(&end, &s, out);
        Vec3_Sub(&e, &end, &t);
        const float back = Vec3_Length(&e);
        Vec3_Scale(&e, Vec3_InverseLength(&e));
        // The second ray runs from the object's position t to the candidate's end point, over
        // exactly the distance between them. If it is free too, out already holds the answer, and
        // state gets 0x10 set and 0x20 cleared.
        if (!COL_RayCastObjects(world, object, &t, &e, back, filterSet, filterClear, kind, nullptr, skip)) {
            *state = (*state & ~0x20u) | 0x10u;
            return;
        }
    }
    // No candidate passed both rays. One free from start alone sets both bits; none at all clears
    // both, and out then still holds the last candidate tried, so state must be read before out is
    // used.
    if (firstFree >= 0) {
        // The loop has overwritten out since then, so it is rebuilt from the stored candidate.
        // That one was rounded, so its length may differ a little from that of wanted.
        Vec3_ScaledCopy(out, &candidates[firstFree], length);
        *state |= 0x30u;
    } else {
        *state &= ~0x30u;
    }
}

void AI_EvalFunc_COLGlobalFloatSet_C(float value) { COL_gf_GlobalFloat = value; }

// The types after the function follow its parameters in order. The script gives direction and
// length itself, and nothing on this path normalises the direction.
AI_tdst_Node *AI_EvalFunc_COLRayFirstObjectByBV(AI_tdst_Node *node) {
    return MakeEvaluator<&FirstByBV, V, V, Flt, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLRayNearestObjectBV(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLRayNearestObjectBV_C, Me, V, V, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLRayCastDir(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLRayCastDir_C, Me, V, V, Flt, Int, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLRayCast(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLRayCast_C, Me, V, V, Int, Int, Int, Int>(node);
}
// The out parameter is the result of a vector evaluator, so it is not among the listed argument
// types.
AI_tdst_Node *AI_EvalFunc_COLRayHitPointGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLRayHitPointGet_C, Me>(node);
}
AI_tdst_Node *AI_EvalFunc_COLRayHitNormalGet(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLRayHitNormalGet_C, Me>(node);
}
AI_tdst_Node *AI_EvalFunc_COLGlobalFloatSet(AI_tdst_Node *node) {
    return MakePlainEvaluator<&AI_EvalFunc_COLGlobalFloatSet_C, Flt>(node);
}
// IntVar passes the address of the script's variable, which is how the state bits get back to the
// script beside the vector result.
AI_tdst_Node *AI_EvalFunc_COLFreeDirectionFind(AI_tdst_Node *node) {
    return MakeVectorEvaluator<&AI_EvalFunc_COLFreeDirectionFind_C, Me, V, V, Int, Int, Int, Int, IntVar>(node);
}
AI_tdst_Node *AI_EvalFunc_COLCrossedObjectGet(AI_tdst_Node *node) { return MakeEvaluator<&CrossedObject, Int>(node); }
AI_tdst_Node *AI_EvalFunc_COLCrossedCountGet(AI_tdst_Node *node) { return MakeEvaluator<&CrossedCount>(node); }
// Goes through SphereInto rather than the C function, so that the array's room limits the writing.
AI_tdst_Node *AI_EvalFunc_COLSphereObjectsGet(AI_tdst_Node *node) {
    return MakeEvaluator<&SphereInto, Me, Arr, V, Flt, Int, Int, Int, Int, Int>(node);
}
// Me is the casting object; Other, last in the list, is the one to exclude.
AI_tdst_Node *AI_EvalFunc_COLRayCastObjectsDir(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLRayCastObjectsDir_C, Me, V, V, Flt, Int, Int, Int, Int, Int, Other>(node);
}
AI_tdst_Node *AI_EvalFunc_COLRayCastEx(AI_tdst_Node *node) {
    return MakeEvaluator<&AI_EvalFunc_COLRayCastEx_C, Me, V, V, Int, Int, Int, Int, Int, Other>(node);
}
