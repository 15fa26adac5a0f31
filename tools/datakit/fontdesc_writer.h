// Writes font descriptor files: "FONTDESC", a reserved word, one 20-byte
// record per glyph (character code, then u_left, v_top, u_right, v_bottom)
// and the end word 0xFFFFFFFF; and a glyph table for a texture laid out as a
// grid of equal cells, which the fixture fonts use.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"

namespace datakit {

struct FontGlyph {
    uint32_t code;
    float uLeft, vTop, uRight, vBottom;
};

std::vector<uint8_t> WriteFontDesc(const std::vector<FontGlyph> &glyphs, ByteOrder order = ByteOrder::Little);

// Characters first..last in cells of columns x rows over the whole texture,
// left to right, top to bottom.
std::vector<FontGlyph> GridFontGlyphs(uint32_t first, uint32_t last, int columns, int rows);

} // namespace datakit
