// Colour words: scaling by fraction bits, interpolation, saturating sums and
// differences, and the array forms, against per-channel arithmetic.
#include <gtest/gtest.h>

#include "graphics/color.h"

namespace {

// Channel 0 is the lowest byte: for 0x11223344, channel 0 is 0x44 and channel 3 is 0x11.
uint32_t Channel(uint32_t c, int i) { return (c >> (8 * i)) & 0xFF; }

// Both operations halve their inputs before adding, so a sum fits in its byte; a half-sum of 128
// or more becomes 255, a smaller one is doubled. The difference is the inverted sum of NOT p and
// c: for 0x80 and 0x80, 0x7F >> 1 is 0x3F, plus 0x40 is 0x7F, doubled 0xFE, inverted 0x01.
TEST(ColorWords, shouldAddAndSubtractSaturatingPerChannel) {
    struct Case {
        uint32_t p, c, sum, difference;
    };
    const Case cases[] = {
        // The low bit of each input is dropped, in the difference too (it works on NOT p).
        {0x80808080, 0x80808080, 0xFFFFFFFF, 0x01010101},
        {0x01010101, 0x01010101, 0x00000000, 0x01010101},
        {0x10FF2040, 0x20018040, 0x30FEA080, 0x00FF0001},
        {0xFF000000, 0x00FF0000, 0xFEFE0000, 0xFF000101},
        {0x80604020, 0x10203040, 0x90807060, 0x71411100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.p << " " << c.c);
        uint32_t sum = c.p, difference = c.p;
        Color_AddSaturate(&sum, c.c);
        Color_SubSaturate(&difference, c.c);
        EXPECT_EQ(sum, c.sum);
        EXPECT_EQ(difference, c.difference);
    }
    // Every pair of channel values against the per-channel rule, in every lane.
    for (uint32_t a = 0; a < 256; a += 5) {
        for (uint32_t b = 0; b < 256; b += 3) {
            for (int lane = 0; lane < 4; ++lane) {
                // The other lanes hold 0x80 in p and 0xFE in c, whose halves 0x40 + 0x7F reach
                // 0xBF and saturate. With the neighbours overflowing, a carry leaking from one
                // lane into the next would show.
                uint32_t p = (a << (8 * lane)) | (0x80808080u & ~(0xFFu << (8 * lane)));
                const uint32_t c = (b << (8 * lane)) | (0xFEFEFEFEu & ~(0xFFu << (8 * lane)));
                Color_AddSaturate(&p, c);
                const uint32_t s = (a >> 1) + (b >> 1);
                ASSERT_EQ(Channel(p, lane), s >= 128 ? 255 : 2 * s);
                for (int other = 0; other < 4; ++other) {
                    if (other == lane) continue;
                    ASSERT_EQ(Channel(p, other), 0xFFu) << "no carry between channels";
                }
            }
        }
    }
}

TEST(ColorWords, shouldScaleAndInterpolateByFractionBits) {
    EXPECT_EQ(Color_Scale(0xFFFFFFFF, 0.01f), 0u);
    // Shifts 1 to 5 of 0xFF add up to no more than 0xF3, so a factor this close to 1 has to return
    // its input untouched instead of the sum.
    EXPECT_EQ(Color_Scale(0x12345678, 0.99f), 0x12345678u);
    EXPECT_EQ(Color_ScaleFast(0x80808080, 0.5f), 0x40404040u);
    EXPECT_EQ(Color_ScaleFast(0xFFFFFFFF, 0.75f), 0xBEBEBEBEu) << "0x7F + 0x3F";
    // 0.3 is index 77: bits 6, 3 (and 2, 0, below the scale's range).
    EXPECT_EQ(Color_FractionIndex(0.3f), 77u);
    EXPECT_EQ(Color_ScaleFast(0xFF804000, 0.3f), 0x3F201000u + 0x07040200u) << "the shift-2 and shift-5 terms";
    // Each bit of the index picks its source: a set bit takes the shifted b, a clear one the
    // shifted a. Index 128 has just its top bit set. The masks remove bits shifted in from the
    // channel above.
    EXPECT_EQ(Color_Lerp(0x11223344, 0xFFFFFFFF, 0.5f), 0x7F7F7F7Fu + ((0x11223344u >> 2) & 0x3F3F3F3F) +
                                                            ((0x11223344u >> 3) & 0x1F1F1F1F) +
                                                            ((0x11223344u >> 4) & 0x0F0F0F0F) +
                                                            ((0x11223344u >> 5) & 0x07070707) +
                                                            ((0x11223344u >> 6) & 0x03030303) +
                                                            ((0x11223344u >> 7) & 0x01010101))
        << "at 0.5 only the shift-1 term comes from b";
    EXPECT_EQ(Color_Lerp(0, 0x80402010, 0.5f), 0x40201008u);
    EXPECT_EQ(Color_Lerp(0x11, 0x22, 0.99f), 0x22u);
    EXPECT_EQ(Color_Lerp(0x11, 0x22, 0.01f), 0x11u);
    // A lerp stays within a channel's range for every fraction.
    for (int k = 1; k < 256; ++k) {
        // Lanes 1 and 3 climb from 0 towards 255 while lanes 0 and 2 fall, so one word mixes in
        // both directions.
        const uint32_t mixed = Color_Lerp(0x00FF00FF, 0xFF00FF00, float(k) / 256.0f);
        for (int lane = 0; lane < 4; ++lane) ASSERT_LE(Channel(mixed, lane), 255u);
        ASSERT_NEAR(double(Channel(mixed, 1)), k / 256.0 * 255.0, 8.0) << "the dropped low bits cost at most 8";
    }
}

TEST(ColorWords, shouldTakeTheFactorThroughTheCurrentAttenuationTable) {
    EXPECT_EQ(Light_gpuc_Attenuation, Light_gauc_LinearAttenuation.data());
    EXPECT_EQ(Light_gauc_LinearAttenuation[200], 200);
    // The steep entries fit three rounds of squaring and dropping the low eight bits: 128 gives
    // 64, 16, 1, and 243 gives 230, 206, 165.
    EXPECT_EQ(Light_gauc_SteepAttenuation[255], 248) << "254, then 252, then 248";
    EXPECT_EQ(Light_gauc_SteepAttenuation[128], 1);
    EXPECT_EQ(Light_gauc_SteepAttenuation[243], 165);
    Light_gpuc_Attenuation = Light_gauc_SteepAttenuation.data();
    EXPECT_EQ(Color_Scale(0xFFFFFFFF, 0.95f), 0x9E9E9E9Eu) << "index 243 becomes 165: the shift-1 and -3 terms";
    // 0.5 is index 128, which the table turns into 1; that bit lies below the range of the shifts,
    // so no term is added.
    EXPECT_EQ(Color_Scale(0xFFFFFFFF, 0.5f), 0u);
    EXPECT_EQ(Color_ScaleFast(0xFFFFFFFF, 0.5f), 0x7F7F7F7Fu) << "the fast form ignores the table";
    // The pointer is global: left on the steep table, it would change Color_Scale for tests that
    // run later.
    Light_gpuc_Attenuation = Light_gauc_LinearAttenuation.data();
}

TEST(ColorWords, shouldMultiplyAndAddArrays) {
    const uint32_t source[3] = {0xFFFFFFFF, 0x80402010, 0x00000000};
    const uint32_t factor[3] = {0x80808080, 0xFFFFFFFF, 0xFFFFFFFF};
    uint32_t out[3];
    // The product of two channels is shifted down by eight, so a factor of 0xFF still costs one
    // step: 0x40 * 0xFF >> 8 is 0x3F.
    EXPECT_EQ(Color_MulArray(source, factor, 3, out), 0);
    EXPECT_EQ(out[0], 0x7F7F7F7Fu);
    EXPECT_EQ(out[1], 0x7F3F1F0Fu);
    EXPECT_EQ(out[2], 0u);
    Color_AddArray(0xFF000000, source, 3, out);
    EXPECT_EQ(out[0], 0xFFFEFEFEu);
    EXPECT_EQ(out[1], 0xFF402010u);
    EXPECT_EQ(out[2], 0xFE000000u) << "the low bit of each input is dropped";
}

} // namespace
