// The sound manager: its creation over the renderer (master resampler,
// mixer, hardware voice list), its destruction, the renderer forwards, the
// frame update, and the operation table the tool interface calls.
#include "sound/tool/SNDmanager.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"
#include "sound/tool/RDrenderer.h"
#include "sound/tool/RDvoices.h"
#include "sound/tool/SNDmanvoice.h"
#include "sound/tool/SNDmixer.h"
#include "sound/tool/SNDreader.h"
#include "sound/tool/SNDtransition.h"

#include <new>

namespace {

// Builds the chain from mixer through master resampler to renderer, takes it down again, and
// offers both, with the voice functions, as one table of plain functions. g_pManager is set by the
// table's Create, cleared by Destroy, and passed on by the entries that need a manager. The
// renderer is not kept here: it is fetched at each use from the pointer the mode layer holds, so
// the forwards do nothing when there is none. Create has to succeed before entries such as
// FrameUpdate or ProjectLoaded, which reach straight into the manager.
SND_tdstSoundManager *g_pManager = nullptr;

RDSound3D *Renderer() { return SND_fn_pGetManagerRendererSnd(); }

// A count of 0 is reported but still returned, so the voice list is then set up with 0 audible
// voices.
int32_t AudibleVoices(RDSound3D *renderer) {
    int32_t voices = renderer->GetAudibleVoices();
    if (voices == 0) SND_fn_vDisplayErrorEx(8, "Number of voices is set to \"0\" in your .ini file!", 3);
    return voices;
}

// Releases the nodes before the renderer they feed. Stop receives the address of a local copy, so
// the shared pointer is not changed through that argument. The renderer is stopped even if it
// existed before this manager was made.
void TearDown(SND_tdstSoundManager *manager) {
    SND_fn_vReleaseNode(manager->p_Mixer);
    SND_fn_vReleaseNode(manager->p_MasterResampler);
    RDSound3D *renderer = Renderer();
    RDSound3D::Stop(&renderer);
}

int32_t Initialise(SND_tdstSoundManager *manager, const SND_tdstOutputFormat *format, const void *start) {
    manager->p_Head = manager->p_Tail = nullptr;
    manager->l_Count = 0;
    // A renderer that already exists is reused, and then format does not configure it. When
    // creation fails nothing has been built yet, so the early return needs no TearDown.
    if (!Renderer()) {
        RDSound3D *made = nullptr;
        if (RDSound3D::Create(&made, format, start) != 0) return -1;
    }
    RDSound3D *renderer = Renderer();
    uint32_t voices = uint32_t(AudibleVoices(renderer));
    // The whole voice count is given as a single pool; ProjectLoaded later replaces it with the
    // renderer's own pools.
    bool ready = SND_fn_bSetHwVoiceOpsSnd(&manager->st_Hardware, &manager->st_Ops, voices, &voices, 1) != 0;
    if (ready) {
        manager->ul_OutputRate = format->ul_Rate;
        // The format comes from the renderer, not from the caller, while ul_OutputRate keeps the
        // rate asked for. If 44100 is requested and the renderer runs at 48000, the two differ,
        // and the nodes are built with the renderer's.
        manager->st_Format = renderer->m_stFormat;
        // The && stops at the first failure, so no mixer is made when the resampler could not be.
        ready = SND_fn_lCreateMasterResampler(&manager->st_Format, &manager->p_MasterResampler) == 0 &&
                SND_fn_lCreateMixer(&manager->st_Format, &manager->p_Mixer) == 0;
    }
    if (ready) {
        // Connected from the output inwards: resampler into renderer, then mixer into resampler.
        // The renderer's connection number is kept because the destruction needs it to disconnect;
        // -1 means the connection failed.
        manager->l_RendererConnection = renderer->Connect(manager->p_MasterResampler);
        ready = manager->l_RendererConnection != -1 && manager->p_MasterResampler->Connect(manager->p_Mixer) != -1;
    }
    if (!ready) {
        TearDown(manager);
        return -1;
    }
    // Recorded last, so a failed start leaves the defaults set by the reset in place.
    SND_fn_bRecordRendererModeSnd(renderer->GetMode());
    return 0;
}

// Operations of the tool interface.

int32_t Create(const SND_tdstOutputFormat *format, const void *start) {
    // Turns the 0 or -1 of the creation into the table's 1 for success and 0 for failure.
    return SND_fn_lCreateSoundManagerSnd(&g_pManager, format, start) == 0;
}

void Destroy() { SND_fn_vDestroySoundManagerSnd(&g_pManager); }

// The effective mode is read back after SetMode, since the renderer may not take what was asked.
// If 3 is requested and the renderer stays in 1, the effective mode is 1 with conversion type 0,
// while the requested mode is still kept as 3. Without a renderer the 0 passed on also records
// mode 1.
int32_t SetRendererMode(int32_t mode) {
    RDSound3D *renderer = Renderer();
    if (renderer) renderer->SetMode(mode);
    SND_fn_bRecordRendererModeSnd(renderer ? renderer->GetMode() : 0);
    SND_fn_vSetRequestedRendererModeSnd(mode);
    return 1;
}

SND_tdhToolVoice Play(void *resource, const SoundPlayParams *params, int32_t extra) {
    // The one extra value serves both as the hardware voice's priority and as the software
    // source's extra argument.
    return SND_fn_hManagerVoicePlaySnd(g_pManager, static_cast<SoundResource *>(resource), params, extra, extra);
}

void Pause(SND_tdhToolVoice voice) { SND_fn_vManagerVoicePauseSnd(voice); }
void Resume(SND_tdhToolVoice voice) { SND_fn_vManagerVoiceResumeSnd(voice); }
void Stop(SND_tdhToolVoice voice) { SND_fn_vManagerVoiceStopSnd(g_pManager, voice); }
int32_t IsPlaying(SND_tdhToolVoice voice) { return SND_fn_bManagerVoiceIsPlayingSnd(g_pManager, voice); }
int32_t Update(SND_tdhToolVoice voice, const SoundPlayParams *params) {
    return SND_fn_bManagerVoiceUpdateSnd(g_pManager, voice, params);
}
SND_tdstReal GetPosition(SND_tdhToolVoice voice) { return SND_fn_rManagerVoicePositionSnd(voice); }
bool HasRenderer() { return Renderer() != nullptr; }

void SetDistanceDefaults(const RollOffParams *rollOff) {
    if (RDSound3D *renderer = Renderer()) renderer->SetDistanceDefaults(rollOff);
}

void SetDopplerFactor(SND_tdstReal factor) {
    if (RDSound3D *renderer = Renderer()) renderer->SetDopplerFactor(factor);
}

int32_t SetEnvironmentBlock(const void *block) {
    RDSound3D *renderer = Renderer();
    return renderer ? renderer->SetEnvironmentBlock(block, 0) : 0;
}

void SetReverbEffect(int32_t id) {
    // Unlike the other renderer setters, this one reports the missing renderer instead of dropping
    // the call silently.
    if (RDSound3D *renderer = Renderer()) renderer->SetReverbEffect(id);
    else SND_fn_vDisplayErrorEx(8, "Cannot set effect until Renderer has been initialized.", 3);
}

// The microphone handle is ignored here and in the next two functions: the renderer is given one
// listener at a time.
void ActivateListener(SND_tdhMicrophone, const SND_tdstListener *listener) {
    if (RDSound3D *renderer = Renderer()) renderer->ActivateListener(listener);
}

void SetListener(SND_tdhMicrophone, const SND_tdstListener *listener) {
    if (RDSound3D *renderer = Renderer()) renderer->SetListener(listener);
}

void DeactivateListener(SND_tdhMicrophone) {
    if (RDSound3D *renderer = Renderer()) renderer->DeactivateListener();
}

void FrameUpdate() {
    // The audible voices are settled before the commit, so their changes go out with the same
    // frame.
    SND_fn_vUpdateAudibleVoicesSnd(&g_pManager->st_Hardware);
    if (RDSound3D *renderer = Renderer()) renderer->CommitFrame();
}

SND_tdhToolVoice TransitionPlay(void *first, void *next, const SoundPlayParams *params, int32_t, int32_t context) {
    return SND_fn_hTransitionPlaySnd(g_pManager, static_cast<SoundResource *>(first), static_cast<SoundResource *>(next),
                                     params, context);
}

int32_t TransitionUpdate(SND_tdhToolVoice voice, const SoundPlayParams *params) {
    return SND_fn_bManagerVoiceTransitionUpdateSnd(g_pManager, voice, params);
}

int32_t TransitionSetNext(SND_tdhToolVoice voice, void *resource) {
    return SND_fn_bTransitionSetNextSnd(voice, static_cast<SoundResource *>(resource));
}

void TransitionStop(SND_tdhToolVoice voice) { SND_fn_vManagerVoiceTransitionStopSnd(g_pManager, voice); }

void SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) {
    SND_fn_vBroadcastTrackFadeSnd(g_pManager, level, duration, curve, track, channel);
}

void SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) {
    SND_fn_vBroadcastTrackVolumeSnd(g_pManager, level, duration, curve, track, channel);
}

// Without a renderer it answers 0 before touching the voice limits or the stream table. Otherwise
// the limits and the stream table are ready before the renderer hears of the project.
int32_t ProjectLoaded() {
    RDSound3D *renderer = Renderer();
    if (!renderer) return 0;
    const uint32_t *pools = nullptr;
    int32_t count = 0;
    renderer->GetVoiceCaps(&pools, &count);
    SND_fn_bResetHwGroupLimitsSnd(&g_pManager->st_Hardware, uint32_t(AudibleVoices(renderer)), pools, count);
    SND_fn_bStartStreamTableSnd();
    return renderer->OnProjectLoaded() == 1;
}

void ProjectUnloaded() {
    // The reverse of loading: the renderer is told first, then the stream table stops.
    if (RDSound3D *renderer = Renderer()) renderer->OnProjectUnloaded();
    SND_fn_vStopStreamTableSnd();
}

} // namespace

// Filled by position, so the entries must stay in the order of the struct's fields. The transition
// position, pause and resume slots lead to the same functions as the ordinary voice ones.
const SND_tdstSoundManagerOps SND_gst_SoundManagerOps = {
    Create,          Destroy,          SetRendererMode,
    Play,            Pause,            Resume,
    Stop,            IsPlaying,        Update,
    GetPosition,     HasRenderer,      SetDistanceDefaults,
    SetDopplerFactor, SetEnvironmentBlock, SetReverbEffect,
    ActivateListener, SetListener,     DeactivateListener,
    FrameUpdate,     SND_fn_vSetTransitionNotificationsSnd,
    TransitionPlay,  TransitionUpdate, SND_fn_rManagerVoicePositionSnd,
    TransitionSetNext, TransitionStop, SND_fn_vManagerVoicePauseSnd,
    SND_fn_vManagerVoiceResumeSnd, SetTrackFade, SetTrackVolume,
    ProjectLoaded,   ProjectUnloaded,
};

// *out is written only on success; on failure the caller's pointer keeps its old value.
int32_t SND_fn_lCreateSoundManagerSnd(SND_tdstSoundManager **out, const SND_tdstOutputFormat *format,
                                      const void *start) {
    if (!start) return -1;
    void *block = SND_fn_pvMallocSnd_Real(sizeof(SND_tdstSoundManager), nullptr);
    if (!block) return -1;
    // The empty braces zero the node pointers, so a TearDown after a partial start sees null for a
    // node that was not made.
    auto *manager = new (block) SND_tdstSoundManager{};
    manager->st_Ops = RD_gst_ManagerVoiceOps;
    manager->l_RendererConnection = -1;
    // Must precede Initialise, which records the renderer's real mode at its end.
    SND_fn_vResetRendererModeSnd();
    if (Initialise(manager, format, start) != 0) {
        SND_fn_vFreeHwVoiceListSnd(&manager->st_Hardware);
        SND_fn_vFreeSnd(manager);
        return -1;
    }
    *out = manager;
    return 0;
}

void SND_fn_vDestroySoundManagerSnd(SND_tdstSoundManager **manager) {
    // Each stop unlinks and frees the head voice, which is what ends the loop below. Voices go
    // first because ending a software voice detaches its source from the mixer, which must still
    // exist.
    SND_tdstSoundManager *gone = *manager;
    if (!gone) return;
    while (gone->p_Head) SND_fn_vManagerVoiceStopSnd(gone, gone->p_Head);
    // Uses the number saved when the resampler was connected, and must come before TearDown stops
    // the renderer.
    if (RDSound3D *renderer = Renderer()) renderer->Disconnect(gone->l_RendererConnection);
    TearDown(gone);
    SND_fn_vFreeHwVoiceListSnd(&gone->st_Hardware);
    SND_fn_vFreeSnd(gone);
    *manager = nullptr;
}

SND_tdstSoundManager *SND_fn_pstGetSoundManagerSnd() { return g_pManager; }
