// The software mixer: sums every playing software voice (each one an input
// entry keyed by the number Connect gave) into one 16-bit stream. One input
// is copied straight, two are added in place with 16-bit saturation, three or
// more are accumulated in 32 bits and clamped once. Pulled on the renderer's
// tick under the tool lock; voices connect and disconnect under the tool lock.
#pragma once

#include "sound/tool/SNDnode.h"

struct SND_tdstMixerInput {
    SoundNode *p_Input;
    int32_t l_Key;
    SND_tdstOutputFormat st_Format;
    SND_tdstMixerInput *p_Next, *p_Previous;
    void *p_List;
};

// How one input's data code changes the mixer's status, and whether its
// frames count (status starts at 1 for each pull).
struct SND_tdstMixStatus {
    int32_t l_Status;
    bool b_FramesUsed;
};
SND_tdstMixStatus SND_fn_stMixStatus(int32_t status, int32_t code);

class SoundMixer : public SoundNode {
public:
    using Routine = int32_t (SoundMixer::*)(const SND_tdstRequest *, uint32_t *, void *);

    int32_t Connect(SoundNode *input) override;
    int32_t Reconnect(SoundNode *input, int32_t key) override;
    int32_t Disconnect(int32_t key) override;
    int32_t IsInputFormatAccepted(const SND_tdstOutputFormat *format) override;
    int32_t SetFormat(const SND_tdstOutputFormat *format) override;
    int32_t GetData(const SND_tdstRequest *request, uint32_t *frames, void *caller) override;
    ~SoundMixer() override;

    int32_t MixDirect(const SND_tdstRequest *request, uint32_t *frames, void *caller);
    int32_t Mix16(const SND_tdstRequest *request, uint32_t *frames, void *caller);
    int32_t Mix32(const SND_tdstRequest *request, uint32_t *frames, void *caller);

    SND_tdstMixerInput *m_pHead = nullptr, *m_pTail = nullptr;
    int32_t m_lCount = 0;
    int32_t m_lChannels = 0;
    uint32_t m_ulBytesPerFrame = 0;
    int32_t m_lNextKey = 1;
    uint32_t m_ulWorkFrames = 0;
    int16_t *m_pWork = nullptr;
    uint32_t m_ulAccumulatorFrames = 0;
    int32_t *m_pAccumulator = nullptr;
    uint32_t m_ulWorkCapacity = 0, m_ulAccumulatorCapacity = 0;
    Routine m_pRoutine = nullptr;

private:
    void ChooseRoutine();
    SND_tdstMixerInput *Find(int32_t key) const;
    // Pulls every input in connection order, each into target(first), first
    // true until one gives frames that count; take(frames, first) folds in
    // each one whose frames count. False on a channel mismatch.
    template <class Target, class Take>
    bool PullInputs(const SND_tdstRequest *request, void *caller, Target target, int32_t &status,
                    uint32_t &produced, Take take);
    // Pulls one input into `buffer`; false on a channel mismatch.
    bool Pull(SND_tdstMixerInput *entry, uint32_t count, void *buffer, void *caller, int32_t &status, uint32_t &got,
              bool &used);
};
