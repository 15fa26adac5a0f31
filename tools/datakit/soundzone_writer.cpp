/*
 * Builds a sound zone's stored payload. The flags, both entry lists and the shapes go into a body
 * of their own first, because the size word in front needs the body's length.
 */
#include "tools/datakit/soundzone_writer.h"

namespace datakit {

namespace {

void Shape(PayloadWriter &w, const SoundZoneShape &shape) {
    w.Byte(shape.kind);
    // A kind other than 1 or 2 stores its kind byte alone.
    if (shape.kind == 1) w.Vector(shape.a).Vector(shape.b);
    else if (shape.kind == 2) w.Vector(shape.a).Float(shape.radius);
}

void Entries(PayloadWriter &w, uint32_t version, const std::vector<SoundZoneEntry> &entries) {
    w.Word(uint32_t(entries.size()));
    for (const SoundZoneEntry &e : entries) {
        w.Word(e.editorId);
        if (version != 1) w.Word(uint32_t(e.kind));
    }
}

} // namespace

PayloadWriter SoundZonePayload(const SoundZoneSettings &s, ByteOrder order, int64_t size) {
    PayloadWriter body(order);
    body.Word(s.flags);
    Entries(body, s.version, s.enter);
    Entries(body, s.version, s.leave);
    if (s.version == 2) body.Bytes(std::vector<uint8_t>(16, 0));
    if (s.version == 1) body.Bytes(std::vector<uint8_t>(8, 0));
    Shape(body, s.enterShape);
    // Version 3 drops the leave shape when there are no leave entries or flag 0x10 is set; other
    // versions store it regardless.
    const bool leaveStored = s.version == 3 ? !s.leave.empty() && !(s.flags & 0x10) : true;
    if (leaveStored) Shape(body, s.leaveShape);
    PayloadWriter w(order);
    // Only a negative size means the true length, so 0 is written as given.
    w.Word(size >= 0 ? uint32_t(size) : uint32_t(body.Data().size())).Word(s.version).Bytes(body.Data());
    return w;
}

} // namespace datakit
