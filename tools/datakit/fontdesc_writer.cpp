/*
 * Builds font descriptor bytes from glyph records and produces such records in two ways. One
 * divides a whole texture into an even grid; the other draws a pixmap font into equal cells and
 * records each cell's rectangle while it fills the image. Both number cells from the first
 * character, left to right and then down, and either list can go straight to the descriptor
 * writer, which stores records in the order given.
 */
#include "tools/datakit/fontdesc_writer.h"

#include <algorithm>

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
    // Ends the list in place of a count, so no glyph may use 0xFFFFFFFF as its code.
    PutWord(out, 0xFFFFFFFFu, order);
    return out;
}

std::vector<FontGlyph> GridFontGlyphs(uint32_t first, uint32_t last, int columns, int rows) {
    std::vector<FontGlyph> glyphs;
    const float w = 1.0f / float(columns), h = 1.0f / float(rows);
    // Stops when the grid is full, so characters beyond columns * rows get no record.
    for (uint32_t code = first; code <= last && int(code - first) < columns * rows; ++code) {
        const int cell = int(code - first);
        // With 16 columns and 8 rows, cell 18 is column 2 of row 1: u = 0.125, v = 0.125.
        const float u = float(cell % columns) * w, v = float(cell / columns) * h;
        glyphs.push_back({code, u, v, u + w, v + h});
    }
    return glyphs;
}

CellFontTexture MakeCellFontTexture(const MftFont &font, uint32_t first, uint32_t last, int cellWidth, int cellHeight) {
    constexpr int kColumns = 16;
    CellFontTexture out;
    // The font's glyph table starts at character 32, so a smaller code would index before it. A
    // refused request returns a texture of size 0 with no glyphs.
    if (first < 32 || last > 255 || first > last || cellWidth <= 0 || cellHeight <= 0) return out;
    // Rounds up to whole rows: characters 32 to 127 are 96 cells in 6 rows, and one more character
    // opens a seventh.
    const int count = int(last - first + 1), rows = (count + kColumns - 1) / kColumns;
    auto powerOfTwo = [](int n) {
        int p = 1;
        while (p < n) p *= 2;
        return p;
    };
    out.width = uint16_t(powerOfTwo(kColumns * cellWidth));
    out.height = uint16_t(powerOfTwo(rows * cellHeight));
    out.rgba.assign(size_t(out.width) * out.height * 4, 0);
    // Colour is white even where alpha stays 0, so blending neighbouring texels changes only the
    // alpha.
    for (size_t i = 0; i < out.rgba.size(); i += 4) out.rgba[i] = out.rgba[i + 1] = out.rgba[i + 2] = 0xFF;
    // The baseline: the tallest rise above it, the set's height centred in the cell.
    int ascent = 0, descent = 0;
    for (uint32_t code = first; code <= last; ++code) {
        const MftGlyph &g = font.glyphs[code - 32];
        if (!g.width || !g.height) continue;
        ascent = std::max(ascent, int(g.yOffset));
        // The part of a glyph below the baseline is its height less its rise: height 12 with
        // yOffset 9 leaves 3.
        descent = std::max(descent, int(g.height) - g.yOffset);
    }
    // For a cell 16 high with ascent 9 and descent 3, the baseline is (16 - 12) / 2 + 9 = 11 rows
    // down. The max keeps a set taller than the cell from moving up, so its lower part is cut.
    const int baseline = std::max(0, (cellHeight - ascent - descent) / 2) + ascent;
    const float w = float(out.width), h = float(out.height);
    for (uint32_t code = first; code <= last; ++code) {
        const int cell = int(code - first), cellX = cell % kColumns * cellWidth, cellY = cell / kColumns * cellHeight;
        const MftGlyph &g = font.glyphs[code - 32];
        // The glyph's stored texture position is a fraction of the font image; adding 0.5 rounds
        // it to the nearest pixel.
        const int fromX = int(g.texture[0] * float(font.width) + 0.5f);
        const int fromY = int(g.texture[1] * float(font.height) + 0.5f);
        const int left = (cellWidth - int(g.width)) / 2, top = baseline - g.yOffset;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) {
                const int cx = left + x, cy = top + y;
                // Without this cut a wide or tall glyph would draw into the neighbouring cells.
                if (cx < 0 || cx >= cellWidth || cy < 0 || cy >= cellHeight) continue;
                const size_t source = size_t(fromY + y) * font.width + size_t(fromX + x);
                if (source >= font.coverage.size()) continue;
                const size_t row = size_t(out.height - 1 - (cellY + cy)); // bottom-up
                out.rgba[(row * out.width + size_t(cellX + cx)) * 4 + 3] = font.coverage[source];
            }
        // Stored bottom-up, the cell's lowest row is its image bottom.
        const float lowest = float(out.height - cellY - cellHeight);
        // In a texture 64 high, a cell 16 high at cellY 16 has lowest = 32, giving vTop 0.5 and
        // vBottom 0.75.
        out.glyphs.push_back(
            {code, float(cellX) / w, lowest / h, float(cellX + cellWidth) / w, (lowest + float(cellHeight)) / h});
    }
    return out;
}

} // namespace datakit
