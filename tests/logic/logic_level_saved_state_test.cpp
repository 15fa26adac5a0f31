// The level scripts' saved state by owner key, on the real factory store.
#include "ai/AIfactory.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "engine/animation/ANIstruct.h"
#include "logic/objects/SavedState.h"
#include "logic/shared/AIModel.h"
#include "logic/story/LevelEvent_8A000280.h"
#include "logic/story/LevelSavedState.h"
#include "support/script_world.h"
#include "tests/engine/action_kits.h"

namespace {

using SavedWords = Slots<struct SavedBlock>;

// Drives the save, load and restore functions of several level scripts through two bare objects
// whose instance slots the tests fill by hand. Usually one object saves and the other restores
// under the same key, so a value that arrives can only have come through the shared record. The
// clock starts at 100 because timers are saved relative to it.
class LevelSaved : public ScriptWorld {
protected:
    void SetUp() override {
        ScriptWorld::SetUp();
        a = NativeObject({});
        b = NativeObject({});
        GameTime = 100.0f;
    }
    // Returns a reference, so the same helper fills a slot and checks it. The slot holding the key
    // differs by script: 0 for the plain store and load calls, 7 for 8A000218, 3 for 8A0001AD, 10
    // for 8A000280.
    static int32_t &Int(OBJ_tdst_GameObject *o, int32_t slot) { return SavedWords::i32(AI_InstanceOf(o), uint32_t(slot)); }
    static float &Float(OBJ_tdst_GameObject *o, int32_t slot) { return SavedWords::f32(AI_InstanceOf(o), uint32_t(slot)); }
    OBJ_tdst_GameObject *a = nullptr, *b = nullptr;
};

TEST_F(LevelSaved, keyMinusOneStoresNothingAndLoadsZeroForEveryOffset) {
    Int(a, 0) = -1;
    LevelEvent_fn_StoreInt(a, 2, 7);
    LevelEvent_fn_StoreFloat(a, 3, 1.5f);
    EXPECT_EQ(AI_Factory_LiveCount(), 0u);
    // The range includes offsets 2 and 3, which were just stored to. Both outputs start at -1, so
    // reading 0 proves that the load wrote it.
    for (int32_t offset = 0; offset <= 6; ++offset) {
        int32_t i = -1;
        float f = -1.0f;
        LevelEvent_fni_LoadInt(a, &i, offset);
        LevelEvent_fnf_LoadFloat(a, &f, offset);
        EXPECT_EQ(i, 0) << offset;
        EXPECT_EQ(f, 0.0f) << offset;
    }
    Int(a, 0) = 0x71;
    int32_t i = -1;
    LevelEvent_fni_LoadInt(a, &i, 1);
    EXPECT_EQ(i, 0) << "a key without a record loads 0";
    EXPECT_EQ(AI_Factory_LiveCount(), 0u) << "and creates none";
    LevelEvent_fn_StoreInt(a, 1, 9);
    LevelEvent_fn_StoreFloat(a, 6, 2.5f);
    LevelEvent_fni_LoadInt(a, &i, 1);
    float f = 0.0f;
    LevelEvent_fnf_LoadFloat(a, &f, 6);
    EXPECT_EQ(i, 9);
    EXPECT_EQ(f, 2.5f);
}

TEST_F(LevelSaved, timersKeepTheirDistanceToTheClockAndZeroStaysZero) {
    // 8A000218: key slot 7; integers from slots 6, 3, 0, 4; the timer of slot 5.
    Int(a, 7) = 0x218;
    Int(a, 6) = 11; Int(a, 3) = 22; Int(a, 0) = 33; Int(a, 4) = 44;
    Float(a, 5) = 87.5f; // 12.5 s in the past
    LevelEvent_8A000218_fn_SaveState(a);
    Int(b, 7) = 0x218;
    // The clock moves on 400 s between save and restore, so the timer has to come back as 487.5,
    // not 87.5, to keep its distance.
    GameTime = 500.0f;
    LevelEvent_8A000218_fn_RestoreState(b);
    EXPECT_EQ(Int(b, 6), 11);
    EXPECT_EQ(Int(b, 3), 22);
    EXPECT_EQ(Int(b, 0), 33);
    EXPECT_EQ(Int(b, 4), 44);
    EXPECT_FLOAT_EQ(AI_EvalFunc_TIMEGet_C() - Float(b, 5), 12.5f) << "still 12.5 s in the past";
    // Zero must bypass the clock arithmetic: saved at 500 as a distance and restored at 900, it
    // would come back as 400 and look like a running timer.
    Float(a, 5) = 0.0f;
    LevelEvent_8A000218_fn_SaveState(a);
    GameTime = 900.0f;
    LevelEvent_8A000218_fn_RestoreState(b);
    EXPECT_EQ(Float(b, 5), 0.0f) << "a stopped timer stays stopped";
}

TEST_F(LevelSaved, oneKeyIsOneRecordForEverySaveAndEveryObject) {
    Int(a, 3) = Int(b, 3) = 0x1ad;
    Int(a, 2) = 5; Int(a, 1) = 6;
    LevelEvent_8A0001AD_fn_SaveState(a);
    Int(a, 2) = 7;
    LevelEvent_8A0001AD_fn_SaveState(a);
    EXPECT_EQ(AI_Factory_LiveCount(), 1u) << "the second save overwrote the entry";
    LevelEvent_8A0001AD_fn_RestoreState(b);
    EXPECT_EQ(Int(b, 2), 7) << "two objects of one key share it";
    EXPECT_EQ(Int(b, 1), 6);
    // No record: the level's values stay.
    Int(b, 3) = 0x1ae;
    // 99 is a marker. This restore leaves the slots alone when the record is missing, unlike the
    // plain loads, which write 0.
    Int(b, 2) = 99;
    LevelEvent_8A0001AD_fn_RestoreState(b);
    EXPECT_EQ(Int(b, 2), 99);
    // 8A000650: one integer under the key of slot 2.
    Int(a, 2) = 0x650; Int(a, 0) = 3;
    LevelEvent_8A000650_fn_SaveState(a);
    Int(b, 2) = 0x650; Int(b, 0) = 0;
    LevelEvent_8A000650_fn_RestoreState(b);
    EXPECT_EQ(Int(b, 0), 3);
}

TEST_F(LevelSaved, theEscortsSaveRunsItsPreparationBeforeWriting) {
    Int(a, 10) = -1;
    Int(a, 8) = 0x40; // latch bit 6: event 6 was set
    LevelEvent_8A000280_fn_SaveState(a);
    EXPECT_EQ(Int(a, 6), 0) << "key -1: nothing runs";
    Int(a, 10) = 0x280;
    // Slot 2 holds 4, so bit 5 is clear and trigger 5 has not come. The 5 in slot 6 is there to be
    // replaced by the preparation.
    Int(a, 5) = 2; Int(a, 4) = 3; Int(a, 2) = 4; Int(a, 6) = 5;
    Float(a, 7) = 90.0f; Float(a, 9) = 0.0f;
    LevelEvent_8A000280_fn_SaveState(a);
    EXPECT_EQ(Int(a, 6), 7) << "before trigger 5: the pending start is recorded";
    Int(b, 0) = 0x280; // a storage object reads the same record
    // Offsets 0 to 4 hold slots 8, 5, 4, 2 and 6. The last is 7 and not the 5 set above, which
    // shows the preparation ran before the write.
    const int32_t ints[] = {0x40, 2, 3, 4, 7};
    for (int32_t offset = 0; offset < 5; ++offset) {
        int32_t i = 0;
        LevelEvent_fni_LoadInt(b, &i, offset);
        EXPECT_EQ(i, ints[offset]) << offset;
    }
    // Slot 7 is stored at offset 5 as 90 - 100 = -10, and the zero timer of slot 9 at offset 6 as
    // plain 0.
    float f = 0.0f;
    LevelEvent_fnf_LoadFloat(b, &f, 5);
    EXPECT_FLOAT_EQ(f, -10.0f) << "the timer as time since";
    LevelEvent_fnf_LoadFloat(b, &f, 6);
    EXPECT_EQ(f, 0.0f);
    // 0x20 is bit 5. The latch in slot 8 is still 0x40, so this bit alone turns slot 6 from 7 back
    // to 5.
    Int(a, 2) = 0x20; // trigger 5 came
    LevelEvent_8A000280_fn_SaveState(a);
    EXPECT_EQ(Int(a, 6), 5) << "after trigger 5 nothing is pending";
}

TEST_F(LevelSaved, aGateSavedWhileOpeningComesBackOpenAndAnUnsetKeyTraces) {
    OBJ_tdst_GameObject *gate = NativeObject({}, nullptr, OBJ_C_IdentityFlag_Anims);
    ANI_ObjectAnim(gate)->pst_ActionKit = RootLineKit({1, 1, 1, 1, 1});
    // The gate's save turns opening (1) into open (3) and writes it as the integer.
    Int(gate, 3) = 0x601;
    {
        // The save call names no object, so the scope supplies the gate as the current one and
        // ends before the restore.
        ContextScope scope(gate);
        IO_SaveState(0x601, "", 3);
    }
    // Back to 1, so that the 3 must come from the record; the restore has to set both the slot and
    // the running action.
    Int(gate, 0) = 1;
    LevelEvent_3200E601_fn_RestoreAction(gate);
    EXPECT_EQ(Int(gate, 0), 3);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(gate), 3);
    Int(gate, 2) = -1;
    // The counter runs on across calls, so only its difference is checked.
    const uint32_t traces = AIModel_gul_TraceCount;
    LevelEvent_3200E5DC_fn_RestoreAction(gate);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 1);
    EXPECT_STREQ(AIModel_LastTrace(), LevelEvent_C_ActionKeyNotSet);
    EXPECT_EQ(Int(gate, 0), 3) << "the gate stays";
    Int(gate, 2) = 0x5dc;
    LevelEvent_3200E5DC_fn_RestoreAction(gate);
    EXPECT_EQ(Int(gate, 0), 3) << "no record under the key: nothing changes";
}

} // namespace
