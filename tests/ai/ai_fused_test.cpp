// The inline runner runs short node sequences as one step, from the nodes or
// from the steps of a decoded list. Each sequence here runs three times from
// the same state: through the inline runner without and with the decoded
// list, and one node at a time through the node tables, which never fuse.
// The variables, both stacks, the call frame and where the run ended must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "ai/AIdecode.h"
#include "ai/AIinterp.h"
#include "ai/AIkeywords.h"
#include "ai/AItables.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

// What a run leaves behind, copied out of the interpreter's globals so that the next run can
// overwrite them. A field added here needs a line in both Capture and ExpectSame, or a difference
// in it goes unseen.
struct RunState {
    std::vector<uint8_t> locals; // the whole local stack: called functions' frames too
    int32_t i_Level;
    // Goes with words, entry by entry, from the top of the value stack down.
    std::vector<int16_t> rows;
    // The first four bytes of each value as raw bits. A vector on the stack is compared here by
    // its first component only.
    std::vector<uint32_t> words;
    int32_t i_PushLevel;
    uint32_t ul_PushOffset;
    // Grows to the end of the furthest local touched: an int at 8 makes it 12. A fused sequence
    // that skips this would give the next called function a frame over live locals.
    uint32_t ul_Frame;
    uint32_t ul_Base;
    int32_t i_Contexts;
    int32_t i_Functions;
    // Where the run stopped, counted in nodes from the start of the list.
    ptrdiff_t end;
};

// Uses EXPECT throughout, so one failing case reports every field that differs and not just the
// first.
void ExpectSame(const RunState &fused, const RunState &reference) {
    // Both copies are AI_C_LocalStackSize bytes long, so the three-iterator form cannot run past
    // the reference. The offset it finds points at the local: byte 8 is the int that starts at -3.
    const auto differ = std::mismatch(fused.locals.begin(), fused.locals.end(), reference.locals.begin());
    EXPECT_TRUE(differ.first == fused.locals.end())
        << "locals differ from byte " << (differ.first - fused.locals.begin());
    EXPECT_EQ(fused.i_Level, reference.i_Level);
    EXPECT_EQ(fused.rows, reference.rows);
    EXPECT_EQ(fused.words, reference.words);
    EXPECT_EQ(fused.i_PushLevel, reference.i_PushLevel);
    EXPECT_EQ(fused.ul_PushOffset, reference.ul_PushOffset);
    EXPECT_EQ(fused.ul_Frame, reference.ul_Frame);
    EXPECT_EQ(fused.ul_Base, reference.ul_Base);
    EXPECT_EQ(fused.i_Contexts, reference.i_Contexts);
    EXPECT_EQ(fused.i_Functions, reference.i_Functions);
    EXPECT_EQ(fused.end, reference.end);
}

struct FusedCase {
    const char *name;
    // A function rather than a finished list, because the list is built afresh for the run outside
    // a call and again for the run inside one.
    std::function<void(NodeListBuilder &)> build;
};

// Each run goes through Prepare, one of the two loops, and Capture. Prepare has to put back
// everything a run can change, since the three runs of a case share the same globals, and a
// leftover from one would show up as a false difference in the next.
class FusedRuns : public ScriptFixture {
protected:
    // Locals: int 5 at 0, float 2.5 at 4, int -3 at 8, float -0.5 at 12, vector (1, 2, 3) at 16;
    // parameters: int 7 under float 1.5.
    void Prepare(bool inCall) {
        AI_ClearStackCounters();
        // The whole stack is cleared, not only the locals set below, because Capture copies all of
        // it and called functions write further up.
        std::memset(AI_gac_LocalStack, 0, AI_C_LocalStackSize);
        const int32_t i0 = 5, i8 = -3;
        const float f4 = 2.5f, f12 = -0.5f, v[3] = {1, 2, 3};
        std::memcpy(AI_gac_LocalStack + 0, &i0, 4);
        std::memcpy(AI_gac_LocalStack + 4, &f4, 4);
        std::memcpy(AI_gac_LocalStack + 8, &i8, 4);
        std::memcpy(AI_gac_LocalStack + 12, &f12, 4);
        std::memcpy(AI_gac_LocalStack + 16, v, 12);
        // The registers are a working copy of the parameter stack's level and offset. Without the
        // Store at the end the two pushes would not count. Afterwards the level is 2 and the
        // offset 8, four bytes for each parameter.
        AI_tdst_ParamRegs p = AI_tdst_ParamRegs::Load();
        const int32_t seven = 7;
        const float half = 1.5f;
        p.Push(AI_C_Row_Int, &seven, 4);
        p.Push(AI_C_Row_Float, &half, 4);
        p.Store();
        // In a call the arguments of calls run from their nodes: the caller has no decoded list.
        AI_gi_FunctionStackLevel = inCall ? 1 : 0;
        AI_gapst_FunctionStack[0] = inCall ? &caller_ : nullptr;
        // A track of no function, whose position a stop clears.
        AI_gpst_CurrentFunction = nullptr;
        track_ = nullptr;
        // Points a stop at this fixture's own field, so clearing the track's position writes here.
        AI_gpul_CurrentTrack = &track_;
        AI_gul_SizeLocalFrame = 0;
    }

    AI_tdst_DynAIFunction caller_{};
    AI_tdst_Node *track_ = nullptr;

    void TearDown() override {
        // Both globals point at members of this fixture, which is destroyed after the test, so
        // they must not keep those addresses.
        AI_gapst_FunctionStack[0] = nullptr;
        AI_gpul_CurrentTrack = nullptr;
        ScriptFixture::TearDown();
    }

    RunState Capture(const AI_tdst_Node *start, const AI_tdst_Node *end) const {
        RunState state{};
        state.locals.assign(AI_gac_LocalStack, AI_gac_LocalStack + AI_C_LocalStackSize);
        state.i_Level = AI_gi_StackLevel;
        // Depth 1 is the top entry, at index level - 1. With an empty stack the loop does not run
        // and both lists stay empty.
        for (int d = 1; d <= AI_gi_StackLevel; ++d) {
            const AI_tdst_StackEntry &entry = AI_gast_StackTypes[AI_gi_StackLevel - d];
            uint32_t word;
            // Copies bits instead of converting, so ints and floats go through the same field and
            // must match exactly. The pointer itself is left out: only the value it leads to has
            // to agree.
            std::memcpy(&word, entry.p_Value, 4);
            state.rows.push_back(entry.w_TypeRow);
            state.words.push_back(word);
        }
        state.i_PushLevel = AI_gi_PushLevel;
        state.ul_PushOffset = AI_gul_PushOffset;
        state.ul_Frame = AI_gul_SizeLocalFrame;
        state.ul_Base = AI_gul_SizeLocalStack;
        state.i_Contexts = AI_gi_CallContextLevel;
        state.i_Functions = AI_gi_FunctionStackLevel;
        state.end = end - start;
        return state;
    }

    // The order matters: what a run returns may be a code in place of a node's address, and then
    // there is no category to read. The code test has to come first and cut the second one off.
    static bool Done(const AI_tdst_Node *node) {
        return AI_IsCode(node) || node->uc_Category == AI_C_Category_End;
    }

    // Alternates between the two runners. The inline runner goes as far as it can and returns the
    // node it leaves to the tables, AI_RunNode runs that one, and the inline runner takes over
    // again. Either can end the run, so both results are tested. A null decoded list makes it work
    // from the nodes.
    RunState Inline(AI_tdst_Node *nodes, bool inCall, const AI_tdst_Decoded *decoded = nullptr) {
        Prepare(inCall);
        AI_tdst_Node *node = nodes;
        for (;;) {
            node = AI_RunInline(node, decoded);
            if (Done(node)) break;
            // This call also keeps the loop moving: if the inline runner hands back the very node
            // it was given, the tables still carry the run past it.
            node = AI_RunNode(node);
            if (Done(node)) break;
        }
        return Capture(nodes, node);
    }

    // The reference: every node goes through the tables by itself, so no sequence is ever taken as
    // one step.
    RunState Stepwise(AI_tdst_Node *nodes, bool inCall) {
        Prepare(inCall);
        AI_tdst_Node *node = nodes;
        while (!Done(node)) node = AI_RunNode(node);
        return Capture(nodes, node);
    }

    // Each case outside and inside a call: run one node at a time, then by
    // the inline runner from the nodes and from the decoded list.
    void ExpectRunsAgree(std::span<const FusedCase> cases) {
        for (const FusedCase &c : cases) {
            for (bool inCall : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (inCall ? " (in a call)" : ""));
                NodeListBuilder list;
                c.build(list);
                AI_tdst_Function *function = Function(list);
                AI_tdst_Node *nodes = function->pst_Nodes;
                // With no decoded list the third run would be the second one over again, and the
                // comparison would pass without testing the decoded steps.
                ASSERT_NE(function->pst_Decoded, nullptr);
                // One reference serves both inline runs, as neither the nodes nor the starting
                // state depends on whether a decoded list is passed.
                RunState reference = Stepwise(nodes, inCall);
                for (const AI_tdst_Decoded *decoded :
                     {static_cast<const AI_tdst_Decoded *>(nullptr),
                      static_cast<const AI_tdst_Decoded *>(function->pst_Decoded)}) {
                    SCOPED_TRACE(decoded ? "decoded" : "from the nodes");
                    ExpectSame(Inline(nodes, inCall, decoded), reference);
                }
            }
        }
    }
};


// Adds a jump over one push. If the jump is taken only 222 is left on the stack; if not, 111 with
// 222 above it. The stack level alone therefore tells which way the run went.
void Forward(NodeListBuilder &l, int16_t jump) {
    size_t at = l.Jump(jump);
    l.Int(111);
    l.Land(at);
    l.Int(222);
}

TEST_F(FusedRuns, shouldLeaveTheSameStateAsTheNodesRunOneByOne) {
    const FusedCase cases[] = {
        {"int local stepped up", [](NodeListBuilder &l) { l.Local(kInt, 0).Keyword(2203); }},
        {"float local stepped down", [](NodeListBuilder &l) { l.Local(kFloat, 4).Keyword(2204); }},
        {"vector local stepped: first word", [](NodeListBuilder &l) { l.Local(kVector, 16).Keyword(2203); }},
        {"comparison left as a bool", [](NodeListBuilder &l) { l.Local(kInt, 0).Int(9).Keyword(2213); }},
        {"int against float rounds", [](NodeListBuilder &l) { l.Local(kInt, 0).Float(5.4f).Keyword(2209); }},
        {"float against int", [](NodeListBuilder &l) { l.Local(kFloat, 4).Local(kInt, 0).Keyword(2212); }},
        {"jump if zero taken",
         [](NodeListBuilder &l) {
             // The local is 5, which is not below 3, so the comparison leaves 0 and the jump is
             // taken.
             l.Local(kInt, 0).Int(3).Keyword(2213);
             Forward(l, 2304);
         }},
        {"jump if zero not taken",
         [](NodeListBuilder &l) {
             // 5 is below 9, so the comparison leaves 1, the jump falls through and both 111 and
             // 222 are pushed.
             l.Local(kInt, 0).Int(9).Keyword(2213);
             Forward(l, 2304);
         }},
        {"jump if non-zero taken",
         [](NodeListBuilder &l) {
             // The operands are both locals here, -3 and 5, where the two cases above compare a
             // local with a constant.
             l.Local(kInt, 8).Local(kInt, 0).Keyword(2211);
             Forward(l, 2305);
         }},
        {"jump if non-zero not taken",
         [](NodeListBuilder &l) {
             // Another keyword stands between the 2214 and the jump, so the jump does not take its
             // value straight from a comparison.
             l.Int(4).Local(kInt, 8).Keyword(2214).Keyword(2207);
             Forward(l, 2305);
         }},
        {"sum of int and float", [](NodeListBuilder &l) { l.Local(kInt, 0).Local(kFloat, 4).Keyword(2216); }},
        {"difference of ints", [](NodeListBuilder &l) { l.Local(kInt, 8).Int(10).Keyword(2215); }},
        {"product of constants", [](NodeListBuilder &l) { l.Int(6).Float(0.5f).Keyword(2217); }},
        {"int local takes a float", [](NodeListBuilder &l) { l.Local(kInt, 0).Float(2.5f).Keyword(2200); }},
        {"float local adds a local", [](NodeListBuilder &l) { l.Local(kFloat, 12).Local(kInt, 8).Keyword(2201); }},
        {"int local subtracts", [](NodeListBuilder &l) { l.Local(kInt, 0).Int(7).Keyword(2202); }},
        {"int local multiplied by a float", [](NodeListBuilder &l) { l.Local(kInt, 0).Float(1.5f).Keyword(2205); }},
        {"a constant assigned to is a cell", [](NodeListBuilder &l) { l.Int(3).Int(4).Keyword(2200); }},
        {"local pushed as a parameter", [](NodeListBuilder &l) { l.Local(kFloat, 4).Keyword(2102); }},
        {"vector pushed as a parameter", [](NodeListBuilder &l) { l.Local(kVector, 16).Keyword(2102); }},
        {"constant pushed as a parameter", [](NodeListBuilder &l) { l.Int(12).Keyword(2102); }},
        {"float parameter taken into an int local",
         [](NodeListBuilder &l) { l.Local(kInt, 8).Keyword(2103).Keyword(2200); }},
        {"two parameters taken into locals",
         [](NodeListBuilder &l) {
             // The parameter pushed last comes off first: the local at 12 gets 1.5 and the one at
             // 4 gets the int 7 as a float. That leaves no parameters.
             l.Local(kFloat, 12).Keyword(2103).Keyword(2200);
             l.Local(kFloat, 4).Keyword(2103).Keyword(2200);
         }},
        {"a parameter taken and kept", [](NodeListBuilder &l) { l.Local(kInt, 0).Keyword(2103).Keyword(2216); }},
        {"a sum pushed as a parameter",
         [](NodeListBuilder &l) { l.Local(kInt, 0).Local(kInt, 8).Keyword(2216).Keyword(2102); }},
        {"a vector sum pushed as a parameter",
         [](NodeListBuilder &l) { l.Local(kVector, 16).Local(kVector, 16).Keyword(2406).Keyword(2102); }},
        {"jump over", [](NodeListBuilder &l) { Forward(l, 2300); }},
        {"a local past the local stack", [](NodeListBuilder &l) { l.Local(kInt, 20000).Keyword(2203); }},
        {"a comparison past the local stack",
         [](NodeListBuilder &l) {
             // The bad local is the second operand, met when the first is already read, and a jump
             // waits for the result. A fused step has to leave what the single nodes leave at that
             // point.
             l.Local(kInt, 0).Local(kInt, 20000).Keyword(2213);
             Forward(l, 2305);
         }},
        {"steps with the value stack nearly full",
         [](NodeListBuilder &l) {
             // Leaves four entries free. Each comparison below keeps one result, so two are free
             // when the last line is reached. Its two operands then fill the stack exactly before
             // the sum folds them into one. A runner that asks for more room than a sequence
             // needs, or for none, can part from the nodes here.
             for (int32_t i = 0; i < int32_t(AI_C_StackEntries) - 4; ++i) l.Int(i);
             l.Local(kInt, 0).Int(9).Keyword(2213);
             l.Local(kInt, 0).Int(9).Keyword(2213);
             l.Local(kInt, 0).Keyword(2203);
             l.Local(kInt, 0).Local(kInt, 8).Keyword(2216);
         }},
        {"counting loop",
         [](NodeListBuilder &l) {
             // The local starts at -3 and is stepped before it is tested, so the body runs seven
             // times and ends when 4 is no longer below 4. The jump goes backwards, unlike those
             // made by Forward.
             size_t top = l.Here();
             l.Local(kInt, 8).Keyword(2203);
             l.Local(kInt, 8).Int(4).Keyword(2213).JumpTo(2305, top);
         }},
    };
    ExpectRunsAgree(cases);
}

// A call runs from its step: the parameter pushes of its arguments with the
// caller's steps, the rest of its arguments and its body through the call's
// own loops, or, for a quick call, its body from its steps too until a node
// they leave to the node tables; stepwise, the node tables run it.
TEST_F(FusedRuns, shouldRunCallsFromTheirStepsAsTheNodesDo) {
    // The position of a body in this list is the number CallFunction uses, so a body put in the
    // middle would shift the calls in the bodies and in the cases.
    Bodies({
        // 0: the sum of its two parameters, taken into locals 32 and 36.
        Body([](NodeListBuilder &b) {
            // Parameters come off in reverse, so the second argument goes to 36 and the first to
            // 32. Called with 5 and 3, it stores 3 and 5 and pushes 8.
            b.Local(kInt, 36).Keyword(2103).Keyword(2200);
            b.Local(kInt, 32).Keyword(2103).Keyword(2200);
            b.Local(kInt, 32).Local(kInt, 36).Keyword(2216).Keyword(2102);
        }),
        // 1: stops the track before writing its local.
        Body([](NodeListBuilder &b) { b.Keyword(2106, 1).Local(kInt, 0).Int(1).Keyword(2200); }),
        // 2: calls 0 with its parameter and 6 once it touched local 40; its
        // frame follows that local.
        Body([](NodeListBuilder &b) {
            // With 5 as its parameter, 40 gets 5, the call to 0 gets 5 and 6 and returns 11 into
            // 44, and 11 * 5 = 55 is pushed. Local 40 is read again after the call, so a called
            // frame laid over it would spoil the product.
            b.Local(kInt, 40).Keyword(2103).Keyword(2200);
            b.CallFunction(0).Local(kInt, 40).Keyword(2102).Int(6).Keyword(2102).EndOfArguments();
            b.Local(kInt, 44).Keyword(2103).Keyword(2200);
            b.Local(kInt, 44).Local(kInt, 40).Keyword(2217).Keyword(2102);
        }),
        // 3: leaves its steps for a node the node tables run, then runs on.
        Body([](NodeListBuilder &b) {
            b.Local(kInt, 48).Int(3).Keyword(2200);
            b.Int(4).Local(kInt, 48).Keyword(2214).Keyword(2207).Keyword(2102);
            // Copies the 3 stored before the excursion. It shows both that the run came back to
            // this body and that its locals are still found at the same base.
            b.Local(kInt, 52).Local(kInt, 48).Keyword(2200);
        }),
        // 4: calls 3, then touches a local.
        Body([](NodeListBuilder &b) {
            b.CallFunction(3).EndOfArguments();
            // Comes after the call so that a frame base not put back by it would make this
            // addition land in the wrong bytes.
            b.Local(kInt, 16).Int(8).Keyword(2201);
        }),
        // 5: calls 1, which stops the track.
        Body([](NodeListBuilder &b) {
            b.Local(kInt, 4).Int(2).Keyword(2200);
            b.CallFunction(1).EndOfArguments();
            // Follows the call that stops the track, so a run that carried on past the stop would
            // show in the locals.
            b.Local(kInt, 8).Int(2).Keyword(2200);
        }),
        // 6: takes three parameters into an int, a float and a vector local,
        // then pushes the float back.
        Body([](NodeListBuilder &b) {
            // Each take converts to the row of its own local, whatever row was pushed. The
            // parameter that was pushed last goes to the int.
            b.Local(kInt, 60).Keyword(2103).Keyword(2200);
            b.Local(kFloat, 64).Keyword(2103).Keyword(2200);
            b.Local(kVector, 68).Keyword(2103).Keyword(2200);
            b.Local(kFloat, 64).Keyword(2102);
        }),
        // 7: takes one parameter and pushes it back.
        Body([](NodeListBuilder &b) {
            b.Local(kInt, 60).Keyword(2103).Keyword(2200);
            b.Local(kInt, 60).Keyword(2102);
        }),
        // 8: its second take names a local past the local stack.
        Body([](NodeListBuilder &b) {
            b.Local(kInt, 60).Keyword(2103).Keyword(2200);
            b.Local(kInt, 20000).Keyword(2103).Keyword(2200);
            b.Local(kInt, 64).Int(1).Keyword(2200);
        }),
        // 9: takes four parameters, then pushes their difference and product.
        Body([](NodeListBuilder &b) {
            // For the case that pushes 0.75, -3, -0.5 and -9, the takes store them backwards: -9
            // at 60, -0.5 at 64, -3 at 68 and 0.75 at 72.
            b.Local(kInt, 60).Keyword(2103).Keyword(2200);
            b.Local(kFloat, 64).Keyword(2103).Keyword(2200);
            b.Local(kInt, 68).Keyword(2103).Keyword(2200);
            b.Local(kFloat, 72).Keyword(2103).Keyword(2200);
            b.Local(kInt, 60).Local(kFloat, 64).Keyword(2215).Keyword(2102);
            // Pushed after the difference, so the product is what the caller takes first. The
            // difference stays on the parameter stack.
            b.Local(kInt, 68).Local(kFloat, 72).Keyword(2217).Keyword(2102);
        }),
    });

    const FusedCase cases[] = {
        {"a local and a constant as arguments, the result taken",
         [](NodeListBuilder &l) {
             // The 99 lies on the value stack before the call and has to be there after it. The
             // arguments are 5 and 3, so the local at 8 receives 8.
             l.Int(99).CallFunction(0).Local(kInt, 0).Keyword(2102).Int(3).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"a sum, then a value the nodes compute, as arguments",
         [](NodeListBuilder &l) {
             // The first argument is 5 + -3 = 2, a sum and a push in a row. The second goes
             // through 2214 and 2207 before its push.
             l.CallFunction(0).Local(kInt, 0).Local(kInt, 8).Keyword(2216).Keyword(2102);
             l.Int(4).Local(kInt, 8).Keyword(2214).Keyword(2207).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"a value from before the call as an argument: the call puts the value stack back",
         [](NodeListBuilder &l) {
             // The first 2102 has no value of its own among the arguments and takes the 7 from
             // before the call, so the function adds 7 and 1.
             l.Int(7).CallFunction(0).Keyword(2102).Int(1).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"a call in the arguments of a call",
         [](NodeListBuilder &l) {
             // The inner call leaves 1 + 2 = 3 on the parameter stack, where it serves as the
             // outer call's first argument. With the local's 5 as the second, the result is 8.
             l.CallFunction(0).CallFunction(0).Int(1).Keyword(2102).Int(2).Keyword(2102).EndOfArguments();
             l.Local(kInt, 0).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"a float and a vector as arguments",
         [](NodeListBuilder &l) {
             // Arguments of 4 and 12 bytes, both taken into int locals. The parameter offset has
             // to go back by the size of what was pushed, not by that of the local that takes it.
             l.CallFunction(0).Local(kFloat, 4).Keyword(2102).Local(kVector, 16).Keyword(2102).EndOfArguments();
         }},
        {"an unknown function: the arguments are skipped",
         [](NodeListBuilder &l) { l.CallFunction(7).Int(1).Keyword(2102).EndOfArguments().Int(5); }},
        {"a call that stops the track", [](NodeListBuilder &l) { l.CallFunction(1).EndOfArguments().Int(5); }},
        {"a call whose body calls again",
         [](NodeListBuilder &l) {
             l.CallFunction(2).Local(kInt, 0).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"a body that leaves its steps and runs on",
         [](NodeListBuilder &l) { l.CallFunction(3).EndOfArguments().Local(kInt, 8).Keyword(2103).Keyword(2200); }},
        {"a body whose call leaves its steps", [](NodeListBuilder &l) { l.CallFunction(4).EndOfArguments(); }},
        {"a body whose call stops the track", [](NodeListBuilder &l) { l.CallFunction(5).EndOfArguments().Int(5); }},
        {"int, float and vector arguments moved into locals of other rows",
         [](NodeListBuilder &l) {
             // The takes meet 2.5 first, then -2.5, then the vector. The int local at 60 gets 2,
             // as halves round to even, and the -2.5 pushed back reaches the caller's int as -2.
             l.CallFunction(6).Local(kVector, 16).Keyword(2102).Float(-2.5f).Keyword(2102);
             l.Local(kFloat, 4).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"four arguments moved",
         [](NodeListBuilder &l) {
             l.CallFunction(9).Float(0.75f).Keyword(2102).Local(kInt, 8).Keyword(2102);
             l.Local(kFloat, 12).Keyword(2102).Int(-9).Keyword(2102).EndOfArguments();
             l.Local(kFloat, 4).Keyword(2103).Keyword(2200);
         }},
        {"more arguments than the body takes",
         [](NodeListBuilder &l) {
             // The body takes the 5 and pushes it back, and the caller takes it again. The 4 is
             // never taken and stays above the two parameters set by Prepare.
             l.CallFunction(7).Int(4).Keyword(2102).Int(5).Keyword(2102).EndOfArguments();
             l.Local(kInt, 8).Keyword(2103).Keyword(2200);
         }},
        {"fewer arguments than the body takes: the rest come from before the call",
         [](NodeListBuilder &l) { l.CallFunction(6).Local(kInt, 0).Keyword(2102).EndOfArguments(); }},
        {"an argument local past the local stack",
         [](NodeListBuilder &l) {
             l.CallFunction(0).Local(kInt, 20000).Keyword(2102).Int(3).Keyword(2102).EndOfArguments();
         }},
        {"a take past the local stack: the arguments it would take stay pushed",
         [](NodeListBuilder &l) {
             l.CallFunction(8).Int(1).Keyword(2102).Int(2).Keyword(2102).Int(3).Keyword(2102).EndOfArguments();
         }},
        {"arguments with the parameter stack nearly full",
         [](NodeListBuilder &l) {
             // Prepare has already pushed two words, so this fills the parameter stack up to its
             // last two. The call's two arguments then use up exactly what is left, before the
             // body takes them off again.
             for (uint32_t i = 0; i + 4 < AI_C_ParamStackBytes / 4; ++i) l.Int(int32_t(i)).Keyword(2102);
             l.CallFunction(0).Int(1).Keyword(2102).Int(2).Keyword(2102).EndOfArguments();
         }},
        {"calls in a loop",
         [](NodeListBuilder &l) {
             // The local at 0 goes 5, 7, 9, 11, 13, so four calls are made before 13 is no longer
             // below 12. Each pass takes its own result, which keeps the parameter level the same
             // from one pass to the next.
             size_t top = l.Here();
             l.CallFunction(0).Local(kInt, 0).Keyword(2102).Int(2).Keyword(2102).EndOfArguments();
             l.Local(kInt, 0).Keyword(2103).Keyword(2200);
             l.Local(kInt, 0).Int(12).Keyword(2213).JumpTo(2305, top);
         }},
    };
    ExpectRunsAgree(cases);
}

// The comparison spots above do not show that a sequence ran at all: pin a few results.
TEST_F(FusedRuns, shouldComputeWhatTheNodesSay) {
    NodeListBuilder loop;
    size_t top = loop.Here();
    loop.Local(kInt, 8).Keyword(2203);
    loop.Local(kInt, 8).Int(4).Keyword(2213).JumpTo(2305, top);
    RunState counted = Inline(Function(loop)->pst_Nodes, true);
    int32_t i8;
    std::memcpy(&i8, counted.locals.data() + 8, 4);
    EXPECT_EQ(i8, 4);
    // Nothing is left over: the step uses up its local, and the jump uses up the comparison's
    // result on each pass.
    EXPECT_EQ(counted.i_Level, 0);
    EXPECT_EQ(counted.ul_Frame, 12u); // the local at 8 is 4 bytes long

    NodeListBuilder take;
    take.Local(kInt, 8).Keyword(2103).Keyword(2200);
    RunState taken = Inline(Function(take)->pst_Nodes, false);
    std::memcpy(&i8, taken.locals.data() + 8, 4);
    EXPECT_EQ(i8, 2); // 1.5 rounds to even
    // Of the two parameters from Prepare the 1.5 has gone, and the int 7 remains in its four
    // bytes.
    EXPECT_EQ(taken.i_PushLevel, 1);
    EXPECT_EQ(taken.ul_PushOffset, 4u);
}

} // namespace
