// The texture manager on a real device: slots loaded from descriptors,
// palettes converted at bind time, mip levels, shadow targets, named
// textures and the device reset.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/pc/pc_render.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_layout.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "platform/d3d/d3dx_image.h"
#include "platform/d3d/device.h"
#include "tools/datakit/texture_writer.h"

#include <cstring>
#include <vector>

namespace rendertest {
namespace {

// Loads pixel buffers into numbered slots of the global g_PCTextureMgr on a running device and
// checks what arrives by reading the slot's staging texture, the log or a drawn pixel. The buffers
// are filled with values that encode a position or mip level, so a wrong offset shows up as a
// wrong colour. Paletted slots hold indices first and get their colours when BindTexture runs,
// after a palette has been loaded and attached. The fixture supplies one shared palette and a
// helper that predicts the device word for an entry. Shadow settings are put in place before
// Start(), while the texture detail option can change between loads.
constexpr uint8_t kUncompressed32 = 16, kFormat8 = 64, kFormat4 = 80, kDxt1 = 96, kDxt3 = 112, kDxt5 = 128;

// The descriptor borrows pixels.data(), so the vector must stay alive and unresized until the load
// is done. The mip count excludes the top level: 2 means three levels in the buffer, and 0 leaves
// the mipmapped flag clear.
TEX_tdst_FileInfo Descriptor(uint16_t w, uint16_t h, uint8_t format, uint8_t bpp, std::vector<uint8_t> &pixels,
                             uint8_t mips = 0) {
    TEX_tdst_FileInfo info{};
    info.uw_Width = w, info.uw_Height = h;
    info.uc_Format = format;
    info.uc_TargetBpp = bpp;
    info.uc_MipCount = mips;
    info.uw_HeaderFlags = mips ? TEX_C_HeaderMipmapped : 0;
    info.p_Pixels = pixels.data();
    return info;
}

// The staging copy of a slot's level as device colour words.
std::vector<uint32_t> StagingLevel(const PCTexture *texture, uint32_t level) {
    // A missing slot, a missing staging texture or a failed device call gives an empty vector, so
    // callers check the size where an empty loop would pass unnoticed.
    std::vector<uint32_t> out;
    d3d::SurfaceDesc desc;
    d3d::LockedRect locked;
    if (!texture || !texture->m_pStaging || texture->m_pStaging->GetLevelDesc(level, &desc) != d3d::OK) return out;
    if (texture->m_pStaging->LockRect(level, &locked, nullptr, d3d::LOCK_READONLY) != d3d::OK) return out;
    // Rows are stepped by the pitch, which may be larger than width times four. The texels are
    // read as 32-bit words, so this suits uncompressed levels; the DXT tests lock the surface
    // themselves.
    for (uint32_t y = 0; y < desc.height; ++y)
        for (uint32_t x = 0; x < desc.width; ++x)
            out.push_back(reinterpret_cast<const uint32_t *>(static_cast<uint8_t *>(locked.bits) + y * locked.pitch)[x]);
    texture->m_pStaging->UnlockRect(level);
    return out;
}

class TextureMgrTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        // Entry i has alpha 0x40, red and blue i, and green 255 - i, which makes the entries
        // distinct: entry 3 is 0x4003FC03. The low alpha tells whether a conversion kept it or
        // forced 255.
        for (uint32_t i = 0; i < 256; ++i) m_colours[i] = 0x40000000u | (i << 16) | ((255 - i) << 8) | i;
        // The palette points at the fixture's array, so a test that edits m_colours changes what
        // the next LoadPalette or FillPalette reads.
        m_palette.p_Colors = m_colours;
    }
    void TearDown() override {
        // The manager is global and would carry its slots into the next test. It was given the
        // renderer's device in Start(), so it is emptied before the base fixture tears down.
        g_PCTextureMgr.Clear();
        RendererTest::TearDown();
    }
    // Tests call this themselves rather than getting it from SetUp, which lets them change
    // Settings() first; the shadow tests depend on that order.
    bool Start() {
        if (!StartRenderer()) return false;
        g_PCTextureMgr.Init(g_PCRender.Device(), PCTextureMgr::kTextures, PCTextureMgr::kPalettes);
        return true;
    }
    // The device colour palette entry i gives (alpha forced to 255 unless kept).
    uint32_t Shown(uint32_t i, bool keepAlpha = false) const {
        uint32_t abgr = keepAlpha ? m_colours[i] : m_colours[i] | 0xFF000000u;
        // Green and alpha stay in place while the lowest byte and the third byte trade places,
        // turning ABGR into ARGB. With alpha kept, 0x12345678 becomes 0x12785634.
        return (abgr & 0xFF00FF00u) | ((abgr & 0xFF) << 16) | ((abgr >> 16) & 0xFF);
    }

    uint32_t m_colours[256];
    TEX_tdst_Palette m_palette{};
};

TEST_F(TextureMgrTest, shouldKeepIndicesOfFourBitTextureAndShowPaletteColoursAfterFirstBind) {
    ASSERT_TRUE(Start());
    // Two pixels share a byte, so 64 x 64 pixels take 2048 bytes.
    std::vector<uint8_t> pixels(64 * 64 / 2);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 7);
    TEX_tdst_FileInfo info = Descriptor(64, 64, kFormat4, 4, pixels);
    ASSERT_EQ(g_PCTextureMgr.LoadTexture(3, info), d3d::OK);
    g_PCTextureMgr.LoadPalette(2, m_palette);
    g_PCTextureMgr.SetTexturePalette(3, 2);
    const PCTexture *texture = g_PCTextureMgr.Texture(3);
    ASSERT_TRUE(texture->m_bPaletted);
    // The 2048 packed bytes are unpacked to one entry per pixel.
    EXPECT_EQ(texture->m_pIndices.size(), 4096u);
    // Attaching a palette converts nothing yet; the slot stays dirty until the bind below writes
    // the colours.
    EXPECT_TRUE(texture->m_bDirty);

    g_PCTextureMgr.BindTexture(0, 3);
    EXPECT_FALSE(texture->m_bDirty);
    std::vector<uint32_t> level = StagingLevel(texture, 0);
    ASSERT_EQ(level.size(), 4096u);
    // The odd step alternates between even and odd pixels, so both nibbles are sampled. Pixel 61
    // lies in byte 30, which is 210 or 0xD2, and being odd it takes the low nibble, index 2.
    for (uint32_t i = 0; i < 4096; i += 61) {
        uint8_t packed = pixels[i / 2];
        uint32_t index = (i & 1) ? packed & 0xF : packed >> 4; // high nibble first
        EXPECT_EQ(level[i], Shown(index)) << "pixel " << i;
    }
}

TEST_F(TextureMgrTest, shouldShowRightColoursOnEveryLevelOfMipmappedPalettedTextures) {
    // Without full detail a texture with two extra mips loses its largest level, and the level and
    // index counts below would no longer hold.
    Settings().options = 1u << PCOPT_FullTextureDetail;
    ASSERT_TRUE(Start());
    g_PCTextureMgr.LoadPalette(0, m_palette);
    for (uint8_t bpp : {4, 8}) {
        SCOPED_TRACE(int(bpp));
        // Level L holds index L + 1 everywhere: 16x16, 8x8, 4x4.
        std::vector<uint8_t> pixels;
        for (uint32_t level = 0, side = 16; level < 3; ++level, side /= 2) {
            uint8_t value = uint8_t(level + 1);
            // Both nibbles must carry the value: level 1 holds index 2, stored as 0x22 in 8 * 8 /
            // 2 = 32 bytes.
            if (bpp == 4) pixels.insert(pixels.end(), side * side / 2, uint8_t(value << 4 | value));
            else pixels.insert(pixels.end(), side * side, value);
        }
        // The 8-bit pass loads into the slot that the 4-bit pass left filled, so it also covers
        // replacing a texture.
        TEX_tdst_FileInfo info = Descriptor(16, 16, bpp == 4 ? kFormat4 : kFormat8, bpp, pixels, 2);
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(1, info), d3d::OK);
        g_PCTextureMgr.SetTexturePalette(1, 0);
        g_PCTextureMgr.BindTexture(0, 1);
        const PCTexture *texture = g_PCTextureMgr.Texture(1);
        // The indices of the three levels sit in one array, one entry per pixel at either depth,
        // 336 in total.
        EXPECT_EQ(texture->m_pIndices.size(), 256u + 64u + 16u);
        for (uint32_t level = 0; level < 3; ++level) {
            std::vector<uint32_t> colours = StagingLevel(texture, level);
            // An empty result would let the loop below pass without comparing anything.
            ASSERT_FALSE(colours.empty());
            for (uint32_t colour : colours) ASSERT_EQ(colour, Shown(level + 1)) << "level " << level;
        }
    }
}

// An engine texture file stores no mip level below 8 a side while the device
// halves down to 1: read through the file reader, every level, the small last
// ones included, shows the bytes stored for it.
TEST_F(TextureMgrTest, shouldReadEveryMipLevelOfAnEngineTextureWhereTheFileStoresIt) {
    Settings().options = 1u << PCOPT_FullTextureDetail;
    ASSERT_TRUE(Start());
    g_PCTextureMgr.LoadPalette(0, m_palette);
    // fileFormat is the number handed to the file writer, code the format code expected in the
    // descriptor, and bits the storage per pixel. DXT1 also counts 4 bits, so the depth alone does
    // not identify 4-bit indices.
    struct Case {
        const char *name;
        uint32_t fileFormat;
        uint8_t code, bits;
    } cases[] = {{"32-bit colour", 0, kUncompressed32, 32}, {"8-bit indices", 10, kFormat8, 8},
                 {"4-bit indices", 8, kFormat4, 4}, {"DXT1", 5, kDxt1, 4}, {"DXT5", 7, kDxt5, 8}};
    constexpr uint32_t kMips = 4; // device levels 16, 8, 4, 2, 1; stored 16, 8, 8, 8, 8
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The three DXT codes are the highest of the constants, so one comparison picks them out.
        bool dxt = c.code >= kDxt1;
        // Stored level L is filled with value L + 1 (colour words with red L + 1, indices L + 1, block bytes L + 1).
        std::vector<uint8_t> data;
        std::vector<size_t> starts;
        for (uint32_t level = 0, side = 16; level <= kMips; ++level, side = side > 8 ? side / 2 : 8) {
            // The byte offset of the level is kept so that the DXT check can find the stored
            // blocks again.
            starts.push_back(data.size());
            uint8_t value = uint8_t(level + 1);
            // DXT data is counted in 4 x 4 blocks: the 16-wide DXT1 level takes 4 * 4 * 8 = 128
            // bytes and each 8-wide one 2 * 2 * 8 = 32.
            size_t bytes = dxt ? size_t(side / 4) * (side / 4) * (c.code == kDxt1 ? 8 : 16) : size_t(side) * side * c.bits / 8;
            if (c.bits == 32) {
                for (size_t i = 0; i < bytes / 4; ++i) data.insert(data.end(), {value, 0, 0, 0xFF});
            } else {
                // Packed indices need the value in both nibbles, while DXT1 bytes, also 4 bits a
                // pixel, are filled with the plain value.
                data.insert(data.end(), bytes, c.bits == 4 && !dxt ? uint8_t(value << 4 | value) : value);
            }
        }
        std::vector<uint8_t> file = datakit::WriteEngineTexture(2, c.fileFormat, 16, 16, kMips, data);
        TEX_tdst_FileInfo info{};
        info.uw_Request = TEX_C_RequestHeader | TEX_C_RequestPixels;
        info.uw_HeaderFlags = TEX_C_HeaderMipmapped;
        info.uc_Format = c.code; // the header's code, kept by the colour and paletted formats
        // The reader allocates buffers that info then holds; they are needed through the load and
        // given back by TEX_File_FreeBuffers at the end of the case.
        ASSERT_TRUE(TEX_File_ReadEngine(&info, file.data(), uint32_t(file.size()), false));
        ASSERT_EQ(info.uc_Format, c.code);
        ASSERT_EQ(info.uc_MipCount, kMips);
        PCTextureLayout layout;
        ASSERT_TRUE(PCTexture_Layout(info, true, &layout));
        // For 8-bit indices the sum is 256 + 4 * 64 = 512 bytes. Counting the small levels at
        // their device size would give less and put the later levels at wrong offsets.
        EXPECT_EQ(layout.sourceBytes, data.size()) << "the levels span exactly what the reader read";
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(6, info), d3d::OK);
        const PCTexture *texture = g_PCTextureMgr.Texture(6);
        ASSERT_NE(texture->m_pStaging, nullptr);
        ASSERT_EQ(texture->m_pStaging->GetLevelCount(), kMips + 1);
        // Colour and DXT slots have their final texels after the load, but a paletted slot needs a
        // palette and a bind before its staging levels can be compared.
        if (texture->m_bPaletted) {
            g_PCTextureMgr.SetTexturePalette(6, 0);
            g_PCTextureMgr.BindTexture(0, 6);
        }
        for (uint32_t level = 0; level <= kMips; ++level) {
            uint8_t value = uint8_t(level + 1);
            if (dxt) {
                d3d::LockedRect locked;
                // Block data is not a grid of colour words, so StagingLevel cannot be used and the
                // raw bytes are compared.
                ASSERT_EQ(texture->m_pStaging->LockRect(level, &locked, nullptr, d3d::LOCK_READONLY), d3d::OK);
                const auto *bytes = static_cast<const uint8_t *>(locked.bits);
                EXPECT_EQ(bytes[0], value) << "level " << level;
                // The smallest DXT levels copy only part of a block: 2 bytes at 1 x 1.
                EXPECT_EQ(std::memcmp(bytes, data.data() + starts[level], 2), 0) << "level " << level;
                texture->m_pStaging->UnlockRect(level);
                continue;
            }
            std::vector<uint32_t> colours = StagingLevel(texture, level);
            // The device levels keep halving although the file stores 8 x 8 for the last ones:
            // 256, 64, 16, 4 and 1 texels.
            ASSERT_EQ(colours.size(), size_t(256u >> (2 * level))) << "level " << level;
            // The source has red in its first byte and the device word has it in bits 16 to 23, so
            // level 2 with value 3 must read 0xFF030000.
            uint32_t expected = c.bits == 32 ? 0xFF000000u | uint32_t(value) << 16 : Shown(value);
            for (uint32_t colour : colours) ASSERT_EQ(colour, expected) << "level " << level;
        }
        TEX_File_FreeBuffers(&info);
    }
}

TEST_F(TextureMgrTest, shouldDropLargestLevelOnlyWithoutFullDetailAndMoreThanTwoLevels) {
    // levels and width are what the device texture should end up with. With mips 2 the source has
    // sides 32, 16 and 8; without full detail the 32 is dropped, leaving two levels from 16 down.
    // With mips 1 there are just two levels, so both stay.
    struct Case {
        uint8_t mips;
        bool fullDetail;
        uint32_t levels, width;
    } cases[] = {{2, false, 2, 16}, {2, true, 3, 32}, {1, false, 2, 32}, {0, false, 1, 32}};
    ASSERT_TRUE(Start());
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mips " << int(c.mips) << " full " << c.fullDetail);
        // The option is changed after Start(), so it has to take effect at the next load without a
        // new Init.
        Settings().options = c.fullDetail ? 1u << PCOPT_FullTextureDetail : 0;
        // 32-bit words: level L is coloured L (red byte) so the first kept level shows.
        std::vector<uint8_t> pixels;
        for (uint32_t level = 0, side = 32; level <= c.mips; ++level, side /= 2)
            for (uint32_t i = 0; i < side * side; ++i) pixels.insert(pixels.end(), {uint8_t(level), 0, 0, 0xFF});
        TEX_tdst_FileInfo info = Descriptor(32, 32, kUncompressed32, 32, pixels, c.mips);
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(4, info), d3d::OK);
        const PCTexture *texture = g_PCTextureMgr.Texture(4);
        ASSERT_NE(texture->m_pStaging, nullptr);
        d3d::SurfaceDesc desc;
        texture->m_pStaging->GetLevelDesc(0, &desc);
        EXPECT_EQ(texture->m_pStaging->GetLevelCount(), c.levels);
        EXPECT_EQ(desc.width, c.width);
        // If the device has fewer levels than the source, its level 0 is source level 1. For mips
        // 2 without full detail, 2 < 3 gives first = 1, and the expected reds are 1 and 2.
        uint32_t first = c.levels < uint32_t(c.mips) + 1 ? 1 : 0;
        for (uint32_t level = 0; level < c.levels; ++level)
            EXPECT_EQ(StagingLevel(texture, level).front(), 0xFF000000u | (first + level) << 16);
    }
}

TEST_F(TextureMgrTest, shouldForceOpaquePaletteUnlessItCarriesAlpha) {
    ASSERT_TRUE(Start());
    // Each byte is one row of two pixels, high nibble first, which gives indices 0, 5, 10, 0.
    std::vector<uint8_t> pixels = {0x05, 0xA0};
    TEX_tdst_FileInfo info = Descriptor(2, 2, kFormat4, 4, pixels);
    for (bool alpha : {false, true}) {
        m_palette.uc_Flags = alpha ? TEX_C_PaletteAlpha : 0;
        g_PCTextureMgr.LoadPalette(7, m_palette);
        // Entry 5 starts with alpha 0x40; it survives with the alpha flag set and becomes 0xFF
        // without it.
        EXPECT_EQ(g_PCTextureMgr.Palette(7)[5] >> 24, alpha ? 0x40u : 0xFFu);
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(9, info), d3d::OK);
        g_PCTextureMgr.SetTexturePalette(9, 7);
        g_PCTextureMgr.BindTexture(0, 9);
        EXPECT_EQ(StagingLevel(g_PCTextureMgr.Texture(9), 0),
                  (std::vector<uint32_t>{Shown(0, alpha), Shown(5, alpha), Shown(10, alpha), Shown(0, alpha)}));
    }
    // Sixteen colours only for a 16-colour palette.
    m_palette.uc_Flags = TEX_C_Palette16;
    // Palette() returns a pointer to the manager's own entries, so they are copied before
    // FillPalette can write to them.
    std::vector<uint32_t> before(g_PCTextureMgr.Palette(7), g_PCTextureMgr.Palette(7) + 256);
    // Entry 20 lies past the first sixteen. The source colour changes, yet with the 16-colour flag
    // the converted entry must keep its old value.
    m_colours[20] = 0x12345678;
    g_PCTextureMgr.FillPalette(7, m_palette);
    EXPECT_EQ(g_PCTextureMgr.Palette(7)[20], before[20]);
}

TEST_F(TextureMgrTest, shouldKeepRedRedForTrueColourSourcesAndLeaveDescriptorAlone) {
    ASSERT_TRUE(Start());
    std::vector<uint8_t> words = {0xFF, 0, 0, 0x80, 0, 0xFF, 0, 0xFF}; // red half alpha, green
    std::vector<uint8_t> triples = {0xFF, 0, 0, 0, 0, 0xFF};           // red, blue
    TEX_tdst_FileInfo info32 = Descriptor(2, 1, kUncompressed32, 32, words);
    // The format code is the same as for 32-bit data; the depth of 24 is what selects three bytes
    // per pixel, and the missing alpha comes out as 255.
    TEX_tdst_FileInfo info24 = Descriptor(2, 1, kUncompressed32, 24, triples);
    // The second pass loads from the same buffers. Had the first load swapped red and blue in
    // place, the second would show red as blue.
    for (int twice = 0; twice < 2; ++twice) {
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(0, info32), d3d::OK);
        EXPECT_EQ(StagingLevel(g_PCTextureMgr.Texture(0), 0), (std::vector<uint32_t>{0x80FF0000u, 0xFF00FF00u}));
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(1, info24), d3d::OK);
        EXPECT_EQ(StagingLevel(g_PCTextureMgr.Texture(1), 0), (std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu}));
    }
    EXPECT_EQ(words[0], 0xFF);
    EXPECT_FALSE(g_PCTextureMgr.Texture(0)->m_bPaletted);
}

TEST_F(TextureMgrTest, shouldLoadEveryLevelOfDxtTextures) {
    Settings().options = 1u << PCOPT_FullTextureDetail;
    ASSERT_TRUE(Start());
    struct Case {
        uint8_t format;
        uint32_t block;
        d3d::Format device;
    } cases[] = {{kDxt1, 8, d3d::FMT_DXT1}, {kDxt3, 16, d3d::FMT_DXT3}, {kDxt5, 16, d3d::FMT_DXT5}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.format));
        // 16x16 with two more levels: 16, 4 and 1 blocks.
        std::vector<uint8_t> pixels((16 + 4 + 1) * c.block);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 13 + 1);
        TEX_tdst_FileInfo info = Descriptor(16, 16, c.format, 0, pixels, 2);
        ASSERT_EQ(g_PCTextureMgr.LoadTexture(5, info), d3d::OK);
        d3d::Texture *staging = g_PCTextureMgr.Texture(5)->m_pStaging;
        ASSERT_NE(staging, nullptr);
        ASSERT_EQ(staging->GetLevelCount(), 3u);
        size_t offset = 0;
        for (uint32_t level = 0; level < 3; ++level) {
            d3d::SurfaceDesc desc;
            d3d::LockedRect locked;
            staging->GetLevelDesc(level, &desc);
            EXPECT_EQ(desc.format, c.device);
            ASSERT_EQ(staging->LockRect(level, &locked, nullptr, d3d::LOCK_READONLY), d3d::OK);
            // Each level has a quarter of the blocks of the one above: 16, 4, then 1. The offset
            // moves on by that size, as the levels follow one another without gaps.
            size_t bytes = size_t(16 >> (2 * level)) * c.block;
            EXPECT_EQ(std::memcmp(locked.bits, pixels.data() + offset, bytes), 0) << "level " << level;
            staging->UnlockRect(level);
            offset += bytes;
        }
    }
}

TEST_F(TextureMgrTest, shouldLeaveSlotEmptyForUnknownFormatOrDepthAndRangeErrors) {
    ASSERT_TRUE(Start());
    std::vector<uint8_t> pixels(64);
    std::vector<uint8_t> good(16);
    // The slot is filled first, so the null checks below prove that a failed load empties it
    // instead of leaving the earlier texture.
    ASSERT_EQ(g_PCTextureMgr.LoadTexture(6, Descriptor(2, 2, kUncompressed32, 32, good)), d3d::OK);
    // The cases are an unknown format at 16 bits, a known format at a depth it does not support,
    // and an unknown format at a supported depth.
    for (auto [format, bpp] : {std::pair<uint8_t, uint8_t>{0x31, 16}, {kUncompressed32, 16}, {0x55, 32}}) {
        EXPECT_NE(g_PCTextureMgr.LoadTexture(6, Descriptor(4, 4, format, bpp, pixels)), d3d::OK);
        EXPECT_EQ(g_PCTextureMgr.Texture(6)->m_pTexture, nullptr);
        EXPECT_EQ(g_PCTextureMgr.Texture(6)->m_pStaging, nullptr);
    }
    // The log prints the format in decimal, so this line belongs to the 0x55 case.
    EXPECT_NE(LogText().find("PCTexture::Load(): texture of 4x4, format 85, 32 bits a pixel cannot be loaded"),
              std::string::npos);
    // Slots run from 0 to 499, so 500 is the first index out of range. The descriptor itself is
    // good, which leaves the index as the reason for the failure.
    EXPECT_NE(g_PCTextureMgr.LoadTexture(500, Descriptor(2, 2, kUncompressed32, 32, good)), d3d::OK);
    g_PCTextureMgr.LoadPalette(150, m_palette);
    g_PCTextureMgr.LoadPalette(-1, m_palette);
    EXPECT_NE(LogText().find("PCTextureMgr::LoadTexture(): texture 500 is outside the 500 slots"), std::string::npos);
    EXPECT_NE(LogText().find("PCTextureMgr::LoadPalette(): palette 150 is outside the 150 slots"), std::string::npos);
}

TEST_F(TextureMgrTest, shouldShareNamedTextureUntilLastRelease) {
    ASSERT_TRUE(Start());
    // Pixels are in blue, green, red, alpha order: red and green in the first row, blue and white
    // in the second. A row is 2 * 4 = 8 bytes, the pitch passed to the encoder.
    const uint8_t bgra[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    std::vector<uint8_t> file;
    ASSERT_TRUE(d3d::EncodeBmp(d3d::FMT_A8R8G8B8, bgra, 8, 2, 2, file));
    PCNamedTexture *first = g_PCTextureMgr.CreateTextureFromMemory("menu.bmp", file.data(), uint32_t(file.size()), 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->width, 2u);
    // Creating under a name already present returns the existing entry with one more reference.
    PCNamedTexture *second = g_PCTextureMgr.CreateTextureFromMemory("menu.bmp", file.data(), uint32_t(file.size()), 1);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(g_PCTextureMgr.FindTexture("menu.bmp"), first);
    EXPECT_EQ(first->refCount, 3) << "a find takes a reference";
    g_PCTextureMgr.ReleaseTexture(first);
    EXPECT_EQ(g_PCTextureMgr.FindTexture("absent.bmp"), nullptr);
    // The count goes from 3 to 2 with the release above and to 1 here; the failed find in between
    // changes nothing. Both variables hold the same pointer, so after the last release neither may
    // be read, and only the manager's count is checked.
    g_PCTextureMgr.ReleaseTexture(first);
    EXPECT_EQ(g_PCTextureMgr.NamedCount(), 1u);
    EXPECT_EQ(second->refCount, 1);
    g_PCTextureMgr.ReleaseTexture(second);
    EXPECT_EQ(g_PCTextureMgr.NamedCount(), 0u);

    const uint8_t junk[] = {1, 2, 3, 4};
    // Four bytes that are no image must give null and also leave no entry behind under the name.
    EXPECT_EQ(g_PCTextureMgr.CreateTextureFromMemory("junk", junk, sizeof junk, 1), nullptr);
    EXPECT_EQ(g_PCTextureMgr.NamedCount(), 0u);
    EXPECT_NE(LogText().find("PCTextureMgr::CreateTextureFromMemory() - Call to D3DXCreateTextureFromFileInMemoryEx()"),
              std::string::npos);
}

TEST_F(TextureMgrTest, shouldMakeShadowTargetsByLevelWhenRgb565TargetsExist) {
    // size and count are the expected results. Level 1 gives sixteen 128-wide targets and level 2
    // sixteen of 256; level 0, or a device without the RGB565 capability, gives none.
    struct Case {
        uint32_t caps2;
        int32_t level;
        uint32_t size, count;
    } cases[] = {{PCCAPS2_R5G6B5Targets, 1, 128, 16}, {PCCAPS2_R5G6B5Targets, 2, 256, 16},
                 {PCCAPS2_R5G6B5Targets, 0, 0, 0},    {0, 2, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        // The settings must be in place before Start(), since the targets already exist when it
        // returns. That is why each case starts its own renderer.
        Settings().caps2 = c.caps2;
        Settings().shadowLevel = c.level;
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_PCTextureMgr.ShadowSize(), c.size);
        ASSERT_EQ(g_PCTextureMgr.ShadowCount(), c.count);
        for (uint32_t i = 0; i < c.count; ++i) {
            d3d::SurfaceDesc desc;
            ASSERT_NE(g_PCTextureMgr.Shadow(int32_t(i))->m_pTexture, nullptr);
            g_PCTextureMgr.Shadow(int32_t(i))->m_pTexture->GetLevelDesc(0, &desc);
            EXPECT_EQ(desc.width, c.size);
            EXPECT_EQ(desc.format, d3d::FMT_R5G6B5);
        }
        // The manager is cleared while the renderer is still up, and the renderer is then stopped
        // so the next case can start with other settings.
        g_PCTextureMgr.Clear();
        StopRenderer();
    }
}

TEST_F(TextureMgrTest, shouldBindNothingForShadowIndexBeyondMaximum) {
    Settings().caps2 = PCCAPS2_R5G6B5Targets;
    Settings().shadowLevel = 1;
    ASSERT_TRUE(Start());
    // The top bit marks a shadow target and the low bits hold its index, here 3, which is within
    // the sixteen that level 1 creates.
    g_PCTextureMgr.BindTexture(0, int32_t(0x80000003u));
    EXPECT_EQ(LogText().find("Maximum number of shadows exceeded"), std::string::npos);
    // The low bits are 0x10, or 16, one past the last index 15. The check above found no message
    // yet, so the one found below comes from this bind.
    g_PCTextureMgr.BindTexture(0, int32_t(0x80000010u));
    EXPECT_NE(LogText().find("PCTextureMgr::BindTexture(): Maximum number of shadows exceeded"), std::string::npos);
}

TEST_F(TextureMgrTest, shouldDrawTexturesAsBeforeAfterDeviceReset) {
    ASSERT_TRUE(Start());
    std::vector<uint8_t> words(4 * 4 * 4);
    for (size_t i = 0; i < words.size(); i += 4) words[i] = 0xFF, words[i + 3] = 0xFF; // red
    ASSERT_EQ(g_PCTextureMgr.LoadTexture(0, Descriptor(4, 4, kUncompressed32, 32, words)), d3d::OK);
    // Both nibbles are 3, so the whole 4 x 4 texture shows palette entry 3.
    std::vector<uint8_t> indices(8, 0x33);
    ASSERT_EQ(g_PCTextureMgr.LoadTexture(1, Descriptor(4, 4, kFormat4, 4, indices)), d3d::OK);
    g_PCTextureMgr.LoadPalette(0, m_palette);
    g_PCTextureMgr.SetTexturePalette(1, 0);

    auto drawn = [&](int32_t n) {
        DrawTexturedQuad(n);
        return PixelAt(32, 32);
    };
    uint32_t red = drawn(0), paletted = drawn(1);
    EXPECT_TRUE(ColorNear(red, 0xFFFF0000u));
    EXPECT_TRUE(ColorNear(paletted, Shown(3) | 0xFF000000u));

    // Nothing is loaded again after the reset: the manager has to bring both slots back from what
    // it kept. The paletted slot is marked dirty so that its next bind converts the indices again.
    g_PCRender.ResetDevice();
    ASSERT_TRUE(g_PCRender.HasDevice());
    EXPECT_TRUE(g_PCTextureMgr.Texture(1)->m_bDirty);
    EXPECT_TRUE(ColorNear(drawn(0), red));
    EXPECT_TRUE(ColorNear(drawn(1), paletted));
    // Drawing binds the slot, and that bind clears the flag.
    EXPECT_FALSE(g_PCTextureMgr.Texture(1)->m_bDirty);
}

} // namespace
} // namespace rendertest
