// Maths built-ins on single numbers, bits and random numbers, run through
// node lists by the interpreter.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <vector>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/builtins/AImaths.h"
#include "script_fixture.h"
#include "sdk/MATHs/MATHrand.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

using datakit::NodeListBuilder;

// One call and the single number it should leave. expected is a double so that it can hold floats,
// NaN and every int32_t, INT_MIN included; isFloat picks how it is compared.
struct Case {
    const char *name;
    std::function<void(NodeListBuilder &)> build;
    bool isFloat;
    double expected;
};

// The epsilon and the random generator are globals, so each test has to start them from known
// values.
class MathsBuiltIns : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        MATH_gf_Epsilon = MATH_Cf_EpsilonStart;
        // Seed 1 makes the first draw 41, which several tests count on.
        MATH_srand(1);
    }
    void TearDown() override {
        // One test changes the epsilon through a script, and it must not outlive that test.
        MATH_gf_Epsilon = MATH_Cf_EpsilonStart;
        ScriptFixture::TearDown();
    }
    // Nothing is dropped between rows, so level 1 on each of them relies on Run starting with an
    // empty stack. A failed ASSERT leaves only this helper, and the caller's loop goes on to the
    // next row.
    void Check(const Case &c) {
        NodeListBuilder list;
        c.build(list);
        Run(list);
        ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
        if (c.isFloat) {
            EXPECT_EQ(StackRow(), AI_C_Row_Float) << c.name;
            // NaN compares false with everything, so EXPECT_NEAR could not accept an expected NaN.
            if (std::isnan(c.expected)) EXPECT_TRUE(std::isnan(StackFloat())) << c.name;
            else EXPECT_NEAR(StackFloat(), c.expected, 1e-5) << c.name;
        } else {
            EXPECT_EQ(StackRow(), AI_C_Row_Int) << c.name;
            EXPECT_EQ(StackInt(), int32_t(c.expected)) << c.name;
        }
    }
};

// The arguments are copied: an initializer list's array dies with the call.
auto F(std::initializer_list<float> list, int16_t id) {
    return [args = std::vector<float>(list), id](NodeListBuilder &l) {
        // Arguments are pushed in the order written, so the row reads like the built-in's
        // parameter list.
        for (float a : args) l.Float(a);
        l.Call(id);
    };
}
// The integer twin of F. Giving integers to a float built-in, or floats to an integer one, tests
// the interpreter's conversion as well.
auto I(std::initializer_list<int32_t> list, int16_t id) {
    return [args = std::vector<int32_t>(list), id](NodeListBuilder &l) {
        for (int32_t a : args) l.Int(a);
        l.Call(id);
    };
}

// Worked rows: clamping 5 between 10 and 0 finds 5 above the high bound and gives 0 without
// looking at the low one. Rounding 1.3 to steps of 0.5 takes 2.6 to 3 steps, so 1.5. -2.5 as an
// integer rounds to the even -2, so its absolute value is 2. Bit 33 is bit 1, so 0 becomes 2.
// INT_MIN % -1 is undefined in C++ because the quotient overflows, so that row needs its own
// answer, 0.
TEST_F(MathsBuiltIns, shouldComputeScalarsAsTheEngineRounds) {
    const double nan = std::nan("");
    const Case cases[] = {
        {"sine", F({1.5707964f}, 6043), true, 1.0},
        {"cosine", F({0.0f}, 6044), true, 1.0},
        {"arc cosine of -1", F({-1.0f}, 6162), true, 3.1415927},
        {"arc cosine outside its domain", F({2.0f}, 6162), true, nan},
        {"square root", F({9.0f}, 6138), true, 3.0},
        {"natural logarithm", F({1.0f}, 6139), true, 0.0},
        {"base-10 logarithm", F({1000.0f}, 6140), true, 3.0},
        {"power", F({2.0f, 10.0f}, 6163), true, 1024.0},
        {"absolute value of an integer argument", I({-4}, 6107), true, 4.0},
        {"integer absolute value", I({-4}, 6108), false, 4},
        {"integer absolute value of a rounded float", F({-2.5f}, 6108), false, 2},
        {"sign of 0", F({0.0f}, 6136), true, 1.0},
        {"sign of -0", F({-0.0f}, 6136), true, 1.0},
        {"sign of -2", F({-2.0f}, 6136), true, -1.0},
        {"integer sign of 0", I({0}, 6137), false, 0},
        {"integer sign of -9", I({-9}, 6137), false, -1},
        {"clamp tests the high bound first", F({5.0f, 10.0f, 0.0f}, 6117), true, 0.0},
        {"clamp below", F({-1.0f, 0.0f, 10.0f}, 6117), true, 0.0},
        {"clamp inside", F({3.0f, 0.0f, 10.0f}, 6117), true, 3.0},
        {"minimum", F({3.0f, -2.0f}, 6118), true, -2.0},
        {"maximum", F({3.0f, -2.0f}, 6119), true, 3.0},
        {"interpolation", F({2.0f, 4.0f, 0.25f}, 6133), true, 2.5},
        {"interpolation limits t", F({2.0f, 4.0f, 3.0f}, 6133), true, 4.0},
        {"interpolation with a NaN t gives b", F({2.0f, 4.0f, float(nan)}, 6133), true, 4.0},
        {"integer remainder keeps the sign of n", I({-7, 3}, 6141), false, -1},
        {"remainder of INT_MIN by -1", I({INT_MIN, -1}, 6141), false, 0},
        {"float remainder", F({-7.5f, 2.0f}, 6148), true, -1.5},
        {"float remainder by 0", F({1.0f, 0.0f}, 6148), true, nan},
        {"round 2.5 to even", F({2.5f, 1.0f}, 6126), true, 2.0},
        {"round 3.5 to even", F({3.5f, 1.0f}, 6126), true, 4.0},
        {"round to a step", F({1.3f, 0.5f}, 6126), true, 1.5},
        {"zero test is strict at the epsilon", F({0.0001f}, 6120), false, 0},
        {"zero test below the epsilon", F({-0.00005f}, 6120), false, 1},
        {"zero test against a tolerance", F({0.3f, 0.5f}, 6135), false, 1},
        {"near test", F({1.0f, 1.2f, 0.25f}, 6153), false, 1},
        {"near test is strict", F({1.0f, 2.0f, 1.0f}, 6153), false, 0},
        {"engine epsilon", [](NodeListBuilder &l) { l.Call(6122); }, true, 0.0001},
        {"bit set", I({1, 4}, 6040), false, 17},
        {"bit number modulo 32", I({0, 33}, 6040), false, 2},
        {"bit 31", I({0, 31}, 6040), false, INT_MIN},
        {"bit clear", I({7, 1}, 6041), false, 5},
        {"bit toggle", I({5, 2}, 6145), false, 1},
        {"bit test", I({4, 34}, 6042), false, 1},
        {"bit test of a rounded float bit number", F({4.0f, 2.4f}, 6042), false, 1},
    };
    for (const Case &c : cases) Check(c);
}

// The same 0.3 is tested before and after the change in one list: it is not below 0.0001, but it
// is below 0.5.
TEST_F(MathsBuiltIns, shouldSetTheEngineEpsilonForTheZeroTests) {
    NodeListBuilder list;
    list.Float(0.3f).Call(6120).Float(0.5f).Call(6121).Float(0.3f).Call(6120).Call(6122);
    Run(list);
    // Four results are not expected from five calls by mistake: 6121 sets and pushes nothing.
    // Index 1 is the newest value, so StackInt(3) is the first test.
    ASSERT_EQ(AI_gi_StackLevel, 3);
    EXPECT_EQ(StackInt(3), 0);
    EXPECT_EQ(StackInt(2), 1);
    EXPECT_FLOAT_EQ(StackFloat(1), 0.5f);
    EXPECT_FLOAT_EQ(MATH_gf_Epsilon, 0.5f);
}

// The script gets a 0 and carries on; the error shows in the counter, compared with its earlier
// value because it need not start at zero.
TEST_F(MathsBuiltIns, shouldReportAnIntegerRemainderByZero) {
    uint32_t errors = AI_gul_ScriptErrorCount;
    Check({"remainder by 0", I({7, 0}, 6141), false, 0});
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

// Seeded with 1 the generator gives 41, 18467, 6334.
TEST_F(MathsBuiltIns, shouldDrawRandomIntegersByTheFormula) {
    NodeListBuilder list;
    for (int i = 0; i < 3; ++i) list.Int(0).Int(100).Call(6046);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 3);
    // Integer division truncates: 4100 / 32767 is 0, 1846700 / 32767 is 56 and 633400 / 32767 is
    // 19. The first draw lies deepest.
    EXPECT_EQ(StackInt(3), 41 * 100 / 32767);
    EXPECT_EQ(StackInt(2), 18467 * 100 / 32767);
    EXPECT_EQ(StackInt(1), 6334 * 100 / 32767);
}

// A draw of 32767 would give 0 + 10 exactly, the excluded bound, so it has to be pulled back by
// one to 9.
TEST_F(MathsBuiltIns, shouldNeverGiveTheUpperBoundOfARandomInteger) {
    bool sawNine = false;
    for (int i = 0; i < 40000; ++i) {
        int32_t r = AI_EvalFunc_MATHRandInt_C(0, 10);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 10);
        sawNine |= r == 9;
    }
    // Guards against a range cut short: 9 must still be reachable.
    EXPECT_TRUE(sawNine);
    // n > m: from m + 1 up to n, or m - 1 when the draw hits m.
    for (int i = 0; i < 40000; ++i) {
        int32_t r = AI_EvalFunc_MATHRandInt_C(10, 0);
        // From 10 down to 0, a draw of 0 gives 10 and a draw of 32767 gives 10 - 10 = 0, which is
        // the bound itself and becomes -1.
        ASSERT_TRUE((r >= 1 && r <= 10) || r == -1) << r;
    }
}

// Equal bounds draw nothing: the generator's next value is unchanged.
TEST_F(MathsBuiltIns, shouldNotDrawForEqualBounds) {
    NodeListBuilder list;
    // The last call has a range from 0 to 0.5 with a step of 1, so 0 is the one step that fits and
    // there is nothing to draw.
    list.Int(5).Int(5).Call(6046).Float(2.0f).Float(2.0f).Call(6045).Float(3.0f).Float(1.0f).Float(0.5f).Float(0.0f).Call(6143);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 3);
    EXPECT_EQ(StackInt(3), 5);
    EXPECT_FLOAT_EQ(StackFloat(2), 2.0f);
    EXPECT_FLOAT_EQ(StackFloat(1), 0.0f);
    // Still the first value for seed 1; a single hidden draw would have moved the generator on to
    // 18467.
    EXPECT_EQ(MATH_rand(), 41);
}

// Unlike the integer version, the float version may return its upper bound.
TEST_F(MathsBuiltIns, shouldDrawRandomFloatsAcrossTheWholeRange) {
    NodeListBuilder list;
    list.Float(1.0f).Float(3.0f).Call(6045);
    Run(list);
    EXPECT_FLOAT_EQ(StackFloat(), 1.0f + 2.0f * 41.0f / 32767.0f);
    // r = 32767 gives b itself: seed so that the next draw is the largest value.
    uint32_t seed = 0;
    // Looks for a seed whose very first draw is the maximum; the loop has no other way out.
    for (;; ++seed) {
        MATH_srand(seed);
        if (MATH_rand() == MATH_RAND_MAX) break;
    }
    // The probe used up that draw, so the same seed is set again to have it come next.
    MATH_srand(seed);
    EXPECT_FLOAT_EQ(AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f), 1.0f);
}

// All draws run in one list and stay on the stack, so it needs room for kDraws values.
TEST_F(MathsBuiltIns, shouldSpreadRandomStepsAroundTheMean) {
    constexpr int kDraws = 2000;
    NodeListBuilder list;
    for (int i = 0; i < kDraws; ++i) list.Float(3.0f).Float(1.0f).Float(10.0f).Float(0.0f).Call(6143);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, kDraws);
    double sum = 0.0;
    for (int i = 1; i <= kDraws; ++i) {
        float r = StackFloat(i);
        ASSERT_GE(r, 0.0f);
        ASSERT_LE(r, 10.0f);
        // With a step of 1 counted from 0, each result is a whole number.
        ASSERT_EQ(r, std::trunc(r));
        sum += r;
    }
    // The fixed seed makes the draws, and so this average, the same on every run.
    EXPECT_NEAR(sum / kDraws, 3.0, 0.1);
}

// Maths built-ins address no object: a target selected before them is still
// the called object afterwards, for the built-in that follows.
TEST_F(MathsBuiltIns, shouldLeaveTheCalledPairAsItIs) {
    OBJ_tdst_GameObject *target = ScriptObject(Instance());
    const struct {
        const char *name;
        std::function<void(NodeListBuilder &)> call;
    } cases[] = {
        {"sine", [](NodeListBuilder &l) { l.Float(1.0f).Call(6043); }},
        {"random integer", [](NodeListBuilder &l) { l.Int(1).Int(5).Call(6046); }},
        {"vector length", [](NodeListBuilder &l) { l.Float(3).Float(4).Float(0).Call(6000).Call(6100); }},
        {"vector normalised", [](NodeListBuilder &l) { l.Float(3).Float(4).Float(0).Call(6000).Call(6101); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        NodeListBuilder list;
        // Pushes a reference to the target, and the keyword then makes it the called object before
        // the maths call runs.
        list.Constant(38, int32_t(Ref32::Of(target).ul_Word)).Keyword(2054);
        c.call(list);
        Run(list);
        // A vector counts as one value on the stack, so the normalised row also ends at level 1.
        EXPECT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(AI_gpst_CalledGameObject, target);
    }
}

} // namespace
