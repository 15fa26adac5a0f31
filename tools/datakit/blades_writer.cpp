// Blades payloads; see blades_writer.h.
#include "tools/datakit/blades_writer.h"

namespace datakit {

namespace {

// The count override changes only the count word, while the loop still writes the entries held. A
// count of 5 with 2 entries promises three that never follow.
void Skinned(PayloadWriter &p, const BladesSettings &s, int64_t count) {
    const uint32_t v = s.version;
    p.Half(uint16_t(s.value)).Float(0.0f, true).Key(s.referenceKey);
    // Up to version 2 this is one zero byte that speed mode drops; later versions store a half
    // word in both modes.
    if (v <= 2)
        p.Bytes({0}, true);
    else
        p.Half(s.referenceFlags);
    p.Word(0, true);
    if (v >= 6) p.Half(s.bone);
    p.Word(count >= 0 ? uint32_t(count) : uint32_t(s.entries.size()));
    for (const BladeSkinEntry &e : s.entries) {
        // Below version 7 an entry is a single skippable word, so in speed mode the count stands
        // with nothing behind it.
        if (v < 7) {
            p.Word(0, true);
            continue;
        }
        p.Vector(e.position);
        for (uint8_t bone : e.bones) p.Byte(bone);
        for (uint8_t weight : e.weights) p.Byte(weight);
    }
}

} // namespace

PayloadWriter BladesPayload(const BladesSettings &s, ByteOrder order, bool speedMode, int64_t count) {
    PayloadWriter p(order, speedMode);
    p.Word(s.version);
    if (s.version < 1) return p;
    p.Word(s.flags).Word(s.kind);
    switch (s.kind) {
    case 0:
    case 2:
    case 5: p.Word(s.a).Word(s.b); break;
    case 1: p.Word(s.b).Word(s.a); break;
    case 3:
        p.Word(0, true).Word(count >= 0 ? uint32_t(count) : uint32_t(s.list.size()));
        for (const BladeListEntry &e : s.list) p.Vector(e.base).Vector(e.direction);
        break;
    case 4: Skinned(p, s, count); break;
    // An unlisted kind adds no fields of its own, yet the shared ones below still follow.
    default: break;
    }
    for (float value : s.params) p.Float(value);
    for (uint32_t colour : s.colours) p.Word(colour);
    p.Key(s.materialKey);
    if (s.version >= 2) p.Word(s.id);
    return p;
}

} // namespace datakit
