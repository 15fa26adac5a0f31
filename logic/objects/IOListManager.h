// The object registry (IOListManager, object 0xb60024a9): the level's list of
// registered interactive objects with their IO object types (up to 100), a
// table pairing owner keys with objects (100 entries), three listener slots
// for level events, and the hero's event-line probe results. Every procedure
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
void IOList_fni_AskListeners(OBJ_tdst_GameObject *registry, int32_t *out);
void IOList_fn_GetLineLength(OBJ_tdst_GameObject *registry, float *out);
// The event-line probe's point and direction (the hero's probe writes them).
void IOList_fn_GetLinePoint(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out);
void IOList_fn_GetLineNormal(OBJ_tdst_GameObject *registry, MATH_tdst_Vector *out);
// The type of a listed object, or 0.
void IOList_fn_GetObjectType(OBJ_tdst_GameObject *registry, int32_t *out, uint32_t object);

} // namespace IOListManager
// The listed push-pull object in reach of the actor.
void IOList_fn_FindInReach(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *actor,
                           float reach);
// Its push-pull type (0 when not listed).
void IOList_fn_iGetPushPullType(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *object);
// The grab point of the last object found.
void IOList_fn_GetGrabPoint(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out);
// The grab direction of the last object found.
void IOList_fn_GetGrabDir(OBJ_tdst_GameObject *manager, MATH_tdst_Vector *out);
// Breaks every listed breakable near the segment.
void IOList_fn_BreakAlongSegment(OBJ_tdst_GameObject *manager, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b);
