// Stored payloads of rope modifiers (type 20).
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct RopePointEntry {
    uint32_t kind = 0;
    // Kind 4: the stored x; kind 8: nothing; other kinds: the object's index in the group.
    uint32_t groupIndex = 0;
    float x = 0.0f;
};

// Every version's fields; a version stores the blocks it knows (newest first).
struct RopeSettings {
    uint32_t version = 4;
    float amplitude = 0.7853982f;
    float timeScale = 0.75f;
    float damping = 0.05f;
    float stiffness = 10.0f;
    float storedA = 10.0f, storedB = 0.5f;
    float segmentLength = 0.5f;
    MATH_tdst_Vector gravity{0, 0, -9.81f};
    float storedC = 0.0f, storedD = 0.0f;
    uint32_t flags = 0;
    std::vector<RopePointEntry> points;
};

PayloadWriter RopePayload(const RopeSettings &settings, ByteOrder order = ByteOrder::Little);

} // namespace datakit
