// Manager voices: play, is playing, update, and the transition update and stop.
#include "sound/tool/SNDmanvoice.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/SNDdeferred.h"
#include "sound/tool/SNDsource.h"

namespace {

// Keeps the manager's doubly linked list of voices and sends each request either to the hardware
// voice list or to a software source, chosen by l_Software when the voice is made. Play links a
// record first and then makes its source or hardware voice, taking the record out again if that
// fails. Polling and updating also clean up: a voice found finished is freed on the spot, so a 0
// answer means its handle is dead.
bool g_NoMicroWarned = false;

// Only looping samples and multitracks are streamed; other resources, looping or not, count as
// memory sources.
int32_t SourceKind(const SoundResource *resource) {
    if (resource->st_Header.l_Kind == TYPE_SAMPLE && resource->st_Sample.l_Looping) return SND_C_StreamVoice;
    if (resource->st_Header.l_Kind == TYPE_MULTITRACK && resource->st_MultiTrack.l_Looping) return SND_C_StreamVoice;
    return SND_C_MemorySource;
}

// Detaches and destroys a software voice's source (cancelling a transition source's calls first), then frees the voice.
void EndSoftware(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    if (voice->p_Source) {
        // The order matters: the source leaves the mixer before it is destroyed, and its
        // transition context is read while it still exists.
        SND_fn_vDetachSourceSnd(manager, voice);
        if (voice->l_SourceKind == SND_C_TransitionSource)
            SND_fn_vCancelDeferredCallsSnd(SND_fn_lGetTransitionContextSnd(voice->p_Source));
        SND_fn_vDestroySourceSnd(voice);
    }
    SND_fn_vFreeManagerVoiceSnd(manager, voice);
}

} // namespace

void SND_fn_vRearmNoMicroWarningSnd() { g_NoMicroWarned = false; }

SND_tdst_ManagerVoice *SND_fn_pstAllocManagerVoiceSnd(SND_tdstSoundManager *manager, int32_t software, int32_t kind,
                                                      const SoundResource *resource) {
    auto *voice = static_cast<SND_tdst_ManagerVoice *>(SND_fn_pvMallocSnd_Real(sizeof(SND_tdst_ManagerVoice), nullptr));
    if (!voice) return nullptr;
    *voice = {};
    // The record was just cleared, so its links, source and hardware pointers are null; -1 is
    // needed for the key because it marks a voice that is not attached.
    voice->l_SourceKind = kind;
    voice->l_Software = software;
    voice->l_Key = -1;
    // Filled for software voices only; a hardware voice keeps 0.
    if (software && resource && resource->st_Header.l_Kind == TYPE_SAMPLE) voice->l_Word = resource->st_Sample.l_Reverb;
    else if (software && resource && resource->st_Header.l_Kind == TYPE_MULTITRACK) voice->l_Word = resource->st_MultiTrack.l_Word36;
    // Appends at the tail. In an empty list the tail is null, so the head is set instead.
    voice->p_Previous = manager->p_Tail;
    (manager->p_Tail ? manager->p_Tail->p_Next : manager->p_Head) = voice;
    manager->p_Tail = voice;
    ++manager->l_Count;
    return voice;
}

// Unlinks and frees the record alone. It does not stop a hardware voice or destroy a source, so
// callers deal with those first.
void SND_fn_vFreeManagerVoiceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    (voice->p_Previous ? voice->p_Previous->p_Next : manager->p_Head) = voice->p_Next;
    (voice->p_Next ? voice->p_Next->p_Previous : manager->p_Tail) = voice->p_Previous;
    --manager->l_Count;
    SND_fn_vFreeSnd(voice);
}

SND_tdhToolVoice SND_fn_hManagerVoicePlaySnd(SND_tdstSoundManager *manager, SoundResource *resource,
                                             const SoundPlayParams *params, int32_t priority, int32_t extra) {
    int32_t software = SND_fn_bIsSoftwareMixedTool(&resource->st_Header) ? 1 : 0;
    SND_tdst_ManagerVoice *voice = SND_fn_pstAllocManagerVoiceSnd(manager, software, SourceKind(resource), resource);
    if (!voice) {
        SND_fn_vDisplayError(10, "Out of Memory!");
        return SND_C_NoToolVoice;
    }
    // The warning does not stop the play. It comes at most once until re-armed, and only for
    // sounds without the not-3D flag.
    if (!(params->ul_Flags & SND_C_ParamNot3D) && SND_fn_lGetRendererMicroCountSnd() == 0 && !g_NoMicroWarned) {
        g_NoMicroWarned = true;
        SND_fn_vDisplayError(8, "You are playing a 3D sound and there is no micro");
    }
    bool made;
    // Failure is told differently on each path: -1 from the software source, null from the
    // hardware list.
    if (software) made = SND_fn_bCreateSoftwareSourceSnd(manager, voice, resource, params, extra) != -1;
    else made = (voice->p_Hardware = SND_fn_pstAddHwVoiceSnd(&manager->st_Hardware, priority, resource, params)) != nullptr;
    if (made) return voice;
    SND_fn_vFreeManagerVoiceSnd(manager, voice);
    return SND_C_NoToolVoice;
}

// Not a plain query: when the answer is 0 the voice has already been freed, and the caller must
// drop the handle.
int32_t SND_fn_bManagerVoiceIsPlayingSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    if (!voice->l_Software) {
        if (voice->p_Hardware && SND_fn_bIsHwVoicePlayingSnd(voice->p_Hardware)) return 1;
        SND_fn_vFreeManagerVoiceSnd(manager, voice);
        return 0;
    }
    // A software voice that has not started counts as finished here and is ended.
    if (voice->l_Started && voice->p_Source && SND_fn_bIsSourcePlayingSnd(voice->p_Source)) return 1;
    EndSoftware(manager, voice);
    return 0;
}

int32_t SND_fn_bManagerVoiceUpdateSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                      const SoundPlayParams *params) {
    if (!voice->l_Software) {
        if (voice->p_Hardware && SND_fn_bUpdateHwVoiceSnd(voice->p_Hardware, params)) return 1;
        SND_fn_vFreeManagerVoiceSnd(manager, voice);
        return 0;
    }
    // On 0 the voice is already gone, so it must not be touched again; going on to EndSoftware
    // would free it twice.
    if (!SND_fn_bManagerVoiceIsPlayingSnd(manager, voice)) return 0;
    if (SND_fn_bSetSourceParamsSnd(voice->p_Source, params)) return 1;
    EndSoftware(manager, voice);
    return 0;
}

int32_t SND_fn_bManagerVoiceTransitionUpdateSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                                const SoundPlayParams *params) {
    if (voice->l_Started && voice->p_Source && SND_fn_bIsSourcePlayingSnd(voice->p_Source)) {
        // The result is ignored, so unlike an ordinary update, refused parameters do not end the
        // voice.
        SND_fn_bSetSourceParamsSnd(voice->p_Source, params);
        return 1;
    }
    if (voice->p_Source) SND_fn_vCancelDeferredCallsSnd(SND_fn_lGetTransitionContextSnd(voice->p_Source));
    SND_fn_vFreeManagerVoiceSnd(manager, voice);
    return 0;
}

void SND_fn_vManagerVoiceTransitionStopSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    // Forces the kind so that EndSoftware also cancels the source's queued notifications before
    // destroying it.
    voice->l_SourceKind = SND_C_TransitionSource;
    EndSoftware(manager, voice);
}

void SND_fn_vManagerVoicePauseSnd(SND_tdst_ManagerVoice *voice) {
    if (!voice) return;
    if (!voice->l_Software) {
        if (voice->p_Hardware) SND_fn_vPauseHwVoiceSnd(voice->p_Hardware);
        return;
    }
    if (voice->p_Source) static_cast<SoundSource *>(voice->p_Source)->Pause();
    // The flag is set even when there is no source to pause. Hardware voices leave it alone, their
    // state being kept by the hardware list.
    voice->l_Paused = 1;
}

void SND_fn_vManagerVoiceResumeSnd(SND_tdst_ManagerVoice *voice) {
    if (!voice) return;
    if (!voice->l_Software) {
        if (voice->p_Hardware) SND_fn_lResumeHwVoiceSnd(voice->p_Hardware);
        return;
    }
    if (voice->p_Source) static_cast<SoundSource *>(voice->p_Source)->Resume();
    voice->l_Paused = 0;
}

// A null voice, or one with neither a source nor a hardware record, gives -1.0, which keeps it
// apart from position 0 at the start of a sound.
SND_tdstReal SND_fn_rManagerVoicePositionSnd(SND_tdst_ManagerVoice *voice) {
    if (!voice) return -SND_C_One;
    if (!voice->l_Software) return voice->p_Hardware ? SND_fn_rGetHwVoicePositionSnd(voice->p_Hardware) : -SND_C_One;
    return voice->p_Source ? static_cast<SoundSource *>(voice->p_Source)->GetPosition() : -SND_C_One;
}

void SND_fn_vManagerVoiceStopSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice) {
    if (!voice) return;
    if (voice->l_Software) {
        EndSoftware(manager, voice);
        return;
    }
    // Stopped before the record is freed, since the record holds the pointer to the hardware
    // voice.
    if (voice->p_Hardware) SND_fn_vStopHwVoiceSnd(voice->p_Hardware);
    SND_fn_vFreeManagerVoiceSnd(manager, voice);
}
