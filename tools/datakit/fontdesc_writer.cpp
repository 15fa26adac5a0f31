#include "tools/datakit/fontdesc_writer.h"

namespace datakit {

std::vector<uint8_t> WriteFontDesc(const std::vector<FontGlyph> &glyphs, ByteOrder order) {
    std::vector<uint8_t> out{'F', 'O', 'N', 'T', 'D', 'E', 'S', 'C'};
    PutWord(out, 0, order);
    for (const FontGlyph &glyph : glyphs) {
        PutWord(out, glyph.code, order);
        PutFloat(out, glyph.uLeft, order);
        PutFloat(out, glyph.vTop, order);
        PutFloat(out, glyph.uRight, order);
        PutFloat(out, glyph.vBottom, order);
    }
    PutWord(out, 0xFFFFFFFFu, order);
    return out;
}

std::vector<FontGlyph> GridFontGlyphs(uint32_t first, uint32_t last, int columns, int rows) {
    std::vector<FontGlyph> glyphs;
    const float w = 1.0f / float(columns), h = 1.0f / float(rows);
    for (uint32_t code = first; code <= last && int(code - first) < columns * rows; ++code) {
        const int cell = int(code - first);
        const float u = float(cell % columns) * w, v = float(cell / columns) * h;
        glyphs.push_back({code, u, v, u + w, v + h});
    }
    return glyphs;
}

} // namespace datakit
