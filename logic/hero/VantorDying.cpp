// The hero's death (row 364) in its stages: falling or struck (2101), down
// (2102), lying (2103) and final (2104). All along, while the time recorder
// still holds recorded time, the rewind button undoes the death for a power
// tank; the recorded time drains meanwhile, ten times as fast without the
// power, without tanks or with button 1 held. Once it is empty the death is
// final and, after the pause, the global death procedure takes over.
#include <array>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorAir.h"
#include "logic/hero/VantorAirLanding.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// Returned on every path of the track, whether the pass acted or only waited; progress lives in
// i_BehaviourState.
constexpr int DyingDone = AIModel_C_TrackDone;
constexpr int32_t kStruck = 2101, kDown = 2102, kLying = 2103, kFinal = 2104;
constexpr int32_t kFatalBlow = 346, kFallAgain = 399, kDyingGroundReports = 64, kDyingLandingItem = 4096;
constexpr int32_t kRewindButton = 4, kFastDrainButton = 1;
constexpr uint32_t kDyingNoGroundProbe = 0x40000000;
constexpr float kLandingDrop = 6.0f;

// The order must match the key list below. Vantor_trk_Dying refreshes the cache before any helper
// reads it.
enum DyingRef { R_Rewind, R_RewindSound, R_DyingDeadlySound, R_DyingActorManager, R_DyingGlobal, R_DyingCount };
RefCache<R_DyingCount> g_dyingRefs(std::array<AIModel_tdst_Key, R_DyingCount>{{{'(', AIModel_C_Key_RewindManager},
                                                                 {'/', 0xf00f0011},
                                                                 {'/', 0xf00f0043},
                                                                 {'(', AIModel_C_Key_ActorManager},
                                                                 {'(', AIModel_C_Key_Global}}});

// These two actions mark a body still in the air. Final and Down leave them running instead of
// laying the hero down in mid-air.
bool Falling(OBJ_tdst_GameObject *hero) {
    const int32_t action = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    return action == 59 || action == 396;
}
bool Grounded(OBJ_tdst_GameObject *hero) { return AI_EvalFunc_COLReportExists_C(hero, kDyingGroundReports) != 0; }
bool CatchLedge(OBJ_tdst_GameObject *hero) {
    int32_t caught = 0;
    Vantor_fn_bTryCatchLedge(hero, &caught);
    return caught != 0;
}

// A rewind asked within 0.35 s of button 4 and accepted by the rewind manager.
bool Rewind(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // Cheap refusals first: the final stage, no power, no tank, a playback already running or next
    // to nothing recorded all end here before the button is asked.
    if (S::i_BehaviourState(self) == kFinal || !S::b_SecondAttackUnlocked(self) || S::i_PowerTanks(self) <= 0 ||
        AI_EvalFunc_RECIsPlayingBack_C() || !(AI_EvalFunc_RECAvailableGet_C() > 0.01f))
        return false;
    int32_t pressed = 0;
    Vantor_fn_bButtonPressedWithin(hero, &pressed, S::i_PadIndex(self), kRewindButton, 0.35f);
    if (!pressed) return false;
    int32_t started = 0;
    VCR_Manager_fn_StartRewind(g_dyingRefs.Object(R_Rewind), &started, 0.0f, 1, 0);
    // The tank is paid only after the manager has started, so a refused rewind costs nothing.
    if (!started) return false;
    AI_EvalFunc_SNDPlayForced_C(hero, 2, g_dyingRefs.Value(R_RewindSound));
    S::i_PowerTanks(self) -= 1;
    return true;
}

// Puts time back to normal speed and stops the recorder. The stop matters to the track's end,
// which drains recorded time only while nothing is being recorded.
void ResetDeathTime(AI_tdst_Instance *self) {
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    S::i_TimePowerValue3272(self) = 0;
    S::f_TimePowerValue3320(self) = 1.0f;
    S::i_TimePowerValue1912(self) = 0;
    S::i_TimePowerValue3276(self) = 0;
    S::f_DeathEndTime(self) = AI_EvalFunc_TIMEGet_C();
    // Ten times the recorded time: 3 s left gives a delay of 30 s. Final replaces both this delay
    // and the stamp above with its own.
    S::f_DeathDelay(self) = 10.0f * AI_EvalFunc_RECAvailableGet_C();
    if (AI_EvalFunc_RECIsRecording_C()) AI_EvalFunc_RECStop_C();
}

// The only way into stage 2104, so the wait tested there is the one given here: 1 s when struck, 2
// s when lying.
int Final(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float delay) {
    S::f_DeathEndTime(self) = AI_EvalFunc_TIMEGet_C();
    S::f_DeathDelay(self) = delay;
    if (!Falling(hero)) AI_EvalFunc_ACTActionSet_C(hero, S::i_DeathEndAction(self));
    Enemy_fn_UpdateAttackHistory(g_dyingRefs.Object(R_DyingActorManager), 0, hero);
    S::i_BehaviourState(self) = kFinal;
    return DyingDone;
}

// Sends a hero who has lost the ground back to stage 2101, where the landing is judged again.
int FallAgain(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    AI_EvalFunc_ACTActionSet_C(hero, kFallAgain);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kDyingNoGroundProbe);
    S::i_BehaviourState(self) = kStruck;
    return DyingDone;
}

// Stage 2101; true when the pass ends here.
bool Struck(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // The first 10 frames of the fatal blow play undisturbed. Ending the pass here also skips the
    // drain, so they cost no recorded time.
    if (AI_EvalFunc_ACTCurrentActionGet_C(hero) == kFatalBlow && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) < 10.0f)
        return true;
    const bool falling = Falling(hero);
    // Ground alone is not enough: the action must be a falling one or have reached its landing
    // item.
    if ((AI_EvalFunc_ACTNextItemTest_C(hero, kDyingLandingItem) || falling) && Grounded(hero)) {
        Vantor_fn_LandingEffects(hero, kLandingDrop);
        // A caught ledge ends the pass before the death time is reset or the stage changes.
        if (CatchLedge(hero)) return true;
        ResetDeathTime(self);
        // The way of landing fixes the whole chain: a fall plays 62, then 64, then 65; otherwise
        // 63, 429 and 430. Down and Final read the two stored actions later.
        S::i_DeathLieAction(self) = falling ? 64 : 429;
        S::i_DeathEndAction(self) = falling ? 65 : 430;
        AI_EvalFunc_ACTActionSet_C(hero, falling ? 62 : 63);
        AI_EvalFunc_SNDCall_C(hero, 2, g_dyingRefs.Value(R_DyingDeadlySound));
        Vantor_fn_LandingEffects(hero, kLandingDrop);
        VantorAir_Pulse(hero, 0.2f, 180.0f);
        S::i_BehaviourState(self) = kDown;
        return true;
    }
    // An exact test for empty: any remainder, however small, keeps the stage going.
    if (AI_EvalFunc_RECAvailableGet_C() == 0.0f) {
        Final(hero, self, 1.0f);
        return true;
    }
    return false;
}

// Stage 2102; true when the pass ends here.
bool Down(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    const int32_t playing = AI_EvalFunc_ACTCurrentActionGet_C(hero);
    if (playing == 387) Vantor_fn_SlideToOrientTarget(hero, 2.0f);
    if (playing == 405) Vantor_fn_SlideToOrientTarget(hero, 6.0f);
    const int32_t action = S::i_CurrentAction(self);
    // Action 419 is checked for ground from frame 4 on, without waiting for item 1 as the test
    // below does.
    if (action == 419 && AI_EvalFunc_ANIPlayerFrameGet_C(hero, 0) > 4.0f && !Grounded(hero)) {
        FallAgain(hero, self);
        return true;
    }
    if ((action == 417 || action == 418 || action == 419 || action == 393 || action == 395) &&
        AI_EvalFunc_ACTItemGet_C(hero) == 1) {
        if (!Grounded(hero)) {
            FallAgain(hero, self);
            return true;
        }
        // Back to 2101 without the fall action, since the ledge catch has taken over.
        if (CatchLedge(hero)) {
            S::i_BehaviourState(self) = kStruck;
            return true;
        }
    }
    // Leaves by returning false, so the same pass can already drain recorded time after the
    // recorder was stopped.
    if (AI_EvalFunc_ACTActionFinished_C(hero)) {
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 4);
        AI_EvalFunc_OBJHierarchyDetach_C(hero);
        ResetDeathTime(self);
        if (!Falling(hero)) AI_EvalFunc_ACTActionSet_C(hero, S::i_DeathLieAction(self));
        S::i_BehaviourState(self) = kLying;
    }
    return false;
}

// Stage 2103; true when the pass ends here.
bool Lying(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    // A hero who was still falling when he entered this stage lands here. The end action becomes
    // 65 so that Final matches the fall instead of the earlier choice.
    if (Falling(hero) && Grounded(hero)) {
        Vantor_fn_LandingEffects(hero, kLandingDrop);
        VantorAir_Pulse(hero, 0.2f, 180.0f);
        S::i_DeathEndAction(self) = 65;
        AI_EvalFunc_ACTActionSetEx_C(hero, 64, 62, 16, 10);
        AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, 4);
    }
    if (AI_EvalFunc_RECAvailableGet_C() == 0.0f) {
        Final(hero, self, 2.0f);
        return true;
    }
    return false;
}

} // namespace

int Vantor_trk_Dying() {
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // Must stay ahead of every use of the hero's variables, the refresh and the rewind included.
    if (!S::Fits(self)) return DyingDone;
    g_dyingRefs.Refresh();
    // Asked before the stage runs, so in the last moment a rewind beats the change to the final
    // stage.
    if (Rewind(hero, self)) return DyingDone;
    switch (S::i_BehaviourState(self)) {
    case kStruck:
        if (Struck(hero, self)) return DyingDone;
        break;
    case kDown:
        if (Down(hero, self)) return DyingDone;
        break;
    case kLying:
        if (Lying(hero, self)) return DyingDone;
        break;
    case kFinal:
        // After the delay the death procedure is called and the track clears itself, so the call
        // is not repeated in the next frame.
        if (AI_EvalFunc_TIMEElapsed_C(S::f_DeathEndTime(self), S::f_DeathDelay(self))) {
            Global::fn_KillOutOfWorld(g_dyingRefs.Object(R_DyingGlobal));
            AI_EvalFunc_AITrackCurClear_C();
        }
        break;
    default:
        break;
    }
    if (S::i_BehaviourState(self) == kFinal || AI_EvalFunc_RECIsRecording_C()) return DyingDone;
    int32_t fast = 0;
    Vantor_fn_iJoyButtonValue(hero, &fast, S::i_PadIndex(self), kFastDrainButton);
    // All three must hold for the slow rate. At 0.02 s a frame the slow drain takes 0.02 and the
    // fast one 0.2, so 8 s of recording last 8 s or 0.8 s.
    const bool slow = S::i_PowerTanks(self) > 0 && S::b_SecondAttackUnlocked(self) && !fast;
    AI_EvalFunc_RECConsume_C((slow ? 1.0f : 10.0f) * AI_EvalFunc_TIMEGetDt_C());
    return DyingDone;
}
