// Level event 64000882 (message 0x64000882, dispatch 0x64000883, deactivate
// 0x64000884, activate 0x64000885, default 0x64000886, save 0x64008e78): the
// largest companion scene of its level. Thirty-five events (0-34, base 0)
// and thirty triggers send the companion between her waypoints and the
// objects registered under keys 2, 4, 6, 8, 10 and 18, start her
// interactions and play the lines of banks 210001 to 210401 and 450101 on
// the hero, the companion and the narrator. Its events and triggers are
// dropped while bit 7 of the actor manager's flag word is clear. Its flag
// words are 32 bits wide: events 32-34 have no bit (set or reset, they
// write none), so they never alias events 0-2. The dispatch runs the
// per-frame procedures of the active word (27 only while event 27 is set),
// then the timed steps of the state word. Latch, active, state, trigger and
// progress words and two timers are saved; a restore whose record holds a
// trigger past 29 or a timer that is not a number is refused with a logged
// line and the scene keeps its initial values.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_64000882_C_MessageKey = 0x64000882;
constexpr uint32_t LevelEvent_64000882_C_DispatchKey = 0x64000883;
constexpr uint32_t LevelEvent_64000882_C_DeactivateKey = 0x64000884;
constexpr uint32_t LevelEvent_64000882_C_ActivateKey = 0x64000885;
constexpr uint32_t LevelEvent_64000882_C_DefaultKey = 0x64000886;
constexpr uint32_t LevelEvent_64000882_C_SaveKey = 0x64008e78;
constexpr int32_t LevelEvent_64000882_C_GateBit = 7;

extern const LevelEvent_tdst_Member LevelEvent_64000882_Member;

void LevelEvent_64000882_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_64000882_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_64000882_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_LoadState(OBJ_tdst_GameObject *object);
// The companion of slot 38 (codes 1 and 2 resolved), null when absent.
void LevelEvent_64000882_fno_GetCompanion(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **out);

void LevelEvent_64000882_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnResetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnResetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnResetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnRepeatSetEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnResetEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent25(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent26(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent28(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnSetEvent29(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnRepeatSetEvent29(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnEverySetEvent31(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_OnTriggerEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent13(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState03(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState05(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState07(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState09(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState13(OBJ_tdst_GameObject *object);
void LevelEvent_64000882_fn_UpdateState15(OBJ_tdst_GameObject *object);
