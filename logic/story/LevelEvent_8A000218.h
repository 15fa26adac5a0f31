// Level event 8A000218 (message 0x8a000218, dispatch 0x8a000219, deactivate
// 0x8a00021a, activate 0x8a00021b, default 0x8a00021c, save 0x64008e86): the
// hero and companion dialogue scene of six events and six triggers (codes
// 7300-7305; the rest of 7300-7399 is dropped). Its message runs refresh the
// companion slot and, once per game for every object of the model, clear
// latch bits 0 and 5, recording that in bit 25 of the actor manager's flag
// word. Event 3 starts a reminder 20 s later that trigger 2 silences for
// good (its bit stays on); triggers 3 and 5 speak the first time only.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000218_C_MessageKey = 0x8a000218;
constexpr uint32_t LevelEvent_8A000218_C_DispatchKey = 0x8a000219;
constexpr uint32_t LevelEvent_8A000218_C_DeactivateKey = 0x8a00021a;
constexpr uint32_t LevelEvent_8A000218_C_ActivateKey = 0x8a00021b;
constexpr uint32_t LevelEvent_8A000218_C_DefaultKey = 0x8a00021c;
constexpr uint32_t LevelEvent_8A000218_C_SaveKey = 0x64008e86;
constexpr int32_t LevelEvent_8A000218_C_FirstRunBit = 25;

extern const LevelEvent_tdst_Member LevelEvent_8A000218_Member;

void LevelEvent_8A000218_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000218_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
// The once-per-game clear of latch bits 0 and 5.
void LevelEvent_8A000218_fn_FirstRun(OBJ_tdst_GameObject *object);
void LevelEvent_8A000218_fn_DispatchEvents(OBJ_tdst_GameObject *object);
