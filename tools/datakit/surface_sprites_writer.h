// Stored payloads of the surface-sprites modifier (type 11), versions 0 to 10.
#pragma once

#include <cstdint>

#include "tools/datakit/modifier_writer.h"

namespace datakit {

struct SurfaceSpritesLayerSettings {
    uint32_t material = 0;
    float size = 1.0f, sizeVariance = 0.0f, second = 1.0f;
};

// Every stored field; a payload holds those of its version.
struct SurfaceSpritesSettings {
    uint32_t version = 10;
    float size = 0.01f, secondScale = 1.0f;
    float height = 0.0f, edgeLength = 0.0f;
    uint32_t maxLevel = 2;
    uint32_t elementMask = 0xFFFFFFFFu;
    float jitter = 0.0f;
    uint8_t colours[4][8] = {};
    SurfaceSpritesLayerSettings layers[4];
    float fadeFactor = 1.0f;
    uint32_t flags = 1;
    float offsetAmount = 0.0f;
    float pathAlphaNear = 0.0f, pathAlphaFar = 0.0f;
    uint32_t pathMode = 0;
    float waveAmplitude = 0.0f, wavePhase = 0.0f, phaseStep = 0.0f, waveFrequency = 0.0f;
    float stored[2] = {0.0f, 0.0f};
    float secondPhaseStep = 0.0f;
};

// The payload up to the last field group of the settings' version; cut, when
// given, drops that many bytes from its end (a damaged payload).
PayloadWriter SurfaceSpritesPayload(const SurfaceSpritesSettings &settings, ByteOrder order = ByteOrder::Little,
                                    uint32_t cut = 0);

} // namespace datakit
