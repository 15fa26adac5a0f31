// The demo's sound data, on the main sound disk under the master directory
// "sound/": the project "gamesnd" (a bank project) whose bank sets named after
// the start map's and the front-end map's world lists ("0x0b015cea",
// "0x0e00016c", which the game loads as it enters the map) both hold the one
// bank "demo", so the music goes on into the front end. The bank holds the music event
// (a theme of two streamed multitrack parts, each of two tracks of one tone,
// looping back to its first part) and the effect event (a 1 kHz sample in
// memory). Neither event is positional. The root script plays them
// (logic/demo/demo_scripts.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/datakit/packwriter.h"

namespace mkdemo {

constexpr uint32_t kDemoSoundRate = 44100;
// The tones (Hz) of each music part's two tracks, and of the effect.
constexpr double kDemoMusicTones[2][2] = {{330.0, 495.0}, {392.0, 588.0}};
constexpr double kDemoEffectTone = 1000.0;
constexpr double kDemoMusicPartSeconds = 2.0;
constexpr double kDemoEffectSeconds = 0.5;
// Peak of each music track and of the effect (full scale 1.0).
constexpr double kDemoMusicAmplitude = 0.25, kDemoEffectAmplitude = 0.5;

// The files of the main sound disk, named as the sound library looks them up.
std::vector<datakit::PackFileEntry> DemoSoundFiles();

} // namespace mkdemo
