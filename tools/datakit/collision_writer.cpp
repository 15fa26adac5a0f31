// Collision file writers; see collision_writer.h.
#include "tools/datakit/collision_writer.h"

namespace datakit {

namespace {

// Append-only buffer shared by the writers below. Byte order and layout are fixed when it is made,
// so nested helpers such as WriteZone follow the same choice.
struct Out {
    explicit Out(ByteOrder o, bool c = false) : order(o), compact(c) {}
    ByteOrder order;
    bool compact;
    std::vector<uint8_t> bytes;
    void Word(uint32_t w) { PutWord(bytes, w, order); }
    void Half(uint16_t h) {
        // The pushes below go low byte first, so big-endian output swaps beforehand: 0x1234
        // becomes 0x3412 and is stored as 12 34.
        if (order == ByteOrder::Big) h = __builtin_bswap16(h);
        bytes.insert(bytes.end(), {uint8_t(h), uint8_t(h >> 8)});
    }
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Float(float f) {
        uint32_t w;
        // Copies the bit pattern, so a float takes the same byte order path as a word.
        std::memcpy(&w, &f, 4);
        Word(w);
    }
    void Floats(const float *f, size_t n) {
        for (size_t i = 0; i < n; ++i) Float(f[i]);
    }
    void Vector(const Vec3 &v) { Floats(v.data(), 3); }
    // Padding exists only in the ordinary layout; the compact one closes the gap.
    void NormalZeros(size_t n) {
        if (!compact) bytes.insert(bytes.end(), n, 0);
    }
};

void WriteZone(Out &out, const ZoneEntry &zone) {
    out.Byte(zone.flags);
    out.Byte(zone.type);
    out.Byte(zone.byte);
    out.Byte(zone.tag);
    out.Word(uint32_t(zone.name.size()));
    // The length above is written in both layouts, but the characters and their closing zero only
    // here. The length leaves out that zero: "door" gives 4 and then five bytes.
    if (!out.compact) {
        out.bytes.insert(out.bytes.end(), zone.name.begin(), zone.name.end());
        out.Byte(0);
    }
    // No float count is stored, so the shape's length has to match the type byte.
    out.Floats(zone.shape.data(), zone.shape.size());
}

} // namespace

std::vector<uint8_t> WriteColMap(const ColMapFile &map, ByteOrder order) {
    Out out(order);
    if (map.shortForm) {
        // An empty key list throws std::out_of_range here.
        out.Word(map.cobKeys.at(0));
        return out.bytes;
    }
    // The count is a single byte, so it matches the keys that follow only up to 255 of them.
    out.Byte(uint8_t(map.cobKeys.size()));
    out.Byte(map.active);
    out.Byte(map.byte2);
    out.Byte(map.byte3);
    for (uint32_t key : map.cobKeys) out.Word(key);
    return out.bytes;
}

std::vector<uint8_t> WriteCob(const CobFile &cob, ByteOrder order, bool compact) {
    Out out(order, compact);
    out.Word(cob.materialListKey);
    out.Byte(cob.type);
    out.Byte(cob.flags);
    // Type 5 carries a material id in each element instead of one for the whole cob.
    if (cob.type != 5) {
        out.Word(cob.materialId);
        out.Floats(cob.shape.data(), cob.shape.size());
    } else {
        out.Word(uint32_t(cob.vertices.size()));
        for (const Vec3 &v : cob.vertices) out.Vector(v);
        out.Word(uint32_t(cob.normals.size()));
        for (const Vec3 &n : cob.normals) out.Vector(n);
        out.Word(uint32_t(cob.elements.size()));
        for (const CobElement &e : cob.elements) {
            out.Half(uint16_t(e.triangles.size()));
            out.Half(e.word);
            out.Word(e.materialId);
            for (const auto &t : e.triangles)
                for (uint16_t i : t) out.Half(i);
        }
        // Compact files hold the neighbours whatever withNeighbours says, and without the marker;
        // in the ordinary layout the marker word announces them.
        bool neighbours = compact || cob.withNeighbours;
        if (neighbours) {
            if (!compact) out.Word(0xFFFEDCBA);
            // No row count is written, so there must be one row per triangle in element order:
            // elements of 2 and 3 triangles need 5 rows, 30 bytes.
            for (const auto &n : cob.neighbours)
                for (int16_t i : n) out.Half(uint16_t(i));
        }
        // The partition depends on the neighbours as well as on the flag bit, and each of its
        // boxes stores max before min.
        if (neighbours && (cob.flags & 0x08)) {
            out.Word(uint32_t(cob.partition.size()));
            for (const CobPartitionBox &box : cob.partition) {
                out.Word(uint32_t(box.entries.size()));
                out.Vector(box.max);
                out.Vector(box.min);
                for (const CobPartitionEntry &entry : box.entries) {
                    out.Half(entry.element);
                    out.Half(uint16_t(entry.triangles.size()));
                    for (uint16_t t : entry.triangles) out.Half(t);
                }
            }
        }
    }
    out.Word(uint32_t(cob.lines.size()));
    for (const CobEventLine &line : cob.lines) {
        out.Word(line.kind);
        // Bit 31 tells whether a value word ends the record, so it comes from hasValue alone.
        // Flags of 0x80000005 without a value are stored as 0x00000005.
        out.Word((line.flags & 0x7FFFFFFF) | (line.hasValue ? 0x80000000 : 0));
        out.Vector(line.a);
        out.Vector(line.b);
        out.Vector(line.up);
        out.Float(line.length);
        if (line.hasValue) out.Word(line.value);
    }
    return out.bytes;
}

std::vector<uint8_t> WriteMaterialList(const std::vector<MaterialEntry> &materials, ByteOrder order) {
    Out out(order);
    out.Word(uint32_t(materials.size()));
    // The ids form one run of their own, followed by the 16-byte records in the same order, so two
    // materials take 4 + 8 + 32 = 44 bytes.
    for (const MaterialEntry &m : materials) out.Word(m.id);
    for (const MaterialEntry &m : materials) {
        out.Word(m.flags);
        out.Float(m.value1);
        out.Float(m.value2);
        out.Byte(m.type);
        out.Byte(m.byte);
        out.Half(m.materialId);
    }
    return out.bytes;
}

std::vector<uint8_t> WriteZoneList(const ZoneListFile &list, ByteOrder order, bool compact) {
    Out out(order, compact);
    out.Byte(uint8_t(list.zones.size()));
    out.Byte(list.byte);
    // With this padding the zones start at byte 20, in the compact layout at byte 18.
    out.NormalZeros(2);
    out.bytes.insert(out.bytes.end(), list.indexMap.begin(), list.indexMap.end());
    for (const ZoneEntry &zone : list.zones) WriteZone(out, zone);
    return out.bytes;
}

std::vector<uint8_t> WriteZoneSet(const ZoneSetFile &set, ByteOrder order, bool compact) {
    Out out(order, compact);
    out.Word(set.zoneListKey);
    if (set.shortForm) return out.bytes;
    out.Byte(uint8_t(set.slots.size()));
    // Written as given, unlike the slot and own counts around it, which come from the vectors; the
    // caller keeps it consistent.
    out.Byte(set.sharedCount);
    out.Byte(uint8_t(set.own.size()));
    out.Byte(set.byte);
    out.bytes.insert(out.bytes.end(), set.slots.begin(), set.slots.end());
    for (const ZoneEntry &zone : set.own) WriteZone(out, zone);
    out.Half(set.activeMask);
    out.Half(set.ownMask);
    out.NormalZeros(2);
    out.Half(set.zoneFlags);
    out.Half(set.passFlags);
    out.Byte(set.byte1);
    out.Byte(set.byte2);
    return out.bytes;
}

} // namespace datakit
