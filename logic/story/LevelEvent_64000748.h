// Level event 64000748 (message 0x64000748, dispatch 0x64000749, deactivate
// 0x6400074a, activate 0x6400074b, default 0x6400074c, save 0x64008e72): the
// companion scene of forty-five events and twenty-five triggers (base 2500).
// Its set, latch, trigger, active, state and progress words are 64-bit pairs
// (bits above 31 in the high word); the own entry under its owner key keeps
// the low words and two time stamps, and a store object (slot 16, its own
// owner key in its slot 0) keeps the high words and two more stamps. The
// store goes back into the default world at activation and is destroyed at
// deactivation. The events send the companion to her places and to the
// objects registered under keys 2504 to 2519, and play the lines of banks
// 250101 to 260101. A save taken after progress 18 and before trigger 19
// records a pending resume (progress 21), which the first message run after
// the restore replays: the companion teleported to slot 40's object and
// trigger 19 run again. The same bit answers the object registry's listener
// query (model 0x6400076d). Companion calls are made without a presence
// test: the companion's procedures do nothing without her.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_64000748_C_MessageKey = 0x64000748;
constexpr uint32_t LevelEvent_64000748_C_DispatchKey = 0x64000749;
constexpr uint32_t LevelEvent_64000748_C_DeactivateKey = 0x6400074a;
constexpr uint32_t LevelEvent_64000748_C_ActivateKey = 0x6400074b;
constexpr uint32_t LevelEvent_64000748_C_DefaultKey = 0x6400074c;
constexpr uint32_t LevelEvent_64000748_C_SaveKey = 0x64008e72;

extern const LevelEvent_tdst_Member LevelEvent_64000748_Member;

void LevelEvent_64000748_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_64000748_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_64000748_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent22(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent29(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent30(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent31(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent32(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent33(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent34(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent35(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent36(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent37(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnResetEvent38(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnSetEvent39(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnEverySetEvent40(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_OnTriggerEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent20Follow(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateEvent30(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState01(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState03(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState04(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState05(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState06(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState07(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState08(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState09(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState10(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState14(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_UpdateState19(OBJ_tdst_GameObject *object);
// The save preparation: progress 21 := progress 18 and not trigger 19.
void LevelEvent_64000748_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_64000748_fn_LoadState(OBJ_tdst_GameObject *object);
