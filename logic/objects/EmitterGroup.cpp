/*
 * Switches a row of particle emitters on, each after its own delay, or the object itself when it
 * has none. Init counts the emitters, resets them and turns a saved running state into a start
 * message to its own object. The message track answers a start by resetting the per-emitter flags
 * and the clock and installing the run track, which starts emitters as they fall due and clears
 * itself when none are left. The first emitter started takes the pending camera shake and timed
 * event with it.
 */
#include "logic/objects/EmitterGroup.h"

#include <algorithm>
#include <iterator>

#include "IO_EmitterGroupLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIparticles.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace {

using EG = SlotsIO_EmitterGroup;

enum { kGroupRun, kGroupCamera, kGroupFeedback, kGroupKeys };
// The enumerators above index this table, so both must keep the same order.
RefCache<kGroupKeys> g_groupRefs({{{'\'', EmitterGroup_C_RunKey},
                                   {'(', AIModel_C_Key_Camera},
                                   {'(', AIModel_C_Key_FeedbackRelay}}});

constexpr const char *kGroupKeyNotSet = "The owner key is not set for this object [IO_EmitterGroup]";
constexpr int32_t kEmitters = 10, kRunTrack = 4, kSaveId = 7, kSaveRequest = 1, kMostTimedEvent = 155,
                  kTimedEventRaise = 100, kTimedEventKind = 1, kStartId = 110;
constexpr int32_t kParticleActive = 0x40, kParticleSuspended = 0x40000, kSecondOff = 64, kSecondReset = 8;

OBJ_tdst_GameObject *Emitter(AI_tdst_Instance *self, int32_t i) {
    return AIModel_ResolveRef(EG::ao_Emitters(self, i));
}

// Switches the emitter on with the group's pending shake and timed event.
void StartEmitter(AI_tdst_Instance *self, OBJ_tdst_GameObject *emitter) {
    IO_EmitterOn(emitter);
    const float duration = EG::mf_ShakeDuration(self);
    // The flag makes the shake happen once per start of the group and not once per emitter. It is
    // cleared even when no camera is found, so the shake is not made up for later.
    if (EG::mi_ShakePending(self)) {
        if (OBJ_tdst_GameObject *camera = g_groupRefs.Object(kGroupCamera))
            Camera_fn_StartShake(camera, duration, EG::mf_ShakeRoll(self), EG::mf_ShakeSight(self), 0,
                                 EG::mf_ShakeFadeIn(self), EG::mf_ShakeFadeOut(self));
        EG::mi_ShakePending(self) = 0;
    }
    // The event number has already been raised by Init, so 0 still means none. The event lasts as
    // long as the shake.
    if (EG::mi_TimedEventPending(self) && EG::mi_TimedEvent(self) > 0) {
        const float value = float(EG::mi_TimedEvent(self));
        if (OBJ_tdst_GameObject *relay = g_groupRefs.Object(kGroupFeedback))
            LevelEvent_fn_PushTimedEvent(relay, kTimedEventKind, duration, value, value);
        EG::mi_TimedEventPending(self) = 0;
    }
}

void SaveGroup(AI_tdst_Instance *self) {
    // Refreshed here because the save track calls this without having done so itself.
    g_groupRefs.Refresh();
    // Saves 1 only while the run track is installed, that is, while emitters still wait for their
    // delay. Once the last has started, 0 is saved.
    IO_SaveState(EG::OwnerKey(self), kGroupKeyNotSet,
                 AI_EvalFunc_AITrackIs_C(kRunTrack, g_groupRefs.Function(kGroupRun)) ? 1 : 0);
}

} // namespace

void IO_EmitterOn(OBJ_tdst_GameObject *emitter) {
    // The first mask is set and the second cleared, so this makes the emitter active and lifts its
    // suspension in one call.
    AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kParticleActive, kParticleSuspended);
}

void IO_EmitterOff(OBJ_tdst_GameObject *emitter) {
    // Suspends without clearing the active flag, unlike the reset below.
    AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kParticleSuspended, 0);
    AI_EvalFunc_GFXParticleFlags2SetMask_C(emitter, kSecondOff, 0);
}

void IO_EmitterReset(OBJ_tdst_GameObject *emitter) {
    AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, kParticleSuspended, kParticleActive);
    AI_EvalFunc_GFXParticleFlags2SetMask_C(emitter, kSecondReset, 0);
    AI_EvalFunc_GFXParticleTrigger_C(emitter, 0);
}

int EmitterGroup_InitTrack() {
    OBJ_tdst_GameObject *group = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!EG::Fits(self)) return AIModel_C_TrackDone;
    AI_EvalFunc_MSGEnable_C(group);
    int32_t count = 0;
    while (count < kEmitters && Emitter(self, count)) ++count;
    // Counting stops at the first empty slot, so the list must have no gaps: with slots 0, 1 and 3
    // filled the count is 2 and the last emitter is not used.
    EG::mi_Count(self) = count;
    EG::mi_SelfOnly(self) = count == 0;
    // A group without emitters acts on itself.
    for (int32_t i = 0; i < count; ++i) IO_EmitterReset(Emitter(self, i));
    if (!count) IO_EmitterReset(group);
    int32_t &timed = EG::mi_TimedEvent(self);
    // Clamped first, then raised, with 0 left alone as the sign for no event: 1 becomes 101 and
    // 155 becomes 255. The slot itself is changed, so running this twice would raise it twice.
    timed = std::clamp(timed, 0, kMostTimedEvent);
    if (timed > 0) timed += kTimedEventRaise;
    const IO_tdst_SavedState saved = IO_RestoreState(EG::OwnerKey(self), kGroupKeyNotSet);
    // Goes through the queue instead of starting directly, so a restored group gets the same
    // set-up as one started from outside.
    if (saved.b_Integer && (saved.i_Integer & 1)) AI_EvalFunc_MSGSendSimple_C(group, kStartId, 0);
    AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

int EmitterGroup_MessageTrack() {
    OBJ_tdst_GameObject *group = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!EG::Fits(self)) return AIModel_C_TrackDone;
    g_groupRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(group) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(group);
        if (IO_IsStartMessage(message)) {
            if (EG::mi_Running(self) && !EG::mi_Restartable(self)) continue;
            // Clears all ten flags so that a restart takes each emitter through its delay again.
            for (int32_t i = 0; i < kEmitters; ++i) EG::ai_Started(self, i) = 0;
            EG::mi_Running(self) = 1;
            // Counts the emitters not yet started; the run track ends when it reaches 0.
            EG::mi_Remaining(self) = EG::mi_Count(self);
            EG::mf_StartTime(self) = AI_EvalFunc_TIMEGet_C();
            AI_EvalFunc_AITrackChange_C(kRunTrack, g_groupRefs.Function(kGroupRun));
            // Both are armed by the shake's duration, so a timed event without one is not sent.
            if (EG::mf_ShakeDuration(self) > 0.0f) EG::mi_ShakePending(self) = EG::mi_TimedEventPending(self) = 1;
        } else if (IO_IsStopMessage(message)) {
            if (!EG::mi_Running(self)) continue;
            // Also reaches emitters whose delay is still running; clearing the run track below
            // keeps them from being started afterwards.
            for (int32_t i = 0; i < EG::mi_Count(self); ++i) IO_EmitterOff(Emitter(self, i));
            if (EG::mi_SelfOnly(self)) IO_EmitterOff(group);
            AI_EvalFunc_AITrackClear_C(kRunTrack);
        } else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest) {
            SaveGroup(self);
        }
    }
    return AIModel_C_TrackDone;
}

int EmitterGroup_RunTrack() {
    OBJ_tdst_GameObject *group = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!EG::Fits(self)) return AIModel_C_TrackDone;
    g_groupRefs.Refresh();
    // A group acting on itself has no delay to wait for, so one pass is enough.
    if (EG::mi_SelfOnly(self)) {
        StartEmitter(self, group);
        AI_EvalFunc_AITrackClear_C(kRunTrack);
        return AIModel_C_TrackDone;
    }
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t i = 0; i < EG::mi_Count(self); ++i) {
        // Delays count from the start of the group, not from the emitter before. With a start at
        // 10 and a delay of 1.5, the emitter comes on in the first pass at 11.5 or later.
        if (EG::ai_Started(self, i) || EG::mf_StartTime(self) + EG::af_Delays(self, i) > now) continue;
        StartEmitter(self, Emitter(self, i));
        // Without this flag the emitter would be started and counted off again on every later
        // pass.
        EG::ai_Started(self, i) = 1;
        --EG::mi_Remaining(self);
    }
    if (EG::mi_Remaining(self) <= 0) AI_EvalFunc_AITrackClear_C(kRunTrack);
    return AIModel_C_TrackDone;
}

int EmitterGroup_SaveTrack() {
    // SaveGroup reads the slots without a check of its own, so the check has to be made here.
    if (EG::Fits(Self())) SaveGroup(Self());
    return AIModel_C_TrackDone;
}

// Has nothing to undo and only reports that it is done.
int EmitterGroup_RewindTrack() { return AIModel_C_TrackDone; }

namespace {

const AI_tdst_CompiledRow kGroupRows[] = {
    {EmitterGroup_C_MessageKey, EmitterGroup_MessageTrack}, {EmitterGroup_C_InitKey, EmitterGroup_InitTrack},
    {EmitterGroup_C_RunKey, EmitterGroup_RunTrack},         {EmitterGroup_C_SaveKey, EmitterGroup_SaveTrack},
    {EmitterGroup_C_RewindKey, EmitterGroup_RewindTrack},
};
AI_tdst_CompiledList g_groupList{kGroupRows, int32_t(std::size(kGroupRows)), nullptr, EG::Info().ul_Words};

} // namespace

void EmitterGroup_RegisterTracks() { AI_RegisterCompiledList(&g_groupList); }
