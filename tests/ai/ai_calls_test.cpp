// Categories: constants, arrays, locals and calls of script-defined functions.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIarray.h"
#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/AItables.h"
#include "ai/ai.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

class Calls : public ScriptFixture {};

// An object constant of 2 is not taken as an address: it picks slot 1 of the main actors, one
// below its value.
TEST_F(Calls, shouldReadTheMainActorOfSlot1ThroughAnObjectConstantOf2) {
    OBJ_tdst_GameObject *actor = OBJ_GameObject_Create(0);
    AI_gpst_MainActors[1] = actor;
    NodeListBuilder list;
    list.Constant(kObject, 2);
    Run(list);
    EXPECT_EQ(uint32_t(StackInt()), Mem_PtrToWord(actor));
    // The slot is emptied before the actor is removed, so the global table never points to a
    // removed object.
    AI_gpst_MainActors[1] = nullptr;
    OBJ_GameObject_Remove(actor);
}

TEST_F(Calls, shouldAddressArrayElementsRowMajor) {
    // The dimensions lie in front of the elements, 8 bytes for two of them. Indices 2 and 1 give
    // element 2 * 4 + 1 = 9, at byte 8 + 9 * 4 = 44.
    const int32_t dims[2] = {3, 4};
    std::memcpy(AI_gac_LocalStack, dims, 8);
    NodeListBuilder list;
    list.Int(2).Int(1).Local(kInt, 0, 2);
    Run(list);
    ASSERT_EQ(AI_gi_StackLevel, 1);
    EXPECT_EQ(AI_gast_StackTypes[0].p_Value, AI_gac_LocalStack + 44);
    // The helper takes the indices in reverse, the fastest-moving one first: 1, 2 here for the
    // script's 2, 1.
    EXPECT_EQ(AI_ArrayElem2D(AI_C_Row_Int, AI_gac_LocalStack, 1, 2), AI_gac_LocalStack + 44);
    const int32_t three[3] = {2, 3, 4};
    std::memcpy(AI_gac_LocalStack + 100, three, 12);
    // Three dimensions take 12 bytes. The indices name the last of the 24 elements, number 23, at
    // byte 12 + 92 = 104.
    EXPECT_EQ(AI_ArrayElem3D(AI_C_Row_Int, AI_gac_LocalStack + 100, 3, 2, 1),
              AI_gac_LocalStack + 100 + 12 + 4 * ((1 * 3 + 2) * 4 + 3));
}

TEST_F(Calls, shouldPlaceNestedFramesAfterTheCallersTouchedLocals) {
    Bodies({Body([](NodeListBuilder &b) {
                b.Local(kInt, 36).Int(5).Keyword(2200).CallFunction(1).EndOfArguments();
            }),
            Body([](NodeListBuilder &b) { b.Local(kInt, 0).Int(7).Keyword(2200); })});
    NodeListBuilder track;
    track.Int(99).CallFunction(0).Int(1).EndOfArguments().Int(3);
    Run(track);
    // The first frame starts at byte 7168 and its local ends 40 bytes in. The nested frame starts
    // at 7336, so writing its local 0 leaves the caller's 5 intact.
    EXPECT_EQ(AI_Test_Word(AI_gac_LocalStack + 7168 + 36), 5);
    EXPECT_EQ(AI_Test_Word(AI_gac_LocalStack + 7336), 7);
    EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
    EXPECT_EQ(AI_gi_CallContextLevel, 0);
    EXPECT_EQ(AI_gul_SizeLocalStack, 0u);
    ASSERT_EQ(AI_gi_StackLevel, 2); // the argument was dropped
    EXPECT_EQ(StackInt(2), 99);
    EXPECT_EQ(StackInt(1), 3);
}

// Both instances have words 0 and 4, and each side writes a different one, so a write to the wrong
// instance would show in either buffer.
TEST_F(Calls, shouldRunACallThroughAnotherObjectOnItAndReturnToTheCaller) {
    Bodies({Body([](NodeListBuilder &b) { b.Var(kInt, 0).Int(9).Keyword(2200); })});
    AI_tdst_Instance *other = Instance();
    OBJ_tdst_GameObject *otherObject = ScriptObject(other);
    NodeListBuilder track;
    track.Constant(kObject, int32_t(Mem_PtrToWord(otherObject))).Keyword(2054).CallFunction(0).EndOfArguments();
    track.Var(kInt, 4).Int(1).Keyword(2200);
    Run(track);
    EXPECT_EQ(AI_Test_Word(other->pc_VarsBuffer), 9);
    EXPECT_EQ(AI_Test_Word(other->pc_VarsBuffer + 4), 0);
    EXPECT_EQ(AI_Test_Word(Current->pc_VarsBuffer), 0);
    EXPECT_EQ(AI_Test_Word(Current->pc_VarsBuffer + 4), 1);
    EXPECT_EQ(AI_gpst_CurrentInstance, Current);
    EXPECT_EQ(AI_gpst_CalledInstance, Current);
}

// A stop, or a suspension (refused: its resume node lies inside the body),
// ends the call cleanly and stops the track.
TEST_F(Calls, shouldEndACallAtAStopOrSuspensionInsideItAndStopTheTrack) {
    for (int16_t keyword : {2106, 2053}) {
        SCOPED_TRACE(keyword);
        Bodies({Body([keyword](NodeListBuilder &b) { b.Keyword(keyword, 1).Local(kInt, 0).Int(1).Keyword(2200); })});
        NodeListBuilder track;
        track.CallFunction(0).EndOfArguments().Int(5);
        // The error count runs on across rounds, so the test compares it with its value before the
        // run. Only the refused suspension adds an error.
        uint32_t errors = AI_gul_ScriptErrorCount;
        EXPECT_EQ(Run(track), AI_Code(AI_C_Code_Stop));
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + (keyword == 2053 ? 1 : 0));
        // Still 0 because the assignment after the keyword did not run; the empty stack below
        // shows that the track's Int(5) did not run either.
        EXPECT_EQ(AI_Test_Word(AI_gac_LocalStack + 7168), 0);
        EXPECT_EQ(AI_gi_FunctionStackLevel, 0);
        EXPECT_EQ(AI_gi_CallContextLevel, 0);
        EXPECT_EQ(AI_gi_StackLevel, 0);
    }
}

using CallsDeathTest = Calls;

TEST_F(CallsDeathTest, shouldStopWhenNestedFramesReachTheEndOfTheLocalStack) {
    // The body calls itself without end and touches no locals, so the stack fills only because
    // even an empty frame takes up room.
    Bodies({Body([](NodeListBuilder &b) { b.CallFunction(0).EndOfArguments(); })});
    NodeListBuilder track;
    track.CallFunction(0).EndOfArguments();
    EXPECT_DEATH(Run(track), "AI Engine Error: DynAIFunction:Local Dynamic stack is full");
}

} // namespace
