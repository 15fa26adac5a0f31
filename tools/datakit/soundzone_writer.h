// Stored payloads of the sound-zone modifier (type 15), versions 1 to 3.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// Kind 1 a box (corners a and b), 2 a sphere (centre a and the radius), any other no zone.
struct SoundZoneShape {
    uint8_t kind = 1;
    MATH_tdst_Vector a{}, b{}; // box: minimum and maximum; sphere: centre in a
    float radius = 0.0f;
};

struct SoundZoneEntry {
    uint32_t editorId = 0;
    int32_t kind = 2; // not stored by version 1 (every entry kind 2)
};

struct SoundZoneSettings {
    uint32_t version = 3, flags = 0;
    std::vector<SoundZoneEntry> enter, leave;
    SoundZoneShape enterShape, leaveShape;
};

// The body size word is the body's true length unless size overrides it (a damaged payload).
PayloadWriter SoundZonePayload(const SoundZoneSettings &settings, ByteOrder order = ByteOrder::Little,
                               int64_t size = -1);

} // namespace datakit
