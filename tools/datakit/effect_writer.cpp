// Object effect payloads; see effect_writer.h.
#include "tools/datakit/effect_writer.h"

namespace datakit {

namespace {

// Node size depends on the version: 32 bytes at 10, 33 at 13, 69 at 14 with seven values per group
// instead of three, and 77 from 15.
void Node(PayloadWriter &p, uint32_t v, const EffectNodeSettings &n) {
    const int k = v >= 14 ? 7 : 3;
    p.Float(n.startLevel);
    for (int b = 0; b < k; ++b) p.Float(n.start[b]);
    for (int b = 0; b < k; ++b) p.Float(n.end[b]);
    p.Byte(0);
    for (int b = 0; b < k; ++b) p.Byte(n.next[b]);
    if (v >= 13) p.Byte(n.mask);
    if (v >= 15) p.Float(n.endLevel).Float(n.leafLength);
}

void Dissolve(PayloadWriter &p, const ObjectEffectSettings &s, int64_t count) {
    const uint32_t v = s.version;
    p.Word(s.flags).Float(s.duration);
    if (v >= 3) p.Float(s.fadeOutDuration);
    // Only versions 4 to 7 have this float, and speed mode drops it.
    if (v >= 4 && v <= 7) p.Float(0.0f, true);
    p.Key(s.carrierKeys[0]);
    // The second key goes between the other two; before version 5 the third directly follows the
    // first.
    if (v >= 5) p.Key(s.carrierKeys[1]);
    p.Key(s.carrierKeys[2]);
    if (v >= 6) p.Float(s.glowRise).Float(s.glowHold).Float(s.storedValue);
    if (v >= 7) p.Float(s.glowWidth).Word(s.tint);
    if (v >= 8) p.Float(s.flickerSpeed).Float(s.flickerAmplitude).Float(s.glowScale).Float(s.fadeTime).Float(s.fadeInTime);
    // Older versions end here, without a node list, so count has no effect on them.
    if (v < 10) return;
    p.Word(uint32_t(s.subMaterial1));
    if (v >= 17) p.Word(uint32_t(s.subMaterial2));
    if (v >= 11) p.Word(s.startNode);
    // Zero is an override too; only a negative count falls back to the real size. The nodes held
    // are written either way.
    p.Word(count >= 0 ? uint32_t(count) : uint32_t(s.nodes.size()));
    for (const EffectNodeSettings &n : s.nodes) Node(p, v, n);
    if (v >= 12) p.Word(uint32_t(s.levelOffset));
    if (v >= 16) p.Key(s.targetKey);
}

} // namespace

PayloadWriter ObjectEffectPayload(const ObjectEffectSettings &s, ByteOrder order, bool speedMode, int64_t count) {
    PayloadWriter p(order, speedMode);
    p.Word(s.version).Word(s.id).Word(s.kind);
    switch (s.kind) {
    case 0: Dissolve(p, s, count); break;
    case 1:
        for (int i = 0; i < 3; ++i) p.Key(s.generatorKeys[i]);
        p.Float(s.delay);
        if (s.version >= 9)
            for (int i = 0; i < 3; ++i) p.Vector(s.offsets[i]);
        // The fourth generator is stored whole after the three offsets, not beside the other keys.
        if (s.version >= 10) p.Key(s.generatorKeys[3]).Vector(s.offsets[3]);
        break;
    case 2: p.Vector(s.vector).Float(s.value); break;
    case 3: p.Word(s.baseColour).Word(s.subMaterial); break;
    default: break;
    }
    return p;
}

} // namespace datakit
