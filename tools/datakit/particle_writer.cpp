/*
 * Serialises a particle record into a layout that depends on the version. WriteParticleBody
 * appends the fields in one fixed order, with version tests around those that not every version
 * stores, and WriteParticleGenerator passes the result on as a type 11 object with the same
 * version. Fields a version lacks are left out without notice, and everything after them moves up.
 */
#include "tools/datakit/particle_writer.h"

#include <initializer_list>

#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

namespace {

// Both ends are included: 0 to 3 writes four floats.
void PutParams(std::vector<uint8_t> &out, const float *params, int first, int last, ByteOrder order) {
    for (int i = first; i <= last; ++i) PutFloat(out, params[i], order);
}

} // namespace

std::vector<uint8_t> WriteParticleBody(const ParticleBody &b, uint32_t version, ByteOrder order) {
    std::vector<uint8_t> out;
    PutWord(out, uint32_t(b.particlesPerInstance), order);
    if (version < 21) PutWord(out, version, order);
    // Below version 9 the body is only the particle count and the version word, 8 bytes.
    if (version < 9) return out;
    // Version 9 keeps the low 16 bits of flags, so bits from 0x10000 upwards are not stored.
    if (version == 9) PutHalf(out, uint16_t(b.flags), order);
    else PutWord(out, b.flags, order);
    if (version >= 21) PutWord(out, b.flags2, order);
    out.push_back(b.shape);
    out.push_back(b.velocityMode);
    PutParams(out, b.params, 0, 3, order);
    PutFloat(out, b.rate, order);
    PutParams(out, b.params, 4, 17, order);
    PutParams(out, b.params, 19, 21, order);
    PutFloat(out, b.params[22], order);
    // Stored order differs from index order here: 18 is held back until after 22. With 23 to 30
    // further down, each of the 31 params is written exactly once.
    PutFloat(out, b.params[18], order);
    if (version >= 11) {
        for (uint32_t colour : {b.colorBirth, b.colorLifeStart, b.colorLifeEnd, b.colorDeath}) PutWord(out, colour, order);
    } else {
        PutWord(out, b.colorLifeStart, order);
    }
    PutParams(out, b.params, 23, 30, order);
    if (version >= 12) {
        out.push_back(b.atlasColumns);
        out.push_back(b.atlasRows);
        out.push_back(b.frameDuration);
    }
    PutWord(out, b.emitterKey, order);
    if (version >= 12) {
        PutWord(out, b.lifeEndKey, order);
        PutHalf(out, b.lifeEndCount, order);
        PutWord(out, b.deathAKey, order);
        PutHalf(out, b.deathACount, order);
    }
    if (version >= 16) {
        PutWord(out, b.deathBKey, order);
        PutHalf(out, b.deathBCount, order);
    }
    // Stored from version 14, yet placed after deathBKey, which needs 16. Sorting these blocks by
    // version would misplace both from version 16 on.
    if (version >= 14) PutWord(out, b.meshKey, order);
    if (version >= 15)
        for (float angle : b.secondRotation) PutFloat(out, angle, order);
    if (version >= 17) {
        out.push_back(b.axisA);
        out.push_back(b.axisB);
    }
    if (version >= 18) PutWord(out, uint32_t(b.impactSound), order);
    if (version >= 19) PutWord(out, 0, order);
    if (version >= 22) {
        out.push_back(b.motionMode);
        for (float f : {b.motionA, b.motionB, b.lorenzRho, b.lorenzBeta, b.captureRadius2}) PutFloat(out, f, order);
        // Sits in the middle of the block, so in version 23 motionTarget starts 4 bytes later than
        // in version 22.
        if (version >= 23) PutFloat(out, b.motionScale, order);
        for (float f : b.motionTarget) PutFloat(out, f, order);
    }
    return out;
}

std::vector<uint8_t> WriteParticleGenerator(const ParticleBody &body, uint32_t version, ByteOrder order) {
    return WriteGraphicObject(11, version, WriteParticleBody(body, version, order), order);
}

} // namespace datakit
