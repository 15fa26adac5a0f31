// Writes particle-generator files (graphic-object type 11) of versions 9 to
// 23: every field at the version that stores it, an inner version word for
// versions below 21, a 16-bit flag word in version 9, one colour in versions 9
// and 10 (the life-start colour), and the game-object keys of the emitter,
// the three children and the mesh, in either byte order.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct ParticleBody {
    int32_t particlesPerInstance = 32;
    uint32_t flags = 0x40;
    uint32_t flags2 = 0;
    uint8_t shape = 0, velocityMode = 0;
    float params[31] = {};
    float rate = 0.0f;
    uint32_t colorBirth = 0xFFFFFFFF, colorLifeStart = 0xFFFFFFFF, colorLifeEnd = 0xFFFFFFFF,
             colorDeath = 0xFFFFFFFF;
    uint8_t atlasColumns = 1, atlasRows = 1, frameDuration = 0;
    uint32_t emitterKey = 0, lifeEndKey = 0, deathAKey = 0, deathBKey = 0, meshKey = 0;
    uint16_t lifeEndCount = 0, deathACount = 0, deathBCount = 0;
    float secondRotation[8] = {};
    uint8_t axisA = 0, axisB = 0;
    int32_t impactSound = -1;
    uint8_t motionMode = 0;
    float motionA = 0, motionB = 0, lorenzRho = 0, lorenzBeta = 0, captureRadius2 = 0, motionScale = 0;
    float motionTarget[3] = {};
};

// The body alone (what the type-11 loader reads after the header).
std::vector<uint8_t> WriteParticleBody(const ParticleBody &body, uint32_t version, ByteOrder order = ByteOrder::Little);
// The whole file: header (type 11, version) and body.
std::vector<uint8_t> WriteParticleGenerator(const ParticleBody &body, uint32_t version,
                                            ByteOrder order = ByteOrder::Little);

} // namespace datakit
