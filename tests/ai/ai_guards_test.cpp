// What bad scripts meet: each refused access is a logged script error that
// touches no memory outside the stacks and variable blocks; running out of a
// stack is fatal and names it; object words are checked.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

#include "ai/AIerror.h"
#include "ai/AIref32.h"
#include "ai/AIrun.h"
#include "ai/ai.h"
#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJlive.h"
#include "script_fixture.h"

namespace {

using datakit::NodeListBuilder;

// Runs small node lists and direct calls that break one rule at a time, then compares the error
// count, the stack level and the surrounding memory with what they should be. The error counter is
// read shortly before each provocation and checked as a difference, because nothing here resets
// it. Errors a script survives are checked in process, while the fatal ones are death tests, whose
// statement runs in a child process.
class Guards : public ScriptFixture {};

TEST_F(Guards, shouldTurnEachBadAccessIntoAScriptErrorWithoutEffect) {
    // The object gets only the extended flag and no AI, so the second case can select it as target
    // and then fail on the variable access, not on the selection.
    OBJ_tdst_GameObject *noAI = OBJ_GameObject_Create(OBJ_C_IdentityFlag_ExtendedObject);
    const uint32_t noAIWord = Mem_PtrToWord(noAI);
    struct Case {
        const char *name;
        std::function<void(NodeListBuilder &)> build;
        int stackAfter;
    } cases[] = {
        {"target selection of a null object", [](NodeListBuilder &l) { l.Constant(kObject, 0).Keyword(2054); }, 0},
        {"a variable of an object without AI",
         [&](NodeListBuilder &l) { l.Constant(kObject, int32_t(noAIWord)).Keyword(2054).Var(kInt, 0).Int(5).Keyword(2200); },
         0},
        {"a variable beyond the block", [](NodeListBuilder &l) { l.Var(kInt, 254).Int(5).Keyword(2200); }, 0},
        {"an array index beyond its dimensions", [](NodeListBuilder &l) { l.Int(3).Local(kInt, 0, 1).Int(5).Keyword(2200); }, 0},
        {"a negative array index", [](NodeListBuilder &l) { l.Int(-1).Local(kInt, 0, 1).Int(5).Keyword(2200); }, 0},
        {"a local offset beyond the stack", [](NodeListBuilder &l) { l.Local(kInt, 10022).Int(5).Keyword(2200); }, 0},
        {"a track outside 0-4", [](NodeListBuilder &l) { l.Int(7).Call(6022); }, 0},
        {"a number taken as a text", [](NodeListBuilder &l) { l.Int(5).Call(4099); }, 0},
        {"an operator on an empty stack", [](NodeListBuilder &l) { l.Keyword(2216); }, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The first four local bytes hold the array's dimension, 3, so indexes 0 to 2 fit and the
        // case with index 3 is the first one past the end. The zero check below starts at byte 4
        // to skip this header.
        const int32_t dims = 3;
        std::memset(AI_gac_LocalStack, 0, 64);
        std::memcpy(AI_gac_LocalStack, &dims, 4);
        uint32_t errors = AI_gul_ScriptErrorCount;
        NodeListBuilder list;
        c.build(list);
        Run(list);
        // Exactly one error is expected, even where the value 5 and the assignment 2200 still
        // follow the refused reference in the list.
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
        EXPECT_EQ(AI_gi_StackLevel, c.stackAfter);
        for (int i = 4; i < 64; ++i) ASSERT_EQ(AI_gac_LocalStack[i], 0) << "local byte " << i;
        for (uint32_t i = 0; i < VarsSize; ++i) ASSERT_EQ(Current->pc_VarsBuffer[i], 0) << "variable byte " << i;
        // Two of the cases use the target selection 2054, so this also proves that a failed access
        // does not leave another instance selected.
        EXPECT_EQ(AI_gpst_CalledInstance, Current);
    }
    OBJ_GameObject_Remove(noAI);
}

TEST_F(Guards, shouldLeaveTheTrackAtANodeOutsideTheTables) {
    const struct {
        uint8_t category;
        int16_t row;
    } cases[] = {{200, 0}, {21 + 1, 0}, {1, 75}, {2, 1173}, {3, 27}, {2, -1}};
    for (const auto &c : cases) {
        NodeListBuilder list;
        // The first node stays valid and only the second is spoiled. Its push of 1 shows how far
        // the run came: the level ends at 1, not 0 or 2.
        list.Int(1).Int(2);
        AI_tdst_Function *function = Function(list);
        function->pst_Nodes[1].uc_Category = c.category;
        function->pst_Nodes[1].w_Param = c.row;
        AI_tdst_Instance *instance = Instance({function});
        uint32_t errors = AI_gul_ScriptErrorCount;
        // AI_RunFunction is called directly here, so the test itself puts the value stack at a
        // known level first.
        AI_gi_StackLevel = 0;
        EXPECT_EQ(AI_RunFunction(function, &instance->apst_TrackNode[0], 0, 0), AI_Code(AI_C_Code_LeaveTrack));
        EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1) << int(c.category) << " " << c.row;
        EXPECT_EQ(AI_gi_StackLevel, 1);
    }
}

TEST_F(Guards, shouldGiveTheBoundsOfTheBlockAnArrayLiesIn) {
    Run(NodeListBuilder());
    AI_tdst_Bounds bounds;
    // An address anywhere inside a block yields the bounds of the whole block, here from offset 12
    // back to offset 0 and on to VarsSize.
    ASSERT_TRUE(AI_ArrayBounds(Current->pc_VarsBuffer + 12, &bounds));
    EXPECT_EQ(bounds.pc_Begin, Current->pc_VarsBuffer);
    EXPECT_EQ(bounds.pc_End, Current->pc_VarsBuffer + VarsSize);
    ASSERT_TRUE(AI_ArrayBounds(AI_gac_LocalStack + 9000, &bounds));
    EXPECT_EQ(bounds.pc_End, AI_gac_LocalStack + AI_C_LocalStackSize);
    int onStack = 0;
    EXPECT_FALSE(AI_ArrayBounds(&onStack, &bounds));
    // The end is exclusive: the last byte belongs to the instance, the next one to nobody. The
    // local stack has bounds but no owner, and a C++ local has neither.
    EXPECT_EQ(AI_ArrayOwner(Current->pc_VarsBuffer + VarsSize - 1), Current);
    EXPECT_EQ(AI_ArrayOwner(Current->pc_VarsBuffer + VarsSize), nullptr);
    EXPECT_EQ(AI_ArrayOwner(AI_gac_LocalStack + 9000), nullptr);
    EXPECT_EQ(AI_ArrayOwner(&onStack), nullptr);
    // Four bytes from VarsSize - 4 end exactly at the limit and pass; eight from the same place
    // would run four bytes over.
    EXPECT_TRUE(AI_CheckArrayAccess(Current->pc_VarsBuffer + VarsSize - 4, 4, "read"));
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_FALSE(AI_CheckArrayAccess(Current->pc_VarsBuffer + VarsSize - 4, 8, "read past the end"));
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

TEST_F(Guards, shouldCatchTheWordOfARemovedObject) {
    if (!OBJ_gb_LiveCheck) GTEST_SKIP() << "release builds keep no record of live objects";
    OBJ_tdst_GameObject *object = OBJ_GameObject_Create(0);
    // The word is taken while the object lives, since the pointer must not be used once the object
    // is removed.
    uint32_t word = Ref32::Of(object).ul_Word;
    EXPECT_EQ(AI_ObjectFromWord(word), object);
    OBJ_GameObject_Remove(object);
    uint32_t errors = AI_gul_ScriptErrorCount;
    EXPECT_EQ(AI_ObjectFromWord(word), nullptr);
    EXPECT_EQ(AI_gul_ScriptErrorCount, errors + 1);
}

using GuardsDeathTest = Guards;

TEST_F(GuardsDeathTest, shouldStopWhenAStackIsFullAndNameIt) {
    NodeListBuilder pushes;
    // The loop runs to the capacity inclusive, so the list holds one push more than fits.
    for (uint32_t i = 0; i <= AI_C_StackEntries; ++i) pushes.Int(1);
    EXPECT_DEATH(Run(pushes), "value stack");
    NodeListBuilder params;
    // A parameter takes four bytes, so the byte size divided by four gives the number that fit,
    // and the loop adds one more.
    for (uint32_t i = 0; i <= AI_C_ParamStackBytes / 4; ++i) params.Int(1).Keyword(2102);
    EXPECT_DEATH(Run(params), "parameter stack");
}

TEST_F(GuardsDeathTest, shouldStopWhenAHeapObjectBecomesAnObjectWord) {
    NodeListBuilder list;
    list.Constant(kObject, 1);
    // The actor slot is filled inside the death statement, so the foreign pointer from calloc
    // exists only in the child process and later tests keep their actors.
    EXPECT_DEATH(
        {
            AI_gpst_MainActors[0] = static_cast<OBJ_tdst_GameObject *>(std::calloc(1, sizeof(OBJ_tdst_GameObject)));
            Run(list);
        },
        "An address cannot be kept in a 32-bit word");
}

} // namespace
