// Library start and stop, and the frame synchronisation: the microphones'
// states handed to the renderer, then every instance of the list either
// updated with the frame's template (when followed, or while a fade of its
// chain runs) or watched until its voice ends. The template's 3D part is
// computed again only when the key (reference kind, object, group) changes
// from one instance to the next.
#include "sound/library/SNDdisk.h"
#include "sound/library/SNDerror.h"
#include "sound/library/SNDevent.h"
#include "sound/library/SNDfiles.h"
#include "sound/library/SNDgroups.h"
#include "sound/library/SNDinstance.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDparams.h"
#include "sound/library/SNDplatform.h"
#include "sound/library/SNDproject.h"
#include "sound/library/SNDthread.h"
#include "sound/library/SNDvoice.h"
#include "sound/sound_interface.h"

#include <ctime>

namespace {

struct Library {
    int32_t l_Started = 0;
    int32_t l_RendererStarted = 0;
    int32_t l_InSynchro = 0;
} g_Library;

constexpr uint32_t kFollowFlag = 56;

bool Followed(SoundInstance *instance) {
    if (SoundInstance *leaf = SND_fn_pstLeafOfSnd(instance))
        return leaf->l_Active && SND_fn_lEventWordSnd(leaf->p_Event, kFollowFlag);
    return instance->l_Active != 0;
}

// A fade runs only while the instance is updated: a looping sound stopped with
// a fade would otherwise play on at its level and keep its place in the list.
// An instance without a valid object (deactivated) is not updated, nor one
// paused without a fade (its update would not ask whether its voice ended);
// both stay watched.
bool Fading(SoundInstance *instance) {
    if (!instance->l_Active || (instance->l_PauseCount >= 1 && instance->l_PauseFadeState != 1)) return false;
    for (SoundInstance *at = instance; at; at = at->p_Child)
        if (at->l_PauseFadeState == 1 || at->h_FadeIn != SND_C_InvalidTimer || at->h_FadeOut != SND_C_InvalidTimer)
            return true;
    return false;
}

int32_t UpdateSynchro(SoundInstance *instance, const SoundPlayParams *params) {
    switch (instance->l_Kind) {
    case SND_C_SwitchInstance: return SND_fn_bUpdateSwitchSnd(instance, params);
    case SND_C_StopNGoInstance: return SND_fn_bUpdateStopNGoSnd(instance, params);
    default: return SND_fn_bUpdateLeafSnd(instance, params);
    }
}

// An instance not followed is released once its leaf's voice has ended; a
// container without child (a StopNGo waiting, a paused switch between
// targets) has no voice to watch and stays until it is stopped.
void Watch(SoundInstance *instance) {
    SoundInstance *leaf = SND_fn_pstLeafOfSnd(instance);
    if (!leaf || SND_fn_bIsVoicePlayingSnd(leaf->h_Voice)) return;
    leaf->h_Voice = SND_C_NoVoice;
    SND_fn_vReleaseInstanceSnd(instance);
}

struct Key {
    int32_t l_ReferenceKind, l_Object, l_Group;
    bool operator==(const Key &) const = default;
};

} // namespace

int32_t SND_fn_bInitSnd(const SND_tdstInitStruct *start) {
    SND_fn_vInitThreadSnd();
    QuitCriticalSectionTool();
    SND_fn_vSetSoftDirectory(start && start->sz_SoftDirectory ? start->sz_SoftDirectory : "");
    SND_fn_vInitErrorSnd(nullptr);
    if (!SND_fn_bInitMallocSnd()) {
        SND_fn_vDesInitThreadSnd();
        return 0;
    }
    SND_fn_vInitOptions();
    SND_fn_vResetGroupsSnd();
    SND_fn_lCreateGroupSnd(nullptr, nullptr);
    SND_fn_vDestroyMicrophonesSnd();
    SND_fn_vResetMicrophoneCallbacksSnd();
    int32_t renderer = SND_fn_vInitResourceLayerSnd(start);
    SND_fn_vSeedRandomSnd(uint32_t(std::time(nullptr)));
    SND_fn_vInitToolState();
    SND_fn_bInitSndTocSnd();
    g_Library.l_Started = 1;
    g_Library.l_RendererStarted = renderer == 1;
    SND_fn_vQuitCriticalSectionThreadSnd();
    return g_Library.l_RendererStarted;
}

void SND_fn_vDesInitSnd() {
    if (!g_Library.l_Started) return;
    g_Library.l_Started = 0;
    SND_fn_vDestroyMicrophonesSnd();
    SND_fn_vEnterCriticalSectionThreadSnd_();
    {
        SND_tdstInstanceWalk walk;
        while (SoundInstance *instance = walk.Next()) SND_fn_vReleaseInstanceSnd(instance);
    }
    SND_fn_vResetGroupsSnd();
    SND_fn_bUnLoadProjectSnd();
    // Whether or not the renderer started, the layers started above are stopped, so nothing outlives the library.
    SND_fn_vFreeToolState();
    SND_fn_vFreeSndTocSnd();
    SND_fn_vDesInitResourceLayerSnd();
    g_Library.l_RendererStarted = 0;
    SND_fn_vDesInitThreadSnd();
    SND_CloseDisks();
    SND_fn_vFreeOptions();
}

int32_t SND_fn_bIsSndStartedSnd() { return g_Library.l_Started; }

void SND_fn_vSynchroSound() {
    if (!SND_fn_bIsResourceLayerStartedSnd()) return;
    SND_tdstSoundLock lock;
    if (g_Library.l_InSynchro) {
        // A nested walk could release the instance the outer walk goes to next.
        SND_fn_vDisplayError(3, "in SynchroSound");
        return;
    }
    g_Library.l_InSynchro = 1;
    for (Microphone *microphone = SND_fn_hFirstMicrophoneSnd(); microphone; microphone = microphone->p_Next) {
        SND_tdstListener state{};
        SND_fn_vComputeMicrophoneStateSnd(microphone, &state);
        SND_fn_vChangeMicroTool(microphone->h_Renderer, &state);
    }
    SoundPlayParams params{};
    params.l_MicrophoneCount = SND_fn_lGetMicrophoneCountSnd();
    bool cached = false;
    Key key{};
    SND_tdstInstanceWalk walk;
    while (SoundInstance *instance = walk.Next()) {
        if (instance->l_Active && instance->l_Object != -1 &&
            !SND_fn_bObjectValidSnd(instance->l_Group, instance->l_Object, instance->l_ReferenceKind)) {
            SND_fn_vDeactivateInstanceSnd(instance->l_ReferenceKind, instance->l_Object, instance->l_Group);
            instance->l_Active = 0;
        }
        if (!Followed(instance) && !Fading(instance)) {
            Watch(instance);
            continue;
        }
        Key own = {instance->l_ReferenceKind, instance->l_Object, instance->l_Group};
        if (!cached || !(own == key)) {
            SND_fn_vCompute3DParamsSnd(&params, own.l_Object, own.l_ReferenceKind, own.l_Group);
            key = own;
            cached = true;
        }
        UpdateSynchro(instance, &params);
    }
    SND_fn_vSynchroTool();
    g_Library.l_InSynchro = 0;
}
