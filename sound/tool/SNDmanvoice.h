// Manager voices: the sound manager's record of one sample, multitrack or
// silence that the tool interface plays. A software voice is played by the
// library's mixer through a source; a hardware voice is a record of the
// hardware voice list. Runs under the tool lock.
#pragma once

#include "sound/library/SNDtool.h"
#include "sound/tool/SNDhwvoices.h"

// Source kinds.
constexpr int32_t SND_C_MemorySource = 0, SND_C_StreamVoice = 1, SND_C_TransitionSource = 2;

struct SND_tdst_ManagerVoice {
    int32_t l_SourceKind;
    int32_t l_Software;
    int32_t l_Started;               // software voices
    SND_tdstHwVoice *p_Hardware;     // hardware voices; null for none
    int32_t l_Paused;
    int32_t l_Word;                  // a sample's reverb flag, a multitrack's word 36
    void *p_Source;
    int32_t l_Key;                   // mixer connection, -1 when not attached
    SND_tdst_ManagerVoice *p_Next, *p_Previous;
};

class SoundMixer;
class SoundResampler;

// The sound manager: the hardware voice list with the operation set it
// calls, the mixer and the master resampler connected to the renderer, the
// output format, and the manager voices.
struct SND_tdstSoundManager {
    SND_tdstHwVoiceList st_Hardware;
    SND_tdstHwVoiceOps st_Ops;
    int32_t l_RendererConnection;
    SoundMixer *p_Mixer;
    SoundResampler *p_MasterResampler;
    uint32_t ul_OutputRate;
    SND_tdstOutputFormat st_Format;
    SND_tdst_ManagerVoice *p_Head, *p_Tail;
    int32_t l_Count;
};

SND_tdst_ManagerVoice *SND_fn_pstAllocManagerVoiceSnd(SND_tdstSoundManager *manager, int32_t software, int32_t kind,
                                                      const SoundResource *resource);
void SND_fn_vFreeManagerVoiceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
// The voice, or SND_C_NoToolVoice.
SND_tdhToolVoice SND_fn_hManagerVoicePlaySnd(SND_tdstSoundManager *manager, SoundResource *resource,
                                             const SoundPlayParams *params, int32_t priority, int32_t extra);
int32_t SND_fn_bManagerVoiceIsPlayingSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
int32_t SND_fn_bManagerVoiceUpdateSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                      const SoundPlayParams *params);
int32_t SND_fn_bManagerVoiceTransitionUpdateSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                                const SoundPlayParams *params);
void SND_fn_vManagerVoiceTransitionStopSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
// The "no micro" warning is given once per run of the library: its start re-arms it.
void SND_fn_vRearmNoMicroWarningSnd();

// Manager voice pause, resume, position (-1.0 for none) and stop (the voice is freed).
void SND_fn_vManagerVoicePauseSnd(SND_tdst_ManagerVoice *voice);
void SND_fn_vManagerVoiceResumeSnd(SND_tdst_ManagerVoice *voice);
SND_tdstReal SND_fn_rManagerVoicePositionSnd(SND_tdst_ManagerVoice *voice);
void SND_fn_vManagerVoiceStopSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
// 1 when the voice's source is connected to the mixer.
int32_t SND_fn_bAttachSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
// A transition play: the voice, or SND_C_NoToolVoice (a resource the device plays is refused).
SND_tdhToolVoice SND_fn_hTransitionPlaySnd(SND_tdstSoundManager *manager, SoundResource *first, SoundResource *next,
                                          const SoundPlayParams *params, int32_t context);
int32_t SND_fn_bTransitionSetNextSnd(SND_tdst_ManagerVoice *voice, SoundResource *resource);
// To every software source (the tool interface keeps the level as the channel's value first).
void SND_fn_vBroadcastTrackVolumeSnd(SND_tdstSoundManager *manager, SND_tdstReal level, SND_tdstReal duration,
                                     int32_t curve, int32_t track, int32_t channel);
void SND_fn_vBroadcastTrackFadeSnd(SND_tdstSoundManager *manager, SND_tdstReal level, SND_tdstReal duration,
                                   int32_t curve, int32_t track, int32_t channel);

// The manager's software sources (mixing graph).
int32_t SND_fn_bCreateSoftwareSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                        SoundResource *resource, const SoundPlayParams *params, int32_t extra);
int32_t SND_fn_bIsSourcePlayingSnd(void *source);
int32_t SND_fn_bSetSourceParamsSnd(void *source, const SoundPlayParams *params);
void SND_fn_vDetachSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
void SND_fn_vDestroySourceSnd(SND_tdst_ManagerVoice *voice);
// The user context a transition source queues its notifications with.
int32_t SND_fn_lGetTransitionContextSnd(void *source);
