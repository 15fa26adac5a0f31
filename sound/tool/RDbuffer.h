// The wrapper around one device buffer that the renderer makes for a sample:
// its 3D flag, its current 3D mode and the sample's reverb flag (set: the
// buffer sends to the listener reverb's room).
#pragma once

#include "platform/audio/audio_device.h"

#include <memory>

struct RD_tdstBuffer {
    int32_t l_3D;     // nonzero for a 3D buffer
    int32_t l_3DMode; // 1 normal, 0 disabled
    int32_t l_Reverb;
    int32_t l_ReverbSend; // a 3D buffer on a device with reverb
    plat::audio::Buffer *p_Buffer;

    // Takes the buffer; a 3D buffer starts in normal mode. 0 (nothing kept) on failure.
    int32_t Init(std::unique_ptr<plat::audio::Buffer> buffer, int32_t is3D, int32_t reverbSupported);
    void Release();
    // Nothing when the mode does not change.
    void Set3DMode(int32_t normal);
    // The forwards: DSERR_INVALIDCALL without a buffer.
    plat::audio::Result Play(uint32_t priority, uint32_t flags);
    plat::audio::Result SetPan(int32_t pan);
    plat::audio::Result SetVolume(int32_t volume);
    plat::audio::Result SetFrequency(uint32_t rate);
    plat::audio::Result SetCurrentPosition(uint32_t position);
    plat::audio::Result GetCurrentPosition(uint32_t *play, uint32_t *write);
    plat::audio::Result Stop();
    plat::audio::Result AcquireResources(uint32_t flags);
    plat::audio::Result GetStatus(uint32_t *status);
    // The room (0 with the reverb flag, -10000 without); 1 without a reverb send.
    int32_t SetReverbRoom();
};
