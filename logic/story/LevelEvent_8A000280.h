// Level event 8A000280 (message 0x8a000280, dispatch 0x8a000281, deactivate
// 0x8a000282, default 0x8a000283, activate 0x8a000284, save 0x64008e80): the
// companion escort with fifteen events and seven triggers. It walks the
// companion along its places, has her use the object registered under key
// 6105, and plays the lines of voice banks 610101-610202 between the hero,
// the companion and the camera object. Trigger 5 is the meeting; a save taken
// after event 6 and before trigger 5 records the pending start (progress bit
// 1), which the first message run after the restore replays once: the
// companion teleported to place 20 and trigger 5 run again. The same bit is
// its answer to the object registry's listener query (model 0x8a000292).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000280_C_MessageKey = 0x8a000280;
constexpr uint32_t LevelEvent_8A000280_C_DispatchKey = 0x8a000281;
constexpr uint32_t LevelEvent_8A000280_C_DeactivateKey = 0x8a000282;
constexpr uint32_t LevelEvent_8A000280_C_DefaultKey = 0x8a000283;
constexpr uint32_t LevelEvent_8A000280_C_ActivateKey = 0x8a000284;
constexpr uint32_t LevelEvent_8A000280_C_SaveKey = 0x64008e80;
constexpr int32_t LevelEvent_8A000280_C_InteractionKey = 6105;

extern const LevelEvent_tdst_Member LevelEvent_8A000280_Member;

void LevelEvent_8A000280_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000280_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
// The save preparation: progress bit 1 := latch bit 6 on and trigger bit 5 off.
void LevelEvent_8A000280_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
// 1 while the pending start waits, else 0.
void LevelEvent_8A000280_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out);
void LevelEvent_8A000280_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_UpdateEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_UpdateEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_UpdateEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_8A000280_fn_UpdateState05(OBJ_tdst_GameObject *object);
