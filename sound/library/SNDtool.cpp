// The locked tool functions: each takes the tool lock, records its call site,
// forwards to the sound manager when one exists and releases the lock.
#include "sound/library/SNDtool.h"

#include "sound/library/SNDerror.h"
#include "sound/library/SNDmicro.h"
#include "sound/library/SNDoptions.h"
#include "sound/library/SNDthread.h"
#include "sound/tool/SNDmanager.h"
#include "sound/tool/SNDtheme.h"

#include "platform/audio/audio_format.h"

#include <cstdio>

namespace {

// The table the next SND_fn_bInitTool will use; forwarded calls go through g_pManager instead.
const SND_tdstSoundManagerOps *g_pManagerOps = &SND_gst_SoundManagerOps;
const SND_tdstSoundManagerOps *g_pManager = nullptr; // the ops once the manager is made

using ToolLock = SND_tdstToolLock;

// The manager's answer, or none without a manager.
template <class Result, class Call>
Result Forward(Result none, Call call, int line = __builtin_LINE()) {
    // The line defaults to that of the call to Forward, so the lock record points at the tool
    // function and not at this template.
    ToolLock hold(line);
    // Tested under the lock, so the manager cannot be destroyed between the test and the end of
    // the call.
    return g_pManager ? call(*g_pManager) : none;
}

// The form for calls without a result: with no manager they simply do nothing.
template <class Call>
void Forward(Call call, int line = __builtin_LINE()) {
    ToolLock hold(line);
    if (g_pManager) call(*g_pManager);
}

// Starts from 44100 and replaces it only with a rate that parses, is positive and is taken by the
// device. "48000" can pass, while "fast" parses to nothing and is reported. A missing option keeps
// 44100 in silence.
SND_tdstOutputFormat OutputFormat() {
    SND_tdstOutputFormat format{1, 16, 2, 44100};
    char value[9];
    if (SND_fn_bGetOptions("Renderer options", "Output frequency", value, sizeof value)) {
        int rate = 0;
        if (std::sscanf(value, "%d", &rate) == 1 && rate > 0 && plat::audio::DeviceTakesRate(uint32_t(rate)))
            format.ul_Rate = uint32_t(rate);
        else
            SND_fn_vDisplayErrorEx(8, SND_fn_szFormatStringSnd("Output frequency %s cannot be used: 44100 kept", value), 3);
    }
    return format;
}

void Pause(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_Pause(voice); });
}
void Resume(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_Resume(voice); });
}
int32_t UpdateToolVoice(SND_tdhToolVoice voice, const SoundPlayParams *params) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_Update(voice, params); });
}
void Stop(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_Stop(voice); });
}
// Without a manager the position is -SND_C_One, which cannot be mistaken for a voice at its start.
SND_tdstReal GetPosition(SND_tdhToolVoice voice) {
    return Forward(-SND_C_One, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_GetPosition(voice); });
}
int32_t IsPlaying(SND_tdhToolVoice voice) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_IsPlaying(voice); });
}

} // namespace

// The entries are matched to the table's fields by position, so their order must follow the
// declaration of SND_tdstToolVoiceOps.
const SND_tdstToolVoiceOps SND_gst_ToolVoiceOps = {Pause, Resume, UpdateToolVoice, Stop, GetPosition, IsPlaying};

void SND_SetSoundManagerOps(const SND_tdstSoundManagerOps *ops) {
    ToolLock hold(__LINE__);
    // Null selects the built-in table again.
    g_pManagerOps = ops ? ops : &SND_gst_SoundManagerOps;
    // From here forwarded calls give their fallback answers until SND_fn_bInitTool succeeds with
    // the chosen table.
    g_pManager = nullptr;
}

int32_t SND_fn_bInitTool(const void *start) {
    SND_tdstOutputFormat format = OutputFormat();
    ToolLock hold(__LINE__);
    // Done before the manager is made, so that it starts with a fresh microphone state.
    SND_fn_vResetRendererMicrosSnd();
    if (!g_pManagerOps || !g_pManagerOps->p_fn_Create(&format, start)) return 0;
    // Set only after p_fn_Create succeeded, so that a failed first start leaves the tool functions
    // on their fallback answers.
    g_pManager = g_pManagerOps;
    return 1;
}

void SND_fn_vDesInitTool() {
    ToolLock hold(__LINE__);
    // Destroying and clearing happen under one hold of the lock, so no other thread can forward a
    // call to the manager in between.
    if (g_pManager) g_pManager->p_fn_Destroy();
    g_pManager = nullptr;
}

int32_t SND_fn_lSetRendererModeTool(int32_t mode) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_SetRendererMode(mode); });
}

SND_tdhToolVoice SND_fn_hPlayTool(void *resource, const SoundPlayParams *params, int32_t extra) {
    // Without a manager the caller gets SND_C_NoToolVoice, the same answer as for a transition
    // voice.
    return Forward(SND_C_NoToolVoice,
                   [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_Play(resource, params, extra); });
}

void SND_fn_vSetDefaultRollOffTool(const RollOffParams *rollOff) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_SetDistanceDefaults(rollOff); });
}

void SND_fn_vSetDopplerFactorTool(SND_tdstReal factor) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_SetDopplerFactor(factor); });
}

int32_t SND_fn_bSetEnvironmentBlockTool(const void *block) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_SetEnvironmentBlock(block); });
}

void SND_fn_vSetReverbEffectTool(int32_t id) {
    // Takes the lock itself instead of using Forward, because each missing layer has its own
    // message. The manager has to be tested first, as the renderer test is a call through it.
    ToolLock hold(__LINE__);
    if (!g_pManager)
        SND_fn_vDisplayErrorEx(8, "Cannot set effect until Manager has been initialized.", 3);
    else if (!g_pManager->p_fn_HasRenderer())
        SND_fn_vDisplayErrorEx(8, "Cannot set effect until Renderer has been initialized.", 3);
    else
        g_pManager->p_fn_SetReverbEffect(id);
}

// The microphone list is read by the renderer's tick: it changes under the tool lock too.
SND_tdhMicrophone SND_fn_hCreateMicroTool(const SND_tdstListener *listener) {
    return Forward(SND_C_NoMicrophone, [&](const SND_tdstSoundManagerOps &m) {
        // The handle must exist before the manager can activate a listener for it. Without a
        // manager no microphone is created at all.
        SND_tdhMicrophone microphone = SND_fn_hCreateRendererMicroSnd(listener);
        m.p_fn_ActivateListener(microphone, listener);
        return microphone;
    });
}

void SND_fn_vChangeMicroTool(SND_tdhMicrophone microphone, const SND_tdstListener *listener) {
    Forward([&](const SND_tdstSoundManagerOps &m) {
        // The stored data and the manager's listener change under one hold of the lock, so a
        // reader that takes the lock finds them in agreement.
        SND_fn_vSetRendererMicroDataSnd(microphone, listener);
        m.p_fn_SetListener(microphone, listener);
    });
}

void SND_fn_vDeleteMicroTool(SND_tdhMicrophone microphone) {
    Forward([&](const SND_tdstSoundManagerOps &m) {
        SND_fn_vDeleteRendererMicroSnd(microphone);
        m.p_fn_DeactivateListener(microphone);
    });
}

SND_tdstReal SND_fn_rGetSampleDurationTool(const SND_tdstSampleRecord *record) {
    ToolLock hold(__LINE__);
    // The two counts go in as they are: whatever scale a real carries is common to both and
    // cancels in the quotient. No manager is needed for this.
    return SND_fn_rDivRealRealSnd(SND_tdstReal(record->st_Part.ul_SecondLength), SND_tdstReal(record->ul_SampleRate));
}

void SND_fn_vSynchroTool() {
    // Forward has released its hold on the lock when this statement ends, so the theme players are
    // stepped outside it. They are stepped even without a manager.
    Forward([](const SND_tdstSoundManagerOps &m) { m.p_fn_FrameUpdate(); });
    SND_fn_vStepThemePlayersSnd();
}

void SND_fn_vSetTransitionNotificationsTool(SND_tdpfn_TransitionNotify partNeeded,
                                            SND_tdpfn_TransitionNotify partSwitched) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_SetTransitionNotifications(partNeeded, partSwitched); });
}

SND_tdhToolVoice SND_fn_hTransitionPlayTool(void *first, void *next, const SoundPlayParams *params, int32_t a,
                                           int32_t b) {
    // Both resources and the two trailing values are passed on unread; what they mean is up to the
    // manager.
    return Forward(SND_C_NoToolVoice,
                   [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_TransitionPlay(first, next, params, a, b); });
}

int32_t SND_fn_bTransitionUpdateTool(SND_tdhToolVoice voice, const SoundPlayParams *params) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_TransitionUpdate(voice, params); });
}

SND_tdstReal SND_fn_rTransitionPositionTool(SND_tdhToolVoice voice) {
    // Same fallback as GetPosition, so callers can treat both kinds of voice alike.
    return Forward(-SND_C_One, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_TransitionPosition(voice); });
}

int32_t SND_fn_bTransitionSetNextTool(SND_tdhToolVoice voice, void *resource) {
    return Forward(0, [&](const SND_tdstSoundManagerOps &m) { return m.p_fn_TransitionSetNext(voice, resource); });
}

void SND_fn_vTransitionStopTool(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_TransitionStop(voice); });
}

void SND_fn_vTransitionPauseTool(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_TransitionPause(voice); });
}

void SND_fn_vTransitionResumeTool(SND_tdhToolVoice voice) {
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_TransitionResume(voice); });
}

void SND_fn_vSetTrackFadeTool(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) {
    // Nothing is noted on this side for a fade, unlike the volume below.
    Forward([&](const SND_tdstSoundManagerOps &m) { m.p_fn_SetTrackFade(level, duration, curve, track, channel); });
}

void SND_fn_vSetTrackVolumeTool(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track,
                                int32_t channel) {
    Forward([&](const SND_tdstSoundManagerOps &m) {
        // The channel's level is noted before the manager is told, both under one hold of the
        // lock. Without a manager neither happens, so a level set too early is not remembered
        // here.
        SND_fn_vSetMttChannelValueTool(level, track, channel);
        m.p_fn_SetTrackVolume(level, duration, curve, track, channel);
    });
}

int32_t SND_fn_bProjectLoadedTool() {
    // The fallback is 1, where the other integer forwards answer 0: having no manager does not
    // count as a failure to take the project.
    return Forward(1, [](const SND_tdstSoundManagerOps &m) { return m.p_fn_ProjectLoaded(); });
}

void SND_fn_vProjectUnloadedTool() {
    // Needs no test by the caller: with the manager already gone this only takes and releases the
    // lock.
    Forward([](const SND_tdstSoundManagerOps &m) { m.p_fn_ProjectUnloaded(); });
}
