/*
 * Runs the rewind: it starts and steers the recorder's playback, and locks rewinding out by
 * emptying the recorded history. The start track sets up two lasting tracks, the lock-out
 * countdown on 4 and the messages on 0. StartRewind prepares sound, speed and effect and puts the
 * playback track on 2, which adjusts the speed run by run until EndPlayback undoes the setup and
 * clears the track. The instance words carry the lock-out time, the current speed and the effect's
 * key between them; a key of -1 means there is no effect.
 */
#include "logic/objects/VCRManager.h"

#include <algorithm>
#include <cmath>

#include "GlobalStateLayout.h"
#include "VCR_ManagerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/Vantor.h"
#include "logic/interface/GameInterfaceManager.h"
#include "logic/objects/LevelFlow.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

namespace {

enum {
    kVCRManagerHero,
    kCombat,
    kVCRManagerHud,
    kEffectSource,
    kStartSoundA,
    kStartSoundB,
    kEndSoundA,
    kEndSoundB,
    kLockOutTrack,
    kVCRManagerMessageTrack,
    kPlaybackTrack,
    kManager,
    kVCRManagerKeys
};
// One key per enum value and in the same order, as the enum indexes this list.
RefCache<kVCRManagerKeys> g_vCRManagerRefs({{{'(', AIModel_C_Key_Hero},
                         {'(', 0x08002717},
                         {'(', 0x0e00027f},
                         {'(', 0x2e004d9d},
                         {'/', 0xf0030003},
                         {'/', 0xf0030001},
                         {'/', 0xf0030004},
                         {'/', 0xf0030002},
                         {'\'', VCR_Manager_C_LockOutTrackKey},
                         {'\'', VCR_Manager_C_MessageTrackKey},
                         {'\'', VCR_Manager_C_PlaybackTrackKey},
                         {'(', AIModel_C_Key_RewindManager}}});

// More than the recorder ever holds: consuming it empties the history.
constexpr float kDrainSeconds = 15.0f;
constexpr float kDefaultRewindTime = 10.0f, kStartSpeed = 0.01f;
constexpr float kAvailableLockOut = 0.2f;
constexpr int32_t kPad = 0, kRewindButton = 4;
// Past the dead zone the deflection maps to speeds from 0.5 to 2.0: 0.65 is halfway, giving 0.5 *
// 1.5 + 0.5 = 1.25. Just above 0.3 it starts at the rest speed, so there is no jump.
constexpr float kRampTime = 1.0f, kRampSpeed = 0.7f, kRestSpeed = 0.5f, kDeadZone = 0.3f, kSpeedSpan = 1.5f;
constexpr float kSteerRate = 2.0f, kRestRate = 5.0f;
constexpr int32_t kVCRManagerEffectType = 26, kEffectSpeed = 26000, kEffectPhase = 26100, kEffectKind = 26101;
constexpr int32_t kEffectSourceParam = 26301, kPhaseRunning = 1, kPhaseEnding = 2;
constexpr int32_t kRewindSoundGroup = 1, kManagerSoundGroup = 2;
constexpr int32_t kIdleFlag = 0x4000, kScriptByte = 2;
constexpr int32_t kCreateEffect = 150, kEndEffect = 151, kEndEffectToo = 3;

void Drain() { AI_EvalFunc_RECConsume_C(kDrainSeconds); }

void ResetHeroBlend() { Vantor_fn_ResetBlendState(g_vCRManagerRefs.Object(kVCRManagerHero), 0); }

// The type-26 effect on the manager, its key kept; the object parameter only when asked.
void CreateEffect(OBJ_tdst_GameObject *manager, bool withSource) {
    const int32_t key = AI_EvalFunc_GFXEffectCreateAuto_C(manager, kVCRManagerEffectType);
    SlotsVCR_Manager::mi_RewindEffect(Self()) = key;
    AI_EvalFunc_GFXEffectIntSet_C(manager, key, kEffectKind, 0);
    AI_EvalFunc_GFXEffectIntSet_C(manager, key, kEffectPhase, kPhaseRunning);
    // Takes the speed from the instance word, so a caller has to set that word before creating the
    // effect.
    AI_EvalFunc_GFXEffectFloatSet_C(manager, key, kEffectSpeed, SlotsVCR_Manager::mf_RewindSpeed(Self()));
    if (withSource) AI_EvalFunc_GFXEffectObjectSet_C(manager, key, kEffectSourceParam, g_vCRManagerRefs.Object(kEffectSource));
}

void EndEffect(OBJ_tdst_GameObject *manager) {
    // Only moves the effect to its ending phase; the key is then forgotten, so later speed changes
    // and end messages no longer reach it.
    AI_EvalFunc_GFXEffectIntSet_C(manager, SlotsVCR_Manager::mi_RewindEffect(Self()), kEffectPhase, kPhaseEnding);
    SlotsVCR_Manager::mi_RewindEffect(Self()) = -1;
}

// The speed the playback steers to and the rate it gets there at, m seconds
// into the rewind with a stick deflection of m.
void SpeedTarget(float elapsed, float deflection, float dt, float *target, float *rate) {
    // For the first second the stick is ignored and the speed heads for 0.7. The rate is the share
    // of the remaining gap closed in this run, not a speed: at 60 frames a second, 2 * dt closes
    // about 3 percent, which takes the speed from 0.01 to about 0.61 by the end of that second.
    if (elapsed < kRampTime) {
        *target = kRampSpeed;
        *rate = kSteerRate * dt;
    } else if (deflection > kDeadZone) {
        *target = (deflection - kDeadZone) / (1.0f - kDeadZone) * kSpeedSpan + kRestSpeed;
        *rate = kSteerRate * dt;
    } else {
        *target = kRestSpeed;
        *rate = kRestRate * dt;
    }
}

// Must be called from the playback track, because its last step clears whichever track is current.
void EndPlayback(OBJ_tdst_GameObject *manager) {
    AI_tdst_Instance *self = Self();
    AI_EvalFunc_RECPlaybackFinish_C();
    EndEffect(manager);
    // Makes the playback track return at once should it run again before the next StartRewind.
    SlotsVCR_Manager::mi_RewindDone(self) = 1;
    const float now = AI_EvalFunc_TIMEGet_C();
    SlotsVCR_Manager::mf_LastRewindEnd(self) = SlotsVCR_Manager::mf_LastRewindEndCopy(self) = now;
    AI_EvalFunc_SNDPlayForced_C(manager, kManagerSoundGroup, g_vCRManagerRefs.Value(kEndSoundA));
    AI_EvalFunc_SNDPlayForced_C(manager, kManagerSoundGroup, g_vCRManagerRefs.Value(kEndSoundB));
    if (SlotsVCR_Manager::mi_ResetHistoryAtEnd(self)) AI_EvalFunc_RECHistoryClear_C();
    GameInterfaceManager_fn_SetGaugeMode(g_vCRManagerRefs.Object(kVCRManagerHud), 0);
    // Reverses the flag change StartRewind made on the manager.
    AI_EvalFunc_OBJFlagsSetMask_C(manager, kIdleFlag, 0);
    AI_EvalFunc_AITrackCurClear_C();
}

} // namespace

void VCR_Manager_fn_DrainRewindBudget(OBJ_tdst_GameObject *manager, float time) {
    if (!manager) return;
    SlotsVCR_Manager::Procedure scope(manager);
    g_vCRManagerRefs.Refresh();
    // The hero's blend state is reset even when the lock-out below is refused.
    ResetHeroBlend();
    // The longer lock-out wins: with 2 seconds left a request for 1 changes nothing, with 0.5 left
    // it becomes 1. Zero needs its own test because the stored time can be negative, and 0 would
    // then count as longer.
    if (time == 0.0f || !(time > SlotsVCR_Manager::mf_LockOutTime(Self()))) return;
    SlotsVCR_Manager::mf_LockOutTime(Self()) = time;
    // Empties the history right away; the lock-out track repeats this while time remains, so
    // nothing recorded meanwhile can be rewound.
    Drain();
}

void VCR_Manager_fn_StartRewind(OBJ_tdst_GameObject *manager, int32_t *out, float time, int32_t stickControl,
                                int32_t resetHistory) {
    *out = 0;
    // A null manager or a playback already running leaves the result at 0 and the current rewind
    // untouched.
    if (!manager || AI_EvalFunc_RECIsPlayingBack_C()) return;
    SlotsVCR_Manager::Procedure scope(manager);
    g_vCRManagerRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (time > kDefaultRewindTime) AIModel_Trace("VCR_Manager : Invalid rewind time.");
    // A time of 0 stands for the default of 10 seconds.
    SlotsVCR_Manager::mf_RewindTime(self) = time == 0.0f ? kDefaultRewindTime : time;
    SlotsVCR_Manager::mi_StickControl(self) = stickControl;
    SlotsVCR_Manager::mi_ResetHistoryAtEnd(self) = resetHistory;
    // Cleared before the playback track is installed, since that track does nothing while it is
    // set.
    SlotsVCR_Manager::mi_RewindDone(self) = 0;
    SNDITF_StopGroup(kRewindSoundGroup);
    // The start sounds belong to group 2, so they are called after this pause, which spares only
    // group 1.
    SNDITF_PauseAllButGroup(kRewindSoundGroup);
    AI_EvalFunc_SNDCall_C(manager, kManagerSoundGroup, g_vCRManagerRefs.Value(kStartSoundA));
    AI_EvalFunc_SNDCall_C(manager, kManagerSoundGroup, g_vCRManagerRefs.Value(kStartSoundB));
    // Stored before the effect is set up below, which reads its first speed from here. The
    // recorder gets the same value before playback starts, so the rewind sets off almost at a
    // standstill.
    SlotsVCR_Manager::mf_RewindSpeed(self) = kStartSpeed;
    SlotsVCR_Manager::mf_RewindStart(self) = AI_EvalFunc_TIMEGet_C();
    AI_EvalFunc_RECSpeedSet_C(kStartSpeed);
    VCR_Manager_fn_SetupRewindEffect(manager);
    AI_EvalFunc_RECPlaybackStart_C();
    AI_EvalFunc_AITrackChange_C(2, g_vCRManagerRefs.Function(kPlaybackTrack));
    AI_EvalFunc_OBJFlagsSetMask_C(manager, 0, kIdleFlag);
    *out = 1;
}

void VCR_Manager_fn_SetNegativeTimeAvailable(OBJ_tdst_GameObject *manager, float seconds) {
    if (!manager) return;
    SlotsVCR_Manager::Procedure scope(manager);
    g_vCRManagerRefs.Refresh();
    ResetHeroBlend();
    if (seconds < 0.0f) AIModel_Trace("AI VCR Error: NO Negative time available");
    // Unlike DrainRewindBudget this overwrites the time, so it can shorten a lock-out or end it
    // with 0. It does not empty the history itself; the lock-out track does so on its next run if
    // time remains.
    SlotsVCR_Manager::mf_LockOutTime(Self()) = seconds;
}

void VCR_Manager_fn_bIsRewindAvailable(OBJ_tdst_GameObject *manager, int32_t *out) {
    *out = 0;
    if (!manager) return;
    SlotsVCR_Manager::Procedure scope(manager);
    g_vCRManagerRefs.Refresh();
    // More than 0.2 seconds of lock-out answers 1 without asking the combat manager; otherwise the
    // answer is 1 when the combat state is not 0.
    if (SlotsVCR_Manager::mf_LockOutTime(Self()) > kAvailableLockOut) {
        *out = 1;
        return;
    }
    int32_t state = 0;
    CombatManager_fn_GetState(g_vCRManagerRefs.Object(kCombat), &state);
    *out = state != 0 ? 1 : 0;
}

void VCR_Manager_fn_SetupRewindEffect(OBJ_tdst_GameObject *manager) {
    if (!manager) return;
    SlotsVCR_Manager::Procedure scope(manager);
    g_vCRManagerRefs.Refresh();
    // Passes the source object to the effect, which the effect created by message 150 goes
    // without.
    CreateEffect(manager, true);
}

int VCR_Manager_StartTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsVCR_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_vCRManagerRefs.Refresh();
    AI_EvalFunc_MSGEnable_C(manager);
    AI_EvalFunc_AIByteSet_C(manager, kScriptByte);
    if (manager != g_vCRManagerRefs.Object(kManager)) AIModel_Trace("VCR_Manager : runs on another object than the rewind manager");
    // Tells the rest of the game through the global state that this level has a rewind manager;
    // skipped when there is no such state.
    if (AI_tdst_Instance *state = LevelFlow_State()) SlotsGlobalState::mi_RewindPresent(state) = 1;
    AI_EvalFunc_AITrackChange_C(4, g_vCRManagerRefs.Function(kLockOutTrack));
    AI_EvalFunc_AITrackChange_C(0, g_vCRManagerRefs.Function(kVCRManagerMessageTrack));
    return AIModel_C_TrackDone;
}

int VCR_Manager_LockOutTrack() {
    AI_tdst_Instance *self = Self();
    if (!SlotsVCR_Manager::Fits(self)) return AIModel_C_TrackDone;
    float &lockOut = SlotsVCR_Manager::mf_LockOutTime(self);
    if (lockOut > 0.0f) {
        lockOut = std::max(lockOut - AI_EvalFunc_TIMEGetDt_C(), 0.0f);
        // The run that reaches 0 no longer drains, so recording builds up again from there. A
        // lock-out of 1.0 with steps of 0.25 drains three times, at 0.75, 0.5 and 0.25.
        if (lockOut > 0.0f) Drain();
    }
    return AIModel_C_TrackDone;
}

int VCR_Manager_MessageTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    if (!SlotsVCR_Manager::Fits(Self())) return AIModel_C_TrackDone;
    g_vCRManagerRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(manager) > 0) {
        const int32_t id = AI_EvalFunc_MSGGetLast_C(manager)->i_Id;
        if (id == kCreateEffect)
            CreateEffect(manager, false);
        else if ((id == kEndEffect || id == kEndEffectToo) && SlotsVCR_Manager::mi_RewindEffect(Self()) != -1)
            EndEffect(manager);
    }
    return AIModel_C_TrackDone;
}

int VCR_Manager_PlaybackTrack() {
    OBJ_tdst_GameObject *manager = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsVCR_Manager::Fits(self)) return AIModel_C_TrackDone;
    g_vCRManagerRefs.Refresh();
    if (SlotsVCR_Manager::mi_RewindDone(self)) return AIModel_C_TrackDone;
    MATH_tdst_Vector stick{0.0f, 0.0f, 0.0f};
    // Without stick control the vector stays null, so after the first second the speed settles at
    // 0.5.
    if (SlotsVCR_Manager::mi_StickControl(self)) AI_EvalFunc_INOStick1Get_C(kPad, &stick);
    // A diagonal of (1, 1) has length 1.41; the limit of 1 keeps the top speed at 2.0.
    const float deflection = std::min(std::sqrt(stick.x * stick.x + stick.y * stick.y + stick.z * stick.z), 1.0f);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    float target = 0.0f, rate = 0.0f;
    SpeedTarget(AI_EvalFunc_TIMEGet_C() - SlotsVCR_Manager::mf_RewindStart(self), deflection, dt, &target, &rate);
    float &speed = SlotsVCR_Manager::mf_RewindSpeed(self);
    // The limit on the rate keeps a long frame from carrying the speed past its target: at 5 * dt,
    // that would begin above 0.2 s.
    speed = AI_EvalFunc_MATHLerp_C(speed, target, std::clamp(rate, 0.0f, 1.0f));
    AI_EvalFunc_GFXEffectFloatSet_C(manager, SlotsVCR_Manager::mi_RewindEffect(self), kEffectSpeed, speed);
    AI_EvalFunc_RECSpeedSet_C(speed);
    // With stick control the rewind lasts only as long as the button is held. Without it, only the
    // recorder stopping ends it.
    const bool done = !AI_EvalFunc_RECIsPlayingBack_C() ||
                      (SlotsVCR_Manager::mi_StickControl(self) && !AI_EvalFunc_INOButtonDown_C(kPad, kRewindButton));
    if (done) EndPlayback(manager);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kVCRManagerRows[] = {
    {VCR_Manager_C_StartTrackKey, VCR_Manager_StartTrack},
    {VCR_Manager_C_LockOutTrackKey, VCR_Manager_LockOutTrack},
    {VCR_Manager_C_MessageTrackKey, VCR_Manager_MessageTrack},
    {VCR_Manager_C_PlaybackTrackKey, VCR_Manager_PlaybackTrack},
};
// Gives the interpreter the rows together with the instance size they were laid out for.
AI_tdst_CompiledList g_vCRManagerList{kVCRManagerRows, int32_t(std::size(kVCRManagerRows)), nullptr, SlotsVCR_Manager::Info().ul_Words};

} // namespace

void VCR_Manager_RegisterTracks() { AI_RegisterCompiledList(&g_vCRManagerList); }
