// Stops, pauses, resumes, positions, deactivation and the unload guard of
// sound instances.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDres.h"
#include "sound/library/SNDthread.h"

namespace {

// The fade-on-stop test: a leaf's event flag; a container asks its chain's leaf; a container without child passes.
bool FadesOnStop(const SoundInstance *instance) {
    // Only the leaf's event is asked for the flag; the events of the switches and StopNGos above
    // it are not read. An unknown kind answers false, so such an instance is deactivated instead
    // of faded.
    while (instance && instance->l_Kind != SND_C_LeafInstance) {
        if (instance->l_Kind != SND_C_SwitchInstance && instance->l_Kind != SND_C_StopNGoInstance) return false;
        if (!instance->p_Child) return true;
        instance = instance->p_Child;
    }
    // A null instance reaches this line too and answers false.
    return instance && SND_fn_lEventWordSnd(instance->p_Event, SND_C_EventFadeOnStop) != 0;
}

// Only sets the two flags: the instance stays in the list and its voice is not touched here. A
// later Pause or Resume ignores it, as both return on l_Stopped.
void Deactivate(SoundInstance *instance) {
    instance->l_Stopped = 1;
    instance->l_Active = 0;
}

// Pauses are counted, so that overlapping requests (one object, then its group, then all) each
// need their own resume. The voice is paused on the first one.
void Pause(SoundInstance *instance) {
    if (instance->l_Stopped) return;
    ++instance->l_PauseCount;
    // With the count going from 1 to 2 and no fade timer there is nothing more to do. A running
    // pause fade has to be ended first, so that case goes on.
    if (instance->l_PauseCount > 1 && instance->h_PauseFade == SND_C_InvalidTimer) return;
    // Also drops l_ResumePending; otherwise a resume asked for earlier and not yet carried out
    // would still be waiting and undo this pause.
    SND_fn_vClearPauseFadeSnd(instance);
    // A container without child has no leaf, so only its count records the pause.
    if (SoundInstance *leaf = SND_fn_pstLeafOfSnd(instance)) SND_fn_vPauseVoiceSnd(leaf->h_Voice);
}

// A resume without a matching pause is ignored, which keeps l_PauseCount from going below zero.
void Resume(SoundInstance *instance, SND_tdstReal duration, int32_t curve) {
    if (instance->l_Stopped || instance->l_PauseCount <= 0) return;
    // Only the resume that brings the count to zero goes on: after two pauses the first call
    // leaves 1 and returns, the second does the work.
    if (--instance->l_PauseCount) return;
    SND_fn_vClearPauseFadeSnd(instance);
    instance->l_ResumePending = 1;
    // Without a duration the pause fade state stays 0, as just cleared, and only the pending
    // resume is left.
    if (duration == 0) return;
    // The volume comes up from the floor over the duration once the update resumes the voice.
    instance->r_PauseFadeDuration = duration;
    instance->l_PauseFadeCurve = curve;
    instance->l_PauseFadeState = 1;
    instance->h_PauseFade = SND_fn_lCreateTimer();
}

// Applies an operation to every list instance that matches, under the sound lock, once the library runs.
template <class Match, class Apply>
void ForEach(Match match, Apply apply) {
    // Tested before the lock is taken, so a call made before the library starts does nothing.
    if (!SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    // Declared after the lock, so it is destroyed first and its cursor is unregistered while the
    // lock is still held.
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next())
        if (match(instance)) apply(instance);
}

SND_tdstReal StopDuration(float seconds) { return SND_fn_rFloatToRealSnd(seconds); }

} // namespace

// Each container has at most one child, so the chain is a single path and the loop needs no
// search.
SoundInstance *SND_fn_pstLeafOfSnd(SoundInstance *instance) {
    while (instance && instance->l_Kind != SND_C_LeafInstance) instance = instance->p_Child;
    return instance;
}

// Pause and Resume both start from this clean state, so a new fade never inherits the elapsed time
// or curve of the one before.
void SND_fn_vClearPauseFadeSnd(SoundInstance *instance) {
    // The timer is destroyed before its handle is overwritten, since the instance holds the handle
    // needed to give it back.
    if (instance->h_PauseFade != SND_C_InvalidTimer) SND_fn_vDestroyTimer(instance->h_PauseFade);
    instance->h_PauseFade = SND_C_InvalidTimer;
    instance->l_PauseFadeState = 0;
    instance->r_PauseFadeDuration = instance->r_PauseFadeElapsed = 0;
    instance->l_PauseFadeCurve = 0;
    instance->l_ResumePending = 0;
}

// A duration of minus one asks for the default fade-out, entry 4 of the fade defaults, and
// replaces the caller's curve as well.
void SND_fn_vStopOneInstanceSnd(SoundInstance *instance, SND_tdstReal duration, int32_t curve) {
    if (duration == -SND_C_One) {
        duration = SND_fn_rGetFadeDefaultDurationSnd(4);
        curve = SND_fn_lGetFadeDefaultCurveSnd(4);
    }
    // No fade: the whole chain goes at once, whatever its kind and whether or not it is paused.
    if (duration == 0) return SND_fn_vReleaseInstanceSnd(instance);
    SoundInstance *parent = nullptr;
    // Goes down to the leaf, which alone carries the fade-out. The parent is kept so that a
    // StopNGo released halfway down can be unhooked from it.
    for (SoundInstance *at = instance; at; parent = at, at = at->p_Child) {
        if (at->l_Kind == SND_C_StopNGoInstance && !at->p_Child) {
            // A waiting StopNGo ends at once; its parent stays a container without child.
            if (parent) parent->p_Child = nullptr;
            return SND_fn_vReleaseInstanceSnd(at);
        }
        // A switch without child has no leaf to fade, so a timed stop leaves it as it is.
        if (at->l_Kind == SND_C_SwitchInstance && !at->p_Child) return;
        if (at->l_Kind != SND_C_LeafInstance) continue;
        // The timer starts with the fade, so the end is measured from zero and equals the
        // duration.
        if (at->h_FadeOut == SND_C_InvalidTimer) {
            at->h_FadeOut = SND_fn_lCreateTimer();
            at->r_FadeOutEnd = duration;
        } else {
            SND_tdstReal now = SND_fn_rGetCurrentTime(at->h_FadeOut);
            // A second stop can bring the end forward but not push it back. With the end at 3 s
            // and 1 s elapsed, a 1 s stop moves the end to 2 s, while a 5 s stop would give 6 s
            // and is ignored. The comparison adds in 64 bits so a long duration cannot overflow;
            // the assignment runs only when the sum is below the old end.
            if (int64_t(at->r_FadeOutEnd) > int64_t(now) + duration) at->r_FadeOutEnd = now + duration;
        }
        // The newest curve is taken even when the earlier end was kept.
        at->l_FadeOutCurve = curve;
        return;
    }
}

// Takes no lock itself. Fading instances get the duration and curve; the others ignore both and
// are released if paused, else deactivated.
void SND_fn_vStopListByObjectSnd(int32_t object, int32_t group, SND_tdstReal duration, int32_t curve) {
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next()) {
        if (instance->l_Object != object || instance->l_Group != group) continue;
        if (FadesOnStop(instance)) SND_fn_vStopOneInstanceSnd(instance, duration, curve);
        else if (instance->l_PauseCount >= 1) SND_fn_vReleaseInstanceSnd(instance);
        else Deactivate(instance);
    }
}

// Compares the event of the list instance, not that of a child chosen below it. A paused instance
// goes through SND_fn_vStopOneInstanceSnd with the caller's duration, even when its event does not
// fade on stop.
void SND_fn_vStopListByEventSnd(int32_t object, int32_t group, const SoundEvent *event, SND_tdstReal duration,
                                int32_t curve) {
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next()) {
        if (instance->l_Object != object || instance->l_Group != group || instance->p_Event != event) continue;
        if (!FadesOnStop(instance) && instance->l_PauseCount < 1) Deactivate(instance);
        else SND_fn_vStopOneInstanceSnd(instance, duration, curve);
    }
}

// The fade-on-stop flag is not asked here: the group's instances all get the given duration.
void SND_fn_vStopListByGroupSnd(int32_t group, SND_tdstReal duration, int32_t curve) {
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next())
        if (instance->l_Group == group) SND_fn_vStopOneInstanceSnd(instance, duration, curve);
}

// The answer is whether the lookup finds an instance; its pause count and fades are not looked at.
int32_t SND_fn_bIsInstancePlayingSnd(int32_t handle) {
    SND_tdstSoundLock lock;
    return SND_fn_pstFindInstanceSnd(handle) ? 1 : 0;
}

// Answers seconds, or a negative code: -2 when the instance or its voice is gone, -1 for the
// handle -1, for a switch without child and for a voice without a position. A StopNGo still
// waiting answers 0.
float SND_fn_rGetPlayingTime(int32_t handle) {
    if (handle == -1) return -1.0f;
    SND_tdstSoundLock lock;
    SoundInstance *instance = SND_fn_pstFindInstanceSnd(handle);
    if (!instance) return -2.0f;
    while (instance->l_Kind != SND_C_LeafInstance) {
        if (!instance->p_Child) return instance->l_Kind == SND_C_StopNGoInstance ? 0.0f : -1.0f;
        instance = instance->p_Child;
    }
    const SND_tdstSndVoice *voice = SND_fn_pstGetVoiceSnd(instance->h_Voice);
    if (!voice || voice->l_Free) return -2.0f;
    SND_tdstReal position = SND_fn_rGetVoicePositionSnd(instance->h_Voice);
    // Positions are fixed point with 16 fraction bits: 98304 / 65536 gives 1.5 seconds.
    return position == -SND_C_One ? -1.0f : float(position) / 65536.0f;
}

// The handle -1 means nothing was started, so it matches no instance.
void SND_fn_vStopInstanceFadeSnd(int32_t handle, float seconds, int32_t curve) {
    ForEach([&](SoundInstance *instance) { return instance->l_Handle == handle && handle != -1; },
            [&](SoundInstance *instance) { SND_fn_vStopOneInstanceSnd(instance, StopDuration(seconds), curve); });
}

void SND_fn_vStopInstanceSnd(int32_t handle) { SND_fn_vStopInstanceFadeSnd(handle, 0.0f, 0); }

void SND_fn_vSetInstanceLevelSnd(SoundPlayHandle handle, float amplitude) {
    if (handle == -1 || !SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    // Full amplitude or more is 0 dB, so this level can only attenuate. Zero and negative values
    // go straight to the silence level, without asking the conversion for the decibels of zero.
    const SND_tdstReal level = amplitude >= 1.0f ? 0
                               : amplitude > 0.0f ? SND_fn_rAmplitudeToDbSnd(SND_fn_rFloatToRealSnd(amplitude))
                                                  : SND_C_SilenceDb;
    // Written to every link of the chain, so the leaf has it whatever containers stand above.
    for (SoundInstance *at = SND_fn_pstFindInstanceSnd(handle); at; at = at->p_Child) at->r_EventLevel = level;
}

void SND_fn_vStopObjectSnd(int32_t object, int32_t group) {
    if (!SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    // With duration 0 the instances that fade on stop are released at once, while the others are
    // still only deactivated unless paused.
    SND_fn_vStopListByObjectSnd(object, group, 0, 0);
    SND_fn_vRemoveObjectVolumeSnd(group, object);
}

void SND_fn_vStopGroupFadeSnd(int32_t group, float seconds, int32_t curve) {
    if (!SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    SND_fn_vStopListByGroupSnd(group, StopDuration(seconds), curve);
    // The group's level is reset after its instances were told to stop, also when they are still
    // fading out.
    SND_fn_vResetGroupLevelSnd(group);
}

void SND_fn_vStopGroupSnd(int32_t group) { SND_fn_vStopGroupFadeSnd(group, 0.0f, 0); }

void SND_fn_vStopAllSoundsFade(float seconds, int32_t curve) {
    if (!SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    // The walk's cursor is needed here because with 0 seconds each step takes its instance out of
    // the list.
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next()) SND_fn_vStopOneInstanceSnd(instance, StopDuration(seconds), curve);
    for (int32_t group = 0; group < SND_fn_lGetGroupCountSnd(); ++group) SND_fn_vResetGroupLevelSnd(group);
}

void SND_fn_vStopAllSounds() { SND_fn_vStopAllSoundsFade(0.0f, 0); }

void SND_fn_vPauseAllSounds() {
    // Adds one pause to each instance, on top of those from its object or group, so a later resume
    // of all does not wake a group that was paused separately.
    ForEach([](SoundInstance *) { return true; }, Pause);
}
void SND_fn_vResumeAllSounds() {
    ForEach([](SoundInstance *) { return true; }, [](SoundInstance *instance) { Resume(instance, 0, 0); });
}
void SND_fn_vResumeAllSoundsFade(float seconds, int32_t curve) {
    ForEach([](SoundInstance *) { return true; },
            [&](SoundInstance *instance) { Resume(instance, SND_fn_rFloatToRealSnd(seconds), curve); });
}
void SND_fn_vPauseObjectGroup(int32_t object, int32_t group) {
    ForEach([&](SoundInstance *i) { return i->l_Object == object && i->l_Group == group; }, Pause);
}
void SND_fn_vResumeObjectGroup(int32_t object, int32_t group) {
    ForEach([&](SoundInstance *i) { return i->l_Object == object && i->l_Group == group; },
            [](SoundInstance *instance) { Resume(instance, 0, 0); });
}
void SND_fn_vPauseGroup(int32_t group) {
    ForEach([&](SoundInstance *i) { return i->l_Group == group; }, Pause);
}
void SND_fn_vResumeGroup(int32_t group) {
    ForEach([&](SoundInstance *i) { return i->l_Group == group; }, [](SoundInstance *instance) { Resume(instance, 0, 0); });
}
void SND_fn_vPauseAllButGroup(int32_t group) {
    // To balance the counts, the matching resume must be given the same group.
    ForEach([&](SoundInstance *i) { return i->l_Group != group; }, Pause);
}
void SND_fn_vResumeAllButGroup(int32_t group) {
    ForEach([&](SoundInstance *i) { return i->l_Group != group; }, [](SoundInstance *instance) { Resume(instance, 0, 0); });
}

// Clears l_Active on the first match only and leaves l_Stopped alone, so unlike Deactivate it
// still lets the instance be paused and resumed. A plain loop is enough because nothing leaves the
// list.
void SND_fn_vDeactivateInstanceSnd(int32_t referenceKind, int32_t object, int32_t group) {
    if (referenceKind == -1) return;
    SND_tdstSoundLock lock;
    for (SoundInstance *at = SND_fn_pstFirstInstanceSnd(); at; at = at->p_Next)
        if (at->l_ReferenceKind == referenceKind && at->l_Object == object && at->l_Group == group) {
            at->l_Active = 0;
            return;
        }
}

// Takes no lock itself, so the caller must hold it.
void SND_fn_vStopEventBeforeUnLoadSnd(SoundEvent *event) {
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next()) {
        if (instance->p_Event != event) continue;
        SND_fn_vDisplayError(8, SND_fn_szFormatStringSnd("WARNING: Event 0x%x needed to be stopped because it is beign "
                                                         "unloaded. The gamedata should be modified so that never "
                                                         "happens again.",
                                                         SND_fn_ulGetEventEditorIdSnd(event)));
        // Released without a fade or the fade-on-stop test: the instance points to the event,
        // which is about to go.
        SND_fn_vReleaseInstanceSnd(instance);
    }
    // The groups drop their references last, once no list instance names the event any more.
    SND_fn_vForgetGroupEventSnd(event);
}
