/*
 * Pins down the random generator, the lookup tables built from it or from plain maths, and the
 * fast functions that read those tables. Building the module also seeds the generator, so draws,
 * noise tables and repeat runs are tied together, and tests that draw numbers depend on when the
 * last seeding happened. A last test covers a small template that sums element counts.
 */
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHtables.h"
#include "engine/modifiers/MDFelements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

class MathTablesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, not before each one, so the tests share the
    // same global tables and generator state.
    static void SetUpTestSuite() { MATH_InitModule(); }
};

TEST(MathRand, IsTheClassicRuntimeGenerator) {
    MATH_srand(1);
    EXPECT_EQ(MATH_rand(), 41);
    EXPECT_EQ(MATH_rand(), 18467);
    EXPECT_EQ(MATH_rand(), 6334);
    MATH_srand(12345);
    int a = MATH_rand();
    MATH_srand(12345);
    EXPECT_EQ(MATH_rand(), a);
    for (int i = 0; i < 100000; i++) {
        int r = MATH_rand();
        // ASSERT stops at the first bad draw instead of reporting up to 100000 of them.
        ASSERT_GE(r, 0);
        ASSERT_LE(r, MATH_RAND_MAX);
    }
}

TEST(MathRand, RandomFloatSpansBothEnds) {
    MATH_srand(1);
    // A range 32767 wide returns the draw itself. Each call uses up one number, so the three lines
    // expect 41, 18467 and 6334 in that order.
    EXPECT_FLOAT_EQ(Math_RandomFloat(0.0f, 32767.0f), 41.0f);
    EXPECT_FLOAT_EQ(Math_RandomFloat(10.0f, 10.0f + 32767.0f), 10.0f + 18467.0f);
    EXPECT_FLOAT_EQ(Math_RandomFloat(-1.0f, 1.0f), -1.0f + 2.0f * 6334.0f / 32767.0f);
}

TEST_F(MathTablesTest, InitSeedsTheGeneratorSoEveryRunDrawsTheSameSequence) {
    std::vector<int> first, second;
    // Relies on nothing having drawn since the last MATH_InitModule. The closing call below
    // rewinds the generator for later tests.
    for (int i = 0; i < 4; i++) first.push_back(MATH_rand());
    MATH_InitModule();
    for (int i = 0; i < 4; i++) second.push_back(MATH_rand());
    MATH_InitModule();
    EXPECT_EQ(first, second);
}

// The tables hold float mantissas, hence the 23-bit masks. Reciprocal index 512 stands for 1.5,
// whose inverse is 2/3. The value 0x800000 is one above the mantissa bits and carries into the
// exponent: 1/1 lies one power of two above the other reciprocals.
TEST_F(MathTablesTest, EntriesAtNamedIndices) {
    struct Case {
        const char *name;
        uint32_t actual, expected;
    } cases[] = {
        {"reciprocal 0", MATH_gaul_Reciprocal[0], 0x800000},
        {"reciprocal 512 (2/3)", MATH_gaul_Reciprocal[512], MATH_FloatBits(2.0f / 3.0f) & 0x7FFFFF},
        {"reciprocal 256 (4/5)", MATH_gaul_Reciprocal[256], MATH_FloatBits(0.8f) & 0x7FFFFF},
        {"sqrt 0 (sqrt 2)", MATH_gaul_Sqrt[0], 0x3504F3},
        {"sqrt 1024 (sqrt 1)", MATH_gaul_Sqrt[1024], 0},
        {"sqrt 1024 + 512 (sqrt 1.5)", MATH_gaul_Sqrt[1536], MATH_FloatBits(std::sqrt(1.5f)) & 0x7FFFFF},
        {"inverse sqrt 0", MATH_gaul_InvSqrt[0], 0x800000 + 0x3504F3},
        {"inverse sqrt 1024", MATH_gaul_InvSqrt[1024], 0x800000},
        {"inverse sqrt 1024 + 512 (2 / sqrt 1.5)", MATH_gaul_InvSqrt[1536],
         MATH_FloatBits(float(2.0 / double(std::sqrt(1.5f)))) & 0x7FFFFF},
    };
    for (const Case &c : cases) EXPECT_EQ(c.actual, c.expected) << c.name;
    // 162.97466 is 1024 / (2 pi), the factor from radians to table index, so index 256 is a
    // quarter turn.
    EXPECT_EQ(MATH_gst_Sin.f_Scale, 162.97466f) << "the sine scale sits before the table";
    EXPECT_EQ(MATH_gst_Sin.af_Sin[0], 0.0f);
    EXPECT_NEAR(MATH_gst_Sin.af_Sin[256], 1.0f, 1e-7f);
    EXPECT_NEAR(MATH_gst_Sin.af_Sin[768], -1.0f, 1e-7f);
    EXPECT_NEAR(MATH_gst_Sin.af_Sin[128], std::sqrt(0.5f), 1e-7f);
}

TEST_F(MathTablesTest, FastFunctionsExactCases) {
    EXPECT_EQ(Math_FastSqrt(4.0f), 2.0f);
    // The sign is dropped, so -4 gives the same root as 4.
    EXPECT_EQ(Math_FastSqrt(-4.0f), 2.0f);
    EXPECT_EQ(Math_FastSqrt(1.0f), 1.0f);
    // Zero is not special: its all-zero bits are taken as 2^-127, whose root is sqrt(2) * 2^-64.
    EXPECT_EQ(Math_FastSqrt(0.0f), std::ldexp(std::sqrt(2.0f), -64));
    EXPECT_EQ(Math_FastInverse(2.0f), 0.5f);
    EXPECT_EQ(Math_FastInverse(0.25f), 4.0f);
    EXPECT_EQ(Math_FastInvSqrt(1.0f), 1.0f);
    EXPECT_EQ(Math_FastInvSqrt(4.0f), 0.5f);
    EXPECT_EQ(Math_FastSin(3.14159265f / 2), MATH_gst_Sin.af_Sin[256]);
    EXPECT_EQ(Math_FastCos(0.0f), MATH_gst_Sin.af_Sin[256]);
    EXPECT_EQ(Math_FastSin(-3.14159265f / 2), MATH_gst_Sin.af_Sin[768]) << "negative indices wrap";
    EXPECT_EQ(Math_FastSin(2 * 3.14159265f + 0.5f), Math_FastSin(0.5f));
}

TEST_F(MathTablesTest, FastFunctionsStayWithinTheirAccuracy) {
    // Multiplying by 1.0137 spreads about 2000 samples over many exponents and mantissas.
    for (float x = 1e-6f; x < 1e6f; x *= 1.0137f) {
        ASSERT_NEAR(Math_FastSqrt(x) / std::sqrt(x), 1.0f, 1.0f / 512) << x;
        ASSERT_NEAR(Math_FastInverse(x) * x, 1.0f, 1.0f / 512) << x;
        ASSERT_NEAR(Math_FastInvSqrt(x) * std::sqrt(x), 1.0f, 1.0f / 512) << x;
    }
    for (float a = -20.0f; a < 20.0f; a += 0.01f) {
        // Neighbouring entries are about 0.0061 rad apart, so 0.004 leaves room for the nearest
        // entry (error about 0.0031) but not for an index that is simply cut.
        ASSERT_NEAR(Math_FastSin(a), std::sin(a), 0.004f) << a;
        ASSERT_NEAR(Math_FastCos(a), std::cos(a), 0.004f) << a;
    }
}

TEST_F(MathTablesTest, RoundToIntRoundsHalvesToEven) {
    struct Case {
        float x;
        int32_t n;
    } cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {-0.5f, 0}, {-1.5f, -2}, {1.49f, 1}, {-7.6f, -8}};
    // 1.5 and 2.5 both give 2, which rounding halves upwards would not do.
    for (const Case &c : cases) EXPECT_EQ(MATH_RoundToInt(c.x), c.n) << c.x;
}

TEST_F(MathTablesTest, NoiseTablesArePerlinsReferenceTables) {
    const MATH_tdst_NoiseTables &t = Math_NoiseTables;
    // Once sorted, a copy must read 0 to 255, which proves that each value occurs exactly once.
    std::vector<int> permutation(t.p, t.p + 256);
    std::sort(permutation.begin(), permutation.end());
    for (int i = 0; i < 256; i++) ASSERT_EQ(permutation[i], i);
    int fixed = 0;
    // Counts entries that map to themselves, since an unshuffled table would pass the sorted check
    // too.
    for (int i = 0; i < 256; i++) fixed += t.p[i] == i;
    EXPECT_LT(fixed, 10) << "the permutation is shuffled";
    for (int i = 0; i < 256; i++) {
        ASSERT_GE(t.g1[i], -1.0f);
        ASSERT_LT(t.g1[i], 1.0f);
        ASSERT_EQ(std::fmod(t.g1[i] * 256.0f, 1.0f), 0.0f) << "a multiple of 1/256";
        ASSERT_NEAR(std::hypot(t.g2[i][0], t.g2[i][1]), 1.0f, 1e-6f);
        ASSERT_NEAR(std::sqrt(t.g3[i][0] * t.g3[i][0] + t.g3[i][1] * t.g3[i][1] + t.g3[i][2] * t.g3[i][2]), 1.0f, 1e-6f);
    }
    // The first 258 entries repeat after index 255, so a lookup that adds to an index can run past
    // the end without wrapping.
    for (int i = 0; i < 258; i++) {
        ASSERT_EQ(t.p[256 + i], t.p[i]);
        ASSERT_EQ(t.g1[256 + i], t.g1[i]);
        ASSERT_EQ(t.g2[256 + i][1], t.g2[i][1]);
        ASSERT_EQ(t.g3[256 + i][2], t.g3[i][2]);
    }
    // The first draws after srand(1) are 41, 18467, 6334: g1[0] and g2[0].
    EXPECT_EQ(t.g1[0], float(41 % 512 - 256) / 256);
    float gx = float(18467 % 512 - 256) / 256, gy = float(6334 % 512 - 256) / 256;
    EXPECT_FLOAT_EQ(t.g2[0][0], gx / std::sqrt(gx * gx + gy * gy));

    // Taken before the module is built again, which rewrites the global tables in place.
    MATH_tdst_NoiseTables copy = t;
    MATH_InitModule();
    EXPECT_EQ(std::memcmp(&copy, &Math_NoiseTables, sizeof copy), 0) << "every run builds the same tables";
}

// The count has to stay the first member, because the sum reads the first word of each element.
struct Strip {
    uint32_t ul_NbIndices;
    float f_Unused;
};
struct StripRecord {
    int32_t l_NbElements;
    Strip *dst_Element;
};

TEST(ModifierGlue, SumElementCountsAddsTheFirstWordOfEachElement) {
    Strip strips[] = {{3, 0}, {10, 0}, {0, 0}, {7, 0}};
    StripRecord record = {4, strips};
    EXPECT_EQ(MDF_SumElementCounts(&record), 20u);
    record.l_NbElements = 0;
    EXPECT_EQ(MDF_SumElementCounts(&record), 0u);
    // A bare nullptr gives the template nothing to deduce from, so the type is spelled out. A null
    // record sums to 0.
    EXPECT_EQ(MDF_SumElementCounts<StripRecord>(nullptr), 0u);
}

} // namespace
