// Stored payloads of the deforming modifiers: vertex link (type 0), vertex
// wave (1), morph (4), mirror (12) and the instances modifier (31).
#pragma once

#include <utility>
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

// The first word is absent in speed mode: 12 + 8 L bytes, 8 + 8 L in speed mode.
struct VertexLinkSettings {
    uint32_t sourceKey = 0xFFFFFFFFu;
    std::vector<std::pair<uint32_t, uint32_t>> links; // owner vertex, source vertex
};
PayloadWriter VertexLinkPayload(const VertexLinkSettings &settings, ByteOrder order = ByteOrder::Little,
                                bool speedMode = false);

// Always 28 bytes; a size word of 24 or less makes the element id -1 whatever is stored.
struct VertexWaveSettings {
    uint32_t size = 28, flags = 0;
    float phase = 0.0f, amplitude = 1.0f, frequency = 1.0f, speed = 0.1f;
    int32_t elementId = -1;
};
PayloadWriter VertexWavePayload(const VertexWaveSettings &settings, ByteOrder order = ByteOrder::Little);

// 12 bytes, 8 in speed mode.
struct MirrorSettings {
    uint32_t flags = 1;
    float plane = 0.0f;
};
PayloadWriter MirrorPayload(const MirrorSettings &settings, ByteOrder order = ByteOrder::Little, bool speedMode = false);

// The instances modifier (type 31): five model keys (0 none), then the placements: 24 + 76 N bytes.
struct InstancePlacement {
    MATH_tdst_Matrix matrix;
    uint32_t model = 0;
    int32_t enabled = 0;
};
struct InstancesSettings {
    uint32_t modelKeys[5] = {};
    std::vector<InstancePlacement> placements;
};
PayloadWriter InstancesPayload(const InstancesSettings &settings, ByteOrder order = ByteOrder::Little);

} // namespace datakit
