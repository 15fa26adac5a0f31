// The data kit's pixmap font writer, byte for byte at the table's fields,
// the fixture-font maker's glyphs rasterised from DejaVu Sans, and the cell
// font texture made from a pixmap font.
#include "tools/datakit/fontdesc_writer.h"
#include "tools/datakit/mft_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads a field of at most 4 bytes. The value starts at zero, so a 2-byte field leaves the upper
// half clear; the result is the stored little-endian number on a little-endian host.
uint32_t FontWordAt(const std::vector<uint8_t> &bytes, size_t at, size_t size) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[at], size);
    return value;
}

// The glyph records start at 84 and take 23 bytes each: a 2-byte code, five single bytes and four
// floats. 224 of them end at 84 + 224 * 23 = 5236, where the two kept words, the width and the
// height follow, and the coverage starts at 5248.
TEST(DatakitFont, WritesTheTableAtItsOffsets) {
    datakit::MftFont font;
    font.name = "Name";
    font.size = 21;
    font.kept[0] = 0x01020304;
    font.kept[1] = 0x05060708;
    font.width = 3;
    font.height = 2;
    font.coverage = {1, 2, 3, 4, 5, 6};
    font.glyphs[0] = {4, 5, -1, -2, 6, {0.25f, 0.5f, 0.75f, 1.0f}};
    font.glyphs[223].advance = 9;
    const std::vector<uint8_t> bytes = datakit::WriteMft(font);
    ASSERT_EQ(bytes.size(), 5248u + 6u);
    // The explicit length of 5 keeps the terminating zero in the comparison; without it the string
    // would end at the 'e'.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[15]), 5), std::string("Name\0", 5));
    EXPECT_EQ(bytes[79], 21);
    EXPECT_EQ(FontWordAt(bytes, 84, 2), 32u) << "glyph 0 is code 32";
    EXPECT_EQ(bytes[86], 4);
    EXPECT_EQ(bytes[87], 5);
    EXPECT_EQ(int8_t(bytes[88]), -1);
    EXPECT_EQ(int8_t(bytes[89]), -2);
    EXPECT_EQ(bytes[90], 6);
    float u0;
    // Offset 91 is not a multiple of 4, so the float is copied out instead of read through a
    // pointer.
    std::memcpy(&u0, &bytes[91], 4);
    EXPECT_FLOAT_EQ(u0, 0.25f);
    // The last record: index 223 is code 223 + 32 = 255, and its advance lies 6 bytes in, after
    // the code and four single bytes.
    EXPECT_EQ(FontWordAt(bytes, 84 + 223 * 23, 2), 255u);
    EXPECT_EQ(bytes[84 + 223 * 23 + 6], 9);
    EXPECT_EQ(FontWordAt(bytes, 5236, 4), 0x01020304u);
    EXPECT_EQ(FontWordAt(bytes, 5240, 4), 0x05060708u);
    EXPECT_EQ(FontWordAt(bytes, 5244, 2), 3u);
    EXPECT_EQ(FontWordAt(bytes, 5246, 2), 2u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 5248, bytes.end()), font.coverage);
}

TEST(DatakitFont, RasterisesTheFixtureFontsGlyphsIntoOneImage) {
    datakit::MftFont font;
    std::string error;
    ASSERT_TRUE(datakit::MakeFixtureFont(datakit::kFixtureFontFile, "Fixture", 16, font, error)) << error;
    EXPECT_EQ(font.size, 16);
    EXPECT_EQ(font.width, 256);
    ASSERT_EQ(font.coverage.size(), size_t(font.width) * font.height);
    const datakit::MftGlyph &h = font.glyphs['H' - 32];
    EXPECT_GT(h.width, 5);
    EXPECT_GT(h.height, 9);
    // The y offset counts from the baseline up to the glyph's top row, so equal to the height it
    // puts the bottom row on the baseline.
    EXPECT_EQ(h.yOffset, h.height) << "H sits on the baseline";
    EXPECT_GT(h.advance, h.width);
    const datakit::MftGlyph &space = font.glyphs[0];
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0);
    // The glyph's region of the image holds its coverage.
    const int x0 = int(h.texture[0] * font.width + 0.5f), y0 = int(h.texture[1] * font.height + 0.5f);
    // Counts the pixels more than half covered. The region's corner comes from texture fractions,
    // rounded to the nearest pixel because a float product can fall just short of a whole number.
    int covered = 0;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) covered += font.coverage[size_t(y0 + y) * font.width + size_t(x0 + x)] > 128;
    EXPECT_GT(covered, h.height * 2) << "two strokes at least";
    EXPECT_FALSE(datakit::MakeFixtureFont("/nonexistent.ttf", "X", 16, font, error));
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
}

// A pixmap font of three glyphs over an 8 x 4 image whose bytes count up
// from 1: A (2 x 3 on the baseline), W (6 x 2, wider than a cell), g (2 x 3,
// two rows below the baseline).
datakit::MftFont CellTestFont() {
    // The pixel at column x, row y holds y * 8 + x + 1, so a value in a cell tells where it came
    // from: g starts at column 2, row 1 and so with 11. The four fractions are left, top, right
    // and bottom, in eighths across and quarters down.
    datakit::MftFont font;
    font.width = 8;
    font.height = 4;
    for (int i = 0; i < 32; ++i) font.coverage.push_back(uint8_t(i + 1));
    font.glyphs['A' - 32] = {2, 3, 0, 3, 3, {0.0f, 0.0f, 0.25f, 0.75f}};
    font.glyphs['W' - 32] = {6, 2, 0, 2, 7, {0.25f, 0.0f, 1.0f, 0.5f}};
    font.glyphs['g' - 32] = {2, 3, 0, 1, 3, {0.25f, 0.25f, 0.5f, 1.0f}};
    return font;
}

TEST(DatakitFont, LaysAPixmapFontOutInEqualCellsOnOneBaseline) {
    const datakit::MftFont font = CellTestFont();
    // 'A'..'g' is 39 characters: three rows of 4 x 6 cells, in 64 x 32.
    const datakit::CellFontTexture t = datakit::MakeCellFontTexture(font, 'A', 'g', 4, 6);
    // A row holds 64 / 4 = 16 cells, so 39 characters fill two rows and 7 cells of a third; these
    // take 18 pixel rows.
    ASSERT_EQ(t.width, 64);
    ASSERT_EQ(t.height, 32);
    ASSERT_EQ(t.rgba.size(), 64u * 32u * 4u);
    // Image rows from the top; stored bottom-up.
    auto alpha = [&](int x, int y) { return int(t.rgba[(size_t(t.height - 1 - y) * t.width + size_t(x)) * 4 + 3]); };
    auto cellAlphas = [&](int cellX, int cellY) {
        std::vector<int> values;
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 4; ++x) values.push_back(alpha(cellX + x, cellY + y));
        return values;
    };
    // Ascent 3, descent 2: the baseline 3 rows down, the set's 5 rows centred in 6.
    EXPECT_EQ(cellAlphas(0, 0), (std::vector<int>{0, 1, 2, 0, 0, 9, 10, 0, 0, 17, 18, 0, //
                                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "A centred across its cell, standing on the baseline";
    // A 6-wide glyph in a 4-wide cell starts at (4 - 6) / 2 = -1, which loses its first and last
    // columns: 3 to 8 becomes 4 to 7. Its y offset of 2 under an ascent of 3 leaves one empty row
    // on top.
    EXPECT_EQ(cellAlphas(24, 6), (std::vector<int>{0, 0, 0, 0, 4, 5, 6, 7, 12, 13, 14, 15, //
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}))
        << "W ('A' + 22: column 6, row 1) on the baseline, cut at both sides";
    EXPECT_EQ(cellAlphas(24, 12), (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 11, 12, 0, //
                                                    0, 19, 20, 0, 0, 27, 28, 0, 0, 0, 0, 0}))
        << "g ('A' + 38: column 6, row 2) two rows below the baseline";
    // Pixels with alpha 0 must be white too; only the alpha tells a letter from its background.
    int colourless = 0;
    for (size_t i = 0; i < t.rgba.size(); i += 4)
        colourless += t.rgba[i] != 0xFF || t.rgba[i + 1] != 0xFF || t.rgba[i + 2] != 0xFF;
    EXPECT_EQ(colourless, 0) << "letters are white: the text's colours tint them";
    // Each code of the range gets an entry, also those without a glyph image, so the last one is
    // 'g'.
    ASSERT_EQ(t.glyphs.size(), 39u);
    const datakit::FontGlyph &g = t.glyphs.back();
    EXPECT_EQ(g.code, uint32_t('g'));
    EXPECT_FLOAT_EQ(g.uLeft, 24.0f / 64.0f);
    // Image row y is stored as row 31 - y, so row 17 lands on 14 and row 12 on 19. The top value
    // is thus the smaller one, at the cell's foot, and the bottom value lies one past row 19.
    EXPECT_FLOAT_EQ(g.vTop, 14.0f / 32.0f) << "image rows 12-17 are stored rows 14-19";
    EXPECT_FLOAT_EQ(g.uRight, 28.0f / 64.0f);
    EXPECT_FLOAT_EQ(g.vBottom, 20.0f / 32.0f);

    // Each case breaks one rule: codes run from 32 to 255, the first may not exceed the last, and
    // a cell needs a width. Refusal shows as a texture without pixels.
    struct Refused {
        const char *name;
        uint32_t first, last;
        int cellWidth;
    } refused[] = {{"below the first code", 31, 40, 4}, {"past the last code", 200, 256, 4},
                   {"an empty range", 'B', 'A', 4}, {"a cell of no width", 'A', 'B', 0}};
    for (const Refused &r : refused)
        EXPECT_TRUE(datakit::MakeCellFontTexture(font, r.first, r.last, r.cellWidth, 6).rgba.empty()) << r.name;
}

} // namespace
