// Stored payloads of the deforming modifiers: the morph (type 4).
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct MorphTargetSettings {
    std::vector<uint32_t> vertices;
    std::vector<MATH_tdst_Vector> offsets; // one per vertex
};
struct MorphChannelSettings {
    float weight = 1.0f, position = 0.0f;
    std::vector<int32_t> targets;
};
// Mode 2 or 3 stores the wave's two fields, 3 also the sequence's four.
struct MorphSettings {
    uint32_t mode = 0, vertexCount = 0;
    float wavePeriod = 0.0f, waveWidth = 0.0f;
    float minDuration = 0.0f, maxDuration = 0.0f, noiseFrequency = 0.0f, noiseAmplitude = 0.0f;
    std::vector<MorphTargetSettings> targets;
    std::vector<MorphChannelSettings> channels;
};
// The names (64 bytes each) are absent in speed mode.
PayloadWriter MorphPayload(const MorphSettings &settings, ByteOrder order = ByteOrder::Little, bool speedMode = false);

} // namespace datakit
