// Output formats the audio device plays. OpenAL Soft converts every 8-bit and
// 16-bit mono or stereo PCM stream at any rate to the device's own format, so
// these are all playable.
#pragma once

#include <cstdint>

namespace plat::audio {

bool PlaysFormat(uint32_t rate, uint16_t channels, uint16_t bits);

} // namespace plat::audio

namespace plat::audio {

// Output rates the device opens at (OpenAL Soft's range, 8 to 192 kHz).
bool DeviceTakesRate(uint32_t rate);

} // namespace plat::audio
