// Wind-zone payloads; see windzone_writer.h.
#include "tools/datakit/windzone_writer.h"

namespace datakit {

PayloadWriter WindZonePayload(const WindZoneSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(0).Word(0);
    // The order of this list is the stored order. Ten floats after two words give 48 bytes, so
    // regrouping the names would change the format.
    for (float v : {s.minStrength, s.maxStrength, s.levelRandom, s.curve, s.jitter, s.strengthFrequency, s.halfWidth,
                    s.halfDepth, s.dirAmplitude, s.dirFrequency})
        p.Float(v);
    return p;
}

PayloadWriter WindZoneDefaultsPayload(ByteOrder order) {
    PayloadWriter p(order);
    p.Word(1);
    return p;
}

} // namespace datakit
