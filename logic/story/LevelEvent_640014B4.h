// Level event 640014B4 (message 0x640014b4, dispatch 0x640014b5, deactivate
// 0x640014b6, activate 0x640014b7, default 0x640014b8, save 0x64008e7e): the
// long companion sequence. Thirty events and nineteen triggers send the
// companion to its places and to the objects registered under keys 5103,
// 5108, 5111, 5112, 5114 and 5115, and play the lines of banks 510201 to
// 510502 between the hero, the companion and the narrator; the one-time
// voices and interactions keep progress bits, which are saved. Triggers 11,
// 14 and 16 and event 24 start timed sequences on one time stamp. A save
// taken after the first keyed interaction and before trigger 3 (progress bit
// 12), or after the third and before trigger 11 (bit 13), records a pending
// resume, which the first message run after the restore replays; the same
// bits answer the object registry's listener query (model 0x640014da).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_640014B4_C_MessageKey = 0x640014b4;
constexpr uint32_t LevelEvent_640014B4_C_DispatchKey = 0x640014b5;
constexpr uint32_t LevelEvent_640014B4_C_DeactivateKey = 0x640014b6;
constexpr uint32_t LevelEvent_640014B4_C_ActivateKey = 0x640014b7;
constexpr uint32_t LevelEvent_640014B4_C_DefaultKey = 0x640014b8;
constexpr uint32_t LevelEvent_640014B4_C_SaveKey = 0x64008e7e;

extern const LevelEvent_tdst_Member LevelEvent_640014B4_Member;

void LevelEvent_640014B4_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_640014B4_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_640014B4_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnResetEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnResetEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent22(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnSetEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnResetEvent26(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_UpdateState11(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_UpdateState14(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_UpdateState16(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_UpdateEvent24(OBJ_tdst_GameObject *object);
// The save preparation: bit 12 := progress 14 and not trigger 3; bit 13 :=
// progress 15 and not trigger 11.
void LevelEvent_640014B4_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_640014B4_fn_LoadState(OBJ_tdst_GameObject *object);
