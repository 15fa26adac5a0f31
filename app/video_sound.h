// A movie's sound on an audio device: the chosen track's decoded audio
// (16-bit stereo at the device's rate, already at the movie's volume) is
// written into a streaming ring ahead of the device's write cursor. Whatever
// lies beyond what was written is kept silent, so a pause or a late decode is
// heard as a gap, never as the ring's old audio again.
//
// The decoding thread hands audio over with VIDEO_SoundTake; VIDEO_SoundService
// writes it and must run more often than the device's queue lasts (40 ms).
#pragma once

#include "platform/audio/audio_device.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::video {
struct Movie;
}

struct VIDEO_SoundStream {
    plat::audio::Device *device = nullptr;
    std::unique_ptr<plat::audio::Buffer> ring;
    std::mutex lock;              // guards pending
    std::vector<int16_t> pending; // stereo samples not yet in the ring
    std::atomic<bool> paused{false};
    uint32_t lastWriteCursor = 0; // the device's write cursor at the last service
    uint32_t next = 0;            // ring offset of the next byte to write
    uint32_t ahead = 0;           // bytes written ahead of the write cursor
    std::atomic<bool> playing{false}; // audio waits to be heard: pending, or ahead of the cursor
};

// Selects the movie's track at the device's rate and volume and starts the
// ring playing; false (and nothing open) when the movie has no audio or the
// device takes no ring.
bool VIDEO_SoundOpen(VIDEO_SoundStream &stream, plat::audio::Device *device, plat::video::Movie *movie, int track,
                     float volume);
// Decoding thread: moves the audio the movie decoded so far into the stream.
void VIDEO_SoundTake(VIDEO_SoundStream &stream, plat::video::Movie *movie);
// While paused the stream keeps its audio and the device hears silence.
void VIDEO_SoundPause(VIDEO_SoundStream &stream, bool paused);
void VIDEO_SoundService(VIDEO_SoundStream &stream);
// True while audio taken from the movie has not yet gone to the device.
bool VIDEO_SoundPlaying(const VIDEO_SoundStream &stream);
void VIDEO_SoundClose(VIDEO_SoundStream &stream);
