// Cloth payloads; see cloth_writer.h.
#include "tools/datakit/cloth_writer.h"

namespace datakit {

// The three array sizes stand together ahead of the fixed fields, and the arrays come last in the
// same order without counts of their own. Version 0 ends after its version word.
PayloadWriter ClothPayload(const ClothSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(0, true).Word(s.version);
    if (s.version == 0) return p;
    // Flags need version 3 exactly, while the friction pair is stored from 2 upwards.
    if (s.version == 3) p.Word(s.flags);
    p.Word(s.iterations).Word(s.linkIterations);
    p.Word(uint32_t(s.points.size())).Word(uint32_t(s.links.size())).Word(uint32_t(s.planes.size()));
    p.Vector(s.gravity).Float(s.timeSmoothing).Vector(s.windA).Vector(s.windB);
    p.Float(s.noiseScaleU).Float(s.noiseScaleV).Float(s.noiseSpeedU).Float(s.noiseSpeedV);
    if (s.version >= 2) p.Float(s.restFriction).Float(s.slideFriction);
    for (const ClothPointEntry &e : s.points) p.Word(e.flags).Word(e.index).Float(e.noiseU).Float(e.noiseV);
    for (const ClothLinkEntry &e : s.links) p.Word(e.a).Word(e.b).Float(e.length);
    for (const ClothPlaneEntry &e : s.planes) p.Vector(e.normal).Float(e.distance);
    return p;
}

} // namespace datakit
