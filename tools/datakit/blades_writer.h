// Stored payloads of the blades modifier (type 23), versions 0 to 7.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct BladeListEntry {
    MATH_tdst_Vector base, direction;
};

struct BladeSkinEntry {
    MATH_tdst_Vector position;
    uint8_t bones[4], weights[4];
};

struct BladesSettings {
    uint32_t version = 7, flags = 0, kind = 0;
    // Kinds 0, 2, 5: columns and rows; kind 1: seed and count.
    uint32_t a = 1, b = 1;
    std::vector<BladeListEntry> list; // kind 3
    // Kind 4: the signed value, the reference object, reference flags and bone number.
    int16_t value = 0;
    uint32_t referenceKey = 0xFFFFFFFFu;
    uint16_t referenceFlags = 0, bone = 0;
    std::vector<BladeSkinEntry> entries; // versions below 7 store one skipped word each
    // Length, width, jitter and shade values in their stored order.
    float params[13] = {1.0f, 0, 0, 0.1f, 0, 0, 0, 0, 0, 0, 1.0f, 0, 0};
    uint32_t colours[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0};
    uint32_t materialKey = 0xFFFFFFFFu;
    uint32_t id = 0;
};
// The list or entry count is written as stored unless count overrides it (a damaged payload).
PayloadWriter BladesPayload(const BladesSettings &settings, ByteOrder order = ByteOrder::Little, bool speedMode = false,
                            int64_t count = -1);

} // namespace datakit
