// The companion model's procedures other models call: the approach point (Talise.cpp) and the walk along its
// path points (TaliseFollowPath.cpp) are built; the stub table records the calls of the others.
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
// Clears the companion's current opponent when it is the actor.
void Talise_fn_ForgetTarget(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *actor);
// Plans the path to the goal into the path points and sets up the first point.
void Talise_fn_UpdateNavTargets(OBJ_tdst_GameObject *companion, int32_t flag, const MATH_tdst_Vector *goal);
// Starts the jump when the jump flag is set; out 0 when it cannot.
void Talise_fn_StartJump(OBJ_tdst_GameObject *companion, int32_t *out);
// One step along the path points (the flag lets it re-plan on one frame in 55).
void Talise_fn_FollowPathPoints(OBJ_tdst_GameObject *companion, int32_t replan);
// 1 when the companion's voice flag is set.
void Talise_fn_bVoiceFlag(OBJ_tdst_GameObject *companion, int32_t *out);
// Back to her movement track with the action.
void Talise_fn_ResumeNormal(OBJ_tdst_GameObject *companion, int32_t action);
// The point from which she works an object (the no-point marker when none).
void Talise_fn_FindApproachPoint(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out, float back, int32_t mode,
                                 float height, float reach, int32_t useTarget);
// 1 when the hero is within range and, with check set, a ray from the hero raised by height meets her first.
void Talise_fn_CanSeeHero(OBJ_tdst_GameObject *companion, int32_t *out, float range, int32_t check, float height);
// She stops watching the interaction point (its owner object).
void Talise_fn_RemoveInteractionPoint(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *point);
