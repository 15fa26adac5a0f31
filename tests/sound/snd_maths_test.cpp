// Sound numbers: products and quotients, the twin word, decibels, fade curves,
// the random source, timers on injected ticks and the system tests.
#include "sound/library/SNDmaths.h"

#include "sdk/MATHs/MATHrand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Scales by 65536 to make a 16.16 value. The cast drops any remainder towards zero, so 1.5 is
// exactly 98304 while -6.020 becomes -394526.
constexpr SND_tdstReal F(double value) { return SND_tdstReal(value * 65536.0); }
double D(SND_tdstReal value) { return value / 65536.0; }

TEST(SoundFixedPoint, ProductsAndQuotients) {
    EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(F(1.5), F(2.0)), F(3.0));
    EXPECT_EQ(SND_fn_rMulRealRealSnd(F(1.5), F(2.0)), F(3.0));
    EXPECT_EQ(SND_fn_rMulRealRealQuickSnd(0xFF, F(100)), 0); // the low 8 bits are lost
    EXPECT_EQ(SND_fn_rMulRealRealSnd(0xFF, F(100)), 0xFF * 100);
    EXPECT_EQ(SND_fn_rMulRealRealSnd(F(-1.5), F(2.5)), F(-3.75));
    EXPECT_EQ(SND_fn_rMulRealRealSnd(F(-1.5), F(-2.5)), F(3.75));
    // 32768 x 3 is 98304, which is 1.5 units of 65536, and the half is dropped.
    EXPECT_EQ(SND_fn_rMulRealRealSnd(F(0.5), 3), 1); // truncated magnitude

    EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(F(1.0), F(4.0)), F(0.25));   // second branch
    EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(F(0.25), F(2.0)), F(0.125)); // first branch
    EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(F(200.0), F(2.0)), F(100.0)); // third
    // The true quotient is 0.2, or 51.2 / 256. This branch keeps whole 256ths only, so 51 / 256 =
    // 0.19921875 is expected.
    EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(F(200.0), F(1000.0)), F(0.19921875)); // fourth
    EXPECT_EQ(SND_fn_rDivRealRealSnd(F(1.0), F(3.0)), 21845);
    // 65536 / 3 is 21845.33. The negative quotient also goes towards zero; rounding down would
    // give -21846.
    EXPECT_EQ(SND_fn_rDivRealRealSnd(F(-1.0), F(3.0)), -21845);

    // Small and zero divisors never divide by zero.
    struct Case {
        SND_tdstReal a, b, quotient;
    };
    // A zero divisor gives the limit with the dividend's sign, and 0 / 0 gives 0. F(1.0) / 1 would
    // be 2^32 in 16.16, so it is held at INT32_MAX, while F(1.0) / 255 is 2^32 / 255 = 16843009
    // and still fits.
    const Case cases[] = {
        {F(1.0), 0, INT32_MAX},  {F(-1.0), 0, INT32_MIN}, {0, 0, 0},
        {F(1.0), 1, INT32_MAX},  {F(1.0), 255, 16843009}, {F(1.0), -255, -16843009},
        {100, 1, F(100.0)},      {100, 255, 25700},       {100, -255, -25700},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SND_fn_rDivRealRealQuickSnd(c.a, c.b), c.quotient) << c.a << " / " << c.b;
        EXPECT_EQ(SND_fn_rDivRealRealSnd(c.a, c.b), c.quotient) << c.a << " / " << c.b;
    }
    EXPECT_EQ(SND_fn_rAbsRealSnd(F(-2.5)), F(2.5));
    // Not the Euclidean length, which would be 5: the expected value fits the largest part plus
    // half of the other, 4 + 3 / 2 = 5.5. With one part alone the result is exact.
    EXPECT_EQ(SND_fn_rPseudoNormeRealSnd(F(3), F(4), 0), F(5.5));
    EXPECT_EQ(SND_fn_rPseudoNormeRealSnd(0, 0, F(-2)), F(2));
}

TEST(SoundFixedPoint, TwinWordsHoldTwoValues) {
    SND_tdstRealTwin twin = SND_fn_rtSndRealToSndRealTwin(F(1.5), F(-2.25));
    // Each half is an 8.8 value, the first in the high word: 1.5 x 256 = 0x0180 and -2.25 x 256 =
    // -576 = 0xFDC0.
    EXPECT_EQ(uint32_t(twin), 0x0180FDC0u);
    SND_tdstReal first, second;
    // Both values are multiples of 1/256, so packing loses nothing. The low half must get its sign
    // back when unpacked.
    SND_fn_vSndRealTwinToSndReal(twin, &first, &second);
    EXPECT_EQ(first, F(1.5));
    EXPECT_EQ(second, F(-2.25));
}

TEST(SoundDecibels, AmplitudesOfDecibels) {
    EXPECT_EQ(SND_fn_rDbToAmplitudeSnd(0), 65536);
    EXPECT_NEAR(D(SND_fn_rDbToAmplitudeSnd(F(-6.020))), 0.5, 0.001);
    EXPECT_NEAR(D(SND_fn_rDbToAmplitudeSnd(F(-20.0))), 0.1, 0.001);
    EXPECT_NEAR(D(SND_fn_rDbToAmplitudeSnd(F(-40.5))), std::pow(10.0, -40.5 / 20), 0.0002);
    EXPECT_GT(SND_fn_rDbToAmplitudeSnd(F(-92.5)), 0);
    // By the formula -92.5 and -92.6 dB are both about 1.5 units of 1/65536, so the zero comes
    // from a cutoff between them and not from truncation.
    EXPECT_EQ(SND_fn_rDbToAmplitudeSnd(F(-92.6)), 0);
    EXPECT_EQ(SND_fn_rDbToAmplitudeSnd(F(-96.0)), 0);
    EXPECT_GT(SND_fn_rDbToAmplitudeSnd(F(1.0)), 65536); // extrapolated
    EXPECT_EQ(SND_fn_rDbToAmplitudePrecisionSnd(0, 16), 32768);
    for (double db : {0.0, -3.0, -6.02, -12.5, -40.0, -80.0}) {
        SND_tdstReal amplitude = F(std::pow(10.0, db / 20));
        // Compares with the decibels of the truncated amplitude, not with db. At -80 dB the
        // amplitude 6.55 is stored as 6, which is already -80.77 dB, far outside the tolerance of
        // 0.05.
        EXPECT_NEAR(D(SND_fn_rAmplitudeToDbSnd(amplitude)), 20 * std::log10(D(amplitude)), 0.05) << db;
    }
    EXPECT_EQ(SND_fn_rAmplitudeToDbSnd(0), SND_C_SilenceDb);
}

TEST(SoundDecibels, FadeCurvesAtTheirPoints) {
    struct Case {
        int curve;
        double at0, at64, at127; // dB
    };
    // The columns are points 0, 64 and 127 of a curve of 128. Curve 0 is (i + 1) / 128, so its
    // last point is exactly 0 dB; curve 1 rises 0.75 dB a point; curve 2 is (i / 128) to the power
    // 1.5 and starts at the -96 dB floor.
    const Case cases[] = {
        {0, 20 * std::log10(1 / 128.0), 20 * std::log10(65 / 128.0), 0.0},
        {1, -95.25, -47.25, 0.0},
        {2, -96.0, 30 * std::log10(0.5), 30 * std::log10(127 / 128.0)},
        {3, -96.0, 40 * std::log10(0.5), 40 * std::log10(127 / 128.0)},
        {4, 60 * std::log10(1 / 128.0), 60 * std::log10(65 / 128.0), 0.0},
        {5, -96.0, 10 * std::log10(0.5), 10 * std::log10(127 / 128.0)},
        {6, -96.0, 13.3 * std::log10(0.5), 13.3 * std::log10(127 / 128.0)},
        {7, -96.0, 16.62 * std::log10(0.5), 16.62 * std::log10(127 / 128.0)},
        {8, -96.0, 20 * std::log10(0.5065), 20 * std::log10(0.9988)},
        {9, -96.0, 20 * std::log10(0.5081), 20 * std::log10(0.9995)},
        {10, -96.0, 20 * std::log10(0.5), 20 * std::log10(0.5 + 0.5 * std::pow(126 / 128.0, 3))},
        {11, -96.0, 20 * std::log10(0.5), 20 * std::log10(0.5 + 0.5 * std::pow(126 / 128.0, 5))},
    };
    for (const Case &c : cases) {
        // Curve 4 would start at 60 x log10(1 / 128), about -126.4 dB, so the expectation takes
        // the same floor of -96 dB.
        EXPECT_NEAR(D(SND_fn_rFadeCurveSnd(0, c.curve)), std::max(c.at0, -96.0), 0.0001) << c.curve;
        // A point covers 512 units of position: 64 << 9 is 0.5, and 65535 >> 9 is the last point,
        // 127.
        EXPECT_NEAR(D(SND_fn_rFadeCurveSnd(64 << 9, c.curve)), c.at64, 0.0001) << c.curve;
        EXPECT_NEAR(D(SND_fn_rFadeCurveSnd(65535, c.curve)), c.at127, 0.0001) << c.curve;
        EXPECT_EQ(SND_fn_rFadeCurveSnd(F(2.0), c.curve), SND_fn_rFadeCurveSnd(65535, c.curve)) << c.curve;
    }
    EXPECT_EQ(SND_fn_rFadeCurveSnd(F(0.5), 12), SND_C_SilenceDb);
    EXPECT_EQ(SND_fn_rFadeCurveSnd(F(0.5), -1), SND_C_SilenceDb);
    EXPECT_EQ(SND_fn_rFadeCurveSnd(-5, 0), SND_fn_rFadeCurveSnd(0, 0)); // negative positions stay in the table
}

TEST(SoundDecibels, FadeVolumesMoveBetweenTheirEnds) {
    for (SND_tdstReal p : {0, F(0.3), F(1.0)}) EXPECT_EQ(SND_fn_rFadeVolumeSnd(p, 1, F(-12), F(-12)), F(-12));
    // A fade up on the linear-in-dB curve: silent at the start, full at the end.
    EXPECT_LT(D(SND_fn_rFadeVolumeSnd(0, 1, SND_C_SilenceDb, 0)), -90.0);
    EXPECT_NEAR(D(SND_fn_rFadeVolumeSnd(F(1.0), 1, SND_C_SilenceDb, 0)), 0.0, 0.05);
    // A fade down runs the curve backwards.
    EXPECT_NEAR(D(SND_fn_rFadeVolumeSnd(0, 1, 0, SND_C_SilenceDb)), 0.0, 0.05);
    EXPECT_LT(D(SND_fn_rFadeVolumeSnd(F(1.0), 1, 0, SND_C_SilenceDb)), -90.0);
    // Half way on curve 10 the amplitude is half way between the ends.
    double middle = D(SND_fn_rFadeVolumeSnd(F(0.5), 10, F(-20.0), 0));
    // -20 dB is amplitude 0.1 and 0 dB is 1.0, so the middle is 0.55, about -5.2 dB. Mixing the
    // decibels instead would give -10.
    EXPECT_NEAR(std::pow(10.0, middle / 20), (0.1 + 1.0) / 2, 0.01);
}

TEST(SoundRandom, DrawsCoverTheRangeInSteps) {
    SND_fn_vSeedRandomSnd(7);
    std::set<int32_t> seen;
    for (int i = 0; i < 200000; ++i) {
        int32_t value = SND_fn_lRandomSnd(65536);
        ASSERT_GE(value, 0);
        ASSERT_LE(value, 65536);
        ASSERT_EQ(value % 256, 0);
        seen.insert(value);
    }
    // Both ends of the range can be drawn, so 65536 / 256 steps make 257 values. At 200000 draws
    // each value comes up about 778 times on average, and the fixed seed keeps the result
    // repeatable.
    EXPECT_EQ(seen.size(), 257u); // 0, 256, ... 65536
    SND_fn_vSeedRandomSnd(7);
    int first = SND_fn_lRandomSnd(1000);
    SND_fn_vSeedRandomSnd(7);
    EXPECT_EQ(SND_fn_lRandomSnd(1000), first);
}

// Global because the tick source is a plain function pointer and can carry no state of its own.
uint64_t g_ticks = 0;
uint64_t Ticks() { return g_ticks; }

TEST(SoundTimer, PausedTimeIsNotCounted) {
    // One unit of 16.16 seconds is exactly 1000 ticks, so the expected times come out without
    // rounding.
    constexpr uint64_t kPerSecond = 65536 * 1000;
    SND_SetTickSource(Ticks, kPerSecond);
    // Starting at 5 s shows that the timer subtracts its creation time: one second later it must
    // read 1.0, not 6.0.
    g_ticks = 5 * kPerSecond;
    SND_tdhTimer timer = SND_fn_lCreateTimer();
    ASSERT_NE(timer, SND_C_InvalidTimer);
    g_ticks += kPerSecond;
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer), F(1.0));
    SND_fn_vPauseTimer(timer);
    g_ticks += 2 * kPerSecond;
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer), F(1.0));
    SND_fn_vPauseTimer(timer); // twice changes nothing
    SND_fn_vResumeTimer(timer);
    g_ticks += kPerSecond / 2;
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer), F(1.5));
    SND_fn_vResetTimer(timer);
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer), 0);
    // 40000 x 65536 is 2621440000, too large for a signed 32-bit time, and the timer answers -2
    // instead of a wrapped value.
    g_ticks += 40000 * kPerSecond; // past 2^31 - 1 in 16.16
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer), -2);
    SND_fn_vDestroyTimer(timer);
    EXPECT_EQ(SND_fn_rGetCurrentTime(SND_C_InvalidTimer), 0);
    EXPECT_EQ(SND_fn_rGetCurrentTime(nullptr), 0);
    SND_SetTickSource(Ticks, 0); // a failing counter
    EXPECT_EQ(SND_fn_rGetCurrentTime(timer = SND_fn_lCreateTimer()), 0);
    SND_fn_vDestroyTimer(timer);
    // The source is shared by all timers, so it is taken away here before other tests run.
    SND_SetTickSource(nullptr, 0);
}

TEST(SoundSystem, TestsAnswerForThisMachine) {
    EXPECT_EQ(SND_fn_bTestSnd_CpuId(), 1);
    EXPECT_EQ(SND_fn_bTestSnd_MMX(), 1);
    EXPECT_EQ(SND_Is_SSE_Supported(), 1);
    EXPECT_EQ(SND_fn_bTestSnd_Platform(), 1);
    EXPECT_EQ(SND_fn_bTestSnd_LegacySystem(), 0);
    struct Case {
        uint16_t tag, channels, bits;
        uint32_t rate;
        int32_t plays;
    };
    // Each refused row spoils one field of the first one: three channels, 24 bits, tag 2, then a
    // rate of 0.
    const Case cases[] = {{1, 2, 16, 44100, 1}, {1, 1, 8, 11025, 1}, {1, 3, 16, 44100, 0},
                          {1, 2, 24, 44100, 0}, {2, 2, 16, 44100, 0}, {1, 2, 16, 0, 0}};
    for (const Case &c : cases) {
        // The fields left at 0 do not stop the first two rows from being accepted, so the answer
        // does not depend on their being filled in.
        SND_tdstWaveFormat format{c.tag, c.channels, c.rate, 0, 0, c.bits, 0};
        EXPECT_EQ(SND_fn_bTestSnd_WaveFormat(&format), c.plays) << c.tag << " " << c.channels << " " << c.bits;
    }
    EXPECT_EQ(SND_fn_bTestSnd_WaveFormat(nullptr), 0);
}

} // namespace
