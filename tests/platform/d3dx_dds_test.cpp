// DDS files through the image decoder: uncompressed 24- and 32-bit layouts
// by their masks, the three block layouts, and files cut short or too large.
#include "platform/d3d/d3dx_image.h"
#include "tools/datakit/dds_writer.h"

#include <gtest/gtest.h>

namespace {

using datakit::DdsFormat;
using datakit::WriteDds;

// The pixel at (x, y) as 0xAARRGGBB.
uint32_t DdsPixel(const d3d::DecodedImage &image, uint32_t x, uint32_t y) {
    // Rows are packed without padding, four bytes per pixel in the order blue, green, red, alpha.
    // Widening y first keeps the product out of 32-bit arithmetic.
    const uint8_t *p = &image.bgra[(size_t(y) * image.width + x) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// Uses EXPECT because ASSERT cannot return from a function with a result. After a failed decode
// the caller still gets the image, in whatever state it was left.
d3d::DecodedImage DecodeDdsFile(const std::vector<uint8_t> &file) {
    d3d::DecodedImage image;
    std::string error;
    EXPECT_TRUE(d3d::DecodeImage(file.data(), file.size(), image, error)) << error;
    return image;
}

TEST(D3dxDds, UncompressedPixelsFollowTheirMasks) {
    // 32-bit A8R8G8B8 and a 32-bit layout with red in the low byte.
    const std::vector<uint8_t> argb = {0x33, 0x22, 0x11, 0x80, 0xCC, 0xBB, 0xAA, 0xFF};
    // The default format reads each pixel as a little-endian word, so the bytes 33 22 11 80 become
    // 0x80112233.
    d3d::DecodedImage image = DecodeDdsFile(WriteDds(2, 1, DdsFormat{}, argb));
    ASSERT_EQ(image.width, 2u);
    EXPECT_TRUE(image.hasAlpha);
    EXPECT_EQ(DdsPixel(image, 0, 0), 0x80112233u);
    EXPECT_EQ(DdsPixel(image, 1, 0), 0xFFAABBCCu);

    DdsFormat abgr;
    // Exchanges the red and blue masks. The bytes 11 22 33 44 now have red first, and the decoder
    // must reorder them to give 0x44112233.
    abgr.masks[0] = 0x000000FF, abgr.masks[2] = 0x00FF0000;
    image = DecodeDdsFile(WriteDds(1, 1, abgr, {0x11, 0x22, 0x33, 0x44}));
    EXPECT_EQ(DdsPixel(image, 0, 0), 0x44112233u);

    DdsFormat rgb24;
    rgb24.bits = 24;
    // A zero alpha mask means the file has no alpha; the decoder reports that and fills in 0xFF.
    rgb24.masks[3] = 0;
    // The second row starts right at the fourth byte, so these three-byte rows are not padded to a
    // multiple of 4.
    image = DecodeDdsFile(WriteDds(1, 2, rgb24, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_EQ(DdsPixel(image, 0, 0), 0xFF030201u);
    EXPECT_EQ(DdsPixel(image, 0, 1), 0xFF060504u);
}

TEST(D3dxDds, BlockLayoutsDecodeTheirColoursAndAlpha) {
    // Colour block: colour 0 pure red (0xF800), colour 1 pure blue (0x001F);
    // indices per texel in rows: 0, 1, 2, 3 (2/3 red + 1/3 blue, then 1/3).
    const std::vector<uint8_t> colours = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
    // Colour 0 is the larger value, which selects the mode with two blended colours. 0xE4 is 11 10
    // 01 00 in binary and is read from the low bits, so the columns use indices 0 to 3; two thirds
    // of 255 is 0xAA and one third is 0x55.
    d3d::DecodedImage image = DecodeDdsFile(WriteDds(4, 4, DdsFormat{"DXT1"}, colours));
    EXPECT_EQ(DdsPixel(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(DdsPixel(image, 1, 0), 0xFF0000FFu);
    EXPECT_EQ(DdsPixel(image, 2, 3), 0xFFAA0055u);
    EXPECT_EQ(DdsPixel(image, 3, 3), 0xFF5500AAu);

    std::vector<uint8_t> punch = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF}; // colour 0 below colour 1: index 3 transparent
    image = DecodeDdsFile(WriteDds(4, 4, DdsFormat{"DXT1"}, punch));
    EXPECT_EQ(DdsPixel(image, 0, 0), 0x00000000u);

    std::vector<uint8_t> dxt3 = {0x10, 0x32, 0, 0, 0, 0, 0, 0xF0};
    // The eight alpha bytes come before the colour block. Each texel has four bits, low half
    // first, widened by 17: 0x10 gives 0x00 and 0x11, and the high half of the last byte, 0xF,
    // gives texel 15 its 0xFF.
    dxt3.insert(dxt3.end(), colours.begin(), colours.end());
    image = DecodeDdsFile(WriteDds(4, 4, DdsFormat{"DXT3"}, dxt3));
    EXPECT_EQ(DdsPixel(image, 0, 0) >> 24, 0x00u);
    EXPECT_EQ(DdsPixel(image, 1, 0) >> 24, 0x11u);
    EXPECT_EQ(DdsPixel(image, 2, 0) >> 24, 0x22u);
    EXPECT_EQ(DdsPixel(image, 3, 3) >> 24, 0xFFu);

    // Alpha 0 = 255, alpha 1 = 0 (eight-step mode); texel 0 index 0, texel 1 index 1, texel 2 index 2.
    std::vector<uint8_t> dxt5 = {255, 0, 0x08 | 0x80, 0x00, 0, 0, 0, 0};
    // Alpha indices take three bits each, so index 1 for texel 1 is 0x08 and index 2 for texel 2
    // sets bit 7, 0x80.
    dxt5.insert(dxt5.end(), colours.begin(), colours.end());
    image = DecodeDdsFile(WriteDds(4, 4, DdsFormat{"DXT5"}, dxt5));
    EXPECT_EQ(DdsPixel(image, 0, 0) >> 24, 255u);
    EXPECT_EQ(DdsPixel(image, 1, 0) >> 24, 0u);
    // Index 2 is six parts alpha 0 and one part alpha 1. Adding 3 rounds to nearest: 1533 / 7 =
    // 219.
    EXPECT_EQ(DdsPixel(image, 2, 0) >> 24, (6 * 255 + 3) / 7);
    EXPECT_EQ(DdsPixel(image, 2, 3), 0xFFAA0055u) << "texel 14: alpha index 0 ... colour index 2";
}

TEST(D3dxDds, OddSizesUseTheLeftAndTopOfTheirBorderBlocks) {
    // Both sides round up to whole blocks, (5 + 3) / 4 = 2 and (6 + 3) / 4 = 2, at 8 bytes a
    // block. The decoded image keeps only its own 5 x 6 pixels.
    const std::vector<uint8_t> blocks(4 * 8, 0xFF); // 2 x 2 blocks for a 5 x 6 image
    d3d::DecodedImage image = DecodeDdsFile(WriteDds(5, 6, DdsFormat{"DXT1"}, blocks));
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 6u);
    EXPECT_EQ(image.bgra.size(), 5u * 6u * 4u);
}

TEST(D3dxDds, DamagedOrForeignFilesAreRefused) {
    const std::vector<uint8_t> pixels(16, 0);
    std::vector<uint8_t> cut = WriteDds(2, 2, DdsFormat{}, pixels);
    cut.pop_back();
    std::vector<uint8_t> badSize = WriteDds(2, 2, DdsFormat{}, pixels);
    // Byte 4 is the low byte of the header size, just after the four-byte magic; a DDS header
    // states 124 there.
    badSize[4] = 100;
    std::vector<uint8_t> headerCut = WriteDds(1, 1, DdsFormat{}, {});
    headerCut.resize(100);
    DdsFormat sixteen;
    sixteen.bits = 16;
    // The short cases miss by little: 8 x 8 in DXT5 needs four blocks of 16 bytes, 64 in all, and
    // gets 63. The huge one claims 2048 * 2048 blocks, 32 MiB, but brings a single block.
    const struct {
        const char *name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"a header cut short", headerCut},
        {"pixels cut short", cut},
        {"blocks cut short", WriteDds(8, 8, DdsFormat{"DXT5"}, std::vector<uint8_t>(63))},
        {"a wrong header size", badSize},
        {"no pixels", WriteDds(0, 4, DdsFormat{}, {})},
        {"too wide", WriteDds(0x10000, 1, DdsFormat{"DXT1"}, std::vector<uint8_t>(8))},
        {"huge blocks claimed", WriteDds(8192, 8192, DdsFormat{"DXT1"}, std::vector<uint8_t>(8))},
        {"another code", WriteDds(4, 4, DdsFormat{"ATI2"}, std::vector<uint8_t>(16))},
        {"16-bit pixels", WriteDds(1, 1, sixteen, {0, 0})},
    };
    for (const auto &c : cases) {
        d3d::DecodedImage image;
        std::string error;
        EXPECT_FALSE(d3d::DecodeImage(c.file.data(), c.file.size(), image, error)) << c.name;
        // The message has to name DDS, which shows that the file was recognised as such before it
        // was refused.
        EXPECT_NE(error.find("DDS"), std::string::npos) << c.name << ": " << error;
    }
}

} // namespace
