// Pendulum payloads; see pendulum_writer.h.
#include "tools/datakit/pendulum_writer.h"

namespace datakit {

// Appends to the caller's writer, so byte order and speed mode come from p and the pendulum can
// follow other fields directly.
PayloadWriter &AppendPendulum(PayloadWriter &p, const PendulumSettings &s) {
    p.Word(s.version).Word(s.flags).Float(s.anchorDrag).Float(s.stepFactor).Vector(s.gravity);
    p.Word(uint32_t(s.wedges.size()));
    for (const PendulumWedge &w : s.wedges) {
        p.Vector(w.n0).Vector(w.n1).Vector(w.n3).Vector(w.n2);
        // Four vectors take 48 bytes; these words bring a wedge to 68, and speed mode leaves it at
        // 48.
        for (int i = 0; i < 5; ++i) p.Word(0, true);
    }
    if (s.version == 1) p.Float(s.windFactor);
    return p;
}

PayloadWriter BonePendulumsPayload(const std::vector<BonePendulum> &entries, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    // This 1 is the list's own version, independent of the version each pendulum stores for
    // itself.
    p.Word(1).Word(uint32_t(entries.size())).Float(0.0f);
    for (const BonePendulum &e : entries) {
        p.Word(e.attachment).Matrix(e.rest);
        AppendPendulum(p, e.pendulum);
    }
    return p;
}

PayloadWriter PendulumFieldPayload(const PendulumFieldSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(s.version);
    // Tests for exactly 2, so any other version number is stored without the sound fields, and the
    // push values follow it directly.
    if (s.version == 2) p.Word(s.soundId).Float(s.soundThreshold);
    p.Float(s.pushRadius2).Float(s.pushFactor).Float(s.pushLift).Word(uint32_t(s.hooks.size()));
    for (const PendulumHook &h : s.hooks) {
        p.Matrix(h.rest).Matrix(h.hook);
        AppendPendulum(p, h.pendulum);
    }
    return p;
}

} // namespace datakit
