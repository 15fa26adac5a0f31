// Keyword and operator evaluators, run as node lists.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "ai/AIkeywords.h"
#include "ai/AIerror.h"
#include "ai/AIrun.h"
#include "ai/AItables.h"
#include "base/memory/address32.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

class Keywords : public ScriptFixture {};

// One operator run: build appends operands and keyword, row tells which kind of value must come
// back and so how value is compared.
struct ValueCase {
    const char *name;
    std::function<void(NodeListBuilder &)> build;
    int16_t row;
    double value; // compared as an int or a float by row
};

TEST_F(Keywords, shouldComputeScalarOperatorsWithTheirPromotionAndRounding) {
    // A float on either side makes a division float; two integers truncate towards zero, so -7 / 2
    // is -3. Comparison follows the left operand: 3 == 3.4 turns 3.4 into 3 and holds, 3.4 == 3
    // compares floats and fails. Shift counts are taken modulo 32, so 1 << 33 is 1 << 1 = 2.
    // Logical not yields 255 for an integer and 1.0 for a float. Division by 0, INT_MIN / -1 and
    // INT_MAX + 1 are undefined for C++ integers, so the evaluators must give these fixed results
    // themselves.
    const ValueCase cases[] = {
        {"7 / 2", [](NodeListBuilder &l) { l.Int(7).Int(2).Keyword(2218); }, AI_C_Row_Int, 3},
        {"-7 / 2", [](NodeListBuilder &l) { l.Int(-7).Int(2).Keyword(2218); }, AI_C_Row_Int, -3},
        {"7 / 2.0", [](NodeListBuilder &l) { l.Int(7).Float(2).Keyword(2218); }, AI_C_Row_Float, 3.5},
        {"7.0 / 2", [](NodeListBuilder &l) { l.Float(7).Int(2).Keyword(2218); }, AI_C_Row_Float, 3.5},
        {"3 or 4.6", [](NodeListBuilder &l) { l.Int(3).Float(4.6f).Keyword(2222); }, AI_C_Row_Float, 7.0},
        {"1 << 33", [](NodeListBuilder &l) { l.Int(1).Int(33).Keyword(2225); }, AI_C_Row_Int, 2},
        {"-8 >> 1", [](NodeListBuilder &l) { l.Int(-8).Int(1).Keyword(2226); }, AI_C_Row_Int, -4},
        {"INT_MAX + 1 wraps", [](NodeListBuilder &l) { l.Int(INT_MAX).Int(1).Keyword(2216); }, AI_C_Row_Int, INT_MIN},
        {"3 == 3.4", [](NodeListBuilder &l) { l.Int(3).Float(3.4f).Keyword(2209); }, AI_C_Row_Bool, 1},
        {"3.4 == 3", [](NodeListBuilder &l) { l.Float(3.4f).Int(3).Keyword(2209); }, AI_C_Row_Bool, 0},
        {"NaN != NaN", [](NodeListBuilder &l) { l.Float(NAN).Float(NAN).Keyword(2214); }, AI_C_Row_Bool, 1},
        {"2 < 3", [](NodeListBuilder &l) { l.Int(2).Int(3).Keyword(2213); }, AI_C_Row_Bool, 1},
        {"not 0", [](NodeListBuilder &l) { l.Int(0).Keyword(2207); }, AI_C_Row_Int, 255},
        {"not 5", [](NodeListBuilder &l) { l.Int(5).Keyword(2207); }, AI_C_Row_Int, 0},
        {"not 0.0", [](NodeListBuilder &l) { l.Float(0).Keyword(2207); }, AI_C_Row_Float, 1.0},
        {"-(2.5)", [](NodeListBuilder &l) { l.Float(2.5f).Keyword(2208); }, AI_C_Row_Float, -2.5},
        {"~2.5 rounds to 2", [](NodeListBuilder &l) { l.Float(2.5f).Keyword(2229); }, AI_C_Row_Int, ~2},
        {"integer / 0", [](NodeListBuilder &l) { l.Int(5).Int(0).Keyword(2218); }, AI_C_Row_Int, 0},
        {"INT_MIN / -1", [](NodeListBuilder &l) { l.Int(INT_MIN).Int(-1).Keyword(2218); }, AI_C_Row_Int, INT_MIN},
    };
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.name);
        NodeListBuilder list;
        c.build(list);
        Run(list);
        // Both operands must be consumed and exactly one result left.
        ASSERT_EQ(AI_gi_StackLevel, 1);
        EXPECT_EQ(StackRow(), c.row);
        // A double holds any 32-bit integer exactly, so the cast back loses nothing; float results
        // are compared with a small tolerance.
        if (c.row == AI_C_Row_Float)
            EXPECT_FLOAT_EQ(StackFloat(), float(c.value));
        else
            EXPECT_EQ(StackInt(), int32_t(c.value));
    }
}

TEST_F(Keywords, shouldAssignIntoVariablesByTheirType) {
    // The variable's type decides the conversion. Floats going into an integer round to nearest
    // with halves to even: 2.5 gives 2 and 3.5 gives 4. Or-into works on integer values even in a
    // float variable: 3 | 4 = 7. The shift by 33 counts as 1, so 3 becomes 6. start is the raw
    // 32-bit word of the variable, hence the bit pattern for 3.0f.
    struct Case {
        const char *name;
        int16_t varType;
        int16_t keyword;
        std::function<void(NodeListBuilder &)> right;
        int32_t start;
        double expected;
    } cases[] = {
        {"2.5 into an integer", kInt, 2200, [](NodeListBuilder &l) { l.Float(2.5f); }, 0, 2},
        {"3.5 into an integer", kInt, 2200, [](NodeListBuilder &l) { l.Float(3.5f); }, 0, 4},
        {"1 into a float", kFloat, 2200, [](NodeListBuilder &l) { l.Int(1); }, 0, 1.0},
        {"integer divided by 0", kInt, 2206, [](NodeListBuilder &l) { l.Int(0); }, 9, 0},
        {"INT_MIN divided by -1", kInt, 2206, [](NodeListBuilder &l) { l.Int(-1); }, INT_MIN, INT_MIN},
        {"float or-into", kFloat, 2219, [](NodeListBuilder &l) { l.Int(4); }, 0x40400000 /* 3.0f */, 7.0},
        {"shift left by 33", kInt, 2227, [](NodeListBuilder &l) { l.Int(33); }, 3, 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        NodeListBuilder list;
        // The destination comes first, then the right side, then the assigning keyword.
        list.Local(c.varType, 0);
        c.right(list);
        list.Keyword(c.keyword);
        // The variable lies at offset 0 of the local stack, so its start value is planted there
        // just before the run.
        std::memcpy(AI_gac_LocalStack, &c.start, 4);
        Run(list);
        // An assignment consumes both operands and pushes no result.
        EXPECT_EQ(AI_gi_StackLevel, 0);
        if (c.varType == kFloat) {
            float f;
            std::memcpy(&f, AI_gac_LocalStack, 4);
            EXPECT_FLOAT_EQ(f, float(c.expected));
        } else {
            int32_t i;
            std::memcpy(&i, AI_gac_LocalStack, 4);
            EXPECT_EQ(i, int32_t(c.expected));
        }
    }
}

TEST_F(Keywords, shouldTestTheRawWordAndKeepTheValueInConditionalJumps) {
    NodeListBuilder list;
    // -0.0f equals zero as a float, but its word is 0x80000000. The jump looks at the word, so it
    // is not taken and 111 is pushed above the kept value, which now carries the integer row.
    list.Float(-0.0f);
    size_t jump = list.Jump(2301);
    list.Int(111);
    list.Land(jump);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 2);
    EXPECT_EQ(StackInt(), 111);
    EXPECT_EQ(StackRow(2), AI_C_Row_Int);

    // This jump also goes when the word is 0, but it removes the tested value, so nothing is left
    // on the stack.
    NodeListBuilder taken;
    taken.Int(0);
    size_t skip = taken.Jump(2304);
    taken.Int(111);
    taken.Land(skip);
    Run(taken);
    EXPECT_EQ(AI_gi_StackLevel, 0);
}

TEST_F(Keywords, shouldDivideAVectorByAScalarOnEitherSide) {
    const float v[3] = {2, 4, 6};
    NodeListBuilder list;
    // The scalar stands first, yet the vector is what gets divided: (2, 4, 6) / 2 = (1, 2, 3). The
    // vector is a local at byte offset 16.
    list.Int(2).Local(kVector, 16).Keyword(2408);
    std::memcpy(AI_gac_LocalStack + 16, v, 12);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(StackRow(), AI_C_Row_Vector);
    float out[3];
    // With a stack level of 1, the result is in the lowest cell.
    std::memcpy(out, AI_gast_StackCells[0].ac_Bytes, 12);
    EXPECT_FLOAT_EQ(out[0], 1);
    EXPECT_FLOAT_EQ(out[1], 2);
    EXPECT_FLOAT_EQ(out[2], 3);
}

TEST_F(Keywords, shouldCountAWaitDownOncePerEvaluation) {
    // The timer runs up to zero by one frame step per evaluation: -0.05 + 0.033 = -0.017 is still
    // waiting and answers 1. The next step would give 0.016, so the timer is set to exactly 0 and
    // the answer is 0.
    FrameStep = 0.033f;
    NodeListBuilder list;
    list.Keyword(2055);
    AI_tdst_Function *function = Function(list);
    AI_tdst_Instance *instance = Instance({function});
    instance->af_TrackTimer[0] = -0.05f;
    // The wait uses the timer of the current track in the current instance, so both must be set
    // before the run.
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = instance;
    AI_gi_CurrentTrackIndex = 0;
    for (int expected : {1, 0}) {
        AI_gi_StackLevel = 0;
        // Each pass starts again at the first node, so the keyword is evaluated once per pass.
        AI_tdst_Node *position = function->pst_Nodes;
        AI_RunFunction(function, &position, 0, 0);
        EXPECT_EQ(StackInt(), expected);
    }
    EXPECT_EQ(instance->af_TrackTimer[0], 0.0f);
}

TEST_F(Keywords, shouldPeekAndDropOnTheParameterStack) {
    NodeListBuilder list;
    // The parameter stack holds 10, 20, 30 after this line. Peeks count from the top, so 0 reads
    // 30 and 2 reads 10. Dropping one removes 30, then 2103 takes 20, and only 10 remains.
    list.Int(10).Keyword(2102).Int(20).Keyword(2102).Int(30).Keyword(2102);
    list.Int(0).Keyword(2104).Int(2).Keyword(2104).Int(1).Keyword(2105).Keyword(2103);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 3);
    EXPECT_EQ(StackInt(3), 30);
    EXPECT_EQ(StackInt(2), 10);
    EXPECT_EQ(StackInt(1), 20);
    EXPECT_EQ(AI_gi_PushLevel, 1);
}

TEST_F(Keywords, shouldReturnFromATrackAtTrackLevel) {
    NodeListBuilder list;
    // The constant after the return must not be reached, which the empty stack shows.
    list.Keyword(2107).Int(1);
    EXPECT_EQ(Run(list), AI_Code(AI_C_Code_ReturnTrack));
    EXPECT_EQ(AI_gi_StackLevel, 0);
}

using KeywordsDeathTest = Keywords;

TEST_F(KeywordsDeathTest, shouldStopOnReturnTrackInsideACalledFunction) {
    NodeListBuilder list;
    list.Keyword(2107);
    // The statement runs in a child process, so the raised function level does not leak into later
    // tests.
    EXPECT_DEATH(
        {
            AI_gi_FunctionStackLevel = 1;
            Run(list);
        },
        "The function \\[ReturnTrack\\] cannot be use inside a function");
}

} // namespace

namespace {

class StackOperations : public ScriptFixture {};

TEST_F(StackOperations, shouldTakeNumbersFloatsAndTextsByTheirRows) {
    // Floats become numbers by rounding to nearest with halves to even: 2.5 gives 2, 3.5 gives 4
    // and -0.5 gives 0.
    struct Case {
        float value;
        int32_t number;
    } cases[] = {{2.7f, 3}, {-2.7f, -3}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}};
    for (const Case &c : cases) {
        AI_PushFloat(c.value);
        EXPECT_EQ(AI_TakeNumber(), c.number) << c.value;
    }
    AI_PushInt(-9);
    EXPECT_EQ(AI_TakeNumber(), -9);
    AI_PushInt(7);
    EXPECT_EQ(AI_StackGetFloat(), 7.0f);
    // A text reference is two words. A first word of -1 means no text and reads as an empty
    // string, while a reference to a text that is not loaded reads as null; callers must tell the
    // two apart.
    const int32_t none[2] = {-1, 0}, unloaded[2] = {1234, 5};
    AI_PushValue(none, AI_C_Row_TextRef);
    EXPECT_STREQ(AI_TakeString(), "");
    AI_PushValue(unloaded, AI_C_Row_TextRef);
    EXPECT_EQ(AI_TakeString(), nullptr);
    static const char kText[] = "text";
    // A string value is the address as a 32-bit word, and the very same pointer comes back, not a
    // copy.
    const uint32_t word = Mem_PtrToWord(kText);
    AI_PushValue(&word, AI_gw_TypeRowString);
    EXPECT_EQ(AI_TakeString(), kText);
    // Each take removed its value, so the level and the byte offset must both be back at 0.
    EXPECT_EQ(AI_gi_StackLevel, 0);
    EXPECT_EQ(AI_gul_StackOffset, 0u);
}

TEST_F(StackOperations, shouldRunAnEventsNodesAboveTheCallersValues) {
    NodeListBuilder list;
    list.Int(5).Int(6).Keyword(2216);
    AI_tdst_Function *function = Function(list);
    // This value stands for the caller's. The nested run returns 5 + 6 = 11 and must leave the 41
    // below untouched.
    AI_PushInt(41);
    EXPECT_EQ(AI_RunNodesNested(function->pst_Nodes), 11u);
    EXPECT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(AI_TakeNumber(), 41);

    // A list that starts by selecting the target 0 skips that selection.
    NodeListBuilder targeted;
    // Had the first two nodes run, target 0 would have been selected; only the 8 is evaluated and
    // stays on the stack.
    targeted.Int(0).Keyword(2054).Int(8);
    AI_RunNodes(Function(targeted)->pst_Nodes);
    EXPECT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(AI_TakeNumber(), 8);
}

} // namespace
