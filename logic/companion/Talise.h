// The companion model's procedures other models call. The approach point (Talise.cpp) is built; the stub table
// records the calls of the others.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Where the line through start along the direction crosses the plane through the plane point with the normal;
// start itself when the direction runs parallel to the plane.
void Talise_fn_ComputeApproachPoint(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out, const MATH_tdst_Vector *start,
                                    const MATH_tdst_Vector *planePoint, const MATH_tdst_Vector *normal,
                                    const MATH_tdst_Vector *direction);
// Clears the companion's pending targets and releases its reserved objects.
void Talise_fn_ClearOrders(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_OrderRunToMainActor(OBJ_tdst_GameObject *companion);
void Talise_fn_OrderWalkTo(OBJ_tdst_GameObject *companion, uint32_t target);
// The companion forgets the object wherever it holds it as a target.
void Talise_fn_ForwardRequest(OBJ_tdst_GameObject *companion, uint32_t object);
void Talise_fn_SetSlot408(OBJ_tdst_GameObject *companion, int32_t value);
void Talise_fn_SetStateWord(OBJ_tdst_GameObject *companion, int32_t value);
// 1 when the companion has saved state of its own or a place from the object registry.
void Talise_fn_bHasSavedPlace(OBJ_tdst_GameObject *companion, int32_t *out);
// 1 when the companion's voice flag is set.
void Talise_fn_bVoiceFlag(OBJ_tdst_GameObject *companion, int32_t *out);
