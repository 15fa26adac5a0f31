// The hero's frame control: the message dispatch, water and stillness, the
// two time powers of button 4 (a quick tap starts slow motion for 2 Vell
// units, a hold of 0.3 s after a press asks the rewind manager for a rewind
// that costs a tank), the stick readings and stick taps, and the debug keys.
// Slow motion is a small state machine on mb_SlowMotion; the time factor
// follows it at 2 per real second between 0.4 and 1.0 and is written to the
// global factor only while it is below 1.
#include <cmath>

#include "GlobalStateLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorControl.h"
#include "logic/hero/VantorHealth.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorMessages.h"
#include "logic/hero/VantorPad.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRig.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorSequences.h"
#include "logic/hero/VantorShared.h"
#include "logic/hero/VantorSwords.h"
#include "logic/hero/VantorZones.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/interface/Interface.h"
#include "logic/objects/UsableObject.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

using namespace Vantor;

namespace {

// The objects, sounds and track frame control reaches: the rewind manager is
// the VCR_Manager model's object, the HUD the GameInterfaceManager's.
enum {
    // The names index the key table in Vantor_bhv_FrameControl, so the order of both must agree.
    // kKeys sizes that table.
    kGlobalState,
    kGlobal,
    kRewindMgr,
    kHud,
    kCombatMgr,
    kInterface,
    kRewindSound,
    kPowerEndSound,
    kSlowSoundA,
    kSlowSoundB,
    kDebugFly,
    kKeys
};
// Indexes of the two variables read from the global state, in the order of the second table of the
// cache.
enum { kDebugFlag, kCurrentMap };
constexpr int32_t kPowerButton = 4, kPauseButton = 8, kFlyButton = 10, kHealthButton = 0, kTanksButton = 1;
constexpr float kHoldTime = 0.3f, kSlowMotionLimit = 10.0f, kTimeRate = 2.0f;
// Slow motion starts just under 1, because the ramp in Vantor_bhv_FrameControl runs only while the
// factor is below 1.
constexpr float kMinTimeFactor = 0.4f, kSlowMotionStartFactor = 0.99f;
// TimePowers refuses slow motion at 1 Vell or less, which fits this cost. Change both together, or
// Vell could go negative.
constexpr int32_t kSlowMotionCost = 2;
constexpr int32_t kEffectType = 26, kEffectPhase = 26100, kEffectKind = 26101;
constexpr int32_t kPhaseRunning = 1, kPhaseEnding = 2, kPhaseRefused = 5;
constexpr int32_t kHudRewindEvent = 3, kFrameControlSoundGroup = 2;
constexpr float kRewindDrain = 0.65f, kFlyRewindDrain = 0.25f, kRecorderMinimum = 0.01f;
// On these maps neither power can be started. The list is not consulted while slow motion is
// already running.
constexpr uint32_t kExcludedMaps[] = {0x0f005364, 0x0f005363, 0x0b0044c9, 0x0e00016c};
constexpr int32_t kWaterQuery = 64, kFrameControlWaterSurface = 53;
// Applied to each axis separately, not to the distance: a shift of 0.009 on all three axes still
// counts as still, although its length is about 0.016.
constexpr float kStillTolerance = 0.01f;
constexpr int32_t kContactFlag = 2048, kContactKinds = 192;
constexpr float kStickBlendRate = 20.0f, kDirectLevelRelease = 0.25f;
constexpr int32_t kDynamicsFrameFlag = 0x800000, kGroundProbeFlag = 0x40000000;
constexpr int32_t kFlyClass = 1, kFlyId = 1050, kFlyAction = 21;
constexpr int32_t kBoostedHealth = 250, kBoostedTanks = 10;
// Message dispatch.
constexpr int32_t kHurtMessage = 1, kEventMessage = 2, kCinematicMessage = 7, kPairedCode = 3;
constexpr int32_t kReleaseCode = 207, kParticleOff = 0x40000;
constexpr uint32_t kUsableModel = 0x320000dc, kEmitter = 0x2e005825;

// The result starts at 0, so a button reads as not pressed unless the call writes something else.
// The two functions below work the same way, and all three use the pad index stored in the
// instance.
bool FrameControlPressed(OBJ_tdst_GameObject *hero, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButton(hero, &out, S::mi_PadIndex(Self()), button);
    return out != 0;
}
bool FrameControlHeld(OBJ_tdst_GameObject *hero, int32_t button) {
    int32_t out = 0;
    Vantor_fn_iJoyButtonValue(hero, &out, S::mi_PadIndex(Self()), button);
    return out != 0;
}
bool Released(OBJ_tdst_GameObject *hero, int32_t button) {
    int32_t out = 0;
    Vantor_fn_bJoyButtonReleased(hero, &out, S::mi_PadIndex(Self()), button);
    return out != 0;
}

// Button 4 down since at least the hold time, by its press time in Global.
bool HeldLongEnough(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *global) {
    // The button must be down now, since the press time alone would also let a long finished press
    // pass as a hold.
    if (!global || !FrameControlHeld(hero, kPowerButton)) return false;
    float pressed = 0.0f;
    Global::fn_fGetButtonPressTime(global, &pressed, S::mi_PadIndex(Self()), kPowerButton);
    // With a press at 10.0 the answer is no at 10.2 and yes at 10.4.
    return AI_EvalFunc_TIMEElapsed_C(pressed, kHoldTime) != 0;
}

// The answer stays 0 unless the manager writes it. Both callers take a tank only after a yes, so a
// refused rewind costs none.
template <typename Refs> bool AskRewind(const Refs &refs) {
    int32_t accepted = 0;
    VCR_Manager_fn_StartRewind(refs.Object(kRewindMgr), &accepted, 0.0f, 1, 0);
    return accepted != 0;
}

// 1 forward, 2 back, 3 and 4 the sides; the tests are strict, so the four
// diagonals keep the quadrant, and each applies only when it changes it.
int32_t Quadrant(float a, int32_t current) {
    // The limits are a quarter and three quarters of pi: 0.5 gives 1, 1.2 gives 4, -1.2 gives 3
    // and 3.0 gives 2. The ranges do not overlap, so an angle in the current quadrant fails the
    // other tests and returns the current value.
    constexpr float kQuarter = 0.785398f, kThreeQuarters = 2.356194f;
    if (std::fabs(a) < kQuarter && current != 1) return 1;
    if (a > -kThreeQuarters && a < -kQuarter && current != 3) return 3;
    if (a > kQuarter && a < kThreeQuarters && current != 4) return 4;
    if (std::fabs(a) > kThreeQuarters && current != 2) return 2;
    return current;
}

// Stands in for ReadStick while the controls are disabled. The times of taps and of the last
// release are kept, but the quadrant becomes 0, so the first push after the controls return counts
// as a new tap.
void ZeroStick(AI_tdst_Instance *self) {
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    S::mv_StickRaw(self) = S::mv_StickDir(self) = S::mv_StickFiltered(self) = zero;
    S::mf_StickRawMagnitude(self) = S::mf_StickFilteredMagnitude(self) = S::mf_StickMagnitude(self) = 0.0f;
    S::mf_StickAngle(self) = S::mf_StickAngleFiltered(self) = S::mf_StickScreenAngle(self) = 0.0f;
    S::mf_StickTapAngle(self) = 0.0f;
    S::mi_StickTap(self) = S::mi_StickTapPrev(self) = 0;
    S::mi_StickQuadrant(self) = S::mi_StickScreenDir(self) = 0;
}

void ReadStick(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self) {
    MATH_tdst_Vector reading;
    AI_EvalFunc_INOStick1Get_C(S::mi_PadIndex(self), &reading);
    MATH_tdst_Vector raw{-reading.x, -reading.y, -reading.z};
    float magnitude = std::sqrt(raw.x * raw.x + raw.y * raw.y + raw.z * raw.z);
    // Length is limited to 1 without changing direction: a reading of 0.9 on two axes has length
    // 1.27 and becomes about 0.71 on each.
    if (magnitude > 1.0f) {
        raw = {raw.x / magnitude, raw.y / magnitude, raw.z / magnitude};
        magnitude = 1.0f;
    }
    S::mv_StickRaw(self) = raw;
    S::mf_StickRawMagnitude(self) = magnitude;

    MATH_tdst_Vector dir = raw;
    // Above the direct level the reading is used as it is; at or below it the stick is smoothed
    // from the previous direction. A frame of 1/60 second moves a third of the way, and one of
    // 0.05 seconds or more the whole way.
    if (magnitude <= S::mf_StickDirectLevel(self)) {
        // A blend factor above 1 (a long frame) would overshoot the reading.
        const float t = std::fmin(1.0f, kStickBlendRate * AI_EvalFunc_TIMEGetDt_C());
        const MATH_tdst_Vector previous = S::mv_StickDirPrev(self);
        // A clear deflection is turned along the arc, which keeps its strength while the direction
        // changes. Near the centre a direction means little, so the vectors are mixed linearly.
        if (magnitude > S::mt_MoveThresholds(self, 2))
            AI_EvalFunc_MATHVecSlerp_C(&previous, &raw, t, &dir);
        else
            AI_EvalFunc_MATHVecBlend_C(&previous, &raw, t, &dir);
    }
    S::mv_StickDir(self) = S::mv_StickFiltered(self) = dir;
    S::mf_StickFilteredMagnitude(self) = S::mf_StickMagnitude(self) =
        std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // The vectors are stored before these calls, which receive the hero and a selector but no
    // vector. The first angle is used for the quadrant below.
    Vantor_fn_GetStickAngle(hero, &S::mf_StickAngle(self), 0);
    Vantor_fn_GetStickAngle(hero, &S::mf_StickAngleFiltered(self), 1);

    // The raw magnitude decides here, not the smoothed one, so a release is noticed at once even
    // while the smoothed vector is still fading.
    if (magnitude > C_StickDeadZone) {
        const float now = AI_EvalFunc_TIMEGet_C();
        const float a = S::mf_StickAngle(self);
        const int32_t quadrant = Quadrant(a, S::mi_StickQuadrant(self));
        if (quadrant != S::mi_StickQuadrant(self)) {
            // The older tap time is saved before the newer one is overwritten, so the two slots
            // hold the last two taps, newest first.
            S::mt_StickTapTime(self, 1) = S::mt_StickTapTime(self, 0);
            S::mt_StickTapTime(self, 0) = now;
            S::mi_StickTapPrev(self) = S::mi_StickTap(self);
            // The quadrant is reset when the stick returns to the centre, but the tap is not.
            // Pushing forward twice therefore ends with tap and previous tap both 1, with their
            // times in the two slots.
            S::mi_StickTap(self) = S::mi_StickQuadrant(self) = quadrant;
            S::mf_StickTapAngle(self) = a;
        }
        const MATH_tdst_Vector screenUp{0.0f, -1.0f, 0.0f};
        // The second quadrant is measured against a fixed screen direction and has its own time.
        // It changes independently of the tap quadrant.
        S::mf_StickScreenAngle(self) = AI_EvalFunc_MATHVecAngle_C(&raw, &screenUp, &C_Up);
        const int32_t screen = Quadrant(S::mf_StickScreenAngle(self), S::mi_StickScreenDir(self));
        if (screen != S::mi_StickScreenDir(self)) {
            S::mi_StickScreenDir(self) = screen;
            S::mf_StickScreenDirTime(self) = now;
        }
    } else {
        // While the stick rests in the dead zone this is written again on each frame, so it holds
        // the latest such moment. With a direct level of 0.25 or less the time is left alone.
        if (S::mf_StickDirectLevel(self) > kDirectLevelRelease) S::mf_StickReleaseTime(self) = AI_EvalFunc_TIMEGet_C();
        S::mi_StickQuadrant(self) = S::mi_StickScreenDir(self) = 0;
    }
}

// The time factor is not touched here. Once the flag is off the ramp in Vantor_bhv_FrameControl
// raises it again, which from 0.4 takes 0.3 real seconds.
template <typename Refs> void EndSlowMotion(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Refs &refs) {
    S::mb_SlowMotion(self) = 0;
    S::mb_PowerArmed(self) = 0;
    GameInterfaceManager_fn_SetGaugeMode(refs.Object(kHud), 0);
    CombatManager_fn_SetOwner(refs.Object(kCombatMgr), hero, 0);
    AI_EvalFunc_SNDGlobalLevelSet_C(1.0f, 0.5f);
    AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kPowerEndSound));
    VCR_Manager_fn_DrainRewindBudget(refs.Object(kRewindMgr), kRewindDrain);
    // -1 means that no effect is running. The key is forgotten after the ending phase is set, so a
    // later call cannot address it again.
    if (S::mi_PowerEffectKey(self) != -1) {
        AI_EvalFunc_GFXEffectIntSet_C(hero, S::mi_PowerEffectKey(self), kEffectPhase, kPhaseEnding);
        S::mi_PowerEffectKey(self) = -1;
    }
}

template <typename Refs> void StartSlowMotion(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Refs &refs) {
    // The caller has made sure of at least 2 Vell, so this does not go below zero.
    S::mi_Vell(self) -= kSlowMotionCost;
    // Disarming means that a rewind during slow motion needs a new press. The one that started it
    // cannot serve for both.
    S::mb_PowerArmed(self) = 0;
    S::mf_SlowMotionStart(self) = AI_EvalFunc_TIMEGet_C();
    S::mb_SlowMotion(self) = 1;
    S::mf_TimeFactor(self) = kSlowMotionStartFactor;
    // Counts real seconds up to the limit of 10, advanced by the ramp in Vantor_bhv_FrameControl.
    S::mf_SlowMotionElapsed(self) = 0.0f;
    GameInterfaceManager_fn_SetGaugeMode(refs.Object(kHud), 1);
    CombatManager_fn_SetOwner(refs.Object(kCombatMgr), hero, 1);
    AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kSlowSoundA));
    AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kSlowSoundB));
    AI_EvalFunc_SNDGlobalLevelSet_C(0.75f, 0.5f);
    const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(hero, kEffectType);
    // The key is kept so that the effect can be moved to its ending phase when slow motion stops.
    S::mi_PowerEffectKey(self) = key;
    AI_EvalFunc_GFXEffectIntSet_C(hero, key, kEffectPhase, kPhaseRunning);
    AI_EvalFunc_GFXEffectIntSet_C(hero, key, kEffectKind, 1);
}

// The function has two halves. While slow motion runs it looks for a rewind or for the end and
// then returns; otherwise it checks whether a power may start, first the rewind by holding, then
// slow motion by a tap.
template <typename Refs> void TimePowers(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Refs &refs) {
    OBJ_tdst_GameObject *global = refs.Object(kGlobal);
    if (S::mb_SlowMotion(self)) {
        if (FrameControlPressed(hero, kPowerButton)) S::mb_PowerArmed(self) = 1;
        // Without a tank the hold is ignored here, and the button's release then ends slow motion
        // through the branch below.
        if (S::mi_RewindTanks(self) > 0 && S::mb_PowerArmed(self) && HeldLongEnough(hero, global)) {
            S::mb_PowerArmed(self) = 0;
            // A refusal returns before anything is charged, and slow motion goes on. The arming is
            // already gone, so the same hold does not ask again on the next frame.
            if (!AskRewind(refs)) return;
            S::mi_RewindTanks(self) -= 1;
            GameInterfaceManager_fn_PlayHUDEvent(refs.Object(kHud), kHudRewindEvent);
            GameInterfaceManager_fn_SetGaugeMode(refs.Object(kHud), 0);
            CombatManager_fn_SetOwner(refs.Object(kCombatMgr), hero, 0);
            S::mb_SlowMotion(self) = 0;
            // A rewind goes to full speed at once instead of ramping. The global factor must be
            // written here too, because the ramp does not run once the stored factor is 1.
            S::mf_TimeFactor(self) = 1.0f;
            AI_EvalFunc_TIMEFactorSet_C(1.0f);
            AI_EvalFunc_SNDGlobalLevelSet_C(1.0f, 0.0f);
            AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kRewindSound));
            AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kPowerEndSound));
            AI_EvalFunc_GFXEffectIntSet_C(hero, S::mi_PowerEffectKey(self), kEffectPhase, kPhaseEnding);
        } else if (S::mf_SlowMotionElapsed(self) >= kSlowMotionLimit || Released(hero, kPowerButton)) {
            // Slow motion starts on a release, so the release seen here belongs to a later press.
            // The elapsed time is capped at the limit, which is why the test accepts equality.
            EndSlowMotion(hero, self, refs);
        }
        return;
    }
    int32_t owned = 0;
    CombatManager_fn_GetVar1032(refs.Object(kCombatMgr), &owned);
    const uint32_t *map = refs.template Var<uint32_t>(kCurrentMap);
    bool excluded = false;
    // If the map variable cannot be read, no map counts as excluded.
    for (uint32_t key : kExcludedMaps) excluded = excluded || (map && *map == key);
    const int32_t id = S::mi_BhvId(self), bhvClass = S::mi_BhvClass(self);
    // One of these conditions is enough to block both powers. They are not tested while slow
    // motion runs, so they do not end it.
    if (!S::mb_SecondWeapon(self) || owned || excluded || id == 2103 || id == 2104 || AI_EvalFunc_RECIsPlayingBack_C())
        return;
    const bool busy = id == 1107 || id == 1103;
    // A rewind needs something recorded, while slow motion further down has no such condition.
    if (AI_EvalFunc_RECAvailableGet_C() > kRecorderMinimum && !busy && bhvClass != 23 && bhvClass != 1) {
        // Only a press seen while these conditions hold arms the rewind. A button already down
        // when they become true has no effect until it is pressed again.
        if (FrameControlPressed(hero, kPowerButton)) S::mb_PowerArmed(self) = 1;
        if (S::mb_PowerArmed(self) && HeldLongEnough(hero, global)) {
            S::mb_PowerArmed(self) = 0;
            // The refusal kinds tell the two shortages apart: 0 for no tank, 1 for too little
            // Vell.
            if (S::mi_RewindTanks(self) <= 0) {
                RefusePower(hero, 0);
            } else if (AskRewind(refs)) {
                S::mi_RewindTanks(self) -= 1;
                GameInterfaceManager_fn_PlayHUDEvent(refs.Object(kHud), kHudRewindEvent);
                S::mb_SlowMotion(self) = 0;
                S::mf_TimeFactor(self) = 1.0f;
                AI_EvalFunc_SNDCall_C(hero, kFrameControlSoundGroup, refs.Value(kRewindSound));
            }
        }
    }
    // Class 21 is barred from slow motion here, though the rewind above does not test for it.
    if (bhvClass != 21 && bhvClass != 23 && bhvClass != 1 && !busy && Released(hero, kPowerButton)) {
        int32_t recent = 0;
        Vantor_fn_bButtonPressedRecently(hero, &recent, S::mi_PadIndex(self), kPowerButton, kHoldTime);
        // A release that ends a press older than 0.3 seconds is not a tap, so a long hold does not
        // start slow motion when it is let go.
        if (!recent) return;
        // At 1 Vell the power is refused; at 2 it starts and leaves 0.
        if (S::mi_Vell(self) <= 1)
            RefusePower(hero, 1);
        else
            StartSlowMotion(hero, self, refs);
    }
}

// The debug free flight: the hero restored, refilled and put in flight.
template <typename Refs> void DebugFly(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, const Refs &refs) {
    const MATH_tdst_Vector zero{0.0f, 0.0f, 0.0f};
    Vantor_fn_SetTargetOffset(hero, &zero);
    Vantor_SetupZde(hero, 0);
    Vantor_fn_SnapSword(hero, 0, 3);
    Vantor_fn_SetWeaponActivation(hero, -1, 0);
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
    Vantor_fn_ResetStandingZde(hero);
    Vantor_fn_StartModeBlend(hero, 0, -1.0f, 0.0f);
    Vantor_fn_StartHandBlend(hero, 0, -1.0f);
    AI_EvalFunc_OBJHierarchyDetach_C(hero);
    // Every zone goes off (the collision-element flags are the zones' active mask).
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, 0, -1);
    AI_EvalFunc_COLInstanceFlags_C(hero, 0, 255);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0, kGroundProbeFlag);
    // Buttons held at the moment of the call choose the boosts: button 0 raises the health limit
    // to 250 and button 1 the tanks to 10. Without them the present limits are refilled.
    if (FrameControlHeld(hero, kHealthButton)) S::mi_MaxHealth(self) = kBoostedHealth;
    S::mi_Health(self) = S::mi_MaxHealth(self);
    if (S::mb_SecondWeapon(self)) {
        if (FrameControlHeld(hero, kTanksButton)) S::mi_MaxRewindTanks(self) = kBoostedTanks;
        S::mi_RewindTanks(self) = S::mi_MaxRewindTanks(self);
        // Both values become twice the tank limit, so 10 tanks give 20 Vell. The tank limit must
        // therefore be settled first.
        S::mi_Vell(self) = S::mi_MaxVell(self) = 2 * S::mi_MaxRewindTanks(self);
        S::mi_VellSlotProgress(self) = 0;
    }
    S::mb_TimeDeath(self) = 0;
    S::mo_LinkObject(self) = 0;
    GameInterfaceManager_fn_RefreshHUD(refs.Object(kHud), 0);
    // Stored and global factor are reset together, because the ramp would not correct the global
    // one with the stored factor at 1.
    S::mf_TimeFactor(self) = 1.0f;
    AI_EvalFunc_TIMEFactorSet_C(1.0f);
    // The class also guards the entry: the caller skips this function while it is set, so a second
    // press does not start it again.
    S::mi_BhvClass(self) = kFlyClass;
    S::mi_BhvId(self) = kFlyId;
    S::mb_ResetMark(self) = 1;
    // A recording that already runs is left alone, and its budget is not drained either.
    if (!AI_EvalFunc_RECIsRecording_C()) {
        VCR_Manager_fn_DrainRewindBudget(refs.Object(kRewindMgr), kFlyRewindDrain);
        AI_EvalFunc_RECStart_C();
    }
    AI_EvalFunc_ACTActionSet_C(hero, kFlyAction);
    // The track changes last, after the state, the action and the recorder have been set for the
    // flight.
    AI_EvalFunc_AITrackChange_C(2, refs.Function(kDebugFly));
}

} // namespace

// Each refusal creates its own effect and does not store the key, so an effect kept in
// mi_PowerEffectKey is not disturbed.
void Vantor::RefusePower(OBJ_tdst_GameObject *hero, int32_t kind) {
    const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(hero, kEffectType);
    AI_EvalFunc_GFXEffectIntSet_C(hero, key, kEffectPhase, kPhaseRefused);
    AI_EvalFunc_GFXEffectIntSet_C(hero, key, kEffectKind, kind);
}

void Vantor_fn_DebugTrace(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::mi_DebugTraceCount(self) += 1;
    // The count rises on each call, but text appears only on every tenth one and with the switch
    // on.
    if (S::mi_DebugTraceCount(self) % 10 != 0 || !S::mb_DebugTraceSwitch(self)) return;
    AIModel_Trace("Hierarchy is set to :");
    AIModel_Trace("Sticking is set");
}

// The order within a frame matters: water and stillness first, since message handlers read the
// water state, then the messages, the time factor, the powers, the contacts and the stick.
// Whatever a message changes is thus seen by the later steps of the same frame.
int Vantor_bhv_FrameControl() {
    static RefCache<kKeys, 2> refs(std::array<AIModel_tdst_Key, kKeys>{{{'(', AIModel_C_Key_GlobalState},
                                                                        {'(', AIModel_C_Key_Global},
                                                                        {'(', 0x0a000411},
                                                                        {'(', 0x0e00027f},
                                                                        {'(', 0x08002717},
                                                                        {'(', AIModel_C_Key_Interface},
                                                                        {'/', 0xf00f0011},
                                                                        {'/', 0xf00e0009},
                                                                        {'/', 0xf0030005},
                                                                        {'/', 0xf00e0008},
                                                                        {'\'', 0xbb000021}}},
                                   std::array<AIModel_tdst_Foreign, 2>{{{kGlobalState, GlobalStateLayout::mi_DebugSwitch},
                                                                        {kGlobalState, GlobalStateLayout::mi_CurrentMap}}});
    AI_tdst_Instance *self = Self();
    // An instance that does not fit the expected layout is left untouched, and the track reports
    // that it is done.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    const int32_t *debugFlag = refs.Var(kDebugFlag);
    const bool debug = debugFlag && *debugFlag;

    Vantor_fn_DebugTrace(hero);
    Vantor_fn_DebugKeys(hero);
    Vantor_fn_UpdateComboInput(hero);
    if (debug && FrameControlPressed(hero, kPauseButton)) Interface_fn_DebugPause(refs.Object(kInterface));

    // The flag is rebuilt each frame from the current report. It must be settled before messages,
    // because GroundFootfall and SwordAway read it.
    S::mb_InWater(self) = 0;
    if (AI_EvalFunc_COLReportExists_C(hero, kWaterQuery) &&
        AI_EvalFunc_COLReportSurfaceIdGet_C(hero, kWaterQuery) == kFrameControlWaterSurface) {
        S::mb_InWater(self) = 1;
        // Renewed on each frame in water, so the 10 seconds in which GroundFootfall reports wet
        // feet run from the last contact.
        S::mf_WaterContactTime(self) = AI_EvalFunc_TIMEGet_C();
    }

    const MATH_tdst_Vector position = Position(hero), reference = S::mv_StillRefPos(self);
    if (std::fabs(position.x - reference.x) <= kStillTolerance && std::fabs(position.y - reference.y) <= kStillTolerance &&
        std::fabs(position.z - reference.z) <= kStillTolerance)
        S::mi_StillFrames(self) += 1;
    else
        S::mi_StillFrames(self) = 0;

    // Cleared just before the messages, which set the bits again, so later readers see this
    // frame's footfalls.
    S::mi_WaterEventBits(self) = 0;
    // A result other than done ends the frame here: the time ramp, the powers and the stick are
    // then skipped.
    const int messages = Vantor_bhv_ProcessMessages();
    if (messages != AIModel_C_TrackDone) return messages;

    const float global = AI_EvalFunc_TIMEFactorGet_C();
    // A stopped clock (factor 0) has no real time to ramp by.
    if (S::mf_TimeFactor(self) < 1.0f && global > 0.0f) {
        // The frame time is already scaled by the global factor, so dividing restores real time:
        // 0.008 at factor 0.4 is 0.02 real seconds. Without this the ramp would slow down along
        // with the game.
        const float real = AI_EvalFunc_TIMEGetDt_C() / global;
        float &factor = S::mf_TimeFactor(self);
        if (S::mb_SlowMotion(self)) {
            // With 0.02 real seconds the factor drops by 0.04, for example from 0.99 to 0.95.
            factor -= kTimeRate * real;
            S::mf_SlowMotionElapsed(self) = std::fmin(kSlowMotionLimit, S::mf_SlowMotionElapsed(self) + real);
        } else {
            factor += kTimeRate * real;
        }
        // The value is limited to 0.4 to 1.0 before it is written. On the way up the last write is
        // exactly 1.0, which restores full speed before this block stops running.
        factor = std::fmin(1.0f, std::fmax(kMinTimeFactor, factor));
        AI_EvalFunc_TIMEFactorSet_C(factor);
    }

    TimePowers(hero, self, refs);

    // Cleared first, so a frame without contact does not keep the result of an earlier one.
    S::mi_ContactResult(self) = 0;
    if (AI_EvalFunc_ACTNextItemTest_C(hero, kContactFlag))
        Vantor_fn_NotifyContactObjects(hero, &S::mi_ContactResult(self), kContactKinds, 0);

    // Tested after the messages, so controls switched off by event 241 already give a zero stick
    // in this frame.
    if (S::mb_ControlsEnabled(self))
        ReadStick(hero, self);
    else
        ZeroStick(self);

    AI_EvalFunc_DYNFlagsSetMask_C(hero, kDynamicsFrameFlag, 0);

    if (debug && S::mb_ActionsAllowed(self) && S::mi_BhvClass(self) != kFlyClass && FrameControlPressed(hero, kFlyButton))
        DebugFly(hero, self, refs);
    return AIModel_C_TrackDone;
}

// Empties the hero's queue, newest message first, and sorts it by id: 7 to the cinematic handler,
// 1 to the hurt handler and 2 to the events. Other ids are dropped.
int Vantor_bhv_ProcessMessages() {
    static RefCache<2> refs(std::array<AIModel_tdst_Key, 2>{{{'*', kUsableModel}, {'(', kEmitter}}});
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    refs.Refresh();
    OBJ_tdst_GameObject *hero = AI_gpst_CurrentGameObject;
    while (AI_EvalFunc_MSGCount_C(hero) > 0) {
        // The message is copied because the queue changes while it is handled; the pairing below
        // even sends messages back into it.
        AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(hero);
        if (message.i_Id == kCinematicMessage) {
            if (message.i_Int1 == kPairedCode) {
                OBJ_tdst_GameObject *sender = AIModel_ResolveRef(message.st_Sender.ul_Word);
                // Stays -1 if no event of the same sender is waiting. The search stops at the
                // first match.
                int32_t waiting = -1;
                for (int32_t i = 0; i < AI_EvalFunc_MSGCount_C(hero) && waiting < 0; ++i) {
                    const AI_tdst_Message *other = AI_EvalFunc_MSGGet_C(hero, i);
                    if (other->i_Id == kEventMessage && AIModel_ResolveRef(other->st_Sender.ul_Word) == sender)
                        waiting = i;
                }
                if (waiting >= 0) {
                    // With E and X waiting and the cinematic message C in hand, E is taken out,
                    // then C and E are sent, which leaves X, C, E. E is read next and C after it.
                    // Each exchange uses up one waiting event, so C is handled once the sender has
                    // none left.
                    AI_tdst_Message event = *AI_EvalFunc_MSGTakeAt_C(hero, waiting);
                    // The newest is read first: the event comes back last so it is handled first.
                    AI_EvalFunc_MSGSend_C(hero, &message);
                    AI_EvalFunc_MSGSend_C(hero, &event);
                    continue;
                }
            }
            int32_t consumed = 0;
            // The answer is not used: a cinematic message ends here whether it was consumed or
            // not.
            Vantor_fn_bProcessCinematicMessages(hero, &consumed, &message);
            continue;
        }
        if (message.i_Id == kHurtMessage) {
            int32_t taken = 0;
            Vantor_fn_bProcessHurtMessages(hero, &taken, &message);
            // A hit that was taken makes the hero let go of his link object and goes no further.
            // One that was not taken falls through to the last test of the loop.
            if (taken) {
                OBJ_tdst_GameObject *link = AIModel_ResolveRef(S::mo_LinkObject(self));
                // The model is checked because UsableObject_fn_SetInUse applies to usable objects.
                // A link of another model is not notified, but the hero's reference to it is
                // cleared all the same.
                if (link && AI_EvalFunc_AIModelIs_C(link, Mem_WordTo<AI_tdst_Model>(refs.Value(0)))) {
                    UsableObject_fn_SetInUse(link, 0);
                    AI_EvalFunc_MSGSendSimple_C(link, kEventMessage, kReleaseCode);
                }
                S::mo_LinkObject(self) = 0;
                if (OBJ_tdst_GameObject *emitter = refs.Object(1))
                    AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, 0, kParticleOff);
                continue;
            }
        }
        if (message.i_Id == kHurtMessage || message.i_Id == kEventMessage) Vantor_ProcessEventMessages(hero, &message);
    }
    return AIModel_C_TrackDone;
}
