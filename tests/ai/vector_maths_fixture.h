// The fixture of the vector maths built-in tests: vectors pushed through the
// vector builder 6000, the vector on top of the value stack, and tables of
// cases, each built into a list and run once, checking the one value it leaves.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <span>

#include "ai/AIinterp.h"
#include "script_fixture.h"
#include "sdk/MATHs/MATHscalar.h"
#include "sdk/MATHs/MATHvector.h"

inline void AI_Test_PushVector(datakit::NodeListBuilder &l, MATH_tdst_Vector v) {
    l.Float(v.x).Float(v.y).Float(v.z).Call(6000);
}

inline void AI_Test_ExpectVector(MATH_tdst_Vector got, MATH_tdst_Vector want, const char *name) {
    EXPECT_NEAR(got.x, want.x, 1e-4) << name;
    EXPECT_NEAR(got.y, want.y, 1e-4) << name;
    EXPECT_NEAR(got.z, want.z, 1e-4) << name;
}

// The short names the case tables use.
inline constexpr auto *Push = &AI_Test_PushVector;
inline constexpr auto *ExpectVec = &AI_Test_ExpectVector;

// A case whose list leaves an integer (compared exactly) or a float.
struct AI_Test_NumberCase {
    const char *name;
    std::function<void(datakit::NodeListBuilder &)> build;
    double expected;
};

struct AI_Test_VectorCase {
    const char *name;
    std::function<void(datakit::NodeListBuilder &)> build;
    MATH_tdst_Vector expected;
};

class VectorMathsFixture : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        MATH_gf_Epsilon = MATH_Cf_EpsilonStart;
    }
    MATH_tdst_Vector StackVector(int depth = 1) const {
        MATH_tdst_Vector v;
        std::memcpy(&v,
                    reinterpret_cast<const uint8_t *>(AI_gast_StackCells) + (AI_gi_StackLevel - depth) * AI_C_StackCellSize,
                    12);
        return v;
    }
    void RunCases(std::span<const AI_Test_NumberCase> cases) {
        for (const AI_Test_NumberCase &c : cases) {
            datakit::NodeListBuilder list;
            c.build(list);
            Run(list);
            ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
            if (StackRow() == AI_C_Row_Int) EXPECT_EQ(StackInt(), int32_t(c.expected)) << c.name;
            else EXPECT_NEAR(StackFloat(), c.expected, 1e-5) << c.name;
        }
    }
    // Every result is also finite.
    void RunCases(std::span<const AI_Test_VectorCase> cases) {
        for (const AI_Test_VectorCase &c : cases) {
            datakit::NodeListBuilder list;
            c.build(list);
            Run(list);
            ASSERT_EQ(AI_gi_StackLevel, 1) << c.name;
            EXPECT_EQ(StackRow(), AI_C_Row_Vector) << c.name;
            MATH_tdst_Vector got = StackVector();
            EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y) && std::isfinite(got.z)) << c.name;
            AI_Test_ExpectVector(got, c.expected, c.name);
        }
    }
};
