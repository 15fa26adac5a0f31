// Stored payloads of cloth modifiers (type 18).
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct ClothPointEntry {
    uint32_t flags = 0; // 0x1 pinned
    uint32_t index = 0;
    float noiseU = 0.0f, noiseV = 0.0f;
};

struct ClothLinkEntry {
    uint32_t a = 0, b = 0;
    float length = 1.0f;
};

struct ClothPlaneEntry {
    MATH_tdst_Vector normal{0, 0, 1};
    float distance = 0.0f;
};

// Every version's fields; version 3 stores the flags, 2 and 3 the friction pair, 0 nothing.
struct ClothSettings {
    uint32_t version = 3;
    uint32_t flags = 0;
    uint32_t iterations = 2, linkIterations = 2;
    MATH_tdst_Vector gravity{0, 0, -5.0f};
    float timeSmoothing = 1.0f;
    MATH_tdst_Vector windA{0, 0, 0}, windB{0, 0, 0};
    float noiseScaleU = 0.8f, noiseScaleV = 0.8f, noiseSpeedU = 1.2f, noiseSpeedV = 1.2f;
    float restFriction = 0.5f, slideFriction = 0.95f;
    std::vector<ClothPointEntry> points;
    std::vector<ClothLinkEntry> links;
    std::vector<ClothPlaneEntry> planes;
};

// The leading word (left out in speed mode), the version and what it stores.
PayloadWriter ClothPayload(const ClothSettings &settings, ByteOrder order = ByteOrder::Little, bool speedMode = false);

} // namespace datakit
