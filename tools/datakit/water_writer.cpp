// Water-surface, wake and flare payloads; see water_writer.h.
#include "tools/datakit/water_writer.h"

namespace datakit {

PayloadWriter WaterPayload(const WaterSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(s.version).Matrix(s.textureMatrix);
    p.Float(s.damping).Float(s.stiffness).Float(s.rippleGain).Float(s.rippleScale).Float(s.rainStrength);
    p.Word(uint32_t(s.rainDrops)).Word(uint32_t(s.samplesPer100));
    p.Float(s.nearDistance).Float(s.farDamping).Word(uint32_t(s.farNoRain)).Float(s.freezeDistance);
    // The version word decides the length, so storedE must stay out of versions 2 and 3.
    if (s.version > 3) p.Word(uint32_t(s.storedE));
    return p;
}

PayloadWriter WakePayload(const WakeSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(s.version).Word(0);
    // Version 2 adds 52 bytes to the first 8: three words, three groups of two zero floats and a
    // key, and a closing float.
    if (s.version >= 2) {
        p.Word(s.randomMode).Float(s.randomAmplitude).Float(s.randomPeriod);
        for (uint32_t key : s.objectKeys) p.Float(0.0f).Float(0.0f).Key(key);
        p.Float(0.0f);
    }
    return p;
}

PayloadWriter FlarePayload(const FlareSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(s.version).Float(s.querySize);
    // The two spare words, here and after size, shift the later fields: cameraPull sits at offset
    // 12 in version 3 but at 20 in version 2.
    if (s.version <= 2) p.Word(0);
    p.Float(s.size);
    if (s.version <= 2) p.Word(0);
    p.Float(s.cameraPull).Vector(s.offset).Float(s.minBrightness).Float(s.maxBrightness).Key(s.materialKey);
    return p;
}

} // namespace datakit
