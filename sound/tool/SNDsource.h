// Software sources: what the sound manager plays through the mixer. A source
// owns a chain of nodes and exposes its last node to the manager voice that
// connects it to the mixer. Part sources play one part of one resource and
// pass to the next part or resource in place (samples through a reader and a
// voice chain, silences through a silence node); the stream voice plays a
// sample's attack part once and then its loop part for ever, switching
// without a gap through its output node.
//
// Sources are created, commanded and destroyed under the sound lock; the
// output node's callbacks run inside the mixer's pull under the tool lock.
#pragma once

#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"
#include "sound/tool/SNDchain.h"

class SoundSource : public SoundAllocated {
public:
    // Tag 1, 16 bits, 1 or 2 channels.
    virtual int32_t IsFormatValid(const SND_tdstOutputFormat *format);
    virtual int32_t SetFormat(const SND_tdstOutputFormat *format);
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void SetPosition(SND_tdstReal seconds) = 0;
    virtual void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) = 0;
    virtual void SetVolume(SND_tdstReal level) = 0;
    virtual SND_tdstReal GetPosition() = 0;
    virtual void GetGains(SND_tdstReal *left, SND_tdstReal *right) = 0;
    virtual SoundNode *GetOutputNode() = 0;
    // The output node's; 0 without one.
    virtual int32_t HasEnded();
    virtual void SetParams(const SoundPlayParams *params) = 0;
    virtual void SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
    virtual void SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
    virtual void GetFadeState(SND_tdstFadeState *state) = 0;
    virtual void SetFadeState(const SND_tdstFadeState *state) = 0;
    virtual ~SoundSource();

    SoundResource *m_pResource = nullptr;
    SND_tdstOutputFormat m_stFormat{};
};

class SoundPartSource : public SoundSource {
public:
    // Gets the next part ready (a new resource when given).
    virtual int32_t PrepareNext(const SoundPartDesc *description, SoundResource *resource) = 0;
    // Plays the next part from here on.
    virtual int32_t SwitchTo(const SoundPartDesc *description, SoundResource *resource) = 0;
    // Carried from one part source to the next by a transition.
    virtual int32_t GetSurroundAngle() { return 0; }
    virtual void SetSurroundAngle(int32_t) {}
};

class SamplePartSource : public SoundPartSource {
public:
    void Pause() override;
    void Resume() override;
    void SetPosition(SND_tdstReal seconds) override;
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) override;
    void SetVolume(SND_tdstReal level) override;
    SND_tdstReal GetPosition() override;
    void GetGains(SND_tdstReal *left, SND_tdstReal *right) override;
    SoundNode *GetOutputNode() override;
    void SetParams(const SoundPlayParams *params) override;
    void GetFadeState(SND_tdstFadeState *state) override;
    void SetFadeState(const SND_tdstFadeState *state) override;
    int32_t PrepareNext(const SoundPartDesc *description, SoundResource *resource) override;
    int32_t SwitchTo(const SoundPartDesc *description, SoundResource *resource) override;
    int32_t GetSurroundAngle() override;
    void SetSurroundAngle(int32_t angle) override;
    ~SamplePartSource() override;
    // Reader, chain and their connection; on failure both are released.
    int32_t Build();

    SoundPartDesc m_stPart{};
    SoundLeafNode *m_pReader = nullptr;
    SoundLeafNode *m_pPendingReader = nullptr;
    SoundChain *m_pChain = nullptr;
    int32_t m_lChainToReader = -1;

private:
    void ReleaseAll();
};

class SilencePartSource : public SoundPartSource {
public:
    void Pause() override;
    void Resume() override;
    void SetPosition(SND_tdstReal seconds) override;
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) override;
    void SetVolume(SND_tdstReal level) override;
    SND_tdstReal GetPosition() override;
    void GetGains(SND_tdstReal *left, SND_tdstReal *right) override;
    SoundNode *GetOutputNode() override;
    void SetParams(const SoundPlayParams *params) override;
    void GetFadeState(SND_tdstFadeState *state) override;
    void SetFadeState(const SND_tdstFadeState *state) override;
    int32_t PrepareNext(const SoundPartDesc *description, SoundResource *resource) override;
    int32_t SwitchTo(const SoundPartDesc *description, SoundResource *resource) override;
    ~SilencePartSource() override;
    int32_t Build();

    SoundSilenceNode *m_pNode = nullptr;
};

class SoundStreamVoice : public SoundSource {
public:
    // 0 and the voice, or -1 (nothing left behind).
    static int32_t Create(const SoundPartDesc *description, const SND_tdstOutputFormat *format,
                          SoundResource *resource, const SoundPlayParams *params, SoundStreamVoice **voice);
    void Pause() override;
    void Resume() override;
    void SetPosition(SND_tdstReal seconds) override;
    void SetVolumeFade(SND_tdstReal duration, int32_t curve, SND_tdstReal target) override;
    void SetVolume(SND_tdstReal level) override;
    SND_tdstReal GetPosition() override;
    void GetGains(SND_tdstReal *left, SND_tdstReal *right) override;
    SoundNode *GetOutputNode() override;
    int32_t HasEnded() override;
    void SetParams(const SoundPlayParams *params) override;
    void SetTrackVolume(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void SetTrackFade(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel) override;
    void GetFadeState(SND_tdstFadeState *state) override;
    void SetFadeState(const SND_tdstFadeState *state) override;
    ~SoundStreamVoice() override;

    SoundPartDesc m_stAttack{}, m_stLoop{};
    SoundPartSource *m_pPartSource = nullptr;
    SoundOutputNode *m_pOutput = nullptr;
    int32_t m_lOutputToPart = -1;
    int32_t m_lPrepared = 0;
    int32_t m_lLooping = 0;
    SND_tdstReal m_rAttackDuration = 0;
    SoundPlayParams m_stParams{};

private:
    int32_t Start();
    static void OnNearEnd(void *context, int32_t);
    static void OnEndOfData(void *context, int32_t);
};

// The part description of a resource: a sample's or a multitrack's, none otherwise.
const SoundPartDesc *SND_fn_pstGetPartDescSnd(SoundResource *resource);
// The attack part (up to the loop start) and the loop part of a resource's
// description; for anything but a sample the attack is empty and the loop is
// the description as it is.
void SND_fn_vSplitAttackLoopSnd(const SoundResource *resource, const SoundPartDesc *description,
                                SoundPartDesc *attack, SoundPartDesc *loop);
// The part source for a resource kind (sample, silence, multitrack): 0 and
// the source, or -1 with nothing made.
int32_t SND_fn_lCreatePartSourceSnd(SoundPartSource **source, const SoundPartDesc *description,
                                    const SND_tdstOutputFormat *format, SoundResource *resource,
                                    const SoundPlayParams *params);
// A reader for the description: a disk stream when it is streamed, else memory. 0 and the reader, or -1.
int32_t SND_fn_lCreateReaderSnd(const SoundPartDesc *description, SoundResource *resource, SoundLeafNode **reader);
// The parameter conversion type software sources use (0 in renderer mode 1, 2 in mode 3).
int32_t SND_fn_lGetConversionTypeSnd();
