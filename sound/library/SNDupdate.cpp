// The per-frame update of each kind of instance: the fades (fade-in,
// fade-out, resume fade) taken as attenuations of the volume, the voice's new
// parameters, a switch following its game value and a StopNGo starting its go
// event once one of the instances it waits for has ended. Each update gets
// the frame's template (the 3D part) and works on its own copy of it.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDres.h"

namespace {

// The layer value block of the library: refilled for events that ask for layer values, else kept.
SND_tdstLayerValues g_Values;

void Attenuate(SoundPlayParams *params, SND_tdstReal ratio, int32_t curve) {
    params->r_Volume = SND_fn_rAddVolumeSnd(params->r_Volume, SND_fn_rFadeCurveSnd(ratio, curve));
}

void DestroyTimer(SND_tdhTimer *timer) {
    if (*timer != SND_C_InvalidTimer) SND_fn_vDestroyTimer(*timer);
    *timer = SND_C_InvalidTimer;
}

void FadeIn(SoundInstance *leaf, SoundPlayParams *params) {
    if (leaf->h_FadeIn == SND_C_InvalidTimer) return;
    if (leaf->l_FadeInWaiting) {
        SND_tdstReal position = SND_fn_rGetVoicePositionSnd(leaf->h_Voice);
        if (position == -SND_C_One || position > 0) {
            SND_fn_vResumeTimer(leaf->h_FadeIn);
            leaf->l_FadeInWaiting = 0;
        }
    }
    SND_tdstReal t = SND_fn_rGetCurrentTime(leaf->h_FadeIn) + leaf->r_FadeInElapsed;
    SND_tdstReal duration = leaf->r_FadeInDuration;
    int32_t curve = leaf->l_FadeInCurve;
    if (duration == -SND_C_One) {
        duration = SND_fn_rGetFadeDefaultDurationSnd(3);
        curve = SND_fn_lGetFadeDefaultCurveSnd(3);
    }
    if (t >= duration) {
        DestroyTimer(&leaf->h_FadeIn);
        leaf->r_FadeInElapsed = 0;
        return;
    }
    Attenuate(params, SND_fn_rDivRealRealSnd(t, duration), curve);
}

// False when the fade-out has run out (the caller releases the instance).
bool FadeOut(SoundInstance *leaf, SoundPlayParams *params) {
    if (leaf->h_FadeOut == SND_C_InvalidTimer) return true;
    SND_tdstReal end = leaf->r_FadeOutEnd;
    int32_t curve = leaf->l_FadeOutCurve;
    if (end == -SND_C_One) {
        end = SND_fn_rGetFadeDefaultDurationSnd(4);
        curve = SND_fn_lGetFadeDefaultCurveSnd(4);
    }
    SND_tdstReal t = SND_fn_rGetCurrentTime(leaf->h_FadeOut);
    if (t >= end) {
        DestroyTimer(&leaf->h_FadeOut);
        return false;
    }
    Attenuate(params, SND_fn_rDivRealRealQuickSnd(end - t, end), curve);
    return true;
}

void ResumeFade(SoundInstance *instance, SoundPlayParams *params) {
    if (instance->l_PauseFadeState != 1) return;
    SND_tdstReal t = SND_fn_rGetCurrentTime(instance->h_PauseFade) + instance->r_PauseFadeElapsed;
    if (t >= instance->r_PauseFadeDuration) {
        // The resume itself may still be pending for this very update.
        int32_t pending = instance->l_ResumePending;
        SND_fn_vClearPauseFadeSnd(instance);
        instance->l_ResumePending = pending;
        return;
    }
    Attenuate(params, SND_fn_rDivRealRealQuickSnd(t, instance->r_PauseFadeDuration), instance->l_PauseFadeCurve);
}

bool PausedWithoutFade(const SoundInstance *instance) {
    return instance->l_PauseCount >= 1 && instance->l_PauseFadeState != 1;
}

int32_t UpdateKind(SoundInstance *instance, const SoundPlayParams *params) {
    switch (instance->l_Kind) {
    case SND_C_LeafInstance: return SND_fn_bUpdateLeafSnd(instance, params);
    case SND_C_SwitchInstance: return SND_fn_bUpdateSwitchSnd(instance, params);
    case SND_C_StopNGoInstance: return SND_fn_bUpdateStopNGoSnd(instance, params);
    default: return 0;
    }
}

// The container's template copy with its own resume fade applied.
SoundPlayParams ForChild(SoundInstance *container, const SoundPlayParams *params) {
    SoundPlayParams copy = *params;
    ResumeFade(container, &copy);
    return copy;
}

// Updates a container's child; 0 when the child ended and the container with it.
int32_t UpdateChild(SoundInstance *container, const SoundPlayParams *params) {
    if (!container->p_Child) return 1;
    SoundPlayParams copy = ForChild(container, params);
    if (!UpdateKind(container->p_Child, &copy)) {
        container->p_Child = nullptr; // released by its own update
        SND_fn_vReleaseInstanceSnd(container);
        return 0;
    }
    if (container->l_ResumePending) {
        if (SoundInstance *leaf = SND_fn_pstLeafOfSnd(container)) SND_fn_vResumeVoiceSnd(leaf->h_Voice);
        container->l_ResumePending = 0;
    }
    return 1;
}

// Plays the event as the container's child; 0 (container released) on failure.
int32_t StartChild(SoundInstance *container, SoundEvent *event, const SoundPlayParams *params) {
    if (event && SND_fn_bPlayChildSnd(container, event, params)) return 1;
    SND_fn_vReleaseInstanceSnd(container);
    return 0;
}

} // namespace

int32_t SND_fn_bUpdateLeafSnd(SoundInstance *leaf, const SoundPlayParams *params) {
    SoundPlayParams copy = *params;
    SND_fn_vComputeLeafParamsSnd(leaf, &copy, &g_Values);
    if (!FadeOut(leaf, &copy)) {
        SND_fn_vReleaseInstanceSnd(leaf);
        return 0;
    }
    FadeIn(leaf, &copy);
    ResumeFade(leaf, &copy);
    if (PausedWithoutFade(leaf)) return 1;
    if (!SND_fn_bUpdateVoiceSnd(leaf->h_Voice, &copy, &g_Values)) {
        leaf->h_Voice = SND_C_NoVoice;
        SND_fn_vReleaseInstanceSnd(leaf);
        return 0;
    }
    if (leaf->l_ResumePending) {
        SND_fn_vResumeVoiceSnd(leaf->h_Voice);
        leaf->l_ResumePending = 0;
    }
    return 1;
}

int32_t SND_fn_bUpdateSwitchSnd(SoundInstance *instance, const SoundPlayParams *params) {
    const SoundEvent *event = instance->p_Event;
    if (SND_fn_lEventWordSnd(event, 8)) {
        int32_t value = SND_fn_lGetGroupVariableSnd(instance->l_Group, instance->l_Object, SND_fn_lEventWordSnd(event, 12));
        if (value != instance->l_SwitchValue) {
            if (SoundInstance *child = instance->p_Child) {
                child->l_PauseCount = 0;
                SND_fn_vClearPauseFadeSnd(child);
                instance->p_Child = nullptr;
                SND_fn_vReleaseInstanceSnd(child);
            }
            SoundPlayParams copy = ForChild(instance, params);
            if (PausedWithoutFade(instance)) return 1;
            if (!StartChild(instance, SND_fn_pGetSwitchTargetSnd(event, value), &copy)) return 0;
            instance->l_SwitchValue = value;
            return 1;
        }
    }
    return UpdateChild(instance, params);
}

int32_t SND_fn_bUpdateStopNGoSnd(SoundInstance *instance, const SoundPlayParams *params) {
    if (instance->p_Child || !instance->p_WaitHead) return UpdateChild(instance, params);
    if (instance->l_PauseCount >= 1) return 1;
    bool ended = false;
    for (SND_tdstWaitEntry *entry = instance->p_WaitHead; entry && !ended; entry = entry->p_Next)
        ended = !SND_fn_pstFindInstanceSnd(entry->l_Handle);
    if (!ended) return 1;
    for (SND_tdstWaitEntry *entry = instance->p_WaitHead, *next; entry; entry = next) {
        next = entry->p_Next;
        SND_fn_vFreeSnd(entry);
    }
    instance->p_WaitHead = instance->p_WaitTail = nullptr;
    instance->l_WaitCount = 0;
    SoundPlayParams copy = ForChild(instance, params);
    return StartChild(instance, SND_fn_pGetEventPointerSnd(instance->p_Event, 12), &copy);
}
