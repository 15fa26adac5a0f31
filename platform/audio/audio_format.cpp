/*
 * Decides by range checks alone, without asking a device; a rate of 0 is refused by both tests.
 */
#include "platform/audio/audio_format.h"

namespace plat::audio {

bool PlaysFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
    return rate > 0 && (channels == 1 || channels == 2) && (bits == 8 || bits == 16);
}

} // namespace plat::audio

namespace plat::audio {

bool DeviceTakesRate(uint32_t rate) { return rate >= 8000 && rate <= 192000; }

} // namespace plat::audio
