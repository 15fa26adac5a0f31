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

// The manager's voices and its hardware voice list.
struct SND_tdstSoundManager {
    SND_tdstHwVoiceList st_Hardware;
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

// The manager's software sources (mixing graph).
int32_t SND_fn_bCreateSoftwareSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice,
                                        SoundResource *resource, const SoundPlayParams *params, int32_t extra);
int32_t SND_fn_bIsSourcePlayingSnd(void *source);
int32_t SND_fn_bSetSourceParamsSnd(void *source, const SoundPlayParams *params);
void SND_fn_vDetachSourceSnd(SND_tdstSoundManager *manager, SND_tdst_ManagerVoice *voice);
void SND_fn_vDestroySourceSnd(SND_tdst_ManagerVoice *voice);
// The user context a transition source queues its notifications with.
int32_t SND_fn_lGetTransitionContextSnd(void *source);
