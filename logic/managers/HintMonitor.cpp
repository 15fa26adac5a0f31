// The hint manager's monitor (track 0x0b004778, run by the per-frame track
// while manager word 171 is set): requests the manager's own entries about
// the hero's progress (power, camera, the first combats) in fourteen steps,
// each only when its entry is available, so a later step takes the request
// from an earlier one only with a higher priority. The timed entries share
// one timer (word 121); their flags are never cleared, so each shows once
// a level load.
#include <array>

#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIsound.h"
#include "logic/managers/HintConditions.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace hint_monitor {

using HMS = SlotsHintManager;

RefCache<1> g_monitorVoice(std::array<AIModel_tdst_Key, 1>{{{'/', 0xf00b0002}}});

// Marks in the global state that the voice of entry 18 has been played.
constexpr int32_t kVoiceBit = 18;

// The result starts at 0, so a call that writes nothing counts as not available.
bool Available(OBJ_tdst_GameObject *manager, int32_t entry) {
    int32_t out = 0;
    fni_IsSlotAvailable(manager, &out, entry);
    return out != 0;
}
// The first word of a text pair comes in by reference because its address, not its value, leads to
// the two-word block the manager is given.
void Request(OBJ_tdst_GameObject *manager, int32_t entry, int32_t &textKey) {
    fn_TryAcquireManagerSlot(manager, entry, Hint_Text(&textKey));
}
// Within the window: the shared timer has not yet run the seconds.
bool Within(AI_tdst_Instance *self, float seconds) { return !AI_EvalFunc_TIMEElapsed_C(HMS::mf_MonitorTimer(self), seconds); }
// Starts the shared timer once, marked by the flag.
void StartOnce(AI_tdst_Instance *self, int32_t &flag, int32_t value = 1) {
    // A set flag leaves the timer alone; otherwise a condition that holds for many frames would
    // push the window forward on each one. The timer is shared, so a start here also moves any
    // window another step is still reading.
    if (flag != 0) return;
    HMS::mf_MonitorTimer(self) = AI_EvalFunc_TIMEGet_C();
    flag = value;
}
int32_t Counter(int32_t entry) { return Hint_CounterValue(entry); }

} // namespace hint_monitor

// Reads the power values once, so that the steps of one pass judge the same state, then walks the
// entries. A request is repeated on each pass while its condition and window hold.
int HintManager_MonitorTrack() {
    using namespace hint_monitor;
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!HMS::Fits(self)) return AIModel_C_TrackDone;
    const int32_t units = Hint_Condition(fni_GetMainActorPowerUnits);
    const int32_t slots = Hint_Condition(fni_GetMainActorPowerSlots);
    const bool full = Hint_Condition(fni_IsMainActorPowerFull) != 0;

    if (Available(manager, 0)) {
        const int32_t engage = Hint_Condition(fni_GetMainActorEngageState);
        if (engage == 1 || engage == 2) Request(manager, 0, HMS::mt_TextEntry0(self, 0));
    }
    if (Available(manager, 6) && Hint_Condition(fni_IsMainActorInMode9State1091))
        Request(manager, 6, HMS::mt_TextEntry6(self, 0));
    if (Available(manager, 8) || Available(manager, 9)) {
        const int32_t camera = Hint_CameraHint();
        if (camera == 1 && Available(manager, 8)) Request(manager, 8, HMS::mt_TextEntry8(self, 0));
        if (camera == 2 && Available(manager, 9)) Request(manager, 9, HMS::mt_TextEntry9(self, 0));
    }
    if (Available(manager, 18)) {
        if (units == 2) {
            StartOnce(self, HMS::mi_Entry18Timer(self));
            if (Within(self, 8.0f)) Request(manager, 18, HMS::mt_TextEntry18(self, 0));
        }
        // This part stands outside the units test, so the voice still plays when the units have
        // moved on from 2, provided the window was once started and its 8 seconds have run. The
        // bit then stops it from playing again on the next pass.
        int32_t voiced = 0;
        OBJ_tdst_GameObject *global = Hint_Object(Hint_Object_Global);
        if (global) Global::fni_TestGlobalStateBit(global, &voiced, kVoiceBit);
        if (HMS::mi_Entry18Timer(self) && !Within(self, 8.0f) && global && !voiced) {
            g_monitorVoice.Refresh();
            AI_EvalFunc_SNDPlayVoiceEvent_C(manager, g_monitorVoice.Value(0), 0, 0.1f);
            Global::fn_SetGlobalStateBit(global, kVoiceBit, 1);
        }
    }
    if (Available(manager, 25) && units == 4) {
        StartOnce(self, HMS::mi_Entry25Timer(self));
        if (Within(self, 8.0f)) Request(manager, 25, HMS::mt_TextEntry25(self, 0));
    }
    if (Available(manager, 16) && full) {
        // StartOnce tests the flag against 0, so the 3 stored here blocks a restart just as 1
        // does.
        StartOnce(self, HMS::mi_Entry16Timer(self), 3);
        if (Within(self, 8.0f)) Request(manager, 16, HMS::mt_TextEntry16(self, 0));
    }
    if (Available(manager, 17) && Counter(16) == 0 && full && Hint_HeroWord(VantorLayout::mi_BhvClass) == 10) {
        Request(manager, 17, HMS::mt_TextEntry17(self, 0));
        // Entry 7 builds on these three words. The slot count is taken again on each pass that
        // requests entry 17, so the later comparison uses the count from the last such pass.
        HMS::mi_Entry17Requested(self) = 1;
        HMS::mi_Entry7Phase(self) = 1;
        HMS::mi_PowerSlotsAt17(self) = slots;
    }
    // With 3 slots stored by entry 17 and 4 now, 3 < 4 holds; once the power is no longer full,
    // phase 1 starts the timer, phase 2 leaves it running and entry 7 is requested for 10 seconds.
    if (Available(manager, 7) && !full && HMS::mi_Entry17Requested(self) && HMS::mi_PowerSlotsAt17(self) < slots) {
        if (HMS::mi_Entry7Phase(self) == 1) {
            HMS::mf_MonitorTimer(self) = AI_EvalFunc_TIMEGet_C();
            HMS::mi_Entry7Phase(self) = 2;
        }
        if (Within(self, 10.0f)) Request(manager, 7, HMS::mt_TextEntry7(self, 0));
    }
    int32_t combatState = 0;
    HintManager_fni_GetCombatState(manager, &combatState);
    if (Available(manager, 84) && Counter(7) == 1) {
        // Requested is set during a fight and Finished when that fight is over, so a second fight
        // brings no request for entry 84.
        if (combatState != 0 && !HMS::mi_Entry84Finished(self)) {
            HMS::mi_Entry84Requested(self) = 1;
            Request(manager, 84, HMS::mt_TextEntry84(self, 0));
        }
        if (combatState == 0 && HMS::mi_Entry84Requested(self)) HMS::mi_Entry84Finished(self) = 1;
    }
    if (Available(manager, 85) && Counter(7) == 1 && combatState == 0 && HMS::mi_Entry84Requested(self) &&
        !HMS::mi_Entry85Done(self)) {
        StartOnce(self, HMS::mi_Entry85Timer(self));
        // Waits 3 seconds after the start, then requests until 11, a window of 8 seconds. Done
        // then closes the step for good, even if another step starts the shared timer anew.
        if (AI_EvalFunc_TIMEElapsed_C(HMS::mf_MonitorTimer(self), 3.0f) && Within(self, 11.0f))
            Request(manager, 85, HMS::mt_TextEntry85(self, 0));
        if (!Within(self, 11.0f)) HMS::mi_Entry85Done(self) = 1;
    }
    if (Available(manager, 23) && Counter(7) == 1 && slots == 4 && Hint_Condition(fni_GetMainActorSlot555) == 1) {
        StartOnce(self, HMS::mi_Entry23Timer(self));
        if (Within(self, 8.0f)) Request(manager, 23, HMS::mt_TextEntry23(self, 0));
    }
    if (Available(manager, 24) && Counter(7) == 1 && slots == 5 && Hint_Condition(fni_GetMainActorSlot555) == 0) {
        StartOnce(self, HMS::mi_Entry24Timer(self));
        if (Within(self, 8.0f)) Request(manager, 24, HMS::mt_TextEntry24(self, 0));
    }
    if (Available(manager, 15)) {
        if (units >= 2) HMS::mi_Entry15Rearmed(self) = 1;
        if (Counter(14) == 0 && Counter(17) != 0 && units < 2) {
            // Falling below 2 units starts one window; staying there does not restart it. While
            // the other conditions hold, units going 2, 1, 1, 2, 1 start the timer at the first
            // and the last 1, so this entry can come back, unlike those using StartOnce.
            if (HMS::mi_Entry15Rearmed(self)) {
                HMS::mi_Entry15Rearmed(self) = 0;
                HMS::mf_MonitorTimer(self) = AI_EvalFunc_TIMEGet_C();
            }
            if (Within(self, 8.0f)) Request(manager, 15, HMS::mt_TextEntry15(self, 0));
        }
    }
    int32_t owned = 0;
    HintManager_fni_IsCombatOwnedByMainActor(manager, &owned);
    if (Available(manager, 26) && owned) Request(manager, 26, HMS::mt_TextEntry26(self, 0));
    return AIModel_C_TrackDone;
}
