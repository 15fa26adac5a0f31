// Level event 640005EB (message 0x640005f5, dispatch 0x640005f6, deactivate
// 0x640005ed, activate 0x640005ec, default 0x640005eb, save 0x64008e71): the
// swing, the keyed interactions and the companion's walks of one level,
// taken only while bit 8 of the actor manager's flag word is on (level event
// 640007F2 clears it); its event 9 clears bit 7. Thirty-one events and
// twenty-five triggers (codes 2200-2299) send the companion to its places
// and to the objects registered under keys 2201, 2205, 2212, 2214 and 2216,
// and play the lines of banks 220101 to 220303. A trigger whose first float
// is not 0 leaves its two floats in slots 4 and 6: the first is the swing's
// ratio, which event 25 counts swings by. A save taken after the keyed
// interaction of trigger 10 and before trigger 14 (progress bit 16) records
// a pending resume (bit 27), which the first message run after the restore
// replays; bit 27 answers the object registry's listener query (model
// 0x640005ee).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_640005EB_C_MessageKey = 0x640005f5;
constexpr uint32_t LevelEvent_640005EB_C_DispatchKey = 0x640005f6;
constexpr uint32_t LevelEvent_640005EB_C_DeactivateKey = 0x640005ed;
constexpr uint32_t LevelEvent_640005EB_C_ActivateKey = 0x640005ec;
constexpr uint32_t LevelEvent_640005EB_C_DefaultKey = 0x640005eb;
constexpr uint32_t LevelEvent_640005EB_C_SaveKey = 0x64008e71;
// The actor manager's bit that lets its events in, and the one its event 9 clears.
constexpr int32_t LevelEvent_640005EB_C_GateBit = 8;
constexpr int32_t LevelEvent_640005EB_C_Event09Bit = 7;

extern const LevelEvent_tdst_Member LevelEvent_640005EB_Member;

void LevelEvent_640005EB_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_640005EB_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_640005EB_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnResetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnResetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_StartEvent08Timer(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent14(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent15(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnResetEvent20(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent22(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnResetEvent23(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent24(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent25(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent26(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_PlaceCompanionEvent27(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnEverySetEvent28(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent29(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnSetEvent30(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent12(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent17(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_OnTriggerEvent21(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_SendCompanionToSlot23(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_UpdateEvent08(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_UpdateEvent19(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_UpdateEvent25(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_UpdateState16(OBJ_tdst_GameObject *object);
// The save preparation: bit 27 := progress 16 and not trigger 14.
void LevelEvent_640005EB_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_640005EB_fn_LoadState(OBJ_tdst_GameObject *object);
