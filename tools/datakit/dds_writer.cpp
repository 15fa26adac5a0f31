/*
 * Builds a DDS image by filling fixed offsets of a zeroed 128-byte header, so fields not set stay
 * zero, and copying the data behind it without checking its size against the dimensions.
 */
#include "tools/datakit/dds_writer.h"

#include <algorithm>
#include <cstring>

namespace datakit {
namespace {

// Overwrites in place, so the buffer must already reach at + 4.
void PutWord(std::vector<uint8_t> &out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> WriteDds(uint32_t width, uint32_t height, const DdsFormat &format, const std::vector<uint8_t> &data) {
    std::vector<uint8_t> out(128 + data.size(), 0);
    std::memcpy(out.data(), "DDS ", 4);
    PutWord(out, 4, 124);
    PutWord(out, 8, 0x1 | 0x2 | 0x4 | 0x1000); // caps, height, width, pixel format
    PutWord(out, 12, height);
    PutWord(out, 16, width);
    PutWord(out, 76, 32);
    if (!format.fourCc.empty()) {
        PutWord(out, 80, 0x4);
        std::memcpy(&out[84], format.fourCc.data(), std::min<size_t>(4, format.fourCc.size()));
    } else {
        // Alpha is flagged only for a non-zero alpha mask: 0x41 with the default masks, 0x40
        // without.
        PutWord(out, 80, 0x40 | (format.masks[3] ? 0x1 : 0));
        PutWord(out, 88, format.bits);
        for (int i = 0; i < 4; ++i) PutWord(out, 92 + 4 * i, format.masks[i]);
    }
    PutWord(out, 108, 0x1000); // texture
    if (!data.empty()) std::memcpy(&out[128], data.data(), data.size());
    return out;
}

} // namespace datakit
