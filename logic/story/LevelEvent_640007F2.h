// Level event 640007F2 (message 0x640007f2, dispatch 0x640007f3, deactivate
// 0x640007f4, activate 0x640007f5, default 0x640007f6, save 0x64008e67): the
// plates, walks and remarks of one level, taken only while bit 9 of the actor
// manager's flag word is on; its event 24 clears bit 8, the gate of level
// event 640005EB. Thirty-one events and thirty triggers (codes 2400-2499)
// send the companion to its places and to the objects registered under keys
// 2402, 2412, 2414, 2417 and 2425, and play the lines of banks 240101 to
// 240303 and 450101; three plates (triggers 2-7) keep a count in progress
// bits 13-15 and give each remark once. A save taken after the interaction
// of event 24 and before trigger 17 (progress bit 22), or after that of
// event 15 and before trigger 14 (bit 0), records a pending resume, which
// the first message run after the restore replays; bit 22 answers the
// object registry's listener query (model 0x64000818).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_640007F2_C_MessageKey = 0x640007f2;
constexpr uint32_t LevelEvent_640007F2_C_DispatchKey = 0x640007f3;
constexpr uint32_t LevelEvent_640007F2_C_DeactivateKey = 0x640007f4;
constexpr uint32_t LevelEvent_640007F2_C_ActivateKey = 0x640007f5;
constexpr uint32_t LevelEvent_640007F2_C_DefaultKey = 0x640007f6;
constexpr uint32_t LevelEvent_640007F2_C_SaveKey = 0x64008e67;
// The actor manager's bit that lets its events in, and the one its event 24
// clears (level event 640005EB's).
constexpr int32_t LevelEvent_640007F2_C_GateBit = 9;
constexpr int32_t LevelEvent_640007F2_C_OtherGateBit = 8;

extern const LevelEvent_tdst_Member LevelEvent_640007F2_Member;

void LevelEvent_640007F2_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_640007F2_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_640007F2_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnResetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnRepeatSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnResetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnResetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnResetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent22(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent25(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent26(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnSetEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnResetEvent28(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnEverySetEvent29(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent22(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent25(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_OnTriggerEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_SendCompanionToKeyed2425(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_PlaceCompanionAtSlot16(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_ReplayTrigger17(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateEvent26(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_UpdateState08(OBJ_tdst_GameObject *object);
// The save preparation: bit 22 := progress 27 and not trigger 17; bit 0 :=
// progress 28 and not trigger 14.
void LevelEvent_640007F2_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_640007F2_fn_LoadState(OBJ_tdst_GameObject *object);
