// Game object file writer; see gao_writer.h.
#include "tools/datakit/gao_writer.h"

#include <cstring>

namespace datakit {

namespace {

// Output buffer shared by the object and visual writers. The compact flag travels with it, so the
// padding helper can drop bytes that only the normal layout has.
struct GaoOut {
    std::vector<uint8_t> bytes;
    bool compact;
    // Copies the host's byte order, whereas Half puts the low byte first; the two agree on a
    // little-endian host.
    void Word(uint32_t w) {
        uint8_t b[4];
        std::memcpy(b, &w, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void Half(uint16_t h) { bytes.insert(bytes.end(), {uint8_t(h), uint8_t(h >> 8)}); }
    void Byte(uint8_t b) { bytes.push_back(b); }
    void Float(float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        Word(w);
    }
    void Zeros(size_t n) { bytes.insert(bytes.end(), n, 0); }
    void NormalZeros(size_t n) {
        if (!compact) Zeros(n);
    }
    // Reads sixteen floats in a row starting at Ix, so it depends on the matrix members being
    // contiguous and in stored order. The type word follows, 68 bytes in all.
    void Matrix(const MATH_tdst_Matrix &m) {
        const float *f = &m.Ix;
        for (int i = 0; i < 16; ++i) Float(f[i]);
        Word(m.lType);
    }
    void Name(const std::string &name) {
        Word(uint32_t(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
};

// Serves both the object's own visual and each present bone visual, so a layout change here
// affects both.
void WriteVisual(GaoOut &out, const GaoVisual &v, uint32_t version) {
    out.Word(v.graphicObjectKey);
    out.Word(v.materialKey);
    out.Word(v.flags);
    if (version >= 3) out.Byte(v.secondByte);
    if (version >= 5) out.Byte(v.firstByte);
    out.Word(v.word);
    bool a = true, b = true, c = true, d = true;
    // Below version 4 a set bit leaves its block out: word 0x2FF drops the colour block and keeps
    // the other three. Later versions write all four, subject to the layout.
    if (version < 4) a = !(v.word & 0x100), b = !(v.word & 0x200), c = !(v.word & 0x400), d = !(v.word & 0x2000);
    out.Word(uint32_t(v.table.size()));
    for (uint32_t w : v.table) out.Word(w);
    if (a && !out.compact) out.Word(0);
    if (b) {
        out.Word(0);
        out.Word(v.colourBlockKey);
        if (v.colourBlockKey != kNoKey && !out.compact) out.Word(0); // no entries after the key
    }
    if (c) out.Word(v.refObjectKey);
    if (d) out.Word(v.refObject2Key);
    // Only versions 4 to 6 have these two bytes.
    if (version > 3 && version < 7) out.Zeros(2);
    if (version > 6) {
        out.NormalZeros(8);
        if (!out.compact) out.Word(v.vertexDataKey);
        out.NormalZeros(4);
        // In the compact layout an absent light stream is a single zero word; a given one already
        // begins with its own presence word, so nothing is put before it.
        if (out.compact && v.lightStream.empty()) out.Word(0);
        if (out.compact) out.bytes.insert(out.bytes.end(), v.lightStream.begin(), v.lightStream.end());
    }
}

} // namespace

// The identity bits decide which blocks appear, and the same word is stored near the start. Blocks
// carry no tags, so their order and conditions are the format itself.
std::vector<uint8_t> WriteGao(const GaoObject &o, bool compact) {
    GaoOut out{{}, compact};
    const uint32_t id = o.identity, v = o.version;
    out.bytes = {'.', 'g', 'a', 'o'};
    out.Word(v);
    out.Word(0);
    out.Word(id);
    // The name sits here from version 2 on; older versions put it at the very end of the file.
    if (v >= 2) out.Name(o.name);
    out.Word(o.controlFlags);
    out.Byte(o.miscFlags);
    out.Byte(o.param);
    out.NormalZeros(2);
    for (uint8_t b : {o.displaySize, o.fileByte, o.kindBits, o.statusByte}) out.Byte(b);
    out.Matrix(o.matrix);
    out.NormalZeros(4);
    for (float f : o.box) out.Float(f);
    if (id & 0x80000)
        for (float f : o.largeBox) out.Float(f);
    // This bit encloses the visual, father, animation and added-matrix blocks: without it their
    // own bits write nothing.
    if (id & 0x1000) {
        if (id & 0x4000) WriteVisual(out, o.visual, v);
        if (id & 0x400000) {
            out.Word(o.fatherKey);
            out.Matrix(o.localMatrix);
        }
        if (id & 0x2) {
            for (uint32_t key : o.animKeys) out.Word(key);
            if (v >= 2) {
                out.Word(uint32_t(o.boneVisuals.size()));
                for (const auto &[present, visual] : o.boneVisuals) {
                    out.Word(present ? 1 : 0);
                    if (present) WriteVisual(out, visual, v);
                }
            }
            out.Word(o.kitKey);
        }
        if (id & 0x200000) {
            // Bit 0x1000000 selects (owner, index) pairs of 8 bytes; otherwise each matrix is
            // stored in full with 64 zero bytes after it, 132 bytes together.
            if (id & 0x1000000) {
                out.Word(uint32_t(o.addMatrixRefs.size()));
                for (auto [owner, index] : o.addMatrixRefs) out.Word(owner), out.Word(index);
            } else {
                out.Word(uint32_t(o.addMatrices.size()));
                for (const MATH_tdst_Matrix &m : o.addMatrices) out.Matrix(m), out.Zeros(64);
            }
        }
    }
    // Likewise encloses everything down to the position source key; the zone set and collision map
    // keys stand outside it.
    if (id & 0x2000) {
        out.Word(o.groupKey);
        // A presence word, not a count: the list's bytes follow it unchanged.
        out.Word(o.modifiers.empty() ? 0 : 1);
        out.bytes.insert(out.bytes.end(), o.modifiers.begin(), o.modifiers.end());
        out.Word(o.fileWord);
        out.Word(o.reserved);
        out.NormalZeros(20);
        out.Half(o.customBits);
        out.NormalZeros(2);
        out.Byte(o.aiPriority);
        out.Byte(o.extFileByte);
        out.Half(o.extFlags);
        if (id & 0x20) out.Word(o.instanceKey);
        if (id & 0x2000000) out.Word(o.eventsKey);
        if (id & 0x8000000) out.Word(kNoKey);
        if (id & 0x20000000) {
            const GaoSound &s = o.sound;
            out.Word(s.size);
            out.Word(uint32_t(s.first));
            out.Float(s.second);
            out.Float(s.third);
            // The size word is written as given and selects the layout: 16 or more adds the last
            // two floats.
            if (s.size >= 16) out.Float(s.fourth), out.Float(s.fifth);
        }
        if (id & 0x40000u) out.Word(o.linksKey);
        if (id & 0x10u) out.Word(o.lightKey);
        if (id & 0x40) {
            out.Word(0);
            for (uint32_t w : o.design) out.Word(w);
        }
        // Depends on miscFlags rather than the identity word, but still needs identity bit 0x2000.
        if (o.miscFlags & 0x10) out.Word(0), out.Word(o.positionSourceKey);
    }
    // Either bit, or both together, writes one key.
    if (id & 0x600) out.Word(o.zoneSetKey);
    if (id & 0x100) out.Word(o.colMapKey);
    if (v < 2) out.Name(o.name);
    return out.bytes;
}

} // namespace datakit
