// The Global model's procedures (object 0x4e000254): flag mask, debug flags,
// the cinematic count, the pads' press times, the controls lock, two
// countdowns of script-state housekeeping, a three-step state, the input
// reset and the particles of footsteps and weapon hits. Every procedure
// takes the Global object first and runs under its context; traces read
// "Global->...".
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

namespace Global {

constexpr int32_t C_Max_Buttons = 16;
constexpr int32_t C_Max_Pads = 2;

void fn_UpdateFlagMask(OBJ_tdst_GameObject *global, int32_t set, int32_t clear);
// Name map: Global_fn_TestFlagBits = fni_TestFlagMask.
void fni_TestFlagMask(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask);
void fni_TestDebugFlag(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask);
// Whether any bit of the mask is set in the option word.
void Global_fn_TestOptionBits(OBJ_tdst_GameObject *global, int32_t *out, int32_t mask);
// out = GlobalState word 37 AND the bit: the bit in place, not reduced to 1.
void fni_TestGlobalStateBit(OBJ_tdst_GameObject *global, int32_t *out, int32_t bit);
void fn_SetGlobalStateBit(OBJ_tdst_GameObject *global, int32_t bit, int32_t on);
// A button of 16 or more, or a pad other than 0 and 1: a trace and 0.
void fn_fGetButtonPressTime(OBJ_tdst_GameObject *global, float *out, int32_t pad, int32_t button);
void fn_IncCinematicCount(OBJ_tdst_GameObject *global);
void fn_DecCinematicCount(OBJ_tdst_GameObject *global);
void fni_IsCounterPositive(OBJ_tdst_GameObject *global, int32_t *out);
// The Global object's cinematic count is positive (the soldiers then hold still); false without the object.
bool fn_IsPaused();
void fn_SetFactoryCommitCountdown(OBJ_tdst_GameObject *global, int32_t frames);
// The level flow stores the countdown (the Global model's slot 140) under this name.
inline constexpr auto &Global_fn_SetSlot140 = fn_SetFactoryCommitCountdown;
void fni_IsFactoryCommitDone(OBJ_tdst_GameObject *global, int32_t *out);
// The same test as the save point asks it: the countdown is idle (below 0).
inline constexpr auto &Global_fni_IsSlot140Negative = fni_IsFactoryCommitDone;
void fn_StepFactoryCommitCountdown(OBJ_tdst_GameObject *global);
void fn_StepKeyMapClearCountdown(OBJ_tdst_GameObject *global);
void fn_StepStepState(OBJ_tdst_GameObject *global);
// A shorter lock never shortens a longer one.
void Global_fn_LockControlsUntil(OBJ_tdst_GameObject *global, float time);
void fn_StepControlsLock(OBJ_tdst_GameObject *global);
void Global_fn_ResetInputData(OBJ_tdst_GameObject *global);
void fn_SavegameRequestTrace(OBJ_tdst_GameObject *global);
void fn_RequestPauseMenu(OBJ_tdst_GameObject *global);
// Types: 0 footstep, 1 weapon hit, 2 splash, 3 landing.
void fn_GenerateFootStepParticles(OBJ_tdst_GameObject *global, int32_t type, int32_t materialIndex,
                                  const MATH_tdst_Vector *position, const MATH_tdst_Vector *direction);
// The hero left the world: the death restart at the checkpoint
// (Global_fn_ReloadCheckpointMap), unless a restart is already under way.
void fn_KillOutOfWorld(OBJ_tdst_GameObject *global);

} // namespace Global

// The scripted path's names for the cinematic count (the counter fni_IsCounterPositive reads).
inline void Global_fn_IncrementCounter(OBJ_tdst_GameObject *global) { Global::fn_IncCinematicCount(global); }
inline void Global_fn_DecrementCounter(OBJ_tdst_GameObject *global) { Global::fn_DecCinematicCount(global); }
