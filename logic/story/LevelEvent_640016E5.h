// Level event 640016E5 (message 0x640016e5, dispatch 0x640016e6, deactivate
// 0x640016e7, activate 0x640016e8, default 0x640016e9, save 0x64008e7a): the
// companion guidance sequence. Event 0 starts it (teleport, walk, the first
// lines, a notification to mo_Notified), per-frame bit 0 moves her on after 7
// and 10 s; event 1 starts a reminder 30 s later; event 2 (or the reminder)
// starts the closing lines 5 s later and her last walk 20 s later; the final
// exchange of bit 3 plays only while events 2 and 3 were never set. Events
// run on their first set only; per-frame work waits while the companion
// slot (refreshed on every message run) is empty.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_640016E5_C_MessageKey = 0x640016e5;
constexpr uint32_t LevelEvent_640016E5_C_DispatchKey = 0x640016e6;
constexpr uint32_t LevelEvent_640016E5_C_DeactivateKey = 0x640016e7;
constexpr uint32_t LevelEvent_640016E5_C_ActivateKey = 0x640016e8;
constexpr uint32_t LevelEvent_640016E5_C_DefaultKey = 0x640016e9;
constexpr uint32_t LevelEvent_640016E5_C_SaveKey = 0x64008e7a;
constexpr int32_t LevelEvent_640016E5_C_Bank = 310101;
constexpr int32_t LevelEvent_640016E5_C_TriggerBank = 310201;

extern const LevelEvent_tdst_Member LevelEvent_640016E5_Member;

void LevelEvent_640016E5_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_640016E5_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_640016E5_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_UpdateEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_UpdateEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_UpdateEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_UpdateEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_640016E5_fn_RestoreState(OBJ_tdst_GameObject *object);
