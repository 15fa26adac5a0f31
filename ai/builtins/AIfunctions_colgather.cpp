// Collision built-ins that gather objects of the current world: by volumes
// and zones, near a point, on the display list and on a swept segment.
#include <algorithm>

#include "ai/AIref32.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIevaluator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/COLbv.h"
#include "engine/collision/COLzone.h"

namespace {

using Vec = MATH_tdst_Vector;
// The collector counts in 8 bits.
constexpr int kMostCollected = 255;

// Runs collect(out, room) on a buffer of at most the array's capacity and
// kMostCollected objects, then writes their words to the array.
template <class F> int32_t ObjectsIntoArray(uint32_t *array, int32_t capacity, F collect) {
    // A missing array or no capacity answers 0 before the collector runs.
    if (!array || capacity <= 0) return 0;
    OBJ_tdst_GameObject *found[kMostCollected];
    // The collector must respect the room it is given: the loop below uses its count as it is, for
    // both the buffer and the array. A capacity of 1000 is offered as 255, one of 10 as 10.
    const int count = collect(found, std::min(capacity, kMostCollected));
    // Objects are stored as 32-bit reference words, one array element each.
    for (int i = 0; i < count; ++i) array[i] = Ref32::Of(found[i]).ul_Word;
    return count;
}

// Adapts the argument order to the collector, which takes n after the masks and kind. The mode is
// cut to its low 8 bits, so 0x102 would act as 2.
int32_t Collect(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t n, int32_t mode,
                int32_t setMask, int32_t clearMask, int32_t kind) {
    return ObjectsIntoArray(array, capacity, [&](OBJ_tdst_GameObject **out, int room) {
        return COL_CollectIntersectingObjects(object, uint32_t(setMask), uint32_t(clearMask), kind, n,
                                              WOR_gpst_CurrentWorld, out, mode & 0xFF, room);
    });
}

// Script side of Collect: the capacity is the array's own room instead of an argument.
int32_t CollectInto(OBJ_tdst_GameObject *object, uint32_t *array, int32_t n, int32_t mode, int32_t setMask,
                    int32_t clearMask, int32_t kind) {
    return Collect(object, array, AI_ArrayRoom(array), n, mode, setMask, clearMask, kind);
}

// The mode is fixed at compile time, so each mode becomes a separate function and the script does
// not pass one.
template <int Mode>
int32_t CollectZone(OBJ_tdst_GameObject *object, uint32_t *array, int32_t n, int32_t setMask, int32_t clearMask,
                    int32_t kind) {
    return CollectInto(object, array, n, Mode, setMask, clearMask, kind);
}

// For the modes that take no zone argument; n is filled with 0.
template <int Mode>
int32_t CollectVolume(OBJ_tdst_GameObject *object, uint32_t *array, int32_t setMask, int32_t clearMask, int32_t kind) {
    return CollectInto(object, array, 0, Mode, setMask, clearMask, kind);
}

// Needs no addressed object, since the collector works from the world's list alone. The array's
// room, up to 255, bounds the result.
int32_t ListedInto(uint32_t *array, int32_t setMask, int32_t clearMask, int32_t kind) {
    return ObjectsIntoArray(array, AI_ArrayRoom(array), [&](OBJ_tdst_GameObject **out, int room) {
        return COL_CollectListedObjects(WOR_gpst_CurrentWorld, uint32_t(setMask), uint32_t(clearMask), kind, out, room);
    });
}

OBJ_tdst_GameObject *NearPoint(const Vec *position, float radius, int32_t setMask, int32_t clearMask, int32_t kind) {
    return COL_FindObjectNearPoint(WOR_gpst_CurrentWorld, position, radius, uint32_t(setMask), uint32_t(clearMask),
                                   kind);
}

// Both objects must exist; otherwise the answer is 0.
int32_t Crosses(OBJ_tdst_GameObject *object, const Vec *start, const Vec *end, OBJ_tdst_GameObject *other, int32_t n) {
    return object && other ? COL_SegmentCrossesZone(object, start, end, other, n) : 0;
}

// Passes two limits on, the array's room and the script's own most; the C function applies the
// smaller.
int32_t OnSegmentInto(OBJ_tdst_GameObject *object, uint32_t *array, int32_t most, const Vec *start, const Vec *end,
                      int32_t n, int32_t setMask, int32_t clearMask, int32_t kind) {
    return AI_EvalFunc_COLObjectsOnSegment_C(object, array, AI_ArrayRoom(array), most, start, end, n, setMask,
                                             clearMask, kind);
}

using Obj = AI_ArgCalledObject;
using Other = AI_ArgObject;
using Int = AI_ArgInt;
using V = AI_ArgVector;
using Arr = AI_ArgArray;

} // namespace

// The caller vouches for capacity: it must be the real number of elements in array, as only a null
// array or a value of 0 or less is refused.
int32_t AI_EvalFunc_COLBVOverlapList_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t n,
                                       int32_t mode, int32_t setMask, int32_t clearMask, int32_t kind) {
    return Collect(object, array, capacity, n, mode, setMask, clearMask, kind);
}

// Same collection with the mode fixed to COL_C_CollectOtherZoneMeetsBV.
int32_t AI_EvalFunc_COLBVOverlapListMax_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t n,
                                          int32_t setMask, int32_t clearMask, int32_t kind) {
    return Collect(object, array, capacity, n, COL_C_CollectOtherZoneMeetsBV, setMask, clearMask, kind);
}

// The smaller of capacity and most rules: 64 and 10 collect at most 10 objects. A most of 0 or
// less ends in the helper's early 0.
int32_t AI_EvalFunc_COLObjectsOnSegment_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t most,
                                          const Vec *start, const Vec *end, int32_t n, int32_t setMask,
                                          int32_t clearMask, int32_t kind) {
    return ObjectsIntoArray(array, std::min(capacity, most), [&](OBJ_tdst_GameObject **out, int room) {
        return COL_CollectObjectsOnSegment(WOR_gpst_CurrentWorld, object, start, end, n, uint32_t(setMask),
                                           uint32_t(clearMask), kind, out, room);
    });
}

// ZoneArgument decides whether the script passes a zone number, which makes one integer more in
// the list. if constexpr instantiates only the chosen branch, so CollectZone and CollectVolume are
// not both built for a mode.
template <int Mode, bool ZoneArgument> AI_tdst_Node *AI_EvalFunc_COLCollect(AI_tdst_Node *node) {
    if constexpr (ZoneArgument)
        return MakeEvaluator<&CollectZone<Mode>, Obj, Arr, Int, Int, Int, Int>(node);
    else
        return MakeEvaluator<&CollectVolume<Mode>, Obj, Arr, Int, Int, Int>(node);
}
// The template is defined in this source file, so other files can link only to the combinations
// instantiated here. A new mode needs its own line, with true if the script passes a zone number.
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectZoneMeetsOtherBV, true>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectOtherZoneMeetsBV, true>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectOtherPositionInZone, true>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectPositionInOtherZone, true>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectOtherCentreInZone, true>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectCentreInOtherZone, true>(AI_tdst_Node *);
// The two volume modes take no zone number, hence false.
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectOtherPositionInBV, false>(AI_tdst_Node *);
template AI_tdst_Node *AI_EvalFunc_COLCollect<COL_C_CollectPositionInOtherBV, false>(AI_tdst_Node *);

// Obj is the first object and Other the one whose zone is tested; the script gives the segment
// between them.
AI_tdst_Node *AI_EvalFunc_COLSegmentCrossesZone(AI_tdst_Node *node) {
    return MakeEvaluator<&Crosses, Obj, V, V, Other, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLObjectsOnSegment(AI_tdst_Node *node) {
    return MakeEvaluator<&OnSegmentInto, Obj, Arr, Int, V, V, Int, Int, Int, Int>(node);
}
// The one collecting evaluator whose script passes the mode itself, as the second integer after n.
AI_tdst_Node *AI_EvalFunc_COLBVOverlapList(AI_tdst_Node *node) {
    return MakeEvaluator<&CollectInto, Obj, Arr, Int, Int, Int, Int, Int>(node);
}
// No object type is listed, because ListedInto has no object parameter.
AI_tdst_Node *AI_EvalFunc_COLListedObjects(AI_tdst_Node *node) {
    return MakeEvaluator<&ListedInto, Arr, Int, Int, Int>(node);
}
AI_tdst_Node *AI_EvalFunc_COLObjectNearPoint(AI_tdst_Node *node) {
    return MakeEvaluator<&NearPoint, V, AI_ArgFloat, Int, Int, Int>(node);
}
