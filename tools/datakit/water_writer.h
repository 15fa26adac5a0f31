// Stored payloads of the water-surface (21), wake (24) and flare (32) modifiers.
#pragma once

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// Versions 2 to 4; version 4 adds the last word.
struct WaterSettings {
    uint32_t version = 4;
    MATH_tdst_Matrix textureMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, {0, 0, 0}, 1, 0};
    float damping = 0.975f, stiffness = 5.0f, rippleGain = 1.0f, rippleScale = 0.8f, rainStrength = -0.15f;
    int32_t rainDrops = 0, samplesPer100 = 700;
    float nearDistance = 10.0f, farDamping = 0.9f;
    int32_t farNoRain = 1;
    float freezeDistance = 0.0f;
    int32_t storedE = 0;
};
// 116 bytes, 120 from version 4.
PayloadWriter WaterPayload(const WaterSettings &settings, ByteOrder order = ByteOrder::Little);

// Version 1 stores two words; version 2 the random mode and three object keys.
struct WakeSettings {
    uint32_t version = 2;
    uint32_t randomMode = 0;
    float randomAmplitude = 1.0f, randomPeriod = 0.0f;
    uint32_t objectKeys[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
};
// 8 bytes, 60 from version 2.
PayloadWriter WakePayload(const WakeSettings &settings, ByteOrder order = ByteOrder::Little);

// Versions 2 and lower store a spare word after each size.
struct FlareSettings {
    uint32_t version = 3;
    float querySize = 0.3f, size = 4.0f, cameraPull = 1.0f;
    MATH_tdst_Vector offset{0, 0, 0};
    float minBrightness = 255.0f, maxBrightness = 255.0f;
    uint32_t materialKey = 0xFFFFFFFFu;
};
// 40 bytes, 48 up to version 2.
PayloadWriter FlarePayload(const FlareSettings &settings, ByteOrder order = ByteOrder::Little);

} // namespace datakit
