// The level objects' save and restore steps on the real factory store.
#include "ai/AIfactory.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "support/script_world.h"

namespace {

// IO_SaveState and IO_RestoreState take no object argument, so the tests open a ContextScope on
// this bare native object before they call them.
class SavedState : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        object = NativeObject({});
    }
    OBJ_tdst_GameObject *object = nullptr;
};

TEST_F(SavedState, keyNotSetWritesNothingAndRestoresTheInitialState) {
    ContextScope scope(object);
    uint32_t records = AI_Factory_LiveCount(), traces = AIModel_gul_TraceCount;
    EXPECT_FALSE(IO_SaveState(IO_C_OwnerKeyNotSet, "IO Traps: The owner key is not set for this object", 3));
    EXPECT_EQ(AI_Factory_LiveCount(), records) << "the store is unchanged";
    EXPECT_STREQ(AIModel_LastTrace(), "IO Traps: The owner key is not set for this object");
    IO_tdst_SavedState state = IO_RestoreState(IO_C_OwnerKeyNotSet, "not set");
    EXPECT_FALSE(state.b_Found);
    // The refused save and the refused restore trace one line apiece, hence two more than before
    // the save.
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 2);
}

TEST_F(SavedState, theFirstSaveCreatesTheRecordAndTheSecondOverwritesIt) {
    ContextScope scope(object);
    EXPECT_FALSE(IO_RestoreState(0x77, "").b_Found) << "a restore never creates a record";
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
    const MATH_tdst_Vector where{1, 2, 3};
    EXPECT_TRUE(IO_SaveState(0x77, "", 5, &where));
    EXPECT_EQ(AI_Factory_LiveCount(), 1u);
    // This save passes no position, yet the restore below still finds z = 3. A save without a
    // position replaces the integer and leaves the stored position in the record.
    EXPECT_TRUE(IO_SaveState(0x77, "", 9));
    EXPECT_EQ(AI_Factory_LiveCount(), 1u) << "the same record";
    IO_tdst_SavedState state = IO_RestoreState(0x77, "");
    EXPECT_TRUE(state.b_Found && state.b_Integer && state.b_Position);
    EXPECT_EQ(state.i_Integer, 9);
    EXPECT_FLOAT_EQ(state.st_Position.z, 3.0f);
}

TEST_F(SavedState, aRecordWithoutPositionKeepsTheLevelPosition) {
    ContextScope scope(object);
    IO_SaveState(0x78, "", 1);
    IO_tdst_SavedState state = IO_RestoreState(0x78, "");
    EXPECT_TRUE(state.b_Integer);
    EXPECT_FALSE(state.b_Position);
}

TEST_F(SavedState, aRecordPastTheSavedTableIsStillUsableForTheLevel) {
    ContextScope scope(object);
    // Keys 1 to AI_C_FactoryPoolSize use up the room for saved records. The key 0x5000 used next
    // must stay above the pool size, or it would overwrite one of these instead of asking for a
    // new record.
    for (uint32_t key = 1; key <= AI_C_FactoryPoolSize; ++key) IO_SaveState(int32_t(key), "", 0);
    EXPECT_TRUE(IO_SaveState(0x5000, "", 4));
    // A link of 0 marks a record that got no place in the saved table. It is still found by its
    // key, as the next line shows.
    EXPECT_EQ(AI_gpst_CalledInstance->pst_FactoryData->ul_Link, 0u) << "no room in the saved table";
    EXPECT_EQ(IO_RestoreState(0x5000, "").i_Integer, 4);
}

} // namespace
