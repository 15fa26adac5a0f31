/*
 * Drives a run of timed pulses from slots in the object's instance. The init track puts the value
 * ranges in order, counts the emitters, draws the delay and total once, and either starts the run
 * or enables messages. The message track starts and stops the run by setting or clearing track 4,
 * and the run track alternates between pulse and pause. Two time marks carry this: mf_StartTime
 * for the delay and total, mf_LastChange for the current pulse or pause. StopAll ends a run,
 * whether by message or by the total.
 */
#include "logic/objects/PulsingEmitter.h"

#include <algorithm>
#include <iterator>

#include "IO_PulsingEmitterLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIrecorder.h"
#include "ai/builtins/AIsound.h"
#include "engine/OBJects/OBJmessages.h"
#include "logic/camera/CameraRequests.h"
#include "logic/objects/EmitterGroup.h"
#include "logic/objects/LevelEvents.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using PE = SlotsIO_PulsingEmitter;

enum { kPulseRun, kPulseCamera, kPulseKeys };
RefCache<kPulseKeys> g_pulseRefs({{{'\'', PulsingEmitter_C_RunKey}, {'(', AIModel_C_Key_Camera}}});

constexpr const char *kPulseKeyNotSet = "The owner key is not set for this object [IO_PulsingEmitter]";
constexpr const char *kEmptySlot = "Invalid object!   Make sure that there is no empty slots in the system list";
constexpr int32_t kEmitters = 10, kSounds = 3, kRunTrack = 4, kSoundGroup = 2, kSaveId = 7, kSaveRequest = 1,
                  kStartId = 110;

// Calls the function on each emitter slot below the count (itself when there is none); an empty one traces.
template <typename Each> void ForEachEmitter(OBJ_tdst_GameObject *pulser, AI_tdst_Instance *self, Each each) {
    const int32_t count = PE::mi_EmitterCount(self);
    if (count == 0) return each(pulser);
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *emitter = AIModel_ResolveRef(PE::ao_Emitters(self, i));
        if (!emitter) AIModel_Trace(kEmptySlot);
        each(emitter);
    }
}

void PlaySounds(OBJ_tdst_GameObject *pulser, AI_tdst_Instance *self, bool start) {
    for (int32_t i = 0; i < kSounds; ++i)
        if (const int32_t sound = start ? PE::ai_StartSounds(self, i) : PE::ai_StopSounds(self, i))
            AI_EvalFunc_SNDCall_C(pulser, kSoundGroup, uint32_t(sound));
}

float Draw(AI_tdst_Instance *self, float &(*range)(const AI_tdst_Instance *, int32_t)) {
    return AI_EvalFunc_MATHRandFloat_C(range(self, 0), range(self, 1));
}

void Clamp(AI_tdst_Instance *self, float &(*range)(const AI_tdst_Instance *, int32_t), float least) {
    float &low = range(self, 0), &high = range(self, 1);
    // The high end is raised first because std::clamp needs a lower bound that is not above the
    // upper one. With a least of 0, the pair 5 and 3 becomes 3 and 3; with a least of 1, the pair
    // 0.5 and 0.8 becomes 1 and 1.
    high = std::max(high, least);
    low = std::clamp(low, least, high);
}

void ResetState(AI_tdst_Instance *self) {
    PE::mi_Running(self) = PE::mi_PulseOn(self) = PE::mi_EnvelopeArmed(self) = PE::mi_DelayDone(self) = 0;
    PE::mf_Envelope(self) = 0.0f;
    // With a pulse already due, the first run after the delay begins with one. mf_LastChange needs
    // no reset, because StartPulse sets it before the run track reads it.
    PE::mi_PulseDue(self) = 1;
}

// The pulse's end: emitters off, the stop sounds, and the pulse's shake ended:
// a forced shake of no duration replaces it, and the camera's shake step
// clears that one on its next frame. Between pulses the pulser's shake has
// ended already, so a stop then leaves another object's shake running.
void EndPulse(OBJ_tdst_GameObject *pulser, AI_tdst_Instance *self) {
    if (PE::mi_UseEmitters(self)) ForEachEmitter(pulser, self, IO_EmitterOff);
    if (PE::mi_UseSounds(self)) PlaySounds(pulser, self, false);
    if (PE::mi_UseShake(self) && PE::mi_PulseOn(self))
        if (OBJ_tdst_GameObject *camera = g_pulseRefs.Object(kPulseCamera))
            Camera_fn_StartShake(camera, 0.0f, 0.0f, 0.0f, 1, 0.0f, 0.0f);
    PE::mi_PulseOn(self) = PE::mi_EnvelopeArmed(self) = 0;
    PE::mf_Envelope(self) = 0.0f;
}

void StopAll(OBJ_tdst_GameObject *pulser, AI_tdst_Instance *self) {
    // EndPulse must come before ResetState, which clears the mi_PulseOn that decides whether a
    // shake is ended. The track is cleared by number, since a stop can also come from the message
    // track.
    EndPulse(pulser, self);
    ResetState(self);
    AI_EvalFunc_AITrackClear_C(kRunTrack);
}

void StartPulse(OBJ_tdst_GameObject *pulser, AI_tdst_Instance *self, float now) {
    PE::mf_LastChange(self) = now;
    // Both times are drawn at the start of each pulse, so mf_Pause already holds the length of the
    // pause that follows it.
    PE::mf_OnTime(self) = Draw(self, PE::af_OnRange);
    PE::mf_Pause(self) = Draw(self, PE::af_PauseRange);
    if (PE::mi_UseEmitters(self)) ForEachEmitter(pulser, self, IO_EmitterOn);
    if (PE::mi_UseSounds(self)) PlaySounds(pulser, self, true);
    if (PE::mi_UseShake(self))
        if (OBJ_tdst_GameObject *camera = g_pulseRefs.Object(kPulseCamera)) {
            // One factor scales both roll and sight, which keeps their proportion from pulse to
            // pulse.
            const float scale = Draw(self, PE::af_ShakeScale);
            Camera_fn_StartShake(camera, PE::mf_ShakeDuration(self), PE::mf_ShakeRoll(self) * scale,
                                 PE::mf_ShakeSight(self) * scale, 0, PE::mf_ShakeFadeIn(self),
                                 PE::mf_ShakeFadeOut(self));
        }
    if (PE::mi_UseEnvelope(self)) {
        // Without a positive peak, or with a rise time of 0, the envelope is not armed and its
        // value stays 0; only the missing rise time is traced.
        if (PE::mf_EnvelopePeak(self) > 0.0f && PE::mf_EnvelopeRise(self) != 0.0f) {
            PE::mi_EnvelopeArmed(self) = 1;
            PE::mf_EnvelopeTarget(self) = PE::mf_EnvelopePeak(self);
        } else if (PE::mf_EnvelopeRise(self) == 0.0f) {
            AIModel_Trace("IO_PulsingEmitter : the envelope has no rise time");
        }
    }
    PE::mi_PulseOn(self) = 1;
    PE::mi_PulseDue(self) = 0;
}

// Rises from 0 to the peak over the rise time, holds, and falls to 0 over the fall time before the pulse ends.
float EnvelopeAt(AI_tdst_Instance *self, float t) {
    const float peak = PE::mf_EnvelopeTarget(self), rise = PE::mf_EnvelopeRise(self), fall = PE::mf_EnvelopeFall(self);
    const float left = PE::mf_OnTime(self) - t;
    // With a peak of 10, a rise of 1, a fall of 2 and an on time of 5, t = 0.5 gives 5, t = 3
    // gives 10, and t = 4, with 1 second left, gives 5. When the pulse is too short for both
    // slopes, the lower of the two values wins, so rise passes into fall without a jump.
    float value = t < rise ? peak * t / rise : peak;
    if (fall > 0.0f && left < fall) value = std::min(value, peak * left / fall);
    return std::max(value, 0.0f);
}

void SavePulser(AI_tdst_Instance *self) {
    g_pulseRefs.Refresh();
    // What gets saved is whether the run row is on its track, not mi_Running, which a start at
    // once leaves at 0.
    IO_SaveState(PE::OwnerKey(self), kPulseKeyNotSet,
                 AI_EvalFunc_AITrackIs_C(kRunTrack, g_pulseRefs.Function(kPulseRun)) ? 1 : 0);
}

} // namespace

int PulsingEmitter_InitTrack() {
    OBJ_tdst_GameObject *pulser = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PE::Fits(self)) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    ResetState(self);
    Clamp(self, PE::af_OnRange, 0.0f);
    Clamp(self, PE::af_PauseRange, 0.0f);
    Clamp(self, PE::af_DelayRange, 0.0f);
    Clamp(self, PE::af_TotalRange, 0.0f);
    Clamp(self, PE::af_ShakeScale, 1.0f);
    // The count is one past the last filled slot, not the number filled: with slots 0 and 3 set it
    // is 4, and slots 1 and 2 are traced as empty on each pass.
    int32_t count = 0;
    for (int32_t i = 0; i < kEmitters; ++i)
        if (AIModel_ResolveRef(PE::ao_Emitters(self, i))) count = i + 1;
    PE::mi_EmitterCount(self) = count;
    PE::mf_TotalDuration(self) = PE::mi_UseTotal(self) ? Draw(self, PE::af_TotalRange) : 0.0f;
    PE::mf_InitialDelay(self) = PE::mi_UseDelay(self) ? Draw(self, PE::af_DelayRange) : 0.0f;
    ForEachEmitter(pulser, self, IO_EmitterReset);
    AI_EvalFunc_AITrackCurClear_C();
    if (PE::mi_StartAtOnce(self)) {
        PE::mf_StartTime(self) = AI_EvalFunc_TIMEGet_C();
        AI_EvalFunc_AITrackChange_C(kRunTrack, g_pulseRefs.Function(kPulseRun));
    } else {
        AI_EvalFunc_MSGEnable_C(pulser);
    }
    const IO_tdst_SavedState saved = IO_RestoreState(PE::OwnerKey(self), kPulseKeyNotSet);
    // A saved run is resumed by a start message to itself, so it takes the same path as other
    // starts and does not pick up in the middle of a pulse.
    if (saved.b_Integer && (saved.i_Integer & 1)) AI_EvalFunc_MSGSendSimple_C(pulser, kStartId, 0);
    return AIModel_C_TrackDone;
}

int PulsingEmitter_MessageTrack() {
    OBJ_tdst_GameObject *pulser = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PE::Fits(self)) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    while (AI_EvalFunc_MSGCount_C(pulser) > 0) {
        const AI_tdst_Message message = *AI_EvalFunc_MSGGetLast_C(pulser);
        if (IO_IsStartMessage(message)) {
            // A second start while mi_Running is set is ignored, so it cannot move the start time
            // and lengthen the total.
            if (PE::mi_Running(self)) continue;
            PE::mi_Running(self) = 1;
            PE::mf_StartTime(self) = AI_EvalFunc_TIMEGet_C();
            AI_EvalFunc_AITrackChange_C(kRunTrack, g_pulseRefs.Function(kPulseRun));
        } else if (IO_IsStopMessage(message)) {
            StopAll(pulser, self);
        } else if (message.i_Id == kSaveId && message.i_Int1 == kSaveRequest) {
            SavePulser(self);
        }
    }
    return AIModel_C_TrackDone;
}

int PulsingEmitter_RunTrack() {
    OBJ_tdst_GameObject *pulser = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!PE::Fits(self)) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    const float now = AI_EvalFunc_TIMEGet_C(), since = now - PE::mf_StartTime(self);
    // The total counts from the start and so includes the delay: a delay of 2 and a total of 10
    // leave 8 seconds for pulses.
    if (PE::mi_UseTotal(self) && since >= PE::mf_TotalDuration(self)) {
        StopAll(pulser, self);
        return AIModel_C_TrackDone;
    }
    if (!PE::mi_DelayDone(self)) {
        if (since < PE::mf_InitialDelay(self)) return AIModel_C_TrackDone;
        PE::mi_DelayDone(self) = 1;
    }
    if (PE::mi_PulseDue(self)) StartPulse(pulser, self, now);
    const float t = now - PE::mf_LastChange(self);
    if (PE::mi_PulseOn(self)) {
        if (t >= PE::mf_OnTime(self)) {
            EndPulse(pulser, self);
            // The pause is measured from the frame that saw the pulse end. With an on time of 2
            // and a pause of 1, a pulse begun at 0 ends at 2 and the next falls due at 3, to start
            // on the following run.
            PE::mf_LastChange(self) = now;
        } else if (PE::mi_EnvelopeArmed(self)) {
            PE::mf_Envelope(self) = EnvelopeAt(self, t);
        }
    } else if (t >= PE::mf_Pause(self)) {
        PE::mi_PulseDue(self) = 1;
    }
    return AIModel_C_TrackDone;
}

int PulsingEmitter_SaveTrack() {
    if (PE::Fits(Self())) SavePulser(Self());
    return AIModel_C_TrackDone;
}

int PulsingEmitter_RewindTrack() {
    if (!PE::Fits(Self()) || !AI_EvalFunc_RECStateIs5_C()) return AIModel_C_TrackDone;
    g_pulseRefs.Refresh();
    // The run row is executed within this track, so it works on the same slots and clock as a
    // normal run.
    return AI_EvalFunc_AIExecute_C(g_pulseRefs.Function(kPulseRun));
}

namespace {

const AI_tdst_CompiledRow kPulseRows[] = {
    {PulsingEmitter_C_MessageKey, PulsingEmitter_MessageTrack}, {PulsingEmitter_C_InitKey, PulsingEmitter_InitTrack},
    {PulsingEmitter_C_RunKey, PulsingEmitter_RunTrack},         {PulsingEmitter_C_SaveKey, PulsingEmitter_SaveTrack},
    {PulsingEmitter_C_RewindKey, PulsingEmitter_RewindTrack},
};
AI_tdst_CompiledList g_pulseList{kPulseRows, int32_t(std::size(kPulseRows)), nullptr, PE::Info().ul_Words};

} // namespace

void PulsingEmitter_RegisterTracks() { AI_RegisterCompiledList(&g_pulseList); }
