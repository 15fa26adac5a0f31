/*
 * Holds two independent steps: MakeFixtureFont fills an MftFont from a TrueType file, and WriteMft
 * turns such a font into file bytes. The first renders and places the glyphs in one pass, then
 * copies their pixels and sets texture coordinates in a second, because the image height is known
 * only once the last glyph is placed.
 */
#include "tools/datakit/mft_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstring>

namespace datakit {
namespace {

// A cursor over a buffer sized up front (GCC 12 misreads growing inserts).
class Out {
public:
    // The zero fill is what Skip relies on: skipped bytes stay 0. Bytes does not check the end, so
    // the size must cover every write.
    explicit Out(size_t size) : m_bytes(size, 0) {}
    void Bytes(const void *data, size_t n) {
        std::memcpy(m_bytes.data() + m_at, data, n);
        m_at += n;
    }
    template <class T>
    void Put(T value) {
        // The argument's type sets the width written, so callers cast where the expression would
        // be an int.
        Bytes(&value, sizeof value);
    }
    void Skip(size_t n) { m_at += n; }
    std::vector<uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at = 0;
};

constexpr int kAtlasWidth = 256;
constexpr int kPadding = 1;

} // namespace

const char *const kFixtureFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::vector<uint8_t> WriteMft(const MftFont &font) {
    // 84 bytes up to the glyphs, 224 records of 23, then 12 for the kept words and image size: 84
    // + 5152 + 12 = 5248. A changed field must change this sum.
    Out out(5248 + font.coverage.size());
    out.Bytes("VANTOR MFT1", 11);
    out.Skip(4);
    char name[64] = {};
    // Longer names are cut at 64 bytes, and a name of exactly 64 has no terminating zero.
    std::memcpy(name, font.name.data(), std::min<size_t>(font.name.size(), sizeof name));
    out.Bytes(name, sizeof name);
    out.Put(font.size);
    out.Skip(4);
    for (int i = 0; i < 224; ++i) {
        const MftGlyph &g = font.glyphs[i];
        out.Put(uint16_t(32 + i));
        out.Put(g.width);
        out.Put(g.height);
        out.Put(g.xOffset);
        out.Put(g.yOffset);
        out.Put(g.advance);
        for (float f : g.texture) out.Put(f);
    }
    out.Put(font.kept[0]);
    out.Put(font.kept[1]);
    out.Put(font.width);
    out.Put(font.height);
    if (!font.coverage.empty()) out.Bytes(font.coverage.data(), font.coverage.size());
    return out.Take();
}

bool MakeFixtureFont(const std::string &ttfPath, const std::string &name, int pixelSize, MftFont &font,
                     std::string &error) {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library)) {
        error = "FreeType does not start";
        return false;
    }
    if (FT_New_Face(library, ttfPath.c_str(), 0, &face) || FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixelSize))) {
        error = "cannot read the font file " + ttfPath;
        // The face exists if only setting the size failed, and it must be released before the
        // library.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
        return false;
    }
    struct Bitmap {
        int width = 0, rows = 0, x = 0, y = 0;
        std::vector<uint8_t> pixels;
    };
    std::vector<Bitmap> bitmaps(224);
    // Reset after the font has opened, so a failure above leaves the caller's font untouched.
    font = MftFont();
    font.name = name;
    font.size = uint8_t(pixelSize);
    int penX = kPadding, penY = kPadding, rowHeight = 0;
    for (int i = 0; i < 224; ++i) {
        // A code that fails to load keeps a zero-sized glyph, and the rest carry on.
        if (FT_Load_Char(face, FT_ULong(32 + i), FT_LOAD_RENDER)) continue;
        const FT_GlyphSlot slot = face->glyph;
        Bitmap &b = bitmaps[size_t(i)];
        b.width = int(slot->bitmap.width);
        b.rows = int(slot->bitmap.rows);
        for (int row = 0; row < b.rows; ++row) {
            // Rows lie pitch bytes apart, which can exceed the width, so they are copied one by
            // one. The copy is needed because the next load reuses the slot.
            const uint8_t *line = slot->bitmap.buffer + row * slot->bitmap.pitch;
            b.pixels.insert(b.pixels.end(), line, line + b.width);
        }
        // Starts a new row when glyph and padding would cross the edge: at penX 250 a width of 8
        // needs 259, over 256.
        if (penX + b.width + kPadding > kAtlasWidth) {
            penX = kPadding;
            penY += rowHeight + kPadding;
            rowHeight = 0;
        }
        b.x = penX;
        b.y = penY;
        penX += b.width + kPadding;
        rowHeight = std::max(rowHeight, b.rows);
        MftGlyph &g = font.glyphs[i];
        g.width = uint8_t(b.width);
        g.height = uint8_t(b.rows);
        g.xOffset = int8_t(slot->bitmap_left);
        g.yOffset = int8_t(slot->bitmap_top);
        // FreeType gives the advance in 64ths of a pixel: 640 becomes 10.
        g.advance = uint8_t(slot->advance.x >> 6);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    font.width = kAtlasWidth;
    // The last row has not been added to penY yet, so its height is added here.
    font.height = uint16_t(penY + rowHeight + kPadding);
    font.coverage.assign(size_t(font.width) * font.height, 0);
    for (int i = 0; i < 224; ++i) {
        const Bitmap &b = bitmaps[size_t(i)];
        for (int row = 0; row < b.rows; ++row)
            std::memcpy(&font.coverage[size_t(b.y + row) * font.width + size_t(b.x)], &b.pixels[size_t(row * b.width)],
                        size_t(b.width));
        MftGlyph &g = font.glyphs[i];
        // Fractions of the image size: x 1 with width 10 gives u from 1/256 to 11/256.
        g.texture[0] = float(b.x) / font.width;
        g.texture[1] = float(b.y) / font.height;
        g.texture[2] = float(b.x + b.width) / font.width;
        g.texture[3] = float(b.y + b.rows) / font.height;
    }
    return true;
}

} // namespace datakit
