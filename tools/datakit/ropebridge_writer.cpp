// Rope-bridge payloads; see ropebridge_writer.h.
#include "tools/datakit/ropebridge_writer.h"

namespace datakit {

// Vertex bindings are stored before cob bindings, each list behind its own count, so an empty list
// still takes one word.
PayloadWriter RopeBridgePayload(const RopeBridgeSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(0).Word(s.flags).Word(uint32_t(s.restPositions.size()));
    p.Float(s.segmentLength).Float(s.standerWeight).Float(s.windScale).Vector(s.gravity);
    for (const MATH_tdst_Vector &v : s.restPositions) p.Vector(v);
    p.Word(0, true);
    for (const auto *bindings : {&s.vertexBindings, &s.cobBindings}) {
        p.Word(uint32_t(bindings->size()));
        // A byte then a float with no padding, so the fields after the first record are no longer
        // word-aligned.
        for (const BridgeBindingEntry &b : *bindings) p.Byte(b.segment).Float(b.fraction);
    }
    return p;
}

PayloadWriter RopeBridgeEmptyPayload(ByteOrder order) {
    PayloadWriter p(order);
    p.Word(1);
    return p;
}

} // namespace datakit
