// Rope payloads; see rope_writer.h.
#include "tools/datakit/rope_writer.h"

namespace datakit {

PayloadWriter RopePayload(const RopeSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    p.Word(s.version);
    // Later versions put their fields in front of the older ones, so the tests run downwards:
    // version 2 stores storedA and storedB, then the common block. Version 0 is the version word
    // alone.
    if (s.version >= 4) p.Float(s.amplitude).Float(s.timeScale);
    if (s.version >= 3) p.Float(s.damping).Float(s.stiffness);
    if (s.version >= 2) p.Float(s.storedA).Float(s.storedB);
    if (s.version < 1) return p;
    p.Float(s.segmentLength).Vector(s.gravity).Float(s.storedC).Float(s.storedD).Word(s.flags);
    p.Word(uint32_t(s.points.size()));
    for (const RopePointEntry &e : s.points) {
        p.Word(e.kind);
        // Kind 8 stores no value, so its entry is 4 bytes instead of 8.
        if (e.kind == 4)
            p.Float(e.x);
        else if (e.kind != 8)
            p.Word(e.groupIndex);
    }
    return p;
}

} // namespace datakit
