// The object registry (IOListManager, object 0xb60024a9): the level's list of
// registered interactive objects with their IO object types (up to 100), a
// table pairing owner keys with objects (100 entries), three listener slots
// for level events, and the grab query's results (the point, length and
// direction of the edge an actor can grab), which the hero reads back. Every procedure
// takes the registry object first and runs under its context. Object words
// are reference codes, stored unchanged and compared resolved.
#pragma once

#include "sdk/MATHs/MATHvector.h"

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;
struct AI_tdst_Message;

namespace IOListManager {

constexpr int32_t C_MaxObjects = 100;
constexpr int32_t C_MaxKeyed = 100;
constexpr int32_t C_MaxListeners = 3;
constexpr int32_t C_MaxCandidates = 30;
// Search flags.
constexpr int32_t C_Find_Height = 2;
constexpr int32_t C_Find_Distance = 4;
constexpr int32_t C_Find_Sight = 8;

// Appends the object with its type unless listed; a full list traces and stores nothing.
void fn_RegisterObject(OBJ_tdst_GameObject *registry, int32_t type, uint32_t object);
// The last entry moves into the hole; an unlisted object traces.
void fn_UnregisterObject(OBJ_tdst_GameObject *registry, int32_t type, uint32_t object);
void fn_SetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object, int32_t key);
void fn_ClearKeyedValue(OBJ_tdst_GameObject *registry, uint32_t object);
void fni_GetKeyedValue(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t key);
void fn_AddListener(OBJ_tdst_GameObject *registry, uint32_t object);
void fn_RemoveListener(OBJ_tdst_GameObject *registry, uint32_t object);
// Each occupied slot in order gets its own copy.
void fn_NotifyListeners(OBJ_tdst_GameObject *registry, const AI_tdst_Message *message);
// The nearest listed object of the type passing the flagged filters; 0 when none.
void IOList_fn_FindObject(OBJ_tdst_GameObject *registry, uint32_t *out, int32_t flags, int32_t type,
                          const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction, float maxLength,
                          float minCosine, float zMin, float zMax);
// Also named IOListManager_fn_bQueryListeners: 1 when a listener's model
// answers its listener query with 1 (a resume is pending), else 0.
void IOList_fni_AskListeners(OBJ_tdst_GameObject *registry, int32_t *out);
void IOList_fn_GetLineLength(OBJ_tdst_GameObject *registry, float *out);

} // namespace IOListManager

// Name map: IOList_fn_ProbeEventLine = IOList_fn_oFindGrabbable.
// The grab and break queries the hero's code calls on the registry.
//
// The owner of the event line the actor can grab in front of it (boxes the
// box model refuses are skipped), or null; leaves where to stand (a push or
// pull edge: the distance out from its middle), the edge's length and the
// grab direction in mv_GrabPoint, mf_GrabLength and mv_GrabDirection (a lever
// keeps the previous length). Nothing grabbable, or no actor (traced), zeroes
// the three and gives null.
void IOList_fn_oFindGrabbable(OBJ_tdst_GameObject *registry, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *actor,
                              float distance);
void IOList_fn_vGetGrabPoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out);
void IOList_fn_vGetGrabDirection(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out);
// The kind a listed object was registered with, 0 when not listed.
void IOList_fn_iGetObjectKind(OBJ_tdst_GameObject *registry, int32_t *out, OBJ_tdst_GameObject *object);
// Breaks every listed breakable (kind 10) whose position lies nearer the
// segment than its bounding radius x sqrt(1.2).
void IOList_fn_BreakAlongSegment(OBJ_tdst_GameObject *registry, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);

OBJ_tdst_GameObject *AIModel_ResolveRef(uint32_t ref);

// The same procedures under the names other families give them.
namespace IOListManager {
inline void IOList_fn_GetLinePoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    IOList_fn_vGetGrabPoint(registry, out);
}
inline void IOList_fn_GetLineNormal(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    IOList_fn_vGetGrabDirection(registry, out);
}
// Name map: IOList_fn_GetObjectType = IOList_fn_iGetObjectKind, the object as a reference word.
inline void IOList_fn_GetObjectType(OBJ_tdst_GameObject *registry, int32_t *out, uint32_t object) {
    IOList_fn_iGetObjectKind(registry, out, AIModel_ResolveRef(object));
}
} // namespace IOListManager
inline void IOList_fn_FindInReach(OBJ_tdst_GameObject *registry, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *actor,
                                  float reach) {
    IOList_fn_oFindGrabbable(registry, out, actor, reach);
}
inline void IOList_fn_iGetPushPullType(OBJ_tdst_GameObject *registry, int32_t *out, OBJ_tdst_GameObject *object) {
    IOList_fn_iGetObjectKind(registry, out, object);
}
inline void IOList_fn_GetGrabPoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    IOList_fn_vGetGrabPoint(registry, out);
}
inline void IOList_fn_GetGrabDir(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out) {
    IOList_fn_vGetGrabDirection(registry, out);
}
