// Stored payloads of wind-zone modifiers (type 27).
#pragma once

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// The ten settings in stored order.
struct WindZoneSettings {
    float minStrength = 0.0f;
    float maxStrength = 1.0f;
    float levelRandom = 0.0f;
    float curve = 0.0f;
    float jitter = 0.0f;
    float strengthFrequency = 1.0f;
    float halfWidth = 10.0f;
    float halfDepth = 10.0f;
    float dirAmplitude = 0.0f;
    float dirFrequency = 1.0f;
};

// The marker 0, a spare word and the settings (48 bytes).
PayloadWriter WindZonePayload(const WindZoneSettings &settings, ByteOrder order = ByteOrder::Little);
// A marker other than 0 alone (4 bytes): the zone keeps its defaults.
PayloadWriter WindZoneDefaultsPayload(ByteOrder order = ByteOrder::Little);

} // namespace datakit
