// CPU side of the texture and surface utilities: BMP rows of 16-bit pixels
// (the 32-bit case is checked byte for byte through the device in
// d3dx_device_test.cpp), decoding from memory (good, odd and damaged files)
// and the mip box filter.
#include "platform/d3d/d3dx_image.h"

#include "platform/d3d/d3d_types.h"
#include "tga_file.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace d3d;

using imagetest::PutColour;
using imagetest::Tga32;

// Checks the encoder, the decoder and the box filter on small in-memory images whose results can
// be worked out by hand. Encoder and filter take a format, a pixel pointer, a pitch in bytes and a
// size, and return false for what they cannot handle. The decoder delivers four bytes per pixel in
// blue, green, red, alpha order, top row first, plus a flag for alpha; on refusal it returns false
// with an error text. Several tests feed encoder output or a built TGA to the decoder, so a change
// in one can show up in the other's test.
TEST(D3dxImage, bmpRowsArePaddedToFourBytesAndSixteenBitPixelsExpand) {
    const uint16_t pixels[3] = {0xF800, 0x07E0, 0x001F}; // red, green, blue
    std::vector<uint8_t> file;
    ASSERT_TRUE(d3d::EncodeBmp(FMT_R5G6B5, reinterpret_cast<const uint8_t *>(pixels), 6, 3, 1, file));
    // Three pixels are 9 bytes, padded to 12, behind 54 bytes of headers.
    ASSERT_EQ(file.size(), 54u + 12u);
    // Five- and six-bit channels at their maximum must widen to 0xFF and not to 0xF8 or 0xFC. The
    // last three bytes are padding and must be zero.
    const uint8_t row[12] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0, 0, 0};
    EXPECT_EQ(0, memcmp(file.data() + 54, row, sizeof row));
    // Compressed blocks have no single pixels to write out, and a width of zero gives no image;
    // both are refused.
    EXPECT_FALSE(d3d::EncodeBmp(FMT_DXT1, file.data(), 8, 4, 4, file));
    EXPECT_FALSE(d3d::EncodeBmp(FMT_A8R8G8B8, file.data(), 0, 0, 1, file));
}

TEST(D3dxImage, decodesABmpBackToItsPixels) {
    // The alpha of each colour is 0xFF because the BMP drops it and the decoder fills in 0xFF;
    // another value would not survive the round trip.
    const uint32_t colours[6] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000};
    uint8_t surface[6 * 4];
    for (int i = 0; i < 6; ++i)
        PutColour(surface + 4 * i, colours[i]);
    std::vector<uint8_t> file;
    // With 3 pixels per row the file has padding, and with 2 rows it has an order to reverse, so
    // the decoder must undo both to match the surface.
    ASSERT_TRUE(d3d::EncodeBmp(FMT_X8R8G8B8, surface, 12, 3, 2, file));

    d3d::DecodedImage image;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_FALSE(image.hasAlpha);
    ASSERT_EQ(image.bgra.size(), sizeof surface);
    EXPECT_EQ(0, memcmp(image.bgra.data(), surface, sizeof surface));
}

TEST(D3dxImage, decodesATgaWithAlpha) {
    std::vector<uint8_t> file = Tga32(2, 1, {0x80FF0000, 0x4000FF00});
    d3d::DecodedImage image;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage(file.data(), file.size(), image, error)) << error;
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.height, 1u);
    EXPECT_TRUE(image.hasAlpha);
    // 0x80FF0000 becomes 00 00 FF 80: alpha comes last in memory and is kept as stored, without
    // scaling the colours by it.
    const uint8_t expected[8] = {0x00, 0x00, 0xFF, 0x80, 0x00, 0xFF, 0x00, 0x40};
    ASSERT_EQ(image.bgra.size(), 8u);
    EXPECT_EQ(0, memcmp(image.bgra.data(), expected, 8));
}

TEST(D3dxImage, refusesEmptyDamagedAndOversizedFiles) {
    d3d::DecodedImage image;
    std::string error;
    // A null pointer with size 0 is valid input that must fail with a message.
    EXPECT_FALSE(d3d::DecodeImage(nullptr, 0, image, error));
    EXPECT_FALSE(error.empty());

    const uint8_t garbage[] = {0x13, 0x37, 0xC0, 0xDE, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Cleared before each call whose message is looked at, so that text from an earlier failure
    // cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(d3d::DecodeImage(garbage, sizeof garbage, image, error));
    EXPECT_NE(error.find("not a readable image"), std::string::npos) << error;

    uint8_t pixel[4] = {};
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(d3d::EncodeBmp(FMT_A8R8G8B8, pixel, 4, 1, 1, bmp));
    error.clear();
    // The whole file is 58 bytes, 54 of headers and one padded row of 4, so 20 bytes end inside
    // the headers.
    EXPECT_FALSE(d3d::DecodeImage(bmp.data(), 20, image, error)) << "a header cut short";

    // A header that claims 9000 x 1 pixels.
    std::vector<uint8_t> wide = Tga32(9000, 1, {});
    error.clear();
    // No pixel data follows the header, yet the message is about the size: the dimensions are
    // judged before missing pixels are reported.
    EXPECT_FALSE(d3d::DecodeImage(wide.data(), wide.size(), image, error));
    EXPECT_NE(error.find("out of range"), std::string::npos) << error;
    EXPECT_TRUE(image.bgra.empty());
}

// Only the kinds of file textures come from reach the decoder: a 16-bit PNM
// and a PNM cut short (the shapes of files that once crashed the packaged
// decoder), GIF and PSD are refused before it; 8-bit PNM, with or without
// comments, still decodes.
TEST(D3dxImage, decodesOnlyTextureFileKinds) {
    struct Case {
        const char *name;
        std::string file;
        bool decodes;
    };
    std::string crash = "P55555" + std::string(28, '\t') + "555" + std::string(46, '\t') + "55555" +
                        std::string(25, '\t') + "74\xCE\t\t\t\t74\xCE";
    // Strings with an explicit length keep their zero bytes; built from a plain C string, the GIF
    // and PSD cases would end at the first one. The pixel-cut case needs 2 * 3 = 6 bytes and has
    // 5.
    const Case cases[] = {
        {"8-bit grey PNM", std::string("P5 2 1 255\n\x10\xF0", 13), true},
        {"8-bit PNM with a comment", std::string("P6\n# made by hand\n1 1\n255\n\x01\x02\x03", 29), true},
        {"16-bit PNM", std::string("P5 1 1 65535\n\x12\x34", 15), false},
        {"16-bit PNM found by fuzzing", crash, false},
        {"PNM cut inside its header", "P6 1 1", false},
        {"PNM cut inside its pixels", std::string("P6 2 1 255\n\x01\x02\x03\x04\x05", 16), false},
        {"PNM of more pixels than the file holds, found by fuzzing",
         std::string("P5##E\n55\r54#?l\x07\xff" "5\r526?E\n6l", 26), false},
        {"GIF", std::string("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14), false},
        {"PSD", std::string("8BPS\x00\x01", 6) + std::string(40, '\0'), false},
    };
    // Image and error are fresh for each case, so nothing carries over from the one before.
    for (const Case &c : cases) {
        d3d::DecodedImage image;
        std::string error;
        EXPECT_EQ(d3d::DecodeImage(c.file.data(), c.file.size(), image, error), c.decodes) << c.name << ": " << error;
        if (!c.decodes) {
            EXPECT_NE(error.find("not a readable image"), std::string::npos) << c.name << ": " << error;
        }
    }
    d3d::DecodedImage grey;
    std::string error;
    ASSERT_TRUE(d3d::DecodeImage("P5 2 1 255\n\x10\xF0", 13, grey, error)) << error;
    ASSERT_EQ(grey.width, 2u);
    // A grey value is copied into blue, green and red, and alpha is filled with 0xFF.
    const uint8_t expected[8] = {0x10, 0x10, 0x10, 0xFF, 0xF0, 0xF0, 0xF0, 0xFF};
    EXPECT_EQ(0, memcmp(grey.bgra.data(), expected, 8));
}

TEST(D3dxImage, boxFilterAveragesEachTwoByTwoBlock) {
    struct Case {
        const char *name;
        uint32_t w, h;
        std::vector<uint32_t> src;
        std::vector<uint32_t> expected;
    };
    // In the 2 x 2 case green sums to 0xFF + 0x64 = 355, and 355 / 4 = 88.75 rounds to 89 = 0x59;
    // alpha is 255 / 4 = 63.75, rounded to 0x40. In the 3 x 1 case the single output pixel covers
    // columns 0 and 1, (0x10 + 0x30) / 2 = 0x20, and the third column does not contribute.
    const Case cases[] = {
        {"2 x 2", 2, 2, {0x00000000, 0xFFFFFFFF, 0x00000064, 0x00006400}, {0x40405959}},
        {"4 x 2", 4, 2, {0xFF000000, 0xFF000000, 0x10101010, 0x30303030, 0xFF000000, 0xFF000000, 0x20202020, 0x40404040},
         {0xFF000000, 0x28282828}},
        // An odd edge repeats its last row or column.
        {"3 x 1", 3, 1, {0x00000010, 0x00000030, 0x000000FF}, {0x00000020}},
        {"1 x 4", 1, 4, {0x08000000, 0x10000000, 0x20000000, 0x40000000}, {0x0C000000, 0x30000000}},
    };
    for (const Case &c : cases) {
        // The output starts as 0xEE, which matches no expected pixel, so one left unwritten is
        // noticed.
        std::vector<uint8_t> src(c.src.size() * 4), dst(c.expected.size() * 4, 0xEE);
        for (size_t i = 0; i < c.src.size(); ++i)
            PutColour(src.data() + 4 * i, c.src[i]);
        // The width is halved rounding down but not below 1: 4 gives 2, 3 gives 1 and 1 stays 1.
        uint32_t dw = c.w > 1 ? c.w / 2 : 1;
        ASSERT_TRUE(d3d::BoxFilterLevel(FMT_A8R8G8B8, src.data(), int32_t(c.w * 4), c.w, c.h, dst.data(), int32_t(dw * 4)));
        for (size_t i = 0; i < c.expected.size(); ++i) {
            uint32_t got;
            memcpy(&got, dst.data() + 4 * i, 4);
            EXPECT_EQ(got, c.expected[i]) << c.name << " pixel " << i;
        }
    }
}

TEST(D3dxImage, boxFilterKeepsSixteenBitLayouts) {
    // Two red and two black pixels give half red; one-bit alpha rounds at one half.
    const uint16_t rgb565[4] = {0xF800, 0x0000, 0xF800, 0x0000};
    uint16_t out = 0;
    ASSERT_TRUE(d3d::BoxFilterLevel(FMT_R5G6B5, reinterpret_cast<const uint8_t *>(rgb565), 4, 2, 2,
                                    reinterpret_cast<uint8_t *>(&out), 2));
    // Red averages to (31 + 0 + 31 + 0) / 4 = 15.5, rounds up to 16, and 16 << 11 is 0x8000.
    // Channels are averaged apart, in their own bit widths.
    EXPECT_EQ(out, 0x8000);
    const uint16_t argb1555[4] = {0x801F, 0x801F, 0x001F, 0x001F};
    ASSERT_TRUE(d3d::BoxFilterLevel(FMT_A1R5G5B5, reinterpret_cast<const uint8_t *>(argb1555), 4, 2, 2,
                                    reinterpret_cast<uint8_t *>(&out), 2));
    // Alpha bits 1, 1, 0, 0 average to one half and round up to 1, while blue stays at 31.
    EXPECT_EQ(out, 0x801F);
    EXPECT_FALSE(d3d::BoxFilterLevel(FMT_DXT1, reinterpret_cast<const uint8_t *>(rgb565), 8, 4, 4,
                                     reinterpret_cast<uint8_t *>(&out), 8));
}

} // namespace
