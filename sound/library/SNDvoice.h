// Sound voices: the 256 slots every played resource runs on. A play takes the
// first free slot and hands the work to the operations of the resource's kind
// (the tool interface for samples, multitracks and silences, the composites
// for sequences, switches, randoms, themes and multilayers, which play their
// parts through this same layer); every later operation on the handle goes
// through the kind's row of six operations. Handles are the slot index (-1
// none); a handle outside the slots acts as a free slot. Composites nest: a
// play more than SND_C_MaxPlayDepth deep is refused, so a composite that
// contains itself cannot exhaust the stack, and the queries over parts stop at
// the same depth. One that holds itself several times (or a looping sequence
// whose elements end at once) could still start plays without end inside one
// call: a call from outside (play, update, poll) starts at most
// SND_C_MaxPlaysPerCall plays and refuses the next with a report. Runs on the game thread under the sound lock of its callers.
#pragma once

#include "sound/library/SNDmaths.h"
#include "sound/library/SNDtool.h"

#include <cstdint>

union SoundResource;
struct SoundPlayParams;
struct SND_tdstLayerValues;

struct SND_tdhSndVoice {
    int32_t l_Slot;
    bool operator==(const SND_tdhSndVoice &) const = default;
};
constexpr SND_tdhSndVoice SND_C_NoVoice{-1};
constexpr int32_t SND_C_VoiceCount = 256;
constexpr uint32_t SND_C_VoiceMagic = 76555141;
constexpr int32_t SND_C_MaxPlayDepth = 8;
// Budgets of one call from outside the layer: plays it may start (a
// composite can hold itself several times, so its plays and the queries over
// its parts unfold as the fan-out to the power of the depth) and parts a
// query may visit.
constexpr int32_t SND_C_MaxPlaysPerCall = 256;
constexpr int32_t SND_C_MaxQueryParts = 256;

// What a kind's play answers: its playing state, or SND_C_NoKindVoice.
using SND_tdhKindVoice = void *;
inline void *const SND_C_NoKindVoice = reinterpret_cast<void *>(intptr_t(-1));

// One row of the kind operation table, in the table's order.
struct SND_tdstKindOps {
    void (*p_fn_Pause)(SND_tdhKindVoice voice);
    void (*p_fn_Resume)(SND_tdhKindVoice voice);
    int32_t (*p_fn_Update)(SND_tdhKindVoice voice, const SoundPlayParams *params, const SND_tdstLayerValues *values);
    void (*p_fn_Stop)(SND_tdhKindVoice voice);
    SND_tdstReal (*p_fn_GetPosition)(SND_tdhKindVoice voice);
    int32_t (*p_fn_IsPlaying)(SND_tdhKindVoice voice);
};
// The row of a kind; null for a kind without operations.
const SND_tdstKindOps *SND_fn_pstGetKindOpsSnd(int32_t kind);

struct SND_tdstSndVoice {
    int32_t l_Free;
    int32_t l_Active;
    int32_t l_Pending;
    int32_t l_Transition;
    uint32_t ul_Magic;
    SND_tdhKindVoice h_Kind;
    SoundResource *p_Resource;
    int32_t l_Paused;
};
// The slot of a handle; null outside the slots.
SND_tdstSndVoice *SND_fn_pstGetVoiceSnd(SND_tdhSndVoice voice);

SND_tdhSndVoice SND_fn_lPlayResSnd(SoundResource *resource, int32_t channel, const SoundPlayParams *params,
                                   int32_t extra, const SND_tdstLayerValues *values);
int32_t SND_fn_bUpdateVoiceSnd(SND_tdhSndVoice voice, const SoundPlayParams *params, const SND_tdstLayerValues *values);
int32_t SND_fn_bIsVoicePlayingSnd(SND_tdhSndVoice voice);
void SND_fn_vStopVoiceSnd(SND_tdhSndVoice voice);
void SND_fn_vPauseVoiceSnd(SND_tdhSndVoice voice);
void SND_fn_vResumeVoiceSnd(SND_tdhSndVoice voice);
SND_tdstReal SND_fn_rGetVoicePositionSnd(SND_tdhSndVoice voice);

SND_tdhSndVoice SND_fn_lPlayTransitionResSnd(SoundResource *first, SoundResource *next, const SoundPlayParams *params,
                                             int32_t a, int32_t b);
int32_t SND_fn_bSetNextTransitionSnd(SND_tdhSndVoice voice, SoundResource *next);
int32_t SND_fn_bUpdateTransitionVoiceSnd(SND_tdhSndVoice voice, const SoundPlayParams *params);
void SND_fn_vStopTransitionVoiceSnd(SND_tdhSndVoice voice);
void SND_fn_vPauseTransitionVoiceSnd(SND_tdhSndVoice voice);
void SND_fn_vResumeTransitionVoiceSnd(SND_tdhSndVoice voice);
SND_tdstReal SND_fn_rGetTransitionVoicePositionSnd(SND_tdhSndVoice voice);

// Library start and stop: slots freed, tool and renderer started (its result
// answered), default roll-off handed over, theme manager made, sequences emptied.
int32_t SND_fn_vInitResourceLayerSnd(const void *start);
void SND_fn_vDesInitResourceLayerSnd();
int32_t SND_fn_bIsResourceLayerStartedSnd();

// Thin forwarders: the value is stored in the 3D maths, then handed to the renderer.
void SND_fn_vSetDopplerFactorResSnd(SND_tdstReal factor);
void SND_fn_vSetDefaultRollOffResSnd(const RollOffParams *rollOff);

