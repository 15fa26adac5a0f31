// Writes font descriptor files: "FONTDESC", a reserved word, one 20-byte
// record per glyph (character code, then u_left, v_top, u_right, v_bottom)
// and the end word 0xFFFFFFFF; a glyph table for a texture laid out as a
// grid of equal cells, which the fixture fonts use; and such a texture made
// from a pixmap font's glyphs, for text objects that draw real letters.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/datakit/archive_byte_order.h"
#include "tools/datakit/mft_writer.h"

namespace datakit {

struct FontGlyph {
    uint32_t code;
    float uLeft, vTop, uRight, vBottom;
};

std::vector<uint8_t> WriteFontDesc(const std::vector<FontGlyph> &glyphs, ByteOrder order = ByteOrder::Little);

// Characters first..last in cells of columns x rows over the whole texture,
// left to right, top to bottom.
std::vector<FontGlyph> GridFontGlyphs(uint32_t first, uint32_t last, int columns, int rows);

// A font texture of equal cells, 16 to a row from the image's top, for
// characters first..last of a pixmap font: each glyph centred across its
// cell (a wider one is cut at the cell's sides) on a baseline common to all
// cells, white with the glyph's coverage as alpha. The RGBA rows are stored
// bottom-up, as font images come (a text letter's top takes its glyph's
// v_bottom), so a glyph's v_top names its lowest row. The texture's sides
// are powers of two; glyphs holds the cells' records.
struct CellFontTexture {
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> rgba;
    std::vector<FontGlyph> glyphs;
};
CellFontTexture MakeCellFontTexture(const MftFont &font, uint32_t first, uint32_t last, int cellWidth, int cellHeight);

} // namespace datakit
