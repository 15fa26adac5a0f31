// The soldier's action-88 track, stop track and scripted-action track. The
// action-88 track keeps a downed soldier in action 88 for its configured
// duration, with its effect objects in the last 2 s (not while the camera
// answers) and dust or the landing step as it lands. The scripted action
// waits for its time, plays at its place with its own animation rate (the
// soldier's rate saved until it ends), and gives way to the guard stance
// when it finishes; a release ends it at once.
#include "logic/combat/VellManShortTracks.h"

#include <array>
#include <iterator>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CamZone.h"
#include "logic/combat/Enemy.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManVisuals.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/CombatDecisions.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsVellMan;

// kNoAction marks both the remembered and the scripted action as empty, so each is compared with
// or set to -1, not 0.
constexpr int32_t kNoAction = -1, kShortTracksHeld = 3, kGuardStance = 16, kKeepsFlags = 0x10000, kReplaceable = 0x8000000;
constexpr int32_t kDown = 88, kAltStanceMode = 90, kDownMode = 44, kLandingDust = 6;
// kReplayBits covers 0x100 to 0x800, so clearing it drops kReplay and kIdleAsked together.
constexpr int32_t kIdleAsked = 0x400, kReplay = 0x100, kReplayBits = 0xf00, kKeepsMode = 0x40000;
constexpr uint32_t kRestart = 0x80000000u;
constexpr float kIdleEvery = 3.0f, kEffectsBefore = 2.0f, kLandingDustRadius = 1.5f, kAltLandingAt = 0.3f,
                kLandingAt = 0.7f;

// The enumerators index the key array below, so their order must match it; the last one is the
// count.
enum { kKeyCamera, kShortTracksKeys };
RefCache<kShortTracksKeys> g_shortTracksRefs(std::array<AIModel_tdst_Key, kShortTracksKeys>{{{'(', AIModel_C_Key_Camera}}});

// The soldier's own animation rate comes back once the scripted action no longer needs its rate.
void RestoreRate(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    // Zero means no rate is saved. Clearing the field after the restore makes a second call do
    // nothing, so both ways out of the scripted action can call this.
    if (S::mf_SavedRate(self) == 0.0f) return;
    AI_EvalFunc_ANIPlayerRateSet_C(soldier, 0, S::mf_SavedRate(self));
    S::mf_SavedRate(self) = 0.0f;
}

// A camera that answers (its parameter not zero) keeps the effect objects as they are.
bool CameraAnswers() {
    float value = 0.0f;
    // Without a camera object the value stays 0, which counts as not answering, and the effects go
    // ahead.
    if (OBJ_tdst_GameObject *camera = g_shortTracksRefs.Object(kKeyCamera)) fnf_GetCameraParamA(camera, &value);
    return value != 0.0f;
}

bool PlaysDown(OBJ_tdst_GameObject *soldier) { return AI_EvalFunc_ACTCurrentActionGet_C(soldier) == kDown; }

// The share of the action's frames played on animation player 0.
float ShortTracksPlayed(OBJ_tdst_GameObject *soldier) {
    const int32_t frames = AI_EvalFunc_ANIPlayerFrameCountGet_C(soldier, 0);
    // A player without frames gives 0 instead of dividing by zero, so neither landing threshold is
    // reached. Frame 15 of 30 gives 0.5, past kAltLandingAt but short of kLandingAt.
    return frames > 0 ? AI_EvalFunc_ANIPlayerFrameGet_C(soldier, 0) / float(frames) : 0.0f;
}

void ModeAfterDown(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    // The alternative stance wins over kKeepsMode: the flag only stops the change to mode 44, not
    // the one to mode 90.
    if (S::mi_AltStance(self))
        Enemy_fn_SetAnimChannelMode(soldier, kAltStanceMode, 0, 0);
    else if (!(S::mi_BehaviourFlags(self) & kKeepsMode))
        Enemy_fn_SetAnimChannelMode(soldier, kDownMode, 0, 0);
}

// While action 88 runs: the dust or the landing step once, as the soldier lands, and the weapons.
void WhileDown(OBJ_tdst_GameObject *soldier) {
    AI_tdst_Instance *self = Self();
    // The flag is cleared as the threshold is passed, so the effect comes once until the action-88
    // track sets it again. The tests take any later share too, because a run may not fall exactly
    // on the threshold.
    if (S::mi_DustPending(self)) {
        const float played = ShortTracksPlayed(soldier);
        if (S::mi_AltLanding(self)) {
            if (played > kAltLandingAt) {
                S::mi_DustPending(self) = 0;
                VellMan_fn_SendSignal22(soldier);
            }
        } else if (played >= kLandingAt) {
            S::mi_DustPending(self) = 0;
            Enemy_fn_RaiseDust(soldier, kLandingDust, kLandingDustRadius);
        }
    }
    VellMan_fn_WeaponStep(soldier);
}

} // namespace

// Each run takes the first case that applies: an asked idle reaction, a replay, action 88 playing,
// another action still running, and last the start of action 88. Every case returns, so the
// earlier ones hold back the later ones.
int VellMan_Action88Track() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_shortTracksRefs.Refresh();
    S::mi_BehaviourDone(self) = 0;
    // A reference into the soldier's block: clearing bits here changes the stored flags, which
    // later runs read.
    int32_t &flags = S::mi_BehaviourFlags(self);
    const float now = AI_EvalFunc_TIMEGet_C();
    if (flags & kIdleAsked) {
        // The request stays set until 3 s have passed since the last reaction. With the last one
        // at 10.0, a run at 12.0 only waits and one at 13.0 reacts and clears it.
        if (now - S::mf_IdleReactionTime(self) >= kIdleEvery) {
            S::mf_IdleReactionTime(self) = now;
            Enemy_fn_IdleReactions(soldier);
            flags &= ~kIdleAsked;
        }
        return AIModel_C_TrackDone;
    }
    if (flags & kReplay) {
        // Cleared before anything else, so one request gives one replay, even when action 88 is
        // not playing.
        flags &= ~kReplayBits;
        if (!CameraAnswers()) Enemy_fn_ExpireEffectTimer(soldier);
        if (PlaysDown(soldier)) {
            // Action 88 is already the current one here, so the request also carries the top bit:
            // 88 | 0x80000000 is 0x80000058.
            CombatActor::fn_SetAction(soldier, int32_t(kDown | kRestart));
            Enemy_fn_ResetChannel(soldier);
        }
        return AIModel_C_TrackDone;
    }
    if (PlaysDown(soldier)) {
        const float elapsed = now - S::mf_Action88Start(self), duration = S::mf_Action88Duration(self);
        // The end is tested before the effects window. With a duration of 5 s the effect objects
        // are placed on each run from 3 s up to 5 s, and from 5 s on only the mode changes. A
        // duration below 2 s opens the window at once.
        if (AI_EvalFunc_ACTActionFinished_C(soldier) || elapsed >= duration) {
            ModeAfterDown(soldier);
        } else if (elapsed >= duration - kEffectsBefore && !CameraAnswers()) {
            Enemy_fn_PlaceEffectObjects(soldier);
        }
        return AIModel_C_TrackDone;
    }
    if (!AI_EvalFunc_ACTActionFinished_C(soldier)) {
        WhileDown(soldier);
        return AIModel_C_TrackDone;
    }
    CombatActor::fn_UpdateActionTimer(soldier);
    if (S::mi_AltStance(self)) {
        Enemy_fn_SetAnimChannelMode(soldier, kAltStanceMode, 0, 0);
    } else {
        // Later runs measure the elapsed time from this stamp, so it must be set together with the
        // action.
        S::mf_Action88Start(self) = now;
        CombatActor::fn_SetAction(soldier, kDown);
    }
    // Arms the one landing effect that WhileDown plays.
    S::mi_DustPending(self) = 1;
    return AIModel_C_TrackDone;
}

int VellMan_StopTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    int32_t listed = 0;
    // The list is asked about the requested action, not the one playing, and a soldier that is not
    // stopped is left alone whatever the answer.
    CombatActor::fni_IsActionInList(soldier, &listed, S::mi_RequestedAction(Self()));
    if (!S::mi_Stopped(Self()) || !listed) return AIModel_C_TrackDone;
    const MATH_tdst_Vector still{};
    AI_EvalFunc_DYNSpeedSet_C(soldier, &still);
    AI_EvalFunc_ANIPlayerModeSet_C(soldier, 0, kShortTracksHeld);
    return AIModel_C_TrackDone;
}

int VellMan_ScriptedActionTrack() {
    OBJ_tdst_GameObject *soldier = AI_gpst_CurrentGameObject;
    if (!S::Fits(Self())) return AIModel_C_TrackDone;
    AI_tdst_Instance *self = Self();
    g_shortTracksRefs.Refresh();
    S::mi_BehaviourDone(self) = 0;
    // A pending release blocks the resume when no script runs, and comes before the start time
    // when one does.
    const bool releasing = S::mi_ScriptedReleasePending(self) != 0;
    if (!S::mi_ScriptRunning(self)) {
        if (releasing || Global::fn_IsPaused()) return AIModel_C_TrackDone;
        S::mi_BehaviourDone(self) = 1;
        S::mi_ScriptedStarted(self) = 1;
        if (S::mi_RememberedAction(self) != kNoAction) Enemy_fn_SetAnimChannelMode(soldier, S::mi_RememberedAction(self), 0, 0);
        // Emptied after use, so the remembered action is resumed only once.
        S::mi_RememberedAction(self) = kNoAction;
        // Assigns the whole word, dropping its other bits, unless kKeepsFlags is set.
        if (!(S::mi_WaveComboByte(self) & kKeepsFlags)) S::mi_WaveComboByte(self) = kReplaceable;
        S::mi_PathIndex(self) = -1;
        VellMan_fn_MarkDefendReady(soldier);
        return AIModel_C_TrackDone;
    }
    if (releasing) {
        VellMan_fn_EndScriptedAction(soldier);
        RestoreRate(soldier);
        // Counts as started, so while the flag stays set no later run enters the start step with
        // the action now -1.
        S::mi_ScriptedStarted(self) = 1;
        S::mi_ScriptedAction(self) = kNoAction;
        return AIModel_C_TrackDone;
    }
    if (!S::mi_ScriptedStarted(self)) {
        if (AI_EvalFunc_TIMEGet_C() < S::mf_ScriptedStart(self)) return AIModel_C_TrackDone;
        CombatActor::fn_SetAction(soldier, S::mi_ScriptedAction(self));
        S::mi_ScriptedStarted(self) = 1;
        const MATH_tdst_Vector place = S::mv_ScriptedPosition(self);
        AI_EvalFunc_OBJPosSet_C(soldier, &place);
        // The collision zone gets the same place as the object, so the two have to change
        // together.
        AI_EvalFunc_COLZoneOffsetSet_C(soldier, &place);
        if (S::mf_ScriptedRate(self) != 0.0f) {
            // The own rate must be read before it is overwritten. A scripted rate of 0 skips both
            // steps, leaving nothing to restore.
            S::mf_SavedRate(self) = AI_EvalFunc_ANIPlayerRateGet_C(soldier, 0);
            AI_EvalFunc_ANIPlayerRateSet_C(soldier, 0, S::mf_ScriptedRate(self));
        }
    }
    // Also reached on the run that starts the action, and on every later one until it finishes.
    if (!AI_EvalFunc_ACTActionFinished_C(soldier)) return AIModel_C_TrackDone;
    CombatActor::fn_SetAction(soldier, kGuardStance);
    S::mi_WaveComboByte(self) = kReplaceable;
    RestoreRate(soldier);
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kShortTracksRows[] = {{VellMan_C_Action88TrackKey, VellMan_Action88Track},
                                     {VellMan_C_StopTrackKey, VellMan_StopTrack},
                                     {VellMan_C_ScriptedActionTrackKey, VellMan_ScriptedActionTrack}};
// The row count comes from the array, so a new track needs only a new row.
AI_tdst_CompiledList g_shortTracksList{kShortTracksRows, int32_t(std::size(kShortTracksRows)), nullptr, SlotsVellMan::Info().ul_Words};

} // namespace

void VellManShortTracks_Register() { AI_RegisterCompiledList(&g_shortTracksList); }
