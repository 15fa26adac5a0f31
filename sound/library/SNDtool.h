// The tool interface: the one door between the library core (game thread,
// sound lock) and the tool layer below it (sound manager, renderer, mixer;
// also run by the renderer's tick). Every locked function takes the tool lock,
// records its call site, forwards to the sound manager when one exists, and
// releases the lock; without a manager it answers its neutral value. The
// unlocked resource functions are called by the resource layer under the
// sound lock and reach the current renderer. The sound manager and the
// renderer of the tool layer are installed; tests may put other operation
// tables in their place.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDrecords.h"

#include <cstdint>

struct SND_tdst_ManagerVoice;
using SND_tdhToolVoice = SND_tdst_ManagerVoice *;
inline SND_tdst_ManagerVoice *const SND_C_NoToolVoice = reinterpret_cast<SND_tdst_ManagerVoice *>(intptr_t(-1));

struct SND_tdst_Microphone;
using SND_tdhMicrophone = SND_tdst_Microphone *;
inline SND_tdst_Microphone *const SND_C_NoMicrophone = reinterpret_cast<SND_tdst_Microphone *>(intptr_t(-1));

struct SoundPlayParams;
struct RollOffParams;
struct SND_tdstListener;

// Output format: tag 1 PCM, 2 an encoded byte stream.
struct SND_tdstOutputFormat {
    uint32_t ul_Tag;
    uint16_t uw_Bits;
    uint16_t uw_Channels;
    uint32_t ul_Rate;
};

using SND_tdpfn_TransitionNotify = void (*)(int32_t context);

// What the tool functions call of the sound manager.
struct SND_tdstSoundManagerOps {
    int32_t (*p_fn_Create)(const SND_tdstOutputFormat *format, const void *start); // 1 when made
    void (*p_fn_Destroy)();
    int32_t (*p_fn_SetRendererMode)(int32_t mode);
    SND_tdhToolVoice (*p_fn_Play)(void *resource, const SoundPlayParams *params, int32_t extra);
    void (*p_fn_Pause)(SND_tdhToolVoice voice);
    void (*p_fn_Resume)(SND_tdhToolVoice voice);
    void (*p_fn_Stop)(SND_tdhToolVoice voice);
    int32_t (*p_fn_IsPlaying)(SND_tdhToolVoice voice);
    int32_t (*p_fn_Update)(SND_tdhToolVoice voice, const SoundPlayParams *params);
    SND_tdstReal (*p_fn_GetPosition)(SND_tdhToolVoice voice);
    bool (*p_fn_HasRenderer)();
    void (*p_fn_SetDistanceDefaults)(const RollOffParams *rollOff);
    void (*p_fn_SetDopplerFactor)(SND_tdstReal factor);
    int32_t (*p_fn_SetEnvironmentBlock)(const void *block);
    void (*p_fn_SetReverbEffect)(int32_t id);
    void (*p_fn_ActivateListener)(SND_tdhMicrophone microphone, const SND_tdstListener *listener);
    void (*p_fn_SetListener)(SND_tdhMicrophone microphone, const SND_tdstListener *listener);
    void (*p_fn_DeactivateListener)(SND_tdhMicrophone microphone);
    void (*p_fn_FrameUpdate)();
    void (*p_fn_SetTransitionNotifications)(SND_tdpfn_TransitionNotify partNeeded, SND_tdpfn_TransitionNotify partSwitched);
    SND_tdhToolVoice (*p_fn_TransitionPlay)(void *first, void *next, const SoundPlayParams *params, int32_t a, int32_t b);
    int32_t (*p_fn_TransitionUpdate)(SND_tdhToolVoice voice, const SoundPlayParams *params);
    SND_tdstReal (*p_fn_TransitionPosition)(SND_tdhToolVoice voice);
    int32_t (*p_fn_TransitionSetNext)(SND_tdhToolVoice voice, void *resource);
    void (*p_fn_TransitionStop)(SND_tdhToolVoice voice);
    void (*p_fn_TransitionPause)(SND_tdhToolVoice voice);
    void (*p_fn_TransitionResume)(SND_tdhToolVoice voice);
    void (*p_fn_SetTrackFade)(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
    void (*p_fn_SetTrackVolume)(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
    int32_t (*p_fn_ProjectLoaded)();
    void (*p_fn_ProjectUnloaded)();
};

// What the unlocked resource functions call of the current renderer.
struct SND_tdstRendererOps {
    int32_t (*p_fn_StartResourcePreparation)(SND_tdstSampleRecord *record, const void *stored);
    int32_t (*p_fn_PollResourcePreparation)(SND_tdstSampleRecord *record);
    int32_t (*p_fn_FillResourceInfo)(SND_tdstSampleRecord *record, const void *stored);
    void (*p_fn_ReleaseResource)(SND_tdstSampleRecord *record, int32_t flags);
};

// Null: the tool layer's own. The manager exists from a successful SND_fn_bInitTool to SND_fn_vDesInitTool.
void SND_SetSoundManagerOps(const SND_tdstSoundManagerOps *ops);
void SND_SetRendererOps(const SND_tdstRendererOps *ops);

// Locked tool functions.
int32_t SND_fn_bInitTool(const void *start);
void SND_fn_vDesInitTool();
int32_t SND_fn_lSetRendererModeTool(int32_t mode);
SND_tdhToolVoice SND_fn_hPlayTool(void *resource, const SoundPlayParams *params, int32_t extra);
// The voice operations of the three kinds the tool plays (sample, multitrack, silence), in the
// order of the kind operation table.
struct SND_tdstToolVoiceOps {
    void (*p_fn_Pause)(SND_tdhToolVoice voice);
    void (*p_fn_Resume)(SND_tdhToolVoice voice);
    int32_t (*p_fn_Update)(SND_tdhToolVoice voice, const SoundPlayParams *params);
    void (*p_fn_Stop)(SND_tdhToolVoice voice);
    SND_tdstReal (*p_fn_GetPosition)(SND_tdhToolVoice voice);
    int32_t (*p_fn_IsPlaying)(SND_tdhToolVoice voice);
};
extern const SND_tdstToolVoiceOps SND_gst_ToolVoiceOps;
void SND_fn_vSetDefaultRollOffTool(const RollOffParams *rollOff);
void SND_fn_vSetDopplerFactorTool(SND_tdstReal factor);
int32_t SND_fn_bSetEnvironmentBlockTool(const void *block);
void SND_fn_vSetReverbEffectTool(int32_t id);
SND_tdhMicrophone SND_fn_hCreateMicroTool(const SND_tdstListener *listener);
void SND_fn_vChangeMicroTool(SND_tdhMicrophone microphone, const SND_tdstListener *listener);
void SND_fn_vDeleteMicroTool(SND_tdhMicrophone microphone);
SND_tdstReal SND_fn_rGetSampleDurationTool(const SND_tdstSampleRecord *record);
void SND_fn_vSynchroTool();
void SND_fn_vSetTransitionNotificationsTool(SND_tdpfn_TransitionNotify partNeeded, SND_tdpfn_TransitionNotify partSwitched);
SND_tdhToolVoice SND_fn_hTransitionPlayTool(void *first, void *next, const SoundPlayParams *params, int32_t a, int32_t b);
int32_t SND_fn_bTransitionUpdateTool(SND_tdhToolVoice voice, const SoundPlayParams *params);
SND_tdstReal SND_fn_rTransitionPositionTool(SND_tdhToolVoice voice);
int32_t SND_fn_bTransitionSetNextTool(SND_tdhToolVoice voice, void *resource);
void SND_fn_vTransitionStopTool(SND_tdhToolVoice voice);
void SND_fn_vTransitionPauseTool(SND_tdhToolVoice voice);
void SND_fn_vTransitionResumeTool(SND_tdhToolVoice voice);
void SND_fn_vSetTrackFadeTool(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
void SND_fn_vSetTrackVolumeTool(SND_tdstReal level, SND_tdstReal duration, int32_t curve, int32_t track, int32_t channel);
int32_t SND_fn_bProjectLoadedTool();
void SND_fn_vProjectUnloadedTool();

// Unlocked resource functions.
int32_t SND_fn_bStartResourcePreparationTool(SND_tdstSampleRecord *record, const void *stored);
int32_t SND_fn_bPollResourcePreparationTool(SND_tdstSampleRecord *record);
int32_t SND_fn_bFillSampleRecordTool(SND_tdstSampleRecord *record, const void *stored);
// From the stored record (its size given) and the bank's data block; 0 when the
// stored record is short or the track records lie outside the data block.
int32_t SND_fn_bFillMultiTrackRecordTool(SND_tdstMultiTrackRecord *record, const void *stored, uint32_t storedSize,
                                         const uint8_t *data, uint32_t dataSize);
int32_t SND_fn_bFillSilenceRecordTool(SND_tdstSilenceRecord *record, const void *stored, uint32_t storedSize);
void SND_fn_vReleaseRecordTool(SND_tdstResourceHeader *record);
// ORs the renderer flags into *flags: 1 streamed and mixed in software (a sample) or streamed (a
// multitrack), 2 streamed and played by the device, 4 in memory, SND_C_RendererFlagNotLoaded.
constexpr uint32_t SND_C_RendererFlagNotLoaded = 80000000; // not loaded, or a kind without flags
void SND_fn_vGetRendererFlagsTool(const SND_tdstResourceHeader *record, uint32_t *flags);
int32_t SND_fn_lGetLengthClassTool(const SND_tdstResourceHeader *record);
int32_t SND_fn_lGetChannelCountTool(const SND_tdstResourceHeader *record);
int32_t SND_fn_lGetVoiceCostTool(const SND_tdstResourceHeader *record);
// The streamed test of a stored record (bank and map loaders).
int32_t SND_fn_bIsStoredStreamedTool(const void *stored, uint32_t storedSize);
int32_t SND_fn_bIsSampleLoopingTool(const SND_tdstSampleRecord *record);
int32_t SND_fn_lGetMultiTrackChannelTool(const SND_tdstMultiTrackRecord *record);
SND_tdstReal SND_fn_rGetMultiTrackDurationTool(const SND_tdstMultiTrackRecord *record);
int32_t SND_fn_bIsSoftwareMixedTool(const SND_tdstResourceHeader *record);

// Tool state: stream limits, the reverb effect table, the multitrack channel list.
struct SND_tdstMttChannel {
    int32_t l_Id;
    char sz_Name[256];
    SND_tdstReal *p_Values;
    int32_t l_ValueCount;
};
// A channel of the project as stored: the name, then the id (260 bytes).
struct SND_tdstMttChannelSource {
    char sz_Name[256];
    int32_t l_Id;
};
void SND_fn_vInitToolState();
void SND_fn_vFreeToolState();
void SND_fn_vSetMaxStreamsTool(int32_t count);
int32_t SND_fn_lGetMaxStreamsTool();
void SND_fn_vSetStreamReadAheadTool(SND_tdstReal seconds);
SND_tdstReal SND_fn_rGetStreamReadAheadTool();
// The project's reverb effects: records of 236 bytes keyed by their first word (the table is copied).
void SND_fn_vSetReverbEffectsTool(const void *effects, int32_t count);
const void *SND_fn_pGetReverbEffectTool(int32_t id);
void SND_fn_vSetMttChannelListTool(const SND_tdstMttChannelSource *channels, int32_t count);
SND_tdstMttChannel *SND_fn_pstFindMttChannelTool(int32_t id);
int32_t SND_fn_lGetMttChannelCountTool();
void SND_fn_vSetMttChannelValueTool(SND_tdstReal level, int32_t track, int32_t channel);
void SND_fn_vClearMttChannelValuesTool(SND_tdstMttChannel *channel);
void SND_fn_vFreeMttChannelValuesTool(SND_tdstMttChannel *channel);
