// The push box (IO_Box): a box the hero pushes across the floor in steps of
// 0.3 m at 2 m/s, each followed by 2 s in which a new push starts at once.
// A physics box (mi_PhysicsBox) has a rigid body that can slide off an edge,
// fall and land. The box records per face (+U, -U, +V, -V, +W, -W, U V W its
// axes C, B and A) the object that blocks it, hurts small actors it runs
// into, fires its event (206 to its targets, its number to the registry's
// listeners) when it leaves its father or passes its proximity distance,
// keeps its footprint on the floor grid and saves its position under its
// owner key. It registers as IO object type 1. Procedures take the box first.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_Box_C_InitKey = 0xb6002469, IO_Box_C_MainKey = 0xb600246a, IO_Box_C_LandingKey = 0xb600246b,
                   IO_Box_C_PushKey = 0xb600246c, IO_Box_C_SlidingKey = 0x7b01b361,
                   IO_Box_C_UprightKey = 0x7b01b374, IO_Box_C_DelayedFallKey = 0x7b029981,
                   IO_Box_C_DeactivationKey = 0x32001160, IO_Box_C_SaveRowKey = 0x32054729,
                   IO_Box_C_ScriptKey = 0xb600246e;
// The shared dust emitter and the effect object each box copies.
constexpr uint32_t IO_Box_C_DustEmitterKey = 0x870053f4, IO_Box_C_EffectSourceKey = 0x2e005b8b;

// Box states.
constexpr int32_t IO_Box_C_AtRest = 0, IO_Box_C_Sliding = 1, IO_Box_C_Falling = 2, IO_Box_C_Landed = 3;

// The hero takes hold: stops any step, chooses the held side's length from
// the event line the hero's probe found, and gives it.
void IO_Box_fn_StopPush(OBJ_tdst_GameObject *box, float *out);
// Length B, unless it equals the length, then length A.
void IO_Box_fn_GetOtherLength(OBJ_tdst_GameObject *box, float *out, float length);
// The hero's name for it: the box's travel end that differs from the value.
inline constexpr auto &IO_Box_fn_fGetOtherEnd = IO_Box_fn_GetOtherLength;
// 1 when no object blocks the box towards the direction.
void IO_Box_fn_bCanMove(OBJ_tdst_GameObject *box, int32_t *out, const MATH_tdst_Vector *direction);
// A step along the direction, only for a box at rest.
void IO_Box_fn_StartPush(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *direction);
// 0 for a physics box that is not at rest.
void IO_Box_fn_bIsGrabbable(OBJ_tdst_GameObject *box, int32_t *out);
void IO_Box_fn_GetPushStartSound(OBJ_tdst_GameObject *box, int32_t *out);
void IO_Box_fn_GetPushDragSound(OBJ_tdst_GameObject *box, int32_t *out);
void IO_Box_fn_GetReleaseSound(OBJ_tdst_GameObject *box, int32_t *out);
// The hero asks the box for its push sounds by these names: the start, the loop and the end.
inline constexpr auto &IO_Box_fn_GetVar220 = IO_Box_fn_GetPushStartSound;
inline constexpr auto &IO_Box_fn_GetVar356 = IO_Box_fn_GetPushDragSound;
inline constexpr auto &IO_Box_fn_GetVar200 = IO_Box_fn_GetReleaseSound;
// The hero lets go (also message 103): a physics box that loses its support slides.
void IO_Box_fn_Release(OBJ_tdst_GameObject *box);
void IO_Box_fn_UpdateGridFootprint(OBJ_tdst_GameObject *box);
void IO_Box_fn_ClearBlocked(OBJ_tdst_GameObject *box);
void IO_Box_fn_SendEvent(OBJ_tdst_GameObject *box);
// One frame of the step; 1 when the push has finished.
void IO_Box_fn_StepPush(OBJ_tdst_GameObject *box, int32_t *out);
void IO_Box_fn_UpdateBlocked(OBJ_tdst_GameObject *box);
// The box's effects: its copy of the effect object (made once, emission
// stopped), dust behind a moving box, both dust emitters stopped, the first
// landing's effects, actors pushed away from under a falling box.
void IO_Box_MakeEffectCopy(OBJ_tdst_GameObject *box);
void IO_Box_fn_UpdateDust(OBJ_tdst_GameObject *box);
void IO_Box_StopEffects(OBJ_tdst_GameObject *box);
void IO_Box_LandingEffects(OBJ_tdst_GameObject *box);
void IO_Box_RepulseActors(OBJ_tdst_GameObject *box);
void IO_Box_fn_FillGridRect(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *min, const MATH_tdst_Vector *max,
                            int32_t value);
void IO_Box_fn_SaveState(OBJ_tdst_GameObject *box);
void IO_Box_fn_LoadState(OBJ_tdst_GameObject *box);

int IO_Box_InitTrack();
int IO_Box_MainTrack();
int IO_Box_PushTrack();
int IO_Box_SlidingTrack();
int IO_Box_LandingTrack();
int IO_Box_DelayedFallTrack();
int IO_Box_UprightTrack();
int IO_Box_DeactivationTrack();
int IO_Box_SaveRow();
void IO_Box_RegisterTracks();
