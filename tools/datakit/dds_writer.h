// Writer of DDS files as the image decoder reads them: the 128-byte header
// (magic, surface description with its pixel format) and the data as given.
// The format is either a four-character code ("DXT1", "DXT3", "DXT5") or an
// uncompressed bit count with its channel masks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct DdsFormat {
    std::string fourCc;    // empty: uncompressed
    uint32_t bits = 32;    // uncompressed: 24 or 32
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}; // red, green, blue, alpha
};

std::vector<uint8_t> WriteDds(uint32_t width, uint32_t height, const DdsFormat &format, const std::vector<uint8_t> &data);

} // namespace datakit
