// The movie's sound on the sound renderer's device, or on a device of the
// movies' own when the game runs without sound. A service thread keeps the
// stream's ring filled every 10 ms, whichever thread steps the movie.
#include "app/video_env.h"
#include "app/video_sound.h"
#include "sound/sound_interface.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace {

constexpr uint32_t kOwnDeviceRate = 44100;

struct MovieSound {
    VIDEO_SoundStream stream;
    std::unique_ptr<plat::audio::Device> ownDevice;
    std::thread service;
    std::atomic<bool> running{false};
};
MovieSound g_sound;

void ServiceLoop() {
    while (g_sound.running) {
        VIDEO_SoundService(g_sound.stream);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    plat::audio::Device::LeaveThread();
}

} // namespace

void VIDEOENV_StartSound(plat::video::Movie *movie, int track, float volume) {
    VIDEOENV_StopSound();
    auto *device = static_cast<plat::audio::Device *>(SNDITF_GetOutputDevice());
    if (!device) {
        if (plat::audio::Device::Open(&g_sound.ownDevice, false, kOwnDeviceRate) != plat::audio::DS_OK) return;
        device = g_sound.ownDevice.get();
    }
    const bool opened = VIDEO_SoundOpen(g_sound.stream, device, movie, track, volume);
    // The stepping thread (the movie thread may end next) keeps no audio context.
    plat::audio::Device::LeaveThread();
    if (!opened) {
        g_sound.ownDevice.reset();
        return;
    }
    g_sound.running = true;
    g_sound.service = std::thread(ServiceLoop);
}

void VIDEOENV_FeedSound(plat::video::Movie *movie, bool paused) {
    VIDEO_SoundPause(g_sound.stream, paused);
    if (!paused) VIDEO_SoundTake(g_sound.stream, movie);
}

bool VIDEOENV_SoundPlaying() { return VIDEO_SoundPlaying(g_sound.stream); }

void VIDEOENV_StopSound() {
    g_sound.running = false;
    if (g_sound.service.joinable()) g_sound.service.join();
    VIDEO_SoundClose(g_sound.stream);
    g_sound.ownDevice.reset();
    plat::audio::Device::LeaveThread();
}
