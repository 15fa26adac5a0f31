// Stored payloads of rope-bridge modifiers (type 29).
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct BridgeBindingEntry {
    uint8_t segment = 0;
    float fraction = 0.0f;
};

struct RopeBridgeSettings {
    uint32_t flags = 0x2;
    float segmentLength = 1.0f;
    float standerWeight = 60.0f;
    float windScale = 20.0f;
    MATH_tdst_Vector gravity{0, 0, -25.0f};
    std::vector<MATH_tdst_Vector> restPositions;
    std::vector<BridgeBindingEntry> vertexBindings, cobBindings;
};

// The marker 0, the settings, the rest positions, a spare word (left out in
// speed mode) and the two binding arrays as packed 5-byte records.
PayloadWriter RopeBridgePayload(const RopeBridgeSettings &settings, ByteOrder order = ByteOrder::Little,
                                bool speedMode = false);
// A marker other than 0 alone (4 bytes): an empty bridge.
PayloadWriter RopeBridgeEmptyPayload(ByteOrder order = ByteOrder::Little);

} // namespace datakit
