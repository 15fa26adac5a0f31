// The cinematic trigger's tracks and procedures. Times are the game's: the
// delay clock (word 9) serves the start and end delays, the placed view and
// the end view; the state clock (word 4) the pre-delay, the hand-back and the
// start after a special view. A path target answers through its end notice
// (message 2 with the end key, second integer 1 when skipped).
#include "logic/companion/CineTrigger.h"

#include <iterator>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "CineTriggerLayout.h"
#include "ScriptedPathLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIfactory.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/CameraCinematic.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/hero/Vantor.h"
#include "logic/objects/SavedState.h"
#include "logic/objects/VCRManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using C = SlotsCineTrigger;

// Row numbers of g_refs below, in the same order; a key added to one must be added at the same
// place in the other. kKeys is last because it sizes the cache.
enum { kCamera, kVcr, kManager, kZoneModel, kDroppedSenderModel, kViewSenderModel, kFlashSound, kInit, kMain, kRun, kKeys };
RefCache<kKeys> g_refs({{{'(', AIModel_C_Key_Camera},
                         {'(', AIModel_C_Key_RewindManager},
                         {'(', AIModel_C_Key_CameraManager},
                         {'*', CamZone_C_ModelKey},
                         {'*', 0x057ccbb2},
                         {'*', 0x32000854},
                         {'/', 0xf006009c},
                         {'\'', CineTrigger_C_InitKey},
                         {'\'', CineTrigger_C_MainKey},
                         {'\'', CineTrigger_C_RunKey}}});

// The main track serves kArmed and kRunning, the run track the rest. Whoever changes the state
// must also switch to the track that serves it, since the main track clears itself on a state it
// does not know.
enum { kArmed, kRunning, kPreDelay, kHandBack, kPlacedView, kAfterSpecialView, kEndView, kWaitSpecialView };
constexpr float kEngineParam = 0.13964f, kImmediate = 0.001f, kAfterViewWait = 2.0f, kRewindDrain = 0.25f;
constexpr int32_t kLevelEvent = 2, kThresholdEvent = 213, kNotice = 7, kSaveRequest = 1, kStopSlowMotion = 118;
constexpr int32_t kEndViewMode = 11, kViewModeRecentre = 1;

OBJ_tdst_GameObject *Camera() { return g_refs.Object(kCamera); }
OBJ_tdst_GameObject *Hero() { return AI_EvalFunc_AIGlobalGet_C(0); }
OBJ_tdst_GameObject *Target(AI_tdst_Instance *self) { return AIModel_ResolveRef(C::mo_Target(self)); }

// A null object or a model that is not resolved answers false, so a caller may pass an unresolved
// reference straight in.
bool IsModel(OBJ_tdst_GameObject *object, int row) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_refs.Value(row));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}
bool TargetIsZone(AI_tdst_Instance *self) { return IsModel(Target(self), kZoneModel); }
// A target that is no zone is a scripted path when its block holds the path's words.
bool TargetIsPath(AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *target = Target(self);
    return target && !TargetIsZone(self) && AI_InstanceOf(target) && SlotsScriptedPath::Fits(AI_InstanceOf(target));
}

void Controls(int32_t enable) {
    if (OBJ_tdst_GameObject *hero = Hero()) Vantor_fn_EnableControls(hero, enable);
}
void LockIfAsked(AI_tdst_Instance *self) {
    if (C::mi_LockControls(self)) Controls(0);
}
void EngineParam(float value) {
    if (OBJ_tdst_GameObject *camera = Camera()) Camera_fn_SetEngineParam(camera, value);
}
bool CameraBusy() {
    int32_t busy = 0;
    if (OBJ_tdst_GameObject *camera = Camera()) Camera_fn_bIsBusy(camera, &busy);
    return busy;
}
// The flag is kept besides freezing because the immediate end in Finish reads it to decide whether
// to thaw.
void FreezeIfBusy(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    if (!CameraBusy()) return;
    C::mi_WorldFrozen(self) = 1;
    CineTrigger_fn_FreezeWorld(trigger);
}
void SwitchTo(int row) { AI_EvalFunc_AITrackCurChange_C(g_refs.Function(row)); }

// A target that is neither zone nor path is left alone. noSwitch reaches a zone only; a path
// starts the same way with either value.
void StartTarget(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self, int32_t noSwitch) {
    OBJ_tdst_GameObject *target = Target(self);
    if (TargetIsZone(self))
        CamZone_fn_Activate(target, AIModel_Ref(trigger), noSwitch);
    else if (TargetIsPath(self))
        ScriptedPath_fn_Start(target, AIModel_Ref(trigger));
}
// The counterpart of StartTarget. keep and noSwitch matter to a zone only; a path is simply
// disabled.
void ReleaseTarget(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self, int32_t keep, int32_t noSwitch) {
    OBJ_tdst_GameObject *target = Target(self);
    if (TargetIsZone(self))
        CamZone_fn_Deactivate(target, AIModel_Ref(trigger), keep, noSwitch);
    else if (TargetIsPath(self))
        ScriptedPath_fn_Disable(target);
}
void PlaceOnTarget(AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *camera = Camera(), *target = Target(self);
    if (camera && target)
        Camera_fn_PlaceOnTarget(camera, target, C::mf_PlacedTime(self), C::mi_PlacedEffect(self), TargetIsZone(self));
}

// The end of a play. The immediate end thaws only a world it froze, puts the
// engine parameter back only when it kept it, and re-enters the zone.
void Finish(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self, bool immediate) {
    if (!immediate || C::mi_KeepEngineParam(self)) EngineParam(0.0f);
    C::mi_TriggerState(self) = kArmed;
    // Plays are counted at the end of a play. A count of 1 becomes 0 and the init track then
    // refuses to arm again; a negative count is not touched and so does not run out.
    if (C::mi_PlaysLeft(self) > 0) --C::mi_PlaysLeft(self);
    if (!immediate || C::mi_WorldFrozen(self)) CineTrigger_fn_ThawWorld(trigger);
    if (C::mi_LockControls(self)) Controls(1);
    // Going through the init track rather than straight to the main track has the plays left
    // tested again and the message list emptied.
    SwitchTo(kInit);
    if (OBJ_tdst_GameObject *vcr = g_refs.Object(kVcr)) VCR_Manager_fn_DrainRewindBudget(vcr, kRewindDrain);
    if (immediate)
        if (OBJ_tdst_GameObject *camera = Camera()) SlotsCamera::ZoneEntry(AI_InstanceOf(camera)) = 1;
}

// A fresh message list and the running state on the main track.
void Resume(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    // Messages that came in while the run track was waiting are dropped, so just an end message
    // arriving from now on can end the play.
    AI_EvalFunc_MSGEnable_C(trigger);
    AI_EvalFunc_MSGClearAll_C(trigger);
    C::mi_TriggerState(self) = kRunning;
    SwitchTo(kMain);
}

bool DelayOver(OBJ_tdst_GameObject *trigger, float delay) {
    int32_t over = 0;
    CineTrigger_fn_IsDelayOver(trigger, &over, delay);
    return over;
}

// Sets the state and its clock but not the track: Start switches to the run track itself, and the
// special-view case is already on it.
void PreDelay(AI_tdst_Instance *self) {
    EngineParam(C::mi_PreDelayParam(self) ? kEngineParam : 0.0f);
    C::mi_TriggerState(self) = kPreDelay;
    C::mf_StateStart(self) = AI_EvalFunc_TIMEGet_C();
}

// Begins a play once the start message and its delay are through. The world and the controls are
// dealt with first, then one of four ways is chosen: wait for a special view, wait out the
// pre-delay, start the target at once, or show the placed view.
void Start(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *camera = Camera();
    if (camera && AIModel_ResolveRef(C::mo_Sender(self)) == camera) fn_SetCameraTimeScale(camera, 1.0f, 1);
    if (C::mi_FreezeWhenBusy(self) && CameraBusy()) C::mi_WorldFrozen(self) = 1;
    // Tests the flag and not the camera, so a flag that was already set freezes the world even
    // when the camera is not busy.
    if (C::mi_WorldFrozen(self)) CineTrigger_fn_FreezeWorld(trigger);
    LockIfAsked(self);
    // Leaves before the camera enters cinematic mode; the run track takes over and waits until the
    // camera's special view is gone.
    if (C::mi_AfterSpecialView(self)) {
        C::mi_TriggerState(self) = kWaitSpecialView;
        SwitchTo(kRun);
        return;
    }
    AI_tdst_Instance *c = camera ? AI_InstanceOf(camera) : nullptr;
    if (c && SlotsCamera::ViewMode(c) == kViewModeRecentre) {
        AI_EvalFunc_GFXEffect25Restart_C(0xffffff, 0.0f, 0.2f, 0.3f);
        AI_EvalFunc_SNDCall_C(trigger, 2, g_refs.Value(kFlashSound));
        // Zeroing the stored value makes the test below skip the pre-delay, so the cut happens
        // under the flash.
        C::mf_PreDelay(self) = 0.0f;
    }
    if (camera) Camera_fn_EnterCinematicMode(camera);
    const uint32_t previous = c ? SlotsCamera::PreviousZone(c) : 0;
    // The pre-delay needs just a non-zero zone word, while the next test resolves it. A mode 1
    // trigger whose previous zone leads to no object therefore starts its target directly, as mode
    // 0 does.
    if (previous && C::mf_PreDelay(self) > 0.0f) {
        PreDelay(self);
        SwitchTo(kRun);
    } else if (C::mi_Mode(self) == 0 || !AIModel_ResolveRef(previous)) {
        StartTarget(trigger, self, 0);
        C::mi_TriggerState(self) = kRunning;
        // The state is already kRunning, so the init track empties the messages and the main track
        // carries on with Running, not Armed.
        SwitchTo(kInit);
    } else if (C::mi_Mode(self) == 1) {
        PlaceOnTarget(self);
        C::mf_DelayStart(self) = AI_EvalFunc_TIMEGet_C();
        C::mi_TriggerState(self) = kPlacedView;
        SwitchTo(kRun);
    }
}

// Phase 0 waits for the start message and phase 1 for the start delay. A delay of exactly 0 starts
// in the frame of the message; otherwise the delay clock starts now and is looked at from the next
// frame on.
void Armed(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    bool start = false;
    if (C::mi_StartPhase(self) == 0) {
        int32_t accepted = 0;
        CineTrigger_fn_WaitMessage(trigger, &accepted, C::mi_StartKey(self));
        if (accepted) {
            if (C::mf_StartDelay(self) == 0.0f) {
                start = true;
            } else {
                C::mf_DelayStart(self) = AI_EvalFunc_TIMEGet_C();
                C::mi_DelayRunning(self) = C::mi_StartPhase(self) = 1;
            }
        }
    } else if (C::mi_StartPhase(self) == 1 && DelayOver(trigger, C::mf_StartDelay(self))) {
        start = true;
        C::mi_DelayRunning(self) = C::mi_StartPhase(self) = 0;
    }
    // The start message goes through the same wait as the end message and may have written its
    // second integer here. Without the reset, a start message carrying 1 would make the coming end
    // look skipped.
    C::mi_EndNotice(self) = 0;
    if (start) Start(trigger, self);
}

// Mirrors Armed for the end: phase 0 waits for the end message, phase 1 for the end delay. Code
// past the phases runs once per play, when the end is really due.
void Running(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    if (C::mi_EndPhase(self) == 0) {
        int32_t accepted = 0;
        CineTrigger_fn_WaitMessage(trigger, &accepted, C::mi_EndKey(self));
        if (!accepted) return;
        if (C::mf_EndDelayTime(self) != 0.0f) {
            C::mi_DelayRunning(self) = C::mi_EndPhase(self) = 1;
            C::mf_DelayStart(self) = AI_EvalFunc_TIMEGet_C();
            return;
        }
    } else if (C::mi_EndPhase(self) == 1) {
        if (!DelayOver(trigger, C::mf_EndDelayTime(self))) return;
        C::mi_DelayRunning(self) = C::mi_EndPhase(self) = 0;
    } else {
        return;
    }
    OBJ_tdst_GameObject *camera = Camera();
    const int32_t endKind = C::mi_EndKind(self);
    // A skipped cinematic overrides both the end view and the hand-back time and takes the
    // immediate end.
    const bool skipped = C::mi_EndNotice(self) != 0;
    if (endKind == 1 && !skipped) {
        LockIfAsked(self);
        if (camera)
            Camera_fn_StartEndView(camera, C::mf_EndDelay(self), C::mi_EndEffect(self), kEndViewMode, TargetIsZone(self) ? 1 : 2);
        if (C::mi_KeepEngineParam(self)) EngineParam(kEngineParam);
        // Starts the clock that the end view is measured with in the run track.
        C::mf_DelayStart(self) = AI_EvalFunc_TIMEGet_C();
        FreezeIfBusy(trigger, self);
        C::mi_TriggerState(self) = kEndView;
        SwitchTo(kRun);
    } else if (endKind == 0 || skipped) {
        // A hand-back time of 0 or 0.001 counts as none and ends the play in this frame; 0.5 keeps
        // the zone and waits half a second in kHandBack.
        if (C::mf_HandBackTime(self) <= kImmediate || skipped) {
            // Asked before the release, so the answer does not depend on what the release does to
            // the target.
            const bool path = TargetIsPath(self);
            ReleaseTarget(trigger, self, 0, 0);
            if (path && camera) Camera_fn_PlaceAfterCinematic(camera);
            Finish(trigger, self, true);
        } else {
            ReleaseTarget(trigger, self, 1, 0);
            FreezeIfBusy(trigger, self);
            C::mi_TriggerState(self) = kHandBack;
            C::mf_StateStart(self) = AI_EvalFunc_TIMEGet_C();
            // Set here because the hand-back ends through Finish with immediate false, which
            // leaves the zone entry alone.
            if (camera) SlotsCamera::ZoneEntry(AI_InstanceOf(camera)) = 1;
            SwitchTo(kRun);
        }
    }
}

} // namespace

// Arms the trigger, or clears its track when there are no plays left, no target or an unknown mode
// or end kind. It is also passed through in the middle of a start and after each play, so it must
// not touch the trigger state.
int CineTrigger_Init() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    const bool kindsKnown = (C::mi_Mode(self) == 0 || C::mi_Mode(self) == 1) && (C::mi_EndKind(self) == 0 || C::mi_EndKind(self) == 1);
    if (C::mi_PlaysLeft(self) == 0 || !Target(self) || !kindsKnown) {
        // A mode or end kind the trigger cannot finish would leave the world frozen and the hero locked.
        if (!kindsKnown) AIModel_Trace("CineTrigger: mode or end kind other than 0 and 1, the trigger does not arm");
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    AI_EvalFunc_MSGEnable_C(trigger);
    AI_EvalFunc_MSGClearAll_C(trigger);
    C::mf_DelayStart(self) = AI_EvalFunc_TIMEGet_C();
    SwitchTo(kMain);
    return AIModel_C_TrackDone;
}

int CineTrigger_MainTrack() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    // Looked for before the states run, because waiting for a key takes messages off the list and
    // drops those that do not match, which would lose the save request.
    if (AI_EvalFunc_MSGFind_C(trigger, kNotice, kSaveRequest) >= 0) CineTrigger_fn_SaveState(trigger);
    switch (C::mi_TriggerState(self)) {
    case kArmed:
        Armed(trigger, self);
        break;
    case kRunning:
        Running(trigger, self);
        break;
    default:
        // The remaining states belong to the run track, so this track has nothing to do in them.
        AI_EvalFunc_AITrackCurClear_C();
        break;
    }
    return AIModel_C_TrackDone;
}

// Serves the timed states. A state that moves on to another timed state is continued on the next
// frame; one that starts or ends the play switches the track as well, through Resume, Finish or
// the init track.
int CineTrigger_RunTrack() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!C::Fits(self)) return AIModel_C_TrackDone;
    g_refs.Refresh();
    const float now = AI_EvalFunc_TIMEGet_C();
    switch (C::mi_TriggerState(self)) {
    case kPreDelay:
        if (!AI_EvalFunc_TIMEElapsed_C(C::mf_StateStart(self), C::mf_PreDelay(self))) break;
        // Mode 0 goes straight to the target. Mode 1 puts the placed view in between, timed by the
        // delay clock.
        if (C::mi_Mode(self) == 0) {
            StartTarget(trigger, self, 0);
            C::mf_DelayStart(self) = now;
            Resume(trigger, self);
        } else if (C::mi_Mode(self) == 1) {
            PlaceOnTarget(self);
            const int32_t flagMode = C::mi_Kind(self);
            // For kinds 1 and 3 the flag is set on the zone itself, before the zone is activated
            // at the end of the placed view.
            if (TargetIsZone(self) && (flagMode == 1 || flagMode == 3))
                SlotsCamZone::mi_EngineParamFlag(AI_InstanceOf(Target(self))) = 1;
            C::mf_DelayStart(self) = now;
            C::mi_TriggerState(self) = kPlacedView;
        }
        break;
    case kHandBack:
        if (!AI_EvalFunc_TIMEElapsed_C(C::mf_StateStart(self), C::mf_HandBackTime(self))) {
            // Applied again on each waiting frame, so a change made elsewhere during the hand-back
            // does not last. Finish puts both back.
            if (C::mi_KeepEngineParam(self)) EngineParam(kEngineParam);
            LockIfAsked(self);
            break;
        }
        Finish(trigger, self, false);
        break;
    case kPlacedView:
        if (!AI_EvalFunc_TIMEElapsed_C(C::mf_DelayStart(self), C::mf_PlacedTime(self))) break;
        // The camera was already placed, so a zone is activated without a switch. A path has no
        // such option and gets the engine parameter instead.
        if (TargetIsZone(self)) {
            StartTarget(trigger, self, 1);
        } else {
            EngineParam(kEngineParam);
            StartTarget(trigger, self, 0);
        }
        C::mf_DelayStart(self) = now;
        Resume(trigger, self);
        break;
    case kAfterSpecialView:
        if (!AI_EvalFunc_TIMEElapsed_C(C::mf_StateStart(self), kAfterViewWait)) break;
        if (OBJ_tdst_GameObject *camera = Camera()) AI_EvalFunc_MSGSendSimple_C(camera, kStopSlowMotion, 0);
        // Takes up the choice that Start put off for the special view: pre-delay first, then the
        // mode.
        if (C::mf_PreDelay(self) > 0.0f) {
            PreDelay(self);
        } else if (C::mi_Mode(self) == 0) {
            StartTarget(trigger, self, 0);
            C::mi_TriggerState(self) = kRunning;
            SwitchTo(kInit);
        } else if (C::mi_Mode(self) == 1) {
            PlaceOnTarget(self);
            // Unlike the pre-delay case, mode 1 does not pass through kPlacedView here: the zone
            // or path is started in the same frame as the placing.
            StartTarget(trigger, self, 1);
            C::mf_DelayStart(self) = now + C::mf_PlacedTime(self);
            Resume(trigger, self);
        }
        break;
    case kEndView:
        // Until the end view is over, the controls lock and the engine parameter are applied again
        // on each frame.
        if (!AI_EvalFunc_TIMEElapsed_C(C::mf_DelayStart(self), C::mf_EndDelay(self))) {
            LockIfAsked(self);
            EngineParam(kEngineParam);
            break;
        }
        // With a hand-back time the zone is kept and the state clock starts now; without one the
        // target is released fully and the play finishes in this frame. Both releases ask the zone
        // not to switch.
        if (C::mf_HandBackTime(self) > 0.0f) {
            ReleaseTarget(trigger, self, 1, 1);
            C::mi_TriggerState(self) = kHandBack;
            C::mf_StateStart(self) = now;
        } else {
            ReleaseTarget(trigger, self, 0, 1);
            Finish(trigger, self, false);
        }
        break;
    case kWaitSpecialView: {
        // Starts at 1 so that a missing camera does not hold the trigger in this state.
        int32_t free = 1;
        if (OBJ_tdst_GameObject *camera = Camera()) Camera_fn_bNoSpecialView8(camera, &free);
        if (!free) break;
        LockIfAsked(self);
        C::mi_TriggerState(self) = kAfterSpecialView;
        // Set 3 s back, past the 2 s of kAfterViewWait, so the next state's wait is already over
        // when it is first tested.
        C::mf_StateStart(self) = now - 3.0f;
        break;
    }
    default:
        break;
    }
    return AIModel_C_TrackDone;
}

int CineTrigger_MessageTrack() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    if (!C::Fits(Self())) return AIModel_C_TrackDone;
    // Empties the list; a message that is no save request is dropped.
    while (AI_EvalFunc_MSGCount_C(trigger) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(trigger);
        if (message.i_Id == kNotice && message.i_Int1 == kSaveRequest) CineTrigger_fn_SaveState(trigger);
    }
    return AIModel_C_TrackDone;
}

int CineTrigger_Save() {
    if (C::Fits(Self())) CineTrigger_fn_SaveState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

int CineTrigger_Load() {
    if (!C::Fits(Self())) return AIModel_C_TrackDone;
    AIModel_Trace("CineTrigger: Load");
    CineTrigger_fn_LoadState(AI_gpst_CurrentGameObject);
    return AIModel_C_TrackDone;
}

// Takes messages off the list until one fits the key, and leaves the rest for a later call. Three
// forms fit: the level event with the key as first integer, the threshold event with the key and a
// large enough float, and a message whose id is the key itself. Messages that fit none are lost.
void CineTrigger_fn_WaitMessage(OBJ_tdst_GameObject *trigger, int32_t *accepted, int32_t key) {
    C::Procedure scope(trigger);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *accepted = 0;
    while (AI_EvalFunc_MSGCount_C(trigger) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(trigger);
        if (message.i_Id == kLevelEvent && message.i_Int1 == key) {
            C::mo_Sender(self) = message.st_Sender.ul_Word;
            // This form alone carries the notice that tells a skipped end from a normal one; the
            // other two leave the earlier value.
            C::mi_EndNotice(self) = message.i_Int2;
            C::mi_AfterSpecialView(self) = 0;
            *accepted = 1;
            return;
        }
        // The threshold is inclusive: with a threshold of 5, a float of 5 is accepted and 4.9 is
        // dropped.
        if (message.i_Id == kThresholdEvent && message.i_Int1 == key && message.f_Float1 >= C::mf_Threshold213(self)) {
            C::mo_Sender(self) = message.st_Sender.ul_Word;
            C::mi_AfterSpecialView(self) = 0;
            *accepted = 1;
            return;
        }
        if (message.i_Id == key) {
            C::mo_Sender(self) = message.st_Sender.ul_Word;
            // A sender of this model uses up the message without an acceptance and ends the search
            // for this call, though it has already been recorded as the sender.
            if (IsModel(AIModel_ResolveRef(message.st_Sender.ul_Word), kDroppedSenderModel)) return;
            // The second object's model decides whether Start must first wait for a special view;
            // the two event forms above clear the mark.
            C::mi_AfterSpecialView(self) = IsModel(AIModel_ResolveRef(message.st_Second.ul_Word), kViewSenderModel) ? 1 : 0;
            *accepted = 1;
            return;
        }
    }
}

void CineTrigger_fn_IsDelayOver(OBJ_tdst_GameObject *trigger, int32_t *over, float delay) {
    C::Procedure scope(trigger);
    *over = AI_EvalFunc_TIMEGet_C() - C::mf_DelayStart(Self()) > delay ? 1 : 0;
}

void CineTrigger_fn_FreezeWorld(OBJ_tdst_GameObject *trigger) {
    C::Procedure scope(trigger);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    // Everything is taken out first and the chosen objects are returned afterwards; in the other
    // order they would be taken out again. The trigger is among them because its own track has to
    // time the end and thaw the world.
    AI_EvalFunc_WORObjectsDisable_C(0, int(OBJ_C_IdentityFlag_AI));
    AI_EvalFunc_WORObjectsDisable_C(0, int(OBJ_C_IdentityFlag_Anims));
    OBJ_tdst_GameObject *kept[] = {trigger, Target(self), g_refs.Object(kManager), Camera(), AI_EvalFunc_AIGlobalGet_C(1)};
    for (OBJ_tdst_GameObject *object : kept)
        if (object) AI_EvalFunc_OBJWorldListsReturn_C(object);
    // Ten more objects can be named in the trigger's own block; entries that lead to no object are
    // skipped.
    for (int32_t i = 0; i < 10; ++i)
        if (OBJ_tdst_GameObject *object = AIModel_ResolveRef(C::ao_KeptRunning(self, i))) AI_EvalFunc_OBJWorldListsReturn_C(object);
}

void CineTrigger_fn_ThawWorld(OBJ_tdst_GameObject *trigger) {
    C::Procedure scope(trigger);
    // The mask -1 has every bit set, so this enables more than the two kinds that the freeze
    // disabled.
    AI_EvalFunc_WORObjectsEnable_C(0, -1);
}

void CineTrigger_fn_SaveState(OBJ_tdst_GameObject *trigger) {
    C::Procedure scope(trigger);
    const int32_t key = C::OwnerKey(Self());
    // A trigger without an owner key has no record to write to and is not saved.
    if (key == IO_C_OwnerKeyNotSet) return;
    IO_SelectRecord(key);
    // The plays left are the whole saved state; a play in progress is not recorded.
    AI_EvalFunc_FACTIntegerSet_C(C::mi_PlaysLeft(Self()));
}

void CineTrigger_fn_LoadState(OBJ_tdst_GameObject *trigger) {
    C::Procedure scope(trigger);
    const int32_t key = C::OwnerKey(Self());
    // The order matters: the flag test takes no key, so it relies on the record found just before
    // it. If a test fails, the plays left stay as they are.
    if (key == IO_C_OwnerKeyNotSet || !AI_EvalFunc_FACTFind_C(key) || !AI_EvalFunc_FACTFlagTest_C(AI_C_Factory_Integer)) return;
    C::mi_PlaysLeft(Self()) = AI_EvalFunc_FACTIntegerGet_C();
}

namespace {

const AI_tdst_CompiledRow kRows[] = {
    {CineTrigger_C_InitKey, CineTrigger_Init},       {CineTrigger_C_MainKey, CineTrigger_MainTrack},
    {CineTrigger_C_MessageTrackKey, CineTrigger_MessageTrack}, {CineTrigger_C_SaveKey, CineTrigger_Save},
    {CineTrigger_C_LoadKey, CineTrigger_Load},       {CineTrigger_C_RunKey, CineTrigger_RunTrack},
};
// Registered by address, so it must outlive the registration; at namespace scope it lasts as long
// as the program. The word count comes from the layout and must follow it.
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, C::Info().ul_Words};

} // namespace

void CineTrigger_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
