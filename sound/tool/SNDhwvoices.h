// The hardware voice list: every voice the device plays, ordered by priority,
// loudness and age, of which only as many sound as the audible budget and the
// group limits allow. The others are virtual (listed without a device
// handle): a looping sample starts again when it fits, any other is dead and
// reports that it no longer plays at its owner's next poll. The list is held by
// the sound manager and runs under the tool lock.
#pragma once

#include "sound/library/SNDparams.h"
#include "sound/library/SNDres.h"

#include <cstdint>

// The device's operations: start answers a handle or -1; group-of may be null.
struct SND_tdstHwVoiceOps {
    int32_t (*p_fn_Start)(SoundResource *resource, const SoundPlayParams *params, int32_t priority);
    int32_t (*p_fn_Update)(int32_t handle, const SoundPlayParams *params);
    void (*p_fn_Pause)(int32_t handle);
    void (*p_fn_Resume)(int32_t handle);
    void (*p_fn_Stop)(int32_t handle);
    SND_tdstReal (*p_fn_GetPosition)(int32_t handle);
    int32_t (*p_fn_IsPlaying)(int32_t handle);
    int32_t (*p_fn_GroupOf)(SoundResource *resource);
};

struct SND_tdstHwVoiceList;
struct SND_tdstHwVoice {
    int32_t l_Cost;
    int32_t l_Handle; // -1 while virtual
    SND_tdstReal r_Loudness;
    int32_t l_Priority;
    int32_t l_Age;
    SoundResource *p_Resource;
    SoundPlayParams st_Params;
    int32_t l_Group;
    int32_t l_Paused;
    int32_t l_Dead;
    SND_tdstHwVoice *p_Next, *p_Previous;
    SND_tdstHwVoiceList *p_List;
};

struct SND_tdstHwGroup {
    uint32_t ul_Limit;
    uint32_t ul_Used;
};

struct SND_tdstHwVoiceList {
    int32_t l_Initialised;
    SND_tdstHwVoice *p_Head, *p_Tail;
    int32_t l_Count;
    int32_t l_AgeCounter;
    uint32_t ul_Budget;
    SND_tdstHwVoiceOps st_Ops;
    SND_tdstHwGroup *p_Groups;
    int32_t l_GroupCount;
};

constexpr int32_t SND_C_AgeWrap = 268435456, SND_C_AgeHalf = 134217728;
constexpr SND_tdstReal SND_C_AudibleFloor = -3145728; // -48 dB

// 0 when one of the seven mandatory operations is missing or the groups cannot be made.
int32_t SND_fn_bSetHwVoiceOpsSnd(SND_tdstHwVoiceList *list, const SND_tdstHwVoiceOps *ops, uint32_t budget,
                                 const uint32_t *limits, int32_t count);
// Refused (0) while the list holds any voice.
int32_t SND_fn_bResetHwGroupLimitsSnd(SND_tdstHwVoiceList *list, uint32_t budget, const uint32_t *limits, int32_t count);
// The record, or null (none) when the voice could not be listed or died at once.
SND_tdstHwVoice *SND_fn_pstAddHwVoiceSnd(SND_tdstHwVoiceList *list, int32_t priority, SoundResource *resource,
                                         const SoundPlayParams *params);
int32_t SND_fn_bUpdateHwVoiceSnd(SND_tdstHwVoice *voice, const SoundPlayParams *params);
int32_t SND_fn_bIsHwVoicePlayingSnd(SND_tdstHwVoice *voice);
void SND_fn_vStopHwVoiceSnd(SND_tdstHwVoice *voice);
void SND_fn_vPauseHwVoiceSnd(SND_tdstHwVoice *voice);
int32_t SND_fn_lResumeHwVoiceSnd(SND_tdstHwVoice *voice); // -1 without a handle
SND_tdstReal SND_fn_rGetHwVoicePositionSnd(const SND_tdstHwVoice *voice);
void SND_fn_vFreeHwVoiceSnd(SND_tdstHwVoice *voice);
void SND_fn_vUpdateAudibleVoicesSnd(SND_tdstHwVoiceList *list);
// Frees every record and the groups (the manager's destruction).
void SND_fn_vFreeHwVoiceListSnd(SND_tdstHwVoiceList *list);
