// The renderer's hardware voices: the two operation sets the hardware voice
// lists call (the manager set, whose handles may route through a resource's
// own list when it has an instance limit, and the direct set), the pan table,
// the force-software flag and the 3D algorithm. Handles are slots of typed
// handle tables, never addresses.
#pragma once

#include "sound/tool/RDrenderer.h"
#include "sound/tool/SNDhwvoices.h"

extern const SND_tdstHwVoiceOps RD_gst_ManagerVoiceOps;
extern const SND_tdstHwVoiceOps RD_gst_DirectVoiceOps;

// DirectSound pan units of a pan byte (0 left, 64 centre, 128 right).
int32_t RD_fn_lPanOf(uint8_t pan);
void RD_fn_vSetForceSoftware(int32_t on);
int32_t RD_fn_lGetForceSoftware();
// 0 full head-related filtering, 1 light, 2 none (the start); others change nothing.
void RD_fn_vSet3DAlgorithm(int32_t algorithm);
int32_t RD_fn_lGet3DAlgorithm();

// The voice behind a direct handle (null for none).
RD_tdstVoice *RD_fn_pGetVoice(int32_t handle);
// Frees every voice and handle, then every cached pair (the renderer's end).
void RD_fn_vFreeVoicesAndCache(RDSound3D *renderer);
// Destroys a pair's buffers and the pair.
void RD_fn_vDestroyBufferPair(RD_tdstBufferPair *pair);
// The parameters made ready for the device: a multi-channel sample with a
// position takes its pitch, volume and (when allowed) pan from the stereo
// conversion; the resource's volume offset is added, down to -96 dB.
SoundPlayParams RD_fn_stPreprocessParams(const SND_tdstSampleRecord *record, const SoundPlayParams &params);
