// Deforming modifiers' payloads; see deformer_writer.h.
#include "tools/datakit/deformer_writer.h"

namespace datakit {

// The target and channel counts stand in the opening words, ahead of the mode's optional floats.
// Those make the part before the first target 20 bytes long, 28 in mode 2 and 44 in mode 3.
PayloadWriter MorphPayload(const MorphSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    const std::vector<uint8_t> name(64, 0);
    p.Word(s.mode).Word(0).Word(s.vertexCount).Word(uint32_t(s.targets.size())).Word(uint32_t(s.channels.size()));
    if (s.mode == 2 || s.mode == 3) p.Float(s.wavePeriod).Float(s.waveWidth);
    if (s.mode == 3) p.Float(s.minDuration).Float(s.maxDuration).Float(s.noiseFrequency).Float(s.noiseAmplitude);
    for (const MorphTargetSettings &t : s.targets) {
        // This count covers both arrays below, all vertices first and then all offsets, so the two
        // need equal lengths.
        p.Word(uint32_t(t.vertices.size())).Bytes(name, true);
        for (uint32_t v : t.vertices) p.Word(v);
        for (const MATH_tdst_Vector &o : t.offsets) p.Vector(o);
    }
    for (const MorphChannelSettings &c : s.channels) {
        p.Word(uint32_t(c.targets.size())).Float(c.weight).Float(c.position).Bytes(name, true);
        // Signed indices keep their bit pattern: -1 is stored as 0xFFFFFFFF.
        for (int32_t t : c.targets) p.Word(uint32_t(t));
    }
    return p;
}

PayloadWriter VertexLinkPayload(const VertexLinkSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(0, true).Key(s.sourceKey).Word(uint32_t(s.links.size()));
    for (const auto &[vertex, source] : s.links) p.Word(vertex).Word(source);
    return p;
}

PayloadWriter VertexWavePayload(const VertexWaveSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    // The size word is the setting as given; it does not change how many bytes are written.
    p.Word(s.size).Word(s.flags).Float(s.phase).Float(s.amplitude).Float(s.frequency).Float(s.speed);
    p.Word(uint32_t(s.elementId));
    return p;
}

PayloadWriter MirrorPayload(const MirrorSettings &s, ByteOrder order, bool speedMode) {
    PayloadWriter p(order, speedMode);
    p.Word(0, true).Word(s.flags).Float(s.plane);
    return p;
}

PayloadWriter InstancesPayload(const InstancesSettings &s, ByteOrder order) {
    PayloadWriter p(order);
    // The five keys have no count in front, so unused slots must still be written to keep the
    // placement count at byte 20. Two placements give 24 + 152 = 176 bytes.
    for (uint32_t key : s.modelKeys) p.Key(key);
    p.Word(uint32_t(s.placements.size()));
    for (const InstancePlacement &i : s.placements) p.Matrix(i.matrix).Word(i.model).Word(uint32_t(i.enabled));
    return p;
}

} // namespace datakit
