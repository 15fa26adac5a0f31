// The data kit's pixmap font writer, byte for byte at the table's fields, and
// the fixture-font maker's glyphs rasterised from DejaVu Sans.
#include "tools/datakit/mft_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

uint32_t FontWordAt(const std::vector<uint8_t> &bytes, size_t at, size_t size) {
    uint32_t value = 0;
    std::memcpy(&value, &bytes[at], size);
    return value;
}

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
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&bytes[15]), 5), std::string("Name\0", 5));
    EXPECT_EQ(bytes[79], 21);
    EXPECT_EQ(FontWordAt(bytes, 84, 2), 32u) << "glyph 0 is code 32";
    EXPECT_EQ(bytes[86], 4);
    EXPECT_EQ(bytes[87], 5);
    EXPECT_EQ(int8_t(bytes[88]), -1);
    EXPECT_EQ(int8_t(bytes[89]), -2);
    EXPECT_EQ(bytes[90], 6);
    float u0;
    std::memcpy(&u0, &bytes[91], 4);
    EXPECT_FLOAT_EQ(u0, 0.25f);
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
    EXPECT_EQ(h.yOffset, h.height) << "H sits on the baseline";
    EXPECT_GT(h.advance, h.width);
    const datakit::MftGlyph &space = font.glyphs[0];
    EXPECT_EQ(space.width, 0);
    EXPECT_GT(space.advance, 0);
    // The glyph's region of the image holds its coverage.
    const int x0 = int(h.texture[0] * font.width + 0.5f), y0 = int(h.texture[1] * font.height + 0.5f);
    int covered = 0;
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) covered += font.coverage[size_t(y0 + y) * font.width + size_t(x0 + x)] > 128;
    EXPECT_GT(covered, h.height * 2) << "two strokes at least";
    EXPECT_FALSE(datakit::MakeFixtureFont("/nonexistent.ttf", "X", 16, font, error));
    EXPECT_NE(error.find("/nonexistent.ttf"), std::string::npos);
}

} // namespace
