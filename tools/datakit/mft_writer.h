// Writer of pixmap font files (".mft"), byte for byte in the layout the menu
// binding reads (menus/binding/FNT_PixmapFontQuarn.cpp): header, name, size,
// the 224 glyph records of codes 32 to 255, two kept words, the coverage
// image's size and its bytes. MakeFixtureFont rasterises codes 32 to 255 of
// a TrueType font (DejaVu Sans of fonts-dejavu-core) through FreeType into
// one coverage image, so tests and the demo draw real letters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datakit {

struct MftGlyph {
    uint8_t width = 0, height = 0;
    int8_t xOffset = 0, yOffset = 0; // y offset: from the baseline up to the glyph's top
    uint8_t advance = 0;
    float texture[4] = {}; // u left, v top, u right, v bottom
};

struct MftFont {
    std::string name; // up to 64 characters
    uint8_t size = 0;
    MftGlyph glyphs[224];
    uint32_t kept[2] = {};
    uint16_t width = 0, height = 0;
    std::vector<uint8_t> coverage; // width x height, rows from the top
};

std::vector<uint8_t> WriteMft(const MftFont &font);

// The default fixture font file (DejaVu Sans of fonts-dejavu-core).
extern const char *const kFixtureFontFile;

// False, with the reason in error, when FreeType cannot read the font file.
bool MakeFixtureFont(const std::string &ttfPath, const std::string &name, int pixelSize, MftFont &font,
                     std::string &error);

} // namespace datakit
