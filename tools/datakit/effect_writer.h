// Stored payloads of the object effect modifier (type 28), versions 1 to 17.
#pragma once

#include <vector>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

// One dissolve node; versions below 14 store the first three branches only,
// below 13 no mask, below 15 no end level or leaf length.
struct EffectNodeSettings {
    float startLevel = 0.0f;
    float start[7] = {}, end[7] = {};
    uint8_t next[7] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t mask = 0x0F;
    float endLevel = 0.0f, leafLength = 0.0f;
};

struct ObjectEffectSettings {
    uint32_t version = 17, id = 0, kind = 0;
    // Kind 0 (dissolve).
    uint32_t flags = 0;
    float duration = 1.0f, fadeOutDuration = 1.0f;
    uint32_t carrierKeys[3] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float glowRise = 0.0f, glowHold = 0.0f, storedValue = 0.0f, glowWidth = 0.0f;
    uint32_t tint = 0;
    float flickerSpeed = 0.0f, flickerAmplitude = 0.0f, glowScale = 0.0f, fadeTime = 0.0f, fadeInTime = 0.0f;
    int32_t subMaterial1 = 0, subMaterial2 = -1;
    uint32_t startNode = 0;
    std::vector<EffectNodeSettings> nodes;
    // Written as an integer word: the reader takes its value as a float.
    int32_t levelOffset = 0;
    uint32_t targetKey = 0xFFFFFFFFu;
    // Kind 1 (burst).
    uint32_t generatorKeys[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    float delay = 0.0f;
    MATH_tdst_Vector offsets[4] = {};
    // Kind 2 (marker).
    MATH_tdst_Vector vector{0, 0, 0};
    float value = 0.0f;
    // Kind 3 (lit colour).
    uint32_t baseColour = 0xFFFFFFFFu, subMaterial = 0;
};
// Node count n is written as stored unless count overrides it (a damaged payload).
PayloadWriter ObjectEffectPayload(const ObjectEffectSettings &settings, ByteOrder order = ByteOrder::Little,
                                  bool speedMode = false, int64_t count = -1);

} // namespace datakit
