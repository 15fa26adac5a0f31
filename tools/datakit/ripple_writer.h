// Stored payload of the ripple-texture modifier (17).
#pragma once

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// An unread word, the mask switch, and with a mask its row counts (R, then R
// bytes) and column numbers (N, then N bytes): 8 bytes, 16 + R + N with a mask.
struct RippleMask {
    std::vector<uint8_t> rows;    // masked cells per row
    std::vector<uint8_t> columns; // their columns, row after row
};
PayloadWriter RippleTexturePayload(const RippleMask *mask = nullptr, ByteOrder order = ByteOrder::Little);

} // namespace datakit
