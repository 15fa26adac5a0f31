// Decoded node lists: which nodes get which steps, and how a script-defined
// function finds the decoded list its nodes sit in.
#include <gtest/gtest.h>

#include "ai/AIdecode.h"
#include "ai/AItables.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

class DecodedLists : public ScriptFixture {};

TEST_F(DecodedLists, shouldGiveEachSequenceItsStepAndLeaveTheRestToTheNodes) {
    NodeListBuilder l;
    l.Local(kInt, 0).Keyword(2203);                        // 0: increment
    l.Local(kFloat, 4).Keyword(2204);                      // 2: decrement
    l.Int(3).Keyword(2203);                                // 4: a constant is no variable: none
    l.Local(kInt, 0).Int(4).Keyword(2213).JumpTo(2305, 0); // 6: compare, jump if non-zero back to 0
    l.Local(kInt, 0).Int(4).Keyword(2209).JumpTo(2304, 0); // 10: compare, jump if zero
    l.Local(kInt, 0).Float(1.0f).Keyword(2210);            // 14: compare left as a bool, then the jump below
    l.JumpTo(2300, 1000);                                  // 17: jump out of the list: none
    l.Local(kVector, 16).Local(kVector, 16).Keyword(2406); // 18: vector operands: none
    l.Local(kVector, 16).Keyword(2102);                    // 21: vector pushed as a parameter
    l.Local(kInt, 0).Keyword(2103).Keyword(2200);          // 23: parameter taken into a local
    l.Int(1).Keyword(2103).Keyword(2200);                  // 26: taken into a constant: none
    l.Local(kInt, 8).Int(2).Keyword(2216);                 // 29: sum, pushed as a parameter by 32
    l.Keyword(2102);                                       // 32: a push of the value on top
    l.Int(2).Local(kInt, 8).Keyword(2201);                 // 33: a constant assigned to: none
    l.Constant(kObject, 0).Keyword(2102);                  // 36: an object constant: none
    l.CallFunction(0);                                     // 38: a call
    l.EndOfArguments();                                    // 39: left to the node tables
    l.JumpTo(2300, 0);                                     // 40: jump back
    AI_tdst_Function *function = Function(l);
    const AI_tdst_Decoded *decoded = function->pst_Decoded;
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->ul_Count, 41u);

    struct Expected {
        uint32_t at;
        uint8_t kind;
        int32_t target;
    };
    const Expected cases[] = {
        {0, AI_C_Step_Increment, 0},
        {2, AI_C_Step_Decrement, 0},
        {4, AI_C_Step_None, 0},
        {6, AI_C_Step_CompareJumpIfNonZero + 4, 0},
        {10, AI_C_Step_CompareJumpIfZero + 0, 0},
        {14, AI_C_Step_Compare + 1, 0},
        {17, AI_C_Step_None, 0},
        {18, AI_C_Step_None, 0},
        {21, AI_C_Step_PushParam, 0},
        {23, AI_C_Step_TakeParam, 0},
        {26, AI_C_Step_None, 0},
        {29, AI_C_Step_AddPush, 0},
        {32, AI_C_Step_PushTop, 0},
        {33, AI_C_Step_None, 0},
        {36, AI_C_Step_None, 0},
        {38, AI_C_Step_Call, 0},
        {39, AI_C_Step_Leave, 0},
        {40, AI_C_Step_Jump, 0},
        {41, AI_C_Step_Leave, 0}, // the end node
    };
    for (const Expected &c : cases) {
        SCOPED_TRACE(c.at);
        const AI_tdst_Step &step = decoded->ast_Steps[c.at];
        EXPECT_EQ(step.uc_Kind, c.kind);
        if (c.kind == AI_C_Step_Jump || c.kind >= AI_C_Step_CompareJumpIfZero) {
            EXPECT_EQ(int32_t(c.at) + step.l_Target, c.target); // kept as a distance from the step's node
        }
    }
    EXPECT_EQ(decoded->ast_Steps[21].uw_SizeA, 12u);
    EXPECT_EQ(decoded->ast_Steps[29].uc_Operands, AI_C_StepLocalA);
}

// A call whose arguments are only operand pushes knows where they end; a run
// of parameter takes knows its length, counted from each take.
TEST_F(DecodedLists, shouldMarkMovableArgumentsAndRunsOfTakes) {
    NodeListBuilder l;
    l.CallFunction(0).Local(kInt, 0).Keyword(2102).Int(3).Keyword(2102).EndOfArguments(); // 0: two pushes, end at 5
    l.CallFunction(0).EndOfArguments();                                                  // 6: none, end at 7
    l.CallFunction(0).Local(kInt, 0).Local(kInt, 8).Keyword(2216).Keyword(2102);        // 8: a sum: not movable
    l.EndOfArguments();                                                                  // 13
    l.CallFunction(0).Constant(kObject, 0).Keyword(2102).EndOfArguments();               // 14: an object: not movable
    l.CallFunction(0);                                                                   // 18: nine pushes: too many
    for (int i = 0; i < 9; ++i) l.Int(i).Keyword(2102);
    l.EndOfArguments();                                                                  // 37
    l.Local(kInt, 0).Keyword(2103).Keyword(2200);                                        // 38: a run of three takes
    l.Local(kFloat, 4).Keyword(2103).Keyword(2200);                                      // 41
    l.Local(kVector, 16).Keyword(2103).Keyword(2200);                                    // 44
    l.Local(kInt, 8).Keyword(2203);                                                      // 47
    l.Local(kInt, 0).Keyword(2103).Keyword(2200);                                        // 49: a run of one
    AI_tdst_Function *function = Function(l);
    const AI_tdst_Decoded *decoded = function->pst_Decoded;
    ASSERT_NE(decoded, nullptr);
    ASSERT_EQ(decoded->ul_Count, 52u);
    const struct {
        uint32_t at;
        uint8_t kind;
        int32_t target;
    } cases[] = {
        {0, AI_C_Step_Call, 5},      {6, AI_C_Step_Call, 1},      {8, AI_C_Step_Call, 0},
        {14, AI_C_Step_Call, 0},     {18, AI_C_Step_Call, 0},     {38, AI_C_Step_TakeParam, 3},
        {41, AI_C_Step_TakeParam, 2}, {44, AI_C_Step_TakeParam, 1}, {49, AI_C_Step_TakeParam, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(decoded->ast_Steps[c.at].uc_Kind, c.kind);
        EXPECT_EQ(decoded->ast_Steps[c.at].l_Target, c.target);
    }
}

TEST_F(DecodedLists, shouldLetAFunctionInsideAListFindItUntilTheListIsFreed) {
    NodeListBuilder l;
    l.Int(1).Int(2).Keyword(2216);
    l.BodyStart();
    l.Local(kInt, 0).Keyword(2203);
    l.BodyEnd();
    AI_tdst_Function *function = Function(l);
    AI_tdst_Node *nodes = function->pst_Nodes;

    EXPECT_EQ(AI_FindDecoded(nodes), function->pst_Decoded);
    EXPECT_EQ(AI_FindDecoded(nodes + 4), function->pst_Decoded);
    EXPECT_EQ(AI_FindDecoded(nodes + 7), nullptr) << "the end node has no step";
    EXPECT_EQ(AI_FindDecoded(nodes - 1), nullptr);

    AI_tdst_DynAIFunction record{};
    record.pst_Nodes = nodes + 3;
    EXPECT_EQ(AI_DynFunctionDecoded(&record), function->pst_Decoded);

    // Another list coming changes nothing for this one; freeing it forgets it.
    AI_tdst_Decoded *other = AI_DecodeList(nodes);
    EXPECT_NE(AI_DynFunctionDecoded(&record), nullptr);
    AI_FreeDecoded(other);
    AI_FreeDecoded(function->pst_Decoded);
    function->pst_Decoded = nullptr;
    EXPECT_EQ(AI_DynFunctionDecoded(&record), nullptr);
    EXPECT_EQ(AI_FindDecoded(nodes + 4), nullptr);
}

} // namespace
