// The transition source: a software source that plays a resource and then
// the next one queued for it through one output node, without a gap. Its
// output node's callbacks run inside the mixer's pull: they only queue the
// game's notifications as deferred calls.
#pragma once

#include "sound/tool/SNDsource.h"

using SND_tdpfn_TransitionEnd = void (*)(void *argument);

class SoundTransitionSource : public SoundSource {
public:
    // 0 and the source playing `first` (then `next`, when given), or -1 with nothing made.
    static int32_t Create(const SND_tdstOutputFormat *format, SoundResource *first, SoundResource *next,
                          const SoundPlayParams *params, SoundTransitionSource **source);
    void Pause() override;
    void Resume() override;
    void SetPosition(SND_tdstReal seconds) override;
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) override;
    void SetVolume(SND_tdstReal level) override;
    SND_tdstReal GetPosition() override;
    void GetGains(SND_tdstReal *left, SND_tdstReal *right) override;
    SoundNode *GetOutputNode() override;
    void SetParams(const SoundPlayParams *params) override;
    void SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void GetFadeState(SND_tdstFadeState *state) override;
    void SetFadeState(const SND_tdstFadeState *state) override;
    ~SoundTransitionSource() override;
    // Fades the current part out; once the duration's frames have played the
    // source empties and the end function runs.
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target, SND_tdpfn_TransitionEnd end,
                       void *argument);
    // The resource to play after the current one; 0 when it cannot be started.
    int32_t SetNext(SoundResource *resource);

    int32_t m_lContext = 0;
    SoundOutputNode *m_pOutput = nullptr;
    int32_t m_lOutputToPart = -1;
    SoundPartSource *m_pCurrent = nullptr, *m_pNext = nullptr;
    SoundResource *m_pCurrentResource = nullptr, *m_pNextResource = nullptr, *m_pQueuedResource = nullptr;
    int32_t m_lSwitching = 0;
    int32_t m_lFading = 0;
    SND_tdpfn_TransitionEnd m_pEnd = nullptr;
    void *m_pEndArgument = nullptr;
    SoundPlayParams m_stParams{};

private:
    // Readies the next resource: in place in the current part source, or as a part source of its own.
    void Prepare(bool inPlace);
    static void OnPartNeeded(void *context, int32_t);
    static void OnSwitchParts(void *context, int32_t);
    static void OnFinish(void *context, int32_t);
    static void OnSwitchHeard(void *context, int32_t);
};

// The game's transition notifications (none at start); queued, never called from the pull.
void SND_fn_vSetTransitionNotificationsSnd(SND_tdpfn_TransitionNotify partNeeded, SND_tdpfn_TransitionNotify partSwitched);
