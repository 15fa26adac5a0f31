/*
 * Lays out a geometry in one pass and wraps the result in the common graphic-object header. Counts
 * and presence words come first, then the arrays they describe, so a change to one part must be
 * matched in the other. The version decides which words exist, and the compact flag removes
 * reserved ones. The skin and device-buffer blocks come from their own writers and are spliced in
 * at fixed places.
 */
#include "tools/datakit/geometry_writer.h"

#include <bit>

#include "tools/datakit/graphic_object_writer.h"

namespace datakit {

namespace {

constexpr uint32_t kGeometryType = 1;

struct GeometryOut {
    std::vector<uint8_t> bytes;
    ByteOrder order;
    bool compact;
    void Word(uint32_t value) { PutWord(bytes, value, order); }
    void Float(float value) { Word(std::bit_cast<uint32_t>(value)); }
    void Half(uint16_t value) { PutHalf(bytes, value, order); }
    // Writes zero words in the normal layout and nothing in the compact one.
    void Reserved(size_t words) {
        for (size_t i = 0; !compact && i < words; ++i) Word(0);
    }
};

} // namespace

std::vector<uint8_t> WriteGeometry(uint32_t version, const GeometryRecord &g, ByteOrder order, bool compact) {
    GeometryOut out{{}, order, compact};
    if (version >= 4) out.Word(g.flags);
    if (version == 6) {
        out.Word(0);
        out.Reserved(5);
    }
    // Announces the device buffers whose key or inline block is written at the end.
    if (version >= 7) out.Word(g.deviceBuffers ? 0x4 : 0);
    out.Word(uint32_t(g.vertexCountOverride >= 0 ? g.vertexCountOverride : int64_t(g.points.size())));
    out.Word(uint32_t(g.colours.size()));
    if (version >= 3) out.Word(g.colours.empty() ? 0 : 1);
    out.Word(uint32_t(g.uvs.size()));
    out.Word(uint32_t(g.elementCountOverride >= 0 ? g.elementCountOverride : int64_t(g.elements.size())));
    out.Reserved(1);
    if (version <= 1) out.Word(0);
    // The marker doubles as the presence word: 0 means no skin block follows.
    out.Word(g.skin ? 0xC0DE2002u : 0);
    if (g.skin) AppendSkin(out.bytes, *g.skin, order);
    if (version >= 3) out.Word(g.normals.empty() ? 0 : 1);
    for (const auto &p : g.points)
        for (float c : p) out.Float(c);
    if (version >= 3 && !g.normals.empty()) {
        for (const auto &n : g.normals)
            for (float c : n) out.Float(c);
    } else {
        // Reached when there are no normals or the version is below 3; the normal layout still
        // keeps three words per point here.
        out.Reserved(g.points.size() * 3);
    }
    if (version >= 3 && !g.colours.empty()) {
        // Stops at the shorter list: five colours for three points give three words.
        for (size_t i = 0; i < g.colours.size() && i < g.points.size(); ++i) out.Word(g.colours[i]);
    } else {
        out.Reserved(g.colours.size());
    }
    for (const auto &uv : g.uvs) {
        out.Float(uv[0]);
        out.Float(uv[1]);
    }
    for (const auto &e : g.elements) {
        out.Word(uint32_t(e.triangles.size()));
        out.Word(uint32_t(e.materialId));
        if (version <= 1) out.Reserved(2);
        out.Reserved(6);
    }
    // A second pass is needed because the headers of all elements come before the first triangle.
    for (const auto &e : g.elements) {
        for (const auto &t : e.triangles) {
            for (uint16_t i : t.vertex) out.Half(i);
            for (uint16_t i : t.uv) out.Half(i);
            // Six halves and this word make 16 bytes a triangle, 20 with the normal layout's
            // reserved word.
            out.Word(t.flags);
            out.Reserved(1);
        }
    }
    out.Word(g.useStrips ? 1 : 0);
    for (size_t e = 0; g.useStrips && e < g.elements.size(); ++e) {
        const GeometryElementRecord &element = g.elements[e];
        out.Word(element.stripFlags);
        out.Word(uint32_t(element.strips.size()));
        for (const auto &strip : element.strips) {
            const auto count = uint32_t(strip.pairs.size());
            // Five pairs are stored as 0x80000005 in the negative form. The positive form stores 5
            // and, in the normal layout, one reserved word per pair ahead of the pairs.
            out.Word(strip.negativeCount ? count | 0x80000000u : count);
            if (!strip.negativeCount) out.Reserved(count);
            for (const auto &pair : strip.pairs) {
                out.Half(pair[0]);
                out.Half(pair[1]);
            }
        }
    }
    out.Word(uint32_t(g.spriteLists.size()));
    if (!g.spriteLists.empty()) out.Word(0);
    for (const auto &list : g.spriteLists) {
        out.Float(list.stretch);
        out.Float(list.sizeScale);
        out.Word(uint32_t(list.materialId));
        out.Word(uint32_t(list.sprites.size()));
        out.Reserved(1);
        // Written as two halves so the vertex half comes first in either byte order; a single
        // big-endian word would put the size half first.
        for (uint32_t sprite : list.sprites) {
            out.Half(uint16_t(sprite));
            out.Half(uint16_t(sprite >> 16));
        }
    }
    if (version >= 7) {
        out.Reserved(2);
        // The normal layout keeps this word even without device buffers, as 0; the compact layout
        // has no key and carries the block itself after the trailer.
        if (!compact) out.Word(g.deviceBuffers ? g.deviceBufferKey : 0);
        out.Reserved(1);
        if (g.deviceBuffers && compact) {
            const std::vector<uint8_t> block = WriteDeviceBuffers(*g.deviceBuffers, order, true);
            out.bytes.insert(out.bytes.end(), block.begin(), block.end());
        }
    }
    return WriteGraphicObject(kGeometryType, version, out.bytes, order);
}

} // namespace datakit
