// Track and execution built-ins, trace built-ins and built-ins without effect.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIrun.h"
#include "ai/builtins/AIbuiltins.h"
#include "base/memory/address32.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

// Script constants and stack cells hold a pointer as a 32-bit word. The signed cast lets one value
// serve both as a Constant argument and in a comparison with StackInt.
int32_t FunctionWord(const AI_tdst_Function *f) { return int32_t(Mem_PtrToWord(f)); }

// Results show up in two places: the instance's variable buffer, where a counting function leaves
// 1 in its word as proof that it ran, and the value stack, where StackInt(1) is the top cell and
// higher numbers lie deeper.
class TrackBuiltIns : public ScriptFixture {};

// 6020 runs the function on top of the stack within the caller's track. AI_RunInstance gives 1
// here and in the next test as well, so only the variables tell a stopped run from a finished one.
TEST_F(TrackBuiltIns, shouldStopTheCallersTrackWhenTheExecutedFunctionStops) {
    NodeListBuilder stops;
    stops.Keyword(2106);
    AI_tdst_Function *stopping = Function(stops);
    NodeListBuilder caller;
    caller.Constant(kFunction, FunctionWord(stopping)).Call(6020);
    caller.Var(kInt, 0).Keyword(2203);
    AI_tdst_Instance *instance = Instance({Function(caller), Function(AI_Test_Count(4))});
    EXPECT_EQ(AI_EvalFunc_AIExecute_C(stopping), 1);
    EXPECT_EQ(AI_RunInstance(instance), 1);
    // Word 0 belongs to the caller's nodes after the call, word 4 to the function on the next
    // track. Both are still 0, so the stop reached beyond the executed function and the next track
    // did not run either.
    EXPECT_EQ(AI_Test_Word(instance->pc_VarsBuffer), 0);
    EXPECT_EQ(AI_Test_Word(instance->pc_VarsBuffer + 4), 0);
}

TEST_F(TrackBuiltIns, shouldGoOnAfterAnExecutedFunctionThatEndsOrIsNone) {
    AI_tdst_Function *counts = Function(AI_Test_Count(8));
    NodeListBuilder caller;
    // Two executions in a row: a function that runs to its end, then function 0. Word 8 at 1 shows
    // that the first one ran once, word 0 at 1 that the caller got past both.
    caller.Constant(kFunction, FunctionWord(counts)).Call(6020).Constant(kFunction, 0).Call(6020);
    caller.Var(kInt, 0).Keyword(2203);
    AI_tdst_Instance *instance = Instance({Function(caller)});
    EXPECT_EQ(AI_RunInstance(instance), 1);
    EXPECT_EQ(AI_Test_Word(instance->pc_VarsBuffer), 1);
    EXPECT_EQ(AI_Test_Word(instance->pc_VarsBuffer + 8), 1);
    EXPECT_EQ(AI_EvalFunc_AIExecute_C(nullptr), AI_C_Native_Done);
}

TEST_F(TrackBuiltIns, shouldChangeAndClearTracksOfTheTarget) {
    AI_tdst_Function *a = Function(AI_Test_Count(0)), *b = Function(AI_Test_Count(4));
    AI_tdst_Instance *other = Instance({a});
    OBJ_tdst_GameObject *otherObject = ScriptObject(other);
    other->apst_TrackNode[0] = a->pst_Nodes + 1;
    NodeListBuilder list;
    // 6023 with the running function: the slot keeps its place.
    list.Call(6027).Call(6023);
    // other.AITrackChange(1, b); other.AITrackIs(1, b); AITrackIs(1, b) on the current instance.
    list.Constant(kObject, int32_t(Mem_PtrToWord(otherObject))).Keyword(2054).Int(1).Constant(kFunction, FunctionWord(b)).Call(6021);
    list.Constant(kObject, int32_t(Mem_PtrToWord(otherObject))).Keyword(2054).Int(1).Constant(kFunction, FunctionWord(b)).Call(6019);
    list.Int(1).Constant(kFunction, FunctionWord(b)).Call(6019);
    list.Call(6035).Int(0).Call(6026).Call(6027);
    AI_tdst_Function *running = Function(list);
    Current = Instance({running});
    // AI_RunFunction is called directly below, so the test itself sets the instance that the
    // built-ins work on.
    AI_gpst_CurrentInstance = AI_gpst_CalledInstance = Current;
    // Taken before the run: the slot must hold the same node afterwards, although 6023 was given
    // the function already running on it.
    AI_tdst_Node *slot = Current->apst_TrackNode[0];
    AI_RunFunction(running, &Current->apst_TrackNode[0], 0, 0);
    EXPECT_EQ(Current->apst_TrackNode[0], slot);
    EXPECT_EQ(other->apst_TrackFunction[1], b);
    // A track change sets function and node together, so the new function starts at its first
    // node.
    EXPECT_EQ(other->apst_TrackNode[1], b->pst_Nodes);
    // The first 6027 feeds 6023, and neither 6023 nor 6021 leaves a value. That leaves five: two
    // from 6019, then one each from 6035, 6026 and 6027.
    ASSERT_EQ(AI_gi_StackLevel, 5);
    EXPECT_EQ(StackInt(5), 1);
    // The second 6019 has no object before it and answers for the current instance, so the target
    // set through keyword 2054 lasts for one call only.
    EXPECT_EQ(StackInt(4), 0);
    EXPECT_EQ(StackInt(3), 0);
    EXPECT_EQ(StackInt(2), FunctionWord(running));
    EXPECT_EQ(StackInt(1), FunctionWord(running));
    // The clear works on the called instance, not the current one, and must empty both the
    // function and the node of the track.
    AI_gpst_CalledInstance = other;
    AI_EvalFunc_AITrackClear_C(1);
    EXPECT_EQ(other->apst_TrackFunction[1], nullptr);
    EXPECT_EQ(other->apst_TrackNode[1], nullptr);
}

// 6024 clears the track that is running, then the function stops. The end of the run must not
// write a node back into the emptied slot.
TEST_F(TrackBuiltIns, shouldKeepAClearedTrackClearedWhateverItReturns) {
    NodeListBuilder list;
    list.Call(6024).Keyword(2106);
    AI_tdst_Instance *instance = Instance({Function(list)});
    EXPECT_EQ(AI_RunInstance(instance), 1);
    EXPECT_EQ(instance->apst_TrackFunction[0], nullptr);
    EXPECT_EQ(instance->apst_TrackNode[0], nullptr);
}

// A call of each trace and no-effect ID with its arguments: the stack change
// and the default pushed.
TEST_F(TrackBuiltIns, shouldKeepTheStackBalancedForEveryTraceAndNoEffectId) {
    enum Push { None, IntMinus1, Int0, Int1, Float0, ZeroVector, NullString };
    // One row groups IDs that take the same arguments and push the same default; values counts the
    // integers pushed before the call.
    struct Case {
        std::vector<int16_t> ids;
        int values;
        bool text; // a text argument last
        Push push;
    } cases[] = {
        {{8027, 12004, 12011, 15106}, 0, false, IntMinus1},
        {{12013}, 0, false, Float0},
        {{4096, 4097, 4098, 4101, 4102, 4109, 4119, 4120, 7013, 7014, 8013, 12000, 12002, 12010, 12017, 12023, 12519,
          16203, 16226, 16290, 16293, 16298, 16310, 8455, 12008, 12009, 12036, 12037, 12058, 12059, 12060, 4115},
         1, false, None},
        {{12014, 12015, 12020, 12027, 12028, 12031, 12040, 12047, 12049, 12052, 12053, 12075, 12077, 12079, 12054,
          12063},
         1, false, IntMinus1},
        {{12016, 12021, 12048, 12051}, 1, false, Float0},
        {{4111, 7023, 12006, 12007, 12024, 12025, 12041, 12062, 12064, 12065, 12067, 12068, 12071, 12072, 12073, 12074,
          12521, 16212, 16242, 16308, 12061, 12080},
         2, false, None},
        {{12029, 12030, 12045, 12046, 12050, 12066, 12078, 12018, 12038, 12022, 12039}, 2, false, IntMinus1},
        {{12076}, 2, false, Float0},
        {{12069, 4110, 4122}, 4, false, None},
        {{12033, 12034}, 4, false, Int0},
        {{12032}, 5, false, Int0},
        {{12005, 12019, 12026, 12055, 12056, 12057, 12070, 4104, 4112, 4113, 6510, 15051, 15421}, 3, false, None},
        {{12520, 7020, 7021, 16202, 16227, 16228, 16234, 16240, 16291, 16292, 16294, 16296, 16299, 16303}, 0, false,
         Int0},
        {{6507, 8017, 16232}, 0, false, Int1},
        {{12522, 7022, 15104, 16233}, 1, false, Int0},
        {{16297}, 0, false, NullString},
        {{16213, 16235, 16237}, 1, false, NullString},
        {{16238}, 0, true, Int0},
        {{4107, 6506, 12081, 12082, 12083, 12084, 14000, 14001, 16204, 16205, 16206, 16207, 16208, 16225, 16229, 16295,
          16300, 16301, 16302, 16304, 16309, 4105, 4100},
         0, false, None},
        {{4099, 4103, 4121, 16236, 16239, 16241}, 0, true, None},
        {{4108, 4114, 4116, 4117}, 1, true, None},
        {{4118}, 2, true, None},
        {{4106}, 0, false, ZeroVector},
    };
    for (const Case &c : cases)
        for (int16_t id : c.ids) {
            SCOPED_TRACE(id);
            NodeListBuilder list;
            // 77 is a sentinel below the arguments: a call that pops too much takes it away, and
            // one that pops too little raises the level. With 12033, the stack 77, 5, 6, 7, 8 must
            // become 77, 0.
            list.Int(77);
            // Arguments run from 5 up to 9, so one left behind cannot pass for the sentinel or for
            // a default of -1, 0 or 1.
            for (int v = 0; v < c.values; ++v) list.Int(5 + v);
            if (c.text) list.Text(-1, 0);
            list.Call(id);
            Run(list);
            // An assertion, not an expectation, because the checks below read cells that exist
            // only at this level.
            ASSERT_EQ(AI_gi_StackLevel, c.push == None ? 1 : 2);
            EXPECT_EQ(StackInt(c.push == None ? 1 : 2), 77);
            if (c.push == IntMinus1 || c.push == Int0 || c.push == Int1) {
                EXPECT_EQ(StackRow(), AI_C_Row_Int);
                EXPECT_EQ(StackInt(), c.push == IntMinus1 ? -1 : c.push == Int1 ? 1 : 0);
            } else if (c.push == NullString) {
                EXPECT_EQ(StackRow(), AI_C_Row_String);
                EXPECT_EQ(StackInt(), 0);
            } else if (c.push == Float0) {
                EXPECT_EQ(StackRow(), AI_C_Row_Float);
                EXPECT_EQ(StackFloat(), 0.0f);
            } else if (c.push == ZeroVector) {
                EXPECT_EQ(StackRow(), AI_C_Row_Vector);
                const uint8_t zero[12] = {};
                // Cell 1 counts from the bottom, just above the sentinel. A vector fills a single
                // cell, and the byte comparison would also reject a negative zero.
                EXPECT_EQ(std::memcmp(AI_gast_StackCells[1].ac_Bytes, zero, 12), 0);
            }
        }
}

TEST_F(TrackBuiltIns, shouldMarkTheNodeAfterTheMarkingTrace) {
    NodeListBuilder list;
    list.Call(4100).Int(3);
    AI_tdst_Function *function = Function(list);
    Current = Instance({function});
    AI_RunFunction(function, &Current->apst_TrackNode[0], 0, 0);
    // Node 0 is the call and node 1 the constant after it. The mark is a flag bit on that node,
    // which still pushes its 3.
    EXPECT_EQ(function->pst_Nodes[1].uc_Flags & 2, 2);
    EXPECT_EQ(StackInt(), 3);
}

using TrackBuiltInsDeathTest = TrackBuiltIns;

// The function level alone causes the refusal: function 0 is passed here, and 6020 accepts it at
// level 0 in an earlier test.
TEST_F(TrackBuiltInsDeathTest, shouldRefuseExecuteAndChangeNowInsideACalledFunction) {
    for (int16_t id : {6020, 6025}) {
        NodeListBuilder list;
        list.Constant(kFunction, 0).Call(id);
        EXPECT_DEATH(
            {
                AI_gi_FunctionStackLevel = 1;
                Run(list);
            },
            id == 6020 ? "The function \\[AIExecute\\] cannot be use inside a function"
                       : "The function \\[AITrackCurChangeNow\\] cannot be use inside a function");
    }
}

} // namespace
