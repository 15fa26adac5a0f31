// Texture preparation: device sizes and the budget, the pixel converters,
// power-of-two rescaling and the resampler, depth conversion and the upload
// of writer-made texture files through the recording driver.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_convert.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_prepare.h"
#include "sdk/BIGfiles/BIGread.h"
#include "tests/graphics/texture_fixture.h"
#include "tests/support/recording_driver.h"
#include "tools/datakit/texture_writer.h"

namespace {

using Words = std::vector<uint32_t>;
using Bytes = std::vector<uint8_t>;

using textest::Header;

// Fills in only sizes, depths and the masks of a 32-bit word with alpha in the top byte. All other
// fields are zero, so kind, request, header flags and pixel pointer are empty until a test sets
// them.
TEX_tdst_FileInfo Descriptor(uint16_t w, uint16_t h, uint8_t bpp, uint16_t tw, uint16_t th, uint8_t tbpp) {
    TEX_tdst_FileInfo info{};
    info.uw_Width = w, info.uw_Height = h, info.uc_Bpp = bpp;
    info.uw_TargetWidth = tw, info.uw_TargetHeight = th, info.uc_TargetBpp = tbpp;
    info.ul_AlphaMask = 0xFF000000, info.ul_RedMask = 0xFF0000, info.ul_GreenMask = 0xFF00, info.ul_BlueMask = 0xFF;
    return info;
}

// The capacity counts elements, not bytes, and must be at least the size of the data or the copy
// overruns; what lies beyond the data stays zero. The buffer comes from the engine's allocator
// because descriptors holding it are released through TEX_File_FreeBuffers or Mem_Free.
template <typename T> T *Copy(const std::vector<T> &data, size_t capacity) {
    auto *buffer = static_cast<T *>(Mem_AllocZeroed(uint32_t(capacity * sizeof(T))));
    std::memcpy(buffer, data.data(), data.size() * sizeof(T));
    return buffer;
}

// Averages four bytes at once. The mask 0x7E removes the bit shifted in from the neighbouring byte
// and also the lowest bit of each half, so no sum can carry into the next byte. Two bytes of 0xFF
// give 0x7E + 0x7E = 0xFC, not 0xFF.
uint32_t Average(uint32_t a, uint32_t b) { return ((a >> 1) & 0x7E7E7E7E) + ((b >> 1) & 0x7E7E7E7E); }

TEST(TexturePreparation, shouldSizeDeviceTexturesWithTheirMipLevels) {
    struct Case {
        uint16_t w, h;
        uint8_t bpp;
        bool mips;
        uint32_t bytes;
    };
    // With mip levels the sizes add up down to 1 x 1: 256 x 256 at 32 bits is 262144 + 65536 +
    // 16384 + ... + 4 = 349524 bytes. For 64 x 32 the shorter side stays at 1 once it gets there,
    // so 2 x 1 with 8 bytes comes before 1 x 1 with 4.
    const Case cases[] = {
        {256, 256, 32, true, 349524}, {256, 256, 32, false, 262144}, {64, 64, 4, false, 2048},
        {64, 32, 32, true, 8192 + 2048 + 512 + 128 + 32 + 8 + 4}, {1, 1, 8, true, 1},
    };
    for (const Case &c : cases) {
        TEX_tdst_FileInfo info = Descriptor(c.w, c.h, c.bpp, c.w, c.h, c.bpp);
        if (c.mips) info.uw_HeaderFlags = TEX_C_HeaderMipmapped;
        EXPECT_EQ(TEX_DeviceSize(&info), c.bytes) << c.w << "x" << c.h << "x" << int(c.bpp);
    }
    // Zero rounds up to 1, an exact power stays as it is, and anything above 2^30 is held at 2^30
    // instead of moving up to the next power.
    const std::pair<uint32_t, uint32_t> pow2[] = {{0, 1}, {1, 1}, {3, 4}, {64, 64}, {65, 128}, {(1u << 30) + 1, 1u << 30}};
    for (auto [n, expected] : pow2) EXPECT_EQ(TEX_NextPow2(n), expected) << n;
}

// The budget walks the global texture list, so these tests need the list but neither a display nor
// a driver.
struct TextureBudget : testing::Test {
    TextureBudget() { TEX_List_Init(); }
    ~TextureBudget() override { TEX_List_Close(); }
};

TEST_F(TextureBudget, shouldGiveEachTextureItsTargetDepthAndCountTheNeededBytes) {
    struct Case {
        uint8_t bpp, kind;
        uint32_t options;
        uint8_t target;
    };
    // Without options each colour image aims at 32 bits; the 24-bit and 16-bit options keep the
    // depth of sources that already have it. The options do not affect the 8-bit image of kind 7,
    // which still goes to 32, while kind 10 stays at 8.
    const Case cases[] = {
        {24, 6, 0, 32}, {24, 6, TEX_C_Option24Bit, 24}, {16, 2, 0, 32}, {16, 2, TEX_C_Option16Bit, 16},
        {8, 7, TEX_C_Option24Bit | TEX_C_Option16Bit, 32}, {4, 7, 0, 32}, {8, 10, 0, 8}, {32, 1, 0, 32},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bpp) << " bits, kind " << int(c.kind));
        // Descriptors are looked up by list slot, so the array has to cover the whole list, not
        // only the two textures in use.
        std::vector<TEX_tdst_FileInfo> descriptors(TEX_C_MaxTextures);
        const int16_t index = TEX_List_AddTexture(1, false);
        const int16_t done = TEX_List_AddTexture(2, false);
        // One use each lets the releases at the end of the pass free both slots, so the next case
        // registers the same keys afresh.
        TEX_List_IncRef(index);
        TEX_List_IncRef(done);
        descriptors[index] = Descriptor(16, 8, c.bpp, 0, 0, 0);
        descriptors[index].uc_Kind = c.kind;
        descriptors[done] = Descriptor(64, 64, 32, 0, 0, 0);
        descriptors[done].uw_Request = TEX_C_RequestDone;
        // Word 2 holds the budget. The call writes the bytes needed to word 4 and what is left to
        // word 3: at a 32-bit target 16 x 8 takes 512 bytes, leaving 9488 of 10000.
        uint32_t options[8] = {c.options, 0, 10000};
        TEX_ComputeBudget(options, descriptors.data(), 0);
        EXPECT_EQ(descriptors[index].uw_TargetWidth, 16);
        EXPECT_EQ(descriptors[index].uw_TargetHeight, 8);
        EXPECT_EQ(descriptors[index].uc_TargetBpp, c.target);
        EXPECT_EQ(options[4], 16u * 8u * c.target / 8u) << "the done texture is not counted";
        EXPECT_EQ(options[3], 10000u - options[4]);
        EXPECT_EQ(descriptors[done].uc_TargetBpp, 0);
        TEX_List_Release(index);
        TEX_List_Release(done);
    }
}

TEST(TexturePreparation, shouldAverageDoubleAndSplitPixels) {
    Words pair = {0xFFFFFFFF, 0xFFFFFFFF};
    // Source and destination are the same buffer: the halving functions must work in place,
    // writing no further than they have read.
    TEX_HalveWidth32(pair.data(), pair.data(), 2, 1);
    EXPECT_EQ(pair[0], 0xFCFCFCFCu) << "the lowest bit of each half is dropped";

    Words rows = {0x10203040, 0x50607080, 0x30405060, 0x70809000};
    TEX_HalveHeight32(rows.data(), rows.data(), 2, 2);
    EXPECT_EQ(rows[0], Average(0x10203040, 0x30405060));
    EXPECT_EQ(rows[1], Average(0x50607080, 0x70809000));
    Words grown(8);
    // The width doubles into a separate buffer and fills its first four words. The height then
    // doubles in place, copying that row behind itself, so the buffer needs room for the final 4 x
    // 2 image from the start.
    TEX_DoubleWidth32(rows.data(), grown.data(), 2, 1);
    TEX_DoubleHeight32(grown.data(), grown.data(), 4, 1);
    EXPECT_EQ(grown, (Words{rows[0], rows[0], rows[1], rows[1], rows[0], rows[0], rows[1], rows[1]}));

    // Four pixels of three bytes with no padding between rows. For the first byte, 10 and 40 give
    // (5 & 0x7E) + 20 = 24 rather than 25; in the second row 1 and 4 give 0 + 2 = 2.
    Bytes rgb = {10, 20, 30, 40, 50, 60, 1, 2, 3, 4, 5, 6};
    TEX_HalveWidth24(rgb.data(), rgb.data(), 2, 2);
    EXPECT_EQ(Bytes(rgb.begin(), rgb.begin() + 6), (Bytes{24, 34, 44, 2, 2, 2})) << "each byte loses its lowest bit";
    Bytes tall = {10, 20, 30, 40, 50, 60};
    TEX_HalveHeight24(tall.data(), tall.data(), 1, 2);
    EXPECT_EQ(Bytes(tall.begin(), tall.begin() + 3), (Bytes{24, 34, 44}));
    Bytes wide(12);
    TEX_DoubleWidth24(tall.data(), wide.data(), 1, 1);
    TEX_DoubleHeight24(wide.data(), wide.data(), 2, 1);
    EXPECT_EQ(wide, (Bytes{24, 34, 44, 24, 34, 44, 24, 34, 44, 24, 34, 44}));

    // These bytes are palette indices, whose average would name an unrelated colour. Halving keeps
    // the first of each pair instead: 1, 3, 5, 7 across, and then the first row, 1 and 3.
    Bytes indices = {1, 2, 3, 4, 5, 6, 7, 8};
    TEX_HalveWidth8(indices.data(), indices.data(), 4, 2);
    EXPECT_EQ(Bytes(indices.begin(), indices.begin() + 4), (Bytes{1, 3, 5, 7}));
    TEX_HalveHeight8(indices.data(), indices.data(), 2, 2);
    EXPECT_EQ(Bytes(indices.begin(), indices.begin() + 2), (Bytes{1, 3}));
    Bytes eight(8);
    TEX_DoubleWidth8(indices.data(), eight.data(), 2, 1);
    TEX_DoubleHeight8(eight.data(), eight.data(), 4, 1);
    EXPECT_EQ(eight, (Bytes{1, 1, 3, 3, 1, 1, 3, 3}));

    // The high nibble is the left pixel. A one-pixel row still occupies a whole byte, and doubling
    // it fills both halves.
    Bytes nibble = {0xA0};
    Bytes doubled(1);
    TEX_DoubleWidth4(nibble.data(), doubled.data(), 1, 1);
    EXPECT_EQ(doubled[0], 0xAA) << "a 4-bit 0xA doubles to 0xAA";
    // The rows hold the pixels 1 2 3 4 and 5 6 7 8. Keeping every second one packs 1 and 3 into
    // 0x13 and 5 and 7 into 0x57, so the results of both rows lie directly behind each other.
    Bytes four = {0x12, 0x34, 0x56, 0x78};
    TEX_HalveWidth4(four.data(), four.data(), 4, 2);
    EXPECT_EQ(four[0], 0x13);
    EXPECT_EQ(four[1], 0x57);
    Bytes fourRows = {0x12, 0x34, 0x56, 0x78};
    TEX_HalveHeight4(fourRows.data(), fourRows.data(), 4, 2);
    EXPECT_EQ(Bytes(fourRows.begin(), fourRows.begin() + 2), (Bytes{0x12, 0x34}));
    Bytes fourTall(4);
    TEX_DoubleHeight4(fourRows.data(), fourTall.data(), 4, 1);
    EXPECT_EQ(fourTall, (Bytes{0x12, 0x34, 0x12, 0x34}));
    // Splitting gives each index a byte of its own, high nibble first, so two packed bytes need
    // four in the output.
    Bytes split(4);
    TEX_SplitNibbles(fourRows.data(), split.data(), 4, 1);
    EXPECT_EQ(split, (Bytes{1, 2, 3, 4}));
}

TEST(TexturePreparation, shouldExpandIndicesWidenAndSwapColourWords) {
    Words palette(256);
    // Red counts up while blue counts down, and the two are never equal for a whole i, so each
    // entry changes when they are swapped. Entry 1 is 0xFF0100FE and becomes 0xFFFE0001.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = 0xFF000000u | i << 16 | (255 - i);
    const Bytes indices = {0x01, 0xF0};
    Words out(4);
    TEX_ExpandIndices8(indices.data(), out.data(), 2, 1, palette.data());
    EXPECT_EQ(Words(out.begin(), out.begin() + 2), (Words{palette[1], palette[0xF0]}));
    TEX_ExpandIndices8Swapped(indices.data(), out.data(), 2, 1, palette.data());
    EXPECT_EQ(out[0], 0xFFFE0001u);
    // The same two bytes read as 4-bit indices are four pixels, high nibble first: 0x01 is 0 and
    // 1, 0xF0 is 15 and 0.
    TEX_ExpandIndices4(indices.data(), out.data(), 4, 1, palette.data());
    EXPECT_EQ(out, (Words{palette[0], palette[1], palette[15], palette[0]}));
    TEX_ExpandIndices4Swapped(indices.data(), out.data(), 4, 1, palette.data());
    EXPECT_EQ(out[1], 0xFFFE0001u);

    // Six bytes of pixels in a buffer of eight: widening works in place, so there must already be
    // room for four bytes per pixel. The first byte ends up lowest in the word, and alpha is
    // filled with 0xFF: 10, 20, 30 become 0xFF1E140A.
    uint8_t bytes[8] = {10, 20, 30, 40, 50, 60};
    TEX_Widen24(bytes, 2, 1);
    uint32_t words[2];
    std::memcpy(words, bytes, 8);
    EXPECT_EQ(words[0], 0xFF1E140Au);
    EXPECT_EQ(words[1], 0xFF3C3228u);
    uint8_t swapped[8] = {10, 20, 30};
    TEX_Widen24Swapped(swapped, 1, 1);
    std::memcpy(words, swapped, 4);
    EXPECT_EQ(words[0], 0xFF0A141Eu);
    // Swapping red and blue back must give the word that the plain widening made from the same
    // three bytes; green and alpha stay put.
    TEX_SwapRedBlue32(words, 1, 1);
    EXPECT_EQ(words[0], 0xFF1E140Au);

    struct Case {
        uint16_t pixel;
        uint32_t masks[4]; // red, green, blue, alpha
        uint32_t word;
    };
    // Each channel is stretched to the full byte: a 5-bit 31 becomes 255 and a 5-bit 1 becomes 8,
    // while a 4-bit 8 becomes 0x88. An alpha mask of 0 means the format has no alpha and yields
    // 0xFF; with a mask, a clear alpha bit yields 0, as for 0x7C00.
    const Case cases[] = {
        {0xFFFF, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0xFFFFFFFF},
        {0x7C00, {0x7C00, 0x3E0, 0x1F, 0x8000}, 0x00FF0000},
        {0x0421, {0x7C00, 0x3E0, 0x1F, 0}, 0xFF080808},
        {0xF800, {0xF800, 0x7E0, 0x1F, 0}, 0xFFFF0000},
        {0x0F84, {0xF00, 0xF0, 0xF, 0xF000}, 0x00FF8844},
    };
    for (const Case &c : cases) {
        uint32_t buffer[2] = {};
        std::memcpy(buffer, &c.pixel, 2);
        // The second copy of the pixel sits two bytes on, in the upper half of the first word.
        // Widening in place has to read it before the first result overwrites that word.
        std::memcpy(reinterpret_cast<uint8_t *>(buffer) + 2, &c.pixel, 2);
        TEX_Widen16(buffer, 2, 1, c.masks, false);
        EXPECT_EQ(buffer[0], c.word) << std::hex << c.pixel;
        EXPECT_EQ(buffer[1], c.word);
    }
}

TEST(TexturePreparation, shouldHalveAndDoublePowerOfTwoImagesOnly) {
    // 256 x 256 to 64 x 64: two halvings each way, each an average of pairs.
    Words image(256 * 256);
    // An odd multiplier gives each index a different word, so a pixel taken from the wrong place
    // shows up.
    for (uint32_t i = 0; i < image.size(); ++i) image[i] = i * 2654435761u;
    TEX_tdst_FileInfo info = Descriptor(256, 256, 32, 64, 64, 32);
    info.p_Pixels = Copy(image, image.size());
    ASSERT_TRUE(TEX_ScalePow2(&info));
    EXPECT_EQ(info.uw_Width, 64);
    EXPECT_EQ(info.uw_Height, 64);
    // Reads the untouched original; the scaler worked on the copy in the descriptor.
    auto at = [&](uint32_t x, uint32_t y) { return image[y * 256 + x]; };
    for (uint32_t y : {0u, 17u, 63u}) {
        for (uint32_t x : {0u, 40u, 63u}) {
            uint32_t rows[4];
            for (uint32_t r = 0; r < 4; ++r) {
                const uint32_t sy = 4 * y + r, sx = 4 * x;
                // Each target pixel covers a 4 x 4 block, averaged across in pairs twice and then
                // down twice. The order has to match the scaler's, because each average drops low
                // bits and another order can give a different word.
                rows[r] = Average(Average(at(sx, sy), at(sx + 1, sy)), Average(at(sx + 2, sy), at(sx + 3, sy)));
            }
            const uint32_t expected = Average(Average(rows[0], rows[1]), Average(rows[2], rows[3]));
            EXPECT_EQ(static_cast<uint32_t *>(info.p_Pixels)[y * 64 + x], expected) << x << "," << y;
        }
    }
    // Growing into a new buffer sized for the target depth: 2 x 1 at 24 bits to 4 x 2 at 32.
    TEX_tdst_FileInfo grow = Descriptor(2, 1, 24, 4, 2, 32);
    grow.p_Pixels = Copy(Bytes{1, 2, 3, 4, 5, 6}, 6);
    ASSERT_TRUE(TEX_ScalePow2(&grow));
    const auto *grown = static_cast<const uint8_t *>(grow.p_Pixels);
    EXPECT_EQ(Bytes(grown, grown + 24),
              (Bytes{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
    TEX_Widen24(grow.p_Pixels, 4, 2); // the buffer holds the widened image
    EXPECT_EQ(static_cast<uint32_t *>(grow.p_Pixels)[7], 0xFF060504u);
    TEX_File_FreeBuffers(&grow);

    // Each case breaks one condition: a source of 100 is no power of two, a target of 48 is none
    // either, and 16-bit pixels are refused even when all sizes are powers of two. A refusal
    // leaves the descriptor's size unchanged.
    for (auto [w, h, tw, th, bpp] : {std::array<int, 5>{100, 100, 64, 64, 32}, {64, 64, 48, 64, 32},
                                     {64, 64, 32, 32, 16}}) {
        TEX_tdst_FileInfo other = Descriptor(uint16_t(w), uint16_t(h), uint8_t(bpp), uint16_t(tw), uint16_t(th), 32);
        other.p_Pixels = Mem_AllocZeroed(uint32_t(w * h * 4));
        EXPECT_FALSE(TEX_ScalePow2(&other)) << w << " to " << tw << " at " << bpp;
        EXPECT_EQ(other.uw_Width, w);
        TEX_File_FreeBuffers(&other);
    }
    TEX_File_FreeBuffers(&info);
}

TEST(TexturePreparation, shouldResampleByCoveredArea) {
    // A constant image stays constant but in the last column and row, which end with weight 255.
    const Words flat(100 * 100, 0x40404040);
    TEX_tdst_FileInfo source = Descriptor(100, 100, 32, 64, 64, 32);
    source.p_Pixels = Copy(flat, flat.size());
    // The copied descriptor still points at the source pixels, so the target gets its own size and
    // buffer before the resampler runs.
    TEX_tdst_FileInfo target = source;
    target.uw_Width = target.uw_Height = 64;
    target.p_Pixels = Mem_AllocZeroed(64 * 64 * 4);
    TEX_Resample(&source, &target);
    const auto *out = static_cast<const uint32_t *>(target.p_Pixels);
    // The last column and row are left out because their weights total slightly less than a full
    // pixel and can lower the value; the top right pixel is only checked not to exceed the
    // constant.
    for (int y = 0; y < 63; ++y)
        for (int x = 0; x < 63; ++x) ASSERT_EQ(out[y * 64 + x], 0x40404040u) << x << "," << y;
    EXPECT_LE(out[63], 0x40404040u);
    Mem_Free(target.p_Pixels);
    Mem_Free(source.p_Pixels);

    // Two columns 0 and 200 (one channel) into three: the middle one straddles both.
    TEX_tdst_FileInfo two = Descriptor(2, 1, 8, 3, 1, 8);
    // With only the blue mask set the image has a single 8-bit channel, so the expected bytes can
    // be worked out by hand.
    two.ul_AlphaMask = two.ul_RedMask = two.ul_GreenMask = 0;
    two.ul_BlueMask = 0xFF;
    Bytes pair = {0, 200};
    two.p_Pixels = pair.data();
    TEX_tdst_FileInfo three = two;
    three.uw_Width = 3;
    Bytes result(3);
    three.p_Pixels = result.data();
    // In integer arithmetic the expected bytes come to 0, 98 and 200: 84 * 255 * 200 / 43520 is
    // 98, and 171 * 255 * 200 / 43520 is 200.
    TEX_Resample(&two, &three);
    // Step 170 across, 256 down (the one row ends with weight 255): column 1 covers 86 of
    // source 0 and 84 of source 1, column 2 ends at source 1 with weight 255 - 84.
    EXPECT_EQ(result, (Bytes{0, uint8_t(84 * 255 * 200 / (170 * 256)), uint8_t(171 * 255 * 200 / (170 * 256))}));
}

// Runs a texture file through header pass, budget and preparation, with the recording driver in
// place of a device. Tests write an archive, open it, and compare the words that reach the driver.
struct TextureUpload : textest::TextureArchiveTest {
    RecordingDriver driver;
    DisplayData *display = nullptr;

    // The base comes first because it prepares the archive support and the texture list that the
    // uploads register their keys in.
    void SetUp() override {
        TextureArchiveTest::SetUp();
        display = Display_Create();
        driver.Install(display);
        GFX_gpst_CurrentDisplay = display;
    }
    void TearDown() override {
        GFX_gpst_CurrentDisplay = nullptr;
        Display_Destroy(display);
        TextureArchiveTest::TearDown();
    }
    // Registers the key, runs the header pass and the budget, then the
    // preparation; the words the driver got (target size) are returned.
    Words Upload(uint32_t key, uint32_t options, TEX_tdst_FileInfo *infoOut = nullptr) {
        // The budget and the preparation both read the display's option words, and the budget
        // writes its totals back to them, where the tests check them.
        display->st_TextureOptions[0] = options;
        const int16_t index = TEX_List_AddTexture(key, false);
        TEX_List_IncRef(index);
        std::vector<TEX_tdst_FileInfo> descriptors(TEX_C_MaxTextures);
        // A reference into the local array, at the slot the list gave the key. It ends with this
        // call, so a caller that wants the descriptor gets a copy.
        TEX_tdst_FileInfo &info = descriptors[index];
        EXPECT_TRUE(TEX_File_GetInfo(key, &info, false));
        TEX_ComputeBudget(display->st_TextureOptions, descriptors.data(), 0);
        // The two passes count separate classes of texture: pass 0 adds to option word 4, and the
        // secondary textures of pass 1 are counted in word 6.
        TEX_ComputeBudget(display->st_TextureOptions, descriptors.data(), 1);
        Words uploaded;
        driver.onLoadTexture = [&](const void *fileInfo) {
            const auto *got = static_cast<const TEX_tdst_FileInfo *>(fileInfo);
            EXPECT_EQ(got->uc_Bpp, 32);
            const auto *words = static_cast<const uint32_t *>(got->p_Pixels);
            // The words are copied during the driver call, since the pixel buffer belongs to the
            // descriptor and may be freed before this function returns.
            uploaded.assign(words, words + got->uw_Width * got->uw_Height);
        };
        TEX_PrepareAndUpload(display, TEX_List_GetTexture(index), &info, index);
        // The callback captures local variables by reference, so it must not outlive this call. If
        // the driver was never reached, the returned vector is empty.
        driver.onLoadTexture = nullptr;
        // With infoOut the copied descriptor takes over the pixel buffers, so they are not freed
        // here and the caller can inspect them.
        if (infoOut) *infoOut = info;
        else TEX_File_FreeBuffers(&info);
        return uploaded;
    }
};

TEST_F(TextureUpload, shouldWidenAndSwapToThe32BitTarget) {
    datakit::ArchiveWriter writer;
    // The three images hold three, two and four bytes per pixel, as their data lengths show, so
    // each takes a different way to the 32-bit target.
    writer.AddFile(1, datakit::WriteTextureFile(Header(6, 0x20, 2, 1), {10, 20, 30, 40, 50, 60}));
    writer.AddFile(2, datakit::WriteTextureFile(Header(6, 0x30, 2, 1), {0x00, 0x7C, 0xFF, 0xFF}));
    writer.AddFile(3, datakit::WriteTextureFile(Header(6, 0x10, 1, 1), {1, 2, 3, 4}));
    Open(writer);
    EXPECT_EQ(Upload(1, 0), (Words{0xFF1E140A, 0xFF3C3228}));
    // The same key goes up a second time with red and blue exchanged: the bytes 10, 20, 30 now
    // give 0xFF0A141E. It is read and uploaded again although it is already on the device, hence
    // four driver calls for three files.
    EXPECT_EQ(Upload(1, TEX_C_OptionArgb), (Words{0xFF0A141E, 0xFF28323C}));
    EXPECT_EQ(Upload(2, 0), (Words{0x00FF0000, 0xFFFFFFFF})) << "16-bit pixels widen by their masks";
    // The bytes 1, 2, 3, 4 form the word 0x04030201. The swap exchanges the lowest and third bytes
    // and keeps the file's alpha of 4.
    EXPECT_EQ(Upload(3, TEX_C_OptionArgb), (Words{0x04010203}));
    EXPECT_EQ(driver.Calls("LoadTexture").size(), 4u);
    const TEX_tdst_Texture *texture = TEX_List_FindByKey(1);
    EXPECT_TRUE(texture->ul_Use & TEX_OnDevice);
    // After the upload of an ordinary texture its two parameters hold width and height, here 2 and
    // 1.
    EXPECT_EQ(texture->w_Param1, 2);
    EXPECT_EQ(texture->w_Param2, 1);
}

TEST_F(TextureUpload, shouldRescaleToTheTargetSize) {
    Bytes big(256 * 256 * 4, 0xFF), odd(100 * 100 * 4, 0x80);
    datakit::ArchiveWriter writer;
    writer.AddFile(1, datakit::WriteTextureFile(Header(6, 0x10, 256, 256, TEX_C_HeaderMipmapped), big));
    writer.AddFile(2, datakit::WriteTextureFile(Header(6, 0x10, 100, 100), odd));
    Open(writer);
    TEX_tdst_FileInfo info;
    Words pixels = Upload(1, 0, &info);
    EXPECT_EQ(pixels.size(), 256u * 256u) << "the target is the read size";
    // The preparation clears the flag only after the budget has used it, so the byte count below
    // still includes the mip levels.
    EXPECT_EQ(info.uw_HeaderFlags & TEX_C_HeaderMipmapped, 0) << "mipmaps need option 0x8";
    EXPECT_EQ(display->st_TextureOptions[4], 349524u) << "the budget counted the mip levels";
    EXPECT_EQ(display->st_TextureOptions[3], 0x1000000u - 349524u) << "what is left of the 16 MB budget";
    // Shrink by hand-set targets: the budget keeps the read size, the test asks for less.
    for (auto [key, options] : {std::pair{1u, TEX_C_OptionPow2Scaling}, {2u, TEX_C_OptionPow2Scaling}, {2u, 0u}}) {
        display->st_TextureOptions[0] = options;
        const int16_t index = TEX_List_AddTexture(key, false);
        TEX_List_IncRef(index);
        TEX_tdst_FileInfo desc{};
        ASSERT_TRUE(TEX_File_GetInfo(key, &desc, false));
        // Setting the target by hand replaces the budget, which is not run here and would keep the
        // read size.
        desc.uw_TargetWidth = desc.uw_TargetHeight = 64;
        desc.uc_TargetBpp = 32;
        Words got;
        driver.onLoadTexture = [&](const void *fileInfo) {
            const auto *d = static_cast<const TEX_tdst_FileInfo *>(fileInfo);
            EXPECT_EQ(d->uw_Width, 64);
            EXPECT_EQ(d->uw_Height, 64);
            // Only the first row is kept. The pixel checked, number 10, lies well away from the
            // last column, where the resampler's weights fall short.
            got.assign(static_cast<const uint32_t *>(d->p_Pixels), static_cast<const uint32_t *>(d->p_Pixels) + 64);
        };
        TEX_PrepareAndUpload(display, TEX_List_GetTexture(index), &desc, index);
        driver.onLoadTexture = nullptr;
        EXPECT_EQ(got[10], key == 1 ? 0xFCFCFCFCu : 0x80808080u) << "halving drops low bits; the resampler keeps the value";
    }
}

TEST_F(TextureUpload, shouldLeaveASecondaryTextureToTheDriver) {
    datakit::ArchiveWriter writer;
    // The header flag and the secondary option are both set, which sends the texture to the
    // driver's secondary loader before the normal upload.
    writer.AddFile(1, datakit::WriteTextureFile(Header(6, 0x10, 1, 1, TEX_C_HeaderDeviceLoader), {1, 2, 3, 4}));
    Open(writer);
    driver.secondaryTextureResult = 1;
    TEX_tdst_FileInfo info;
    Upload(1, TEX_C_OptionSecondary, &info);
    EXPECT_EQ(driver.Calls("LoadSecondaryTexture").size(), 1u);
    // One 32-bit pixel takes 4 bytes, counted in word 6 and not in word 4.
    EXPECT_EQ(display->st_TextureOptions[6], 4u) << "counted in the second class";
    EXPECT_EQ(display->st_TextureOptions[4], 0u);
    EXPECT_TRUE(driver.Calls("LoadTexture(").empty());
    EXPECT_FALSE(TEX_List_FindByKey(1)->ul_Use & TEX_OnDevice) << "accepted there, not marked loaded here";
    EXPECT_NE(info.p_Pixels, nullptr) << "the buffers stay";
    TEX_File_FreeBuffers(&info);
    driver.secondaryTextureResult = 0;
    // The same key again, but now the driver answers 0, so the preparation falls back to the
    // normal upload and marks the texture as on the device.
    Upload(1, TEX_C_OptionSecondary);
    EXPECT_EQ(driver.Calls("LoadTexture(").size(), 1u) << "refused there: the normal upload";
    EXPECT_TRUE(TEX_List_FindByKey(1)->ul_Use & TEX_OnDevice);
}

TEST_F(TextureUpload, shouldKeepAnUnreadableTextureOffTheDevice) {
    datakit::ArchiveWriter writer;
    // A 4 x 4 image at 32 bits needs 64 bytes and the file has only four. The header pass still
    // succeeds, and the failure comes when the pixels are read, before the driver is called.
    writer.AddFile(1, datakit::WriteTextureFile(Header(6, 0x10, 4, 4), {1, 2, 3, 4}));
    writer.AddFile(2, datakit::WriteTextureFile(Header(5, 0x10, 1, 1), datakit::WriteProcedural(0, 8, 4, 0, {})));
    Open(writer);
    EXPECT_TRUE(Upload(1, 0).empty());
    EXPECT_TRUE(driver.Calls("LoadTexture").empty());
    const TEX_tdst_Texture *texture = TEX_List_FindByKey(1);
    EXPECT_FALSE(texture->ul_Use & TEX_OnDevice);
    List_tdst_Node *cursor = nullptr;
    // An entry leaves the load list only when it is marked loaded, so after the failed read it is
    // still the first one there.
    EXPECT_EQ(TEX_List_NextTextureToLoad(&cursor), texture) << "it stays in its load list";
    // The file header says 1 x 1, but the procedural data gives 8 x 4, and the upload has those 32
    // words.
    EXPECT_EQ(Upload(2, 0).size(), 32u) << "a procedural texture gets a buffer of its size";
}

} // namespace
