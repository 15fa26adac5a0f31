// The nodes of one voice chain below the mixer: the resampler (rate and
// dynamic pitch), the gain node (volume and pan, mono made stereo), the fade
// node (level curves), the silence node (a silence of set length) and the
// output node (the end of a stream voice: end, near-end, switch and
// transition notifications, and the position heard through the renderer's
// latency). Pulled on the renderer's tick under the tool lock; commanded
// under the sound lock. Work buffers grow and never shrink.
#pragma once

#include "sound/tool/SNDnode.h"

class SoundResampler : public SoundPitchNode {
public:
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    void Reset() override;
    ~SoundResampler() override;
    // The resampler's own operations: the step, the fraction carried between pulls, forgetting the history.
    virtual int32_t GetStep();
    virtual uint32_t GetFraction();
    virtual void ClearHistory();

    uint32_t m_ulFraction = 0;
    uint32_t m_ulFrameBytes = 0;
    int16_t *m_pWork = nullptr;
    uint32_t m_ulWorkCapacity = 0;
    int32_t m_lPrime = 1; // no history yet
    int16_t m_aHistory[2][2] = {}; // older, newer; up to two channels

private:
    void KeepHistory(const int16_t *frames, uint32_t count);
    uint32_t Produce(uint32_t frames, int16_t *out);
};

class SoundGainNode : public SoundSingleInputNode {
public:
    int32_t Connect(SoundNode *input) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    void SetVolume(SND_tdstReal level) override;
    void SetPosition(SND_tdstReal seconds) override;
    SND_tdstReal GetPosition() override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    ~SoundGainNode() override;
    virtual void SetGains(SND_tdstReal left, SND_tdstReal right);
    virtual void GetGains(SND_tdstReal *left, SND_tdstReal *right);
    virtual void GetEffectiveGains(SND_tdstReal *left, SND_tdstReal *right);

    int32_t m_lInputChannels = 0;
    uint32_t m_ulInputFrameBytes = 0;
    SND_tdstReal m_rLeft = SND_C_One, m_rRight = SND_C_One;
    SND_tdstReal m_rVolume = SND_C_One;
    SND_tdstReal m_rEffectiveLeft = SND_C_One, m_rEffectiveRight = SND_C_One;
    int32_t m_lLeftQ14 = 16384, m_lRightQ14 = 16384;
    int16_t *m_pWork = nullptr;
    uint32_t m_ulWorkCapacity = 0;

private:
    void UpdateEffectiveGains();
};

// {frames remaining, target, fading flag, current level} of a fade node.
struct SND_tdstFadeState {
    int32_t l_FramesRemaining;
    SND_tdstReal r_Target;
    int32_t l_Fading;
    SND_tdstReal r_Current;
};

class SoundFadeNode : public SoundSingleInputNode {
public:
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    void SetVolume(SND_tdstReal offset) override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    // A refused format gives null.
    static SoundFadeNode *Create(const SND_tdstOutputFormat *format);
    void StartFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target);
    void SetLevel(SND_tdstReal level);
    void GetFadeState(SND_tdstFadeState *state) const;
    void SetFadeState(const SND_tdstFadeState *state);

    SND_tdstReal m_rTarget = 0;
    int32_t m_lFading = 0;
    SND_tdstReal m_rDuration = 0;
    int32_t m_lCurve = 0;
    SND_tdstReal m_rStart = 0;
    SND_tdstReal m_rCurrent = 0;
    int32_t m_lFramesRemaining = 0;
    SND_tdstReal m_rOffset = 0;
};

class SoundSilenceNode : public SoundLeafNode {
public:
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    void SetPositionBytes(int32_t bytes) override;
    int32_t GetPositionBytes() override;
    void SetPosition(SND_tdstReal seconds) override;
    SND_tdstReal GetPosition() override;
    int32_t GetBytes(const SND_tdstRequest *request, uint32_t *count, void *caller) override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    void Reset() override;
    int32_t Open(const SoundPartDesc *description) override;
    int32_t Bind(const SoundPartDesc *description, SND_tdstResourceHeader *resource) override;
    // A duration of 0 frames or a refused format gives null.
    static SoundSilenceNode *Create(const SND_tdstOutputFormat *format, uint32_t frames, uint32_t rate);
    // State 1 (held: the source's pause) and state 0 (running: its resume),
    // neither once the node has ended.
    void Start();
    void Stop();
    void StartCountdown(SND_tdstReal seconds);
    void StopCountdown();

    SND_tdstReal m_rDuration = 0;
    SND_tdstReal m_rElapsed = 0;
    SND_tdstReal m_rNearEnd = 0x8000;
    int32_t m_lNearEndGiven = 0;
    SND_tdstReal m_rCountdown = 0;
    int32_t m_lCountdown = 0;
};

using SND_tdpfn_OutputCallback = void (*)(void *context, int32_t value);
enum { SND_C_OutputEndOfData, SND_C_OutputNearEnd, SND_C_OutputTransition, SND_C_OutputSwitchHeard };

class SoundOutputNode : public SoundSingleInputNode {
public:
    int32_t Connect(SoundNode *input) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    SND_tdstReal GetPosition() override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    void Reset() override;
    // SND_C_OutputEndOfData .. SND_C_OutputSwitchHeard.
    void SetCallback(int32_t which, SND_tdpfn_OutputCallback callback, void *context);
    void SetTransition(SND_tdstReal seconds, int32_t value);

    uint32_t m_ulFrameBytes = 0;
    SND_tdpfn_OutputCallback m_apCallbacks[4] = {};
    void *m_apContexts[4] = {};
    int32_t m_lNoLatency = 0;
    int64_t m_llPlayed = 0;
    SND_tdstReal m_rLatency = GetLatency();
    int64_t m_llLatencyCountdown = 0;
    int32_t m_lStarting = 1;
    int32_t m_lInputEnded = 0;
    int32_t m_lSwitching = 0;
    int64_t m_llSwitchCountdown = 0;
    int32_t m_lDelayedNearEnd = 0;
    struct {
        int32_t l_Armed;
        int64_t ll_Length;
        int32_t l_Value;
        int64_t ll_Counted;
    } m_stTransition{};

private:
    void Notify(int32_t which, int32_t value);
    int64_t LatencyFrames() const;
};
