// One voice chain: decoder, resampler, gain node and fade node, built and
// driven as a unit by a part source (the reader is connected below the
// decoder, the fade node is the chain's output). The chain is rebuilt in
// place for the next part: the decoder is kept while its type stays, the
// resampler while the input's channel count stays. Commanded under the sound
// lock; its nodes are pulled on the tick under the tool lock.
#pragma once

#include "sound/tool/SNDchainnodes.h"
#include "sound/tool/SNDdecoder.h"

#include <array>

struct SND_tdstPrivateParams;

class SoundChain : public SoundAllocated {
public:
    // Null when memory is full.
    static SoundChain *Create();
    ~SoundChain();

    int32_t Init(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output, int32_t decoderType,
                 SND_tdstResourceHeader *resource);
    int32_t Rebuild(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output, int32_t decoderType,
                    SND_tdstResourceHeader *resource);
    int32_t ConnectInput(SoundNode *node);
    int32_t DisconnectInput(int32_t number);
    // Pan type 0 (stereo pan), 2 (surround angle), else silent; then the dynamic pitch.
    void SetParams(const SND_tdstPrivateParams *params);
    void SetPosition(SND_tdstReal seconds);
    SND_tdstReal GetPosition();
    void GetGains(SND_tdstReal *left, SND_tdstReal *right);
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target);
    void SetVolume(SND_tdstReal level);
    void GetFadeState(SND_tdstFadeState *state);
    void SetFadeState(const SND_tdstFadeState *state);
    void Pause();
    void Resume();
    SoundNode *GetOutputNode();
    uint32_t GetReadSize();

    SND_tdstOutputFormat m_stInput{}, m_stOutput{};
    int32_t m_lDecoderType = 0;
    SND_tdstResourceHeader *m_pResource = nullptr;
    TDecoder *m_pDecoder = nullptr;
    SoundResampler *m_pResampler = nullptr;
    SoundGainNode *m_pGain = nullptr;
    SoundFadeNode *m_pFade = nullptr;
    int32_t m_lFadeToGain = -1, m_lResamplerToDecoder = -1, m_lGainToResampler = -1;
    int32_t m_lAngle = 0;
    SND_tdstReal m_rLatency = 0;

private:
    bool StoreFormats(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output);
    bool Build();
    // Checks and keeps the formats, then builds; a failed build destroys the nodes.
    int32_t StoreAndBuild(const SND_tdstOutputFormat *input, const SND_tdstOutputFormat *output, int32_t decoderType,
                          SND_tdstResourceHeader *resource);
    void DestroyNodes();
    std::array<SoundNode *, 4> Nodes() const;
};
