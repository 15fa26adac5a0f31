// The noise functions: the blend meets the smoothed hash at integers, the wave
// keeps its shape, bounds and continuity.
#include "sound/sound_noise.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Noise, BlendEqualsSmoothedHashAtIntegersOfBothSigns) {
    for (int n : {-100000, -7, -1, 0, 1, 2, 45, 123456}) {
        // The listed integers are all below 2^24, so float(n) is exact, the blend fraction is 0
        // and only the left neighbour counts.
        EXPECT_FLOAT_EQ(NOISE_Interpolated1D(float(n)), NOISE_Smooth1D(n)) << n;
        EXPECT_GT(NOISE_Smooth1D(n), -1.0f);
        EXPECT_LE(NOISE_Smooth1D(n), 1.0f);
    }
    // Large arguments wrap the hash around instead of overflowing it.
    EXPECT_GE(NOISE_Random(0x7FFFFFFF), 0.0f);
    EXPECT_LT(NOISE_Random(-0x7FFFFFFF), 1.0f);
    // The hash of 0 by hand: 0x7FFFFFFF & (-771171059) / 2^31.
    EXPECT_FLOAT_EQ(NOISE_Random(0), float(uint32_t(-771171059) & 0x7FFFFFFFu) / 2147483648.0f);
    // Values between two integers lie between the neighbours' smoothed values.
    const float a = NOISE_Smooth1D(3), b = NOISE_Smooth1D(4);
    EXPECT_FLOAT_EQ(NOISE_Interpolated1D(3.25f), 0.75f * a + 0.25f * b);
}

TEST(Noise, PlainWaveRisesThroughEvenCellsAndFallsThroughOdd) {
    // The last case pins the curve between integers: with t = 0.25, 3t² - 2t³ = 0.1875 - 0.03125 =
    // 0.15625, where a straight ramp would give 0.25.
    const struct {
        float x, want;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}, {-1, 1}, {-2, 0}, {0.5f, 0.5f}, {1.5f, 0.5f}, {-0.5f, 0.5f}, {0.25f, 0.15625f}};
    for (const auto &c : cases) EXPECT_NEAR(NOISE_JitteredWave(c.x, 0, 0, 0), c.want, 1e-6f) << c.x;
}

TEST(Noise, LevelRandomnessKeepsTheWaveWithinTheSharedBorders) {
    for (float x = -20; x < 20; x += 0.13f) {
        // The floor matters below zero: a plain cast turns -0.5 into 0, while its cell is -1.
        const int cell = int(std::floor(x));
        // Cell -1 gives odd -1 and even 0, cell 2 gives even 2 and odd 3, so two neighbouring
        // cells name their shared border by the same integer.
        const int even = (cell & 1) ? cell + 1 : cell, odd = (cell & 1) ? cell : cell + 1;
        // Halving a hash below 1 keeps a under 0.5 and 1 - b above 0.5, so the two borders cannot
        // cross.
        const float a = NOISE_Random(97 * even) * 0.5f, b = NOISE_Random(97 * odd) * 0.5f;
        const float w = NOISE_JitteredWave(x, 0, 0, 1);
        EXPECT_GE(w, a - 1e-6f) << x;
        EXPECT_LE(w, 1 - b + 1e-6f) << x;
    }
}

TEST(Noise, JitteredBentWaveIsContinuousAndBounded) {
    for (float bias : {-0.6f, 0.0f, 0.7f}) {
        // Sampled at the loop's own first x, so the first difference is 0 and not a false jump.
        float previous = NOISE_JitteredWave(-10, bias, 0.8f, 0.5f);
        for (float x = -10; x < 10; x += 0.001f) {
            const float w = NOISE_JitteredWave(x, bias, 0.8f, 0.5f);
            ASSERT_GE(w, 0.0f);
            ASSERT_LE(w, 1.0f);
            // At steps of 0.001 this allows a slope of about 50, far less than a break between
            // cells would show. ASSERT ends the test at the first jump instead of repeating it for
            // thousands of samples.
            ASSERT_LT(std::fabs(w - previous), 0.05f) << "jump at " << x << " bias " << bias;
            previous = w;
        }
    }
}

TEST(Noise, ExtremeSettingsStayFinite) {
    for (float x : {0.0f, 0.5f, 1.0f, 2.0f, 3.7f}) {
        for (float bias : {-1.0f, 1.0f})
            EXPECT_TRUE(std::isfinite(NOISE_JitteredWave(x, bias, 0, 0))) << x << " bias " << bias;
        EXPECT_TRUE(std::isfinite(NOISE_JitteredWave(x, 0, 1.0f, 0))) << x;
        EXPECT_TRUE(std::isfinite(NOISE_JitteredWave(x, 0, -3.0f, 0))) << x;
    }
    // Both points are the opposite of the unbiased wave, which is 1 at x = 1 and 0 at x = 2.
    EXPECT_EQ(NOISE_JitteredWave(1.0f, -1.0f, 0, 0), 0.0f) << "bias -1 ramps are flat at 0";
    EXPECT_EQ(NOISE_JitteredWave(2.0f, 1.0f, 0, 0), 1.0f) << "bias 1 ramps are flat at 1";
}

} // namespace
