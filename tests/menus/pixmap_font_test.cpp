// Pixmap fonts: the ".mft" file read with bounds, its coverage image as a
// white TGA texture, and strings drawn as one quad per glyph.
#include "binding_fixtures.h"

#include "menus/binding/FNT_PixmapFontQuarn.h"
#include "support/temp_folder.h"
#include "tools/datakit/mft_writer.h"

#include <cctype>
#include <cmath>
#include <fstream>

using namespace bindingtest;

namespace {

// Width and height differ, so swapping them would fail a check; the image holds 5 * 3 = 15 texels.
constexpr uint16_t kFontWidth = 5, kFontHeight = 3;

// Entry i is the glyph for code i + 32, so the 224 entries run from code 32 to 255. The coverage
// bytes step by 17 from 0 to 14 * 17 = 238: all different and within a byte, so a misplaced texel
// shows.
datakit::MftFont SmallFont(const char *name = "Small") {
    datakit::MftFont font;
    font.name = name;
    font.size = 12;
    font.width = kFontWidth;
    font.height = kFontHeight;
    for (int i = 0; i < kFontWidth * kFontHeight; ++i) font.coverage.push_back(uint8_t(i * 17));
    // In order: width 6, height 12, x offset 1, y offset 10 and advance 7, then the texture
    // rectangle. The drawing tests derive their expected edges from these numbers.
    for (int i = 0; i < 224; ++i) font.glyphs[i] = {6, 12, 1, 10, 7, {0.1f, 0.2f, 0.3f, 0.4f}};
    // The italic shift is a quarter of this glyph's width: 8 / 4 = 2, where the common width 6
    // would give 1.5, so using the wrong glyph shows.
    font.glyphs[64 - 32].width = 8; // '@'
    return font;
}

class PixmapFont : public ::testing::Test {
protected:
    // Loads "Menu\Fonts\<name>.mft" whose pack entry holds bytes.
    bool LoadBytes(FNT_CPixmapFontQuarn &font, const std::vector<uint8_t> &bytes, const char *name = "Small") {
        std::string entry = "menu/fonts/" + std::string(name) + ".mft";
        // The pack entry is stored in lower case with forward slashes, though Load is given mixed
        // case and backslashes. The cast matters because tolower is undefined for a negative char.
        for (char &c : entry) c = char(std::tolower(static_cast<unsigned char>(c)));
        m_engine.pack[entry] = bytes;
        return font.Load("Menu\\Fonts\\", name);
    }
    LogCapture m_log;
    // Base members are built before those of a derived fixture and destroyed after them, so the
    // engine outlives m_font as well as fonts local to a test body.
    FakeEngine m_engine;
};

TEST_F(PixmapFont, AFileOfExactlyItsTableAndImageLoads) {
    const std::vector<uint8_t> bytes = datakit::WriteMft(SmallFont());
    ASSERT_EQ(bytes.size(), FNT_CPixmapFontQuarn::kHeaderSize + kFontWidth * kFontHeight);
    FNT_CPixmapFontQuarn font;
    ASSERT_TRUE(LoadBytes(font, bytes)) << m_log.Text();
    EXPECT_EQ(font.GetType(), E_FONT_PIXMAP);
    EXPECT_TRUE(font.IsScalable());
    EXPECT_EQ(font.GetSize(), 12);
    EXPECT_EQ(font.GetImageWidth(), kFontWidth);
    EXPECT_EQ(font.GetImageHeight(), kFontHeight);
    EXPECT_EQ(font.GetCharWidth('A'), 7);
    const FNT_Glyph *g = font.GetGlyph('A');
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->code, 'A');
    EXPECT_EQ(g->xOffset, 1);
    EXPECT_EQ(g->yOffset, 10);
    EXPECT_FLOAT_EQ(g->texture[3], 0.4f);
    // The engine receives an 18-byte TGA header and four bytes a texel: 18 + 4 * 15 = 78.
    EXPECT_EQ(m_engine.lastImageSize, 18u + 4u * kFontWidth * kFontHeight);
    EXPECT_EQ(m_engine.created, std::vector<std::string>{"Small"});
    EXPECT_EQ(font.GetTexture(), m_engine.Texture("Small"));

    const std::vector<uint8_t> tga = font.BuildTga();
    ASSERT_EQ(tga.size(), 18u + 4u * kFontWidth * kFontHeight);
    // Type 2 is uncompressed true colour, the sizes are little-endian and each pixel takes 32
    // bits. The final 0x20 puts the origin at the top left, so rows keep the order of the coverage
    // image.
    const std::vector<uint8_t> header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, kFontWidth, 0, kFontHeight, 0, 32, 0x20};
    EXPECT_EQ(std::vector<uint8_t>(tga.begin(), tga.begin() + 18), header);
    for (int i = 0; i < kFontWidth * kFontHeight; ++i) {
        // Texel i starts at 18 + 4 * i. Its three colour bytes stay white and the coverage goes
        // into alpha, which leaves the colour to the vertices.
        const std::vector<uint8_t> pixel(tga.begin() + 18 + 4 * i, tga.begin() + 22 + 4 * i);
        EXPECT_EQ(pixel, (std::vector<uint8_t>{255, 255, 255, uint8_t(i * 17)})) << i;
    }
}

TEST_F(PixmapFont, AShortFileFailsAtItsFirstShortRead) {
    const std::vector<uint8_t> whole = datakit::WriteMft(SmallFont());
    // The cuts run from a single byte to one byte less than the whole. At kHeaderSize the table is
    // complete but the image has no bytes at all.
    for (size_t length : {size_t(1), size_t(10), size_t(79), size_t(84), size_t(5000), size_t(5247),
                          FNT_CPixmapFontQuarn::kHeaderSize, whole.size() - 1}) {
        SCOPED_TRACE(length);
        FNT_CPixmapFontQuarn font;
        EXPECT_FALSE(LoadBytes(font, std::vector<uint8_t>(whole.begin(), whole.begin() + long(length))));
        EXPECT_EQ(font.GetTexture(), nullptr);
    }
    EXPECT_NE(m_log.Text().find("[Error] FNT_CPixmapFontQuarn::Load() - Unable to load 'Menu\\Fonts\\Small.mft"),
              std::string::npos);
    // Checked after the loop, so a texture left behind by one of the failed loads would be found
    // here.
    EXPECT_TRUE(m_engine.textures.empty());
}

TEST_F(PixmapFont, AnImageLargerThanTheFileIsRefusedBeforeAnythingIsAllocated) {
    datakit::MftFont font = SmallFont();
    // The header now claims 65535 * 65535 = 4294836225 texels, too many for a signed 32-bit
    // product, while the coverage still has 15.
    font.width = 0xFFFF;
    font.height = 0xFFFF;
    FNT_CPixmapFontQuarn loaded;
    EXPECT_FALSE(LoadBytes(loaded, datakit::WriteMft(font)));
}

TEST_F(PixmapFont, TheStoredNameIsKept) {
    FNT_CPixmapFontQuarn font;
    ASSERT_TRUE(LoadBytes(font, datakit::WriteMft(SmallFont("Stored")), "Asked"));
    EXPECT_STREQ(font.GetName(), "Stored");
    EXPECT_NE(m_engine.Texture("Asked"), nullptr) << "the texture takes the requested name";
}

TEST_F(PixmapFont, FilesOnDiskAreReadWhenThePackHasNone) {
    TempFolder disk;
    const std::vector<uint8_t> bytes = datakit::WriteMft(SmallFont());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(disk / "Small.mft", std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), long(bytes.size()));
    std::ofstream(disk / "Empty.mft").close();
    // Load puts folder and name together as they are, so the separator has to be part of the
    // folder.
    const std::string folder = disk.Path() + "/";
    const struct {
        const char *name;
        bool loads;
        const char *line;
    } cases[] = {
        {"Small", true, ""},
        {"Empty", false, "Font file '%Empty.mft' is empty"},
        {"Absent", false, "Font file '%Absent.mft' was not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FNT_CPixmapFontQuarn font;
        EXPECT_EQ(font.Load(folder.c_str(), c.name), c.loads);
        // Only a failing case may go on: its line contains the '%' that replace needs, and
        // replacing at npos would throw.
        if (c.loads) continue;
        std::string line = c.line;
        // The '%' stands for the temporary folder, whose path is known only at run time.
        line.replace(line.find('%'), 1, folder);
        EXPECT_NE(m_log.Text().find(line), std::string::npos) << m_log.Text();
    }
}

class PixmapFontDrawing : public PixmapFont {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the drawing tests can rely on
    // a loaded font.
    void SetUp() override { ASSERT_TRUE(LoadBytes(m_font, datakit::WriteMft(SmallFont()))); }
    FNT_CPixmapFontQuarn m_font;
};

TEST_F(PixmapFontDrawing, GlyphsSitAboveTheBaselineMeasuredFromThePageBottom) {
    m_font.DrawText(u"AB", 100, 0, 1.0f, 0xFF00FF00u, false, false, false, 2);
    ASSERT_EQ(m_engine.quads.size(), 2u);
    const Quad &a = m_engine.quads[0];
    EXPECT_FLOAT_EQ(a.left, 100.5f); // floor(100 + 1) - 0.5
    EXPECT_FLOAT_EQ(a.top, 469.5f);  // floor(480 - 10) - 0.5
    // The left edge before rounding is 101, and 101 + 6 - 0.5 = 106.5.
    EXPECT_FLOAT_EQ(a.right, 106.5f);
    EXPECT_FLOAT_EQ(a.bottom, 481.5f); // ceil(470 + 12) - 0.5
    EXPECT_EQ(a.blend, 1u);
    EXPECT_EQ(a.colours[3], 0xFF00FF00u);
    EXPECT_FLOAT_EQ(a.uv[0], 0.1f);
    EXPECT_FLOAT_EQ(a.uv[3], 0.4f);
    EXPECT_EQ(a.texture, m_font.GetTexture());
    EXPECT_FLOAT_EQ(m_engine.quads[1].left, 107.5f) << "the pen advances by 7";
}

TEST_F(PixmapFontDrawing, ItalicsMoveEveryGlyphAndBoldDrawsTwice) {
    // At twice the page width, A starts at (0 + 1) * 2 - 0.5 = 1.5 and B, with the pen at 7, at (7
    // + 1) * 2 - 0.5 = 15.5, both before the italic shift.
    m_engine.backWidth = 1280; // sx = 2
    m_font.DrawText(u"AB", 0, 0, 1.0f, 0, false, true, false, 2);
    ASSERT_EQ(m_engine.quads.size(), 2u);
    EXPECT_FLOAT_EQ(m_engine.quads[0].left, 1.5f + 4.0f) << "a quarter of the '@' width 8, scaled";
    EXPECT_FLOAT_EQ(m_engine.quads[1].left, 15.5f + 4.0f);
    m_engine.quads.clear();
    // Each glyph is followed at once by its bold copy, so quads 0 and 1 are A and quads 2 and 3
    // are B. The copy moves by 1.5 * 2 = 3 back buffer pixels.
    m_font.DrawText(u"AB", 0, 0, 1.5f, 0, true, false, false, 2);
    ASSERT_EQ(m_engine.quads.size(), 4u);
    EXPECT_FLOAT_EQ(m_engine.quads[1].left, m_engine.quads[0].left + 3.0f) << "one scaled page pixel right";
    EXPECT_FLOAT_EQ(m_engine.quads[1].right, m_engine.quads[0].right + 3.0f);
    EXPECT_FLOAT_EQ(m_engine.quads[2].left, std::floor((10.5f + 1.5f) * 2) - 0.5f) << "the advance is unchanged";
}

TEST_F(PixmapFontDrawing, CodesWithoutAGlyphDrawNothing) {
    // 0x1F and 0x100 lie just outside the glyph range and 0xFF is its last code. Only A and 0xFF
    // draw, the latter at 7 + 1 - 0.5 = 7.5. The closing 0 is not among the four counted
    // characters.
    const char16_t text[] = {u'\x1F', u'A', u'\x100', u'\xFF', 0};
    m_font.DrawText(text, 0, 0, 1.0f, 0, false, false, false, 4);
    ASSERT_EQ(m_engine.quads.size(), 2u);
    EXPECT_FLOAT_EQ(m_engine.quads[1].left, 7.5f) << "skipped codes do not move the pen";
    m_engine.quads.clear();
    m_font.DrawText(u"ABC", 0, 0, 1.0f, 0, false, false, false, 1);
    EXPECT_EQ(m_engine.quads.size(), 1u) << "count characters only";
}

} // namespace
