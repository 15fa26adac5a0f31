// Level event 64001452 (message 0x64001452, dispatch 0x64001453, deactivate
// 0x64001454, activate 0x64001455, default 0x64001456; no save track): the
// companion's route. Its event states are integer arrays (set 1 + n, first
// message time 15 + n, trigger 29 + n, latch 43 + n) and nothing is saved, so
// a level entered again starts from its initial values. Event 0 walks her to
// the start, event 2 (every set, once trigger 0 came) has her use the object
// registered under key 2601 once, trigger 1 starts the route that its own
// dispatch moves on after 3 and 15 s. Lines of voice bank 260101.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_64001452_C_MessageKey = 0x64001452;
constexpr uint32_t LevelEvent_64001452_C_DispatchKey = 0x64001453;
constexpr uint32_t LevelEvent_64001452_C_DeactivateKey = 0x64001454;
constexpr uint32_t LevelEvent_64001452_C_ActivateKey = 0x64001455;
constexpr uint32_t LevelEvent_64001452_C_DefaultKey = 0x64001456;
constexpr int32_t LevelEvent_64001452_C_Bank = 260101;
constexpr int32_t LevelEvent_64001452_C_InteractionKey = 2601;

extern const LevelEvent_tdst_Member LevelEvent_64001452_Member;

void LevelEvent_64001452_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_64001452_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_64001452_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_64001452_fn_DispatchEvents(OBJ_tdst_GameObject *object);
