// The rod puzzle's side tracks: the hints (at most two, the second only after
// the watched object left its states 7 and 20), the feedback sound's stop
// while word 37 is clear, and the effects' clean-up by key.
#include "RodPuzzleLayout.h"
#include "logic/objects/RodPuzzle.h"
#include "logic/shared/AIModel.h"
#include "support/script_world.h"
#include "support/world_effects.h"

namespace {

using RP = SlotsRodPuzzle;

// These tests run one side track at a time, so ModelObject gets just the track under test, or no
// track where the test calls the function itself.
class RodPuzzleSide : public ScriptWorld {
protected:
    // A watched object of a block holding words 49 and 302.
    OBJ_tdst_GameObject *Watched() {
        // 303 words of 4 bytes make word 302 the last one in the block; a smaller block would put
        // the test's writes out of range.
        OBJ_tdst_GameObject *watched = NativeObject({}, WordModel(303 * 4));
        return watched;
    }
    // Returns a reference into the instance's variable block, so tests can write through it. There
    // is no range check: pass an object from Watched().
    static int32_t &Word(OBJ_tdst_GameObject *object, int word) {
        return reinterpret_cast<int32_t *>(AI_InstanceOf(object)->pc_VarsBuffer)[word];
    }
};

// Word 302 at 7 or word 49 at 20 counts as the watched state. Step 2 gives the first hint and arms
// the flag, steps 3 and 4 stay in the state and give nothing, step 5 (0, 5) leaves it and clears
// the flag, step 6 gives the second hint. The last step enters the state again and the count stays
// at 2.
TEST_F(RodPuzzleSide, theHintsAreGivenAtMostTwiceTheSecondAfterTheWatchedObjectLeftItsState) {
    OBJ_tdst_GameObject *watched = Watched();
    OBJ_tdst_GameObject *puzzle = ModelObject<RP>(0, {RodPuzzle_HintTrack});
    AI_tdst_Instance *p = AI_InstanceOf(puzzle);
    RP::mo_Watched(p) = AIModel_Ref(watched);
    RP::mo_Speaker(p) = AIModel_Ref(NativeObject({}));
    const struct {
        int32_t state, mode;
        int32_t given, armed;
    } steps[] = {{0, 0, 0, 0}, {7, 0, 1, 1},  {7, 0, 1, 1}, {0, 20, 1, 1},
                 {0, 5, 1, 0}, {0, 20, 2, 0}, {0, 5, 2, 0}, {7, 0, 2, 0}};
    int n = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(n++);
        Word(watched, 302) = s.state;
        Word(watched, 49) = s.mode;
        Frame();
        EXPECT_EQ(RP::mi_HintsGiven(p), s.given);
        EXPECT_EQ(RP::mi_HintArmed(p), s.armed);
    }
    // Eight bytes hold words 0 and 1 only, so words 49 and 302 both lie outside. The flag is set
    // by hand first, so that its clearing shows the object counts as out of the state.
    RP::mo_Watched(p) = AIModel_Ref(NativeObject({}, WordModel(8)));
    RP::mi_HintArmed(p) = 1;
    Frame();
    EXPECT_EQ(RP::mi_HintArmed(p), 0) << "a block too small holds neither state";
}

TEST_F(RodPuzzleSide, theFeedbackStopsOnlyWhileWord37IsClearAndTheEffectsGoByKey) {
    OBJ_tdst_GameObject *puzzle = ModelObject<RP>(0, {RodPuzzle_FeedbackStopTrack});
    AI_tdst_Instance *p = AI_InstanceOf(puzzle);
    // Any handle other than -1 will do here: -1 is what the track leaves after the stop.
    RP::mi_FeedbackHandle(p) = 12;
    RP::mb_LeverTurned(p) = 1;
    Frame();
    EXPECT_EQ(RP::mi_FeedbackHandle(p), 12);
    RP::mb_LeverTurned(p) = 0;
    Frame();
    EXPECT_EQ(RP::mi_FeedbackHandle(p), -1);

    OBJ_tdst_GameObject *cleaner = ModelObject<RP>(0);
    for (int i = 0; i < 13; ++i) {
        ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, 25, 100 + i), 100 + i);
        RP::mi_EffectKeys(AI_InstanceOf(cleaner), i) = 100 + i;
    }
    // Key 113 is one past the thirteen held keys (100 to 112), which catches a clean-up that goes
    // by range or by effect kind.
    ASSERT_EQ(AI_EvalFunc_GFXEffectCreate_C(nullptr, 25, 113), 113);
    {
        // The clean-up runs in the cleaner's context, so it reads that object's keys and not those
        // of the first puzzle.
        ContextScope scope(cleaner);
        RodPuzzle_EffectCleanUpTrack();
    }
    for (int32_t i = 0; i < 13; ++i) EXPECT_EQ(WorldEffect(100 + i), nullptr) << "effect " << 100 + i;
    EXPECT_NE(WorldEffect(113), nullptr) << "an effect the puzzle does not hold stays";
}

} // namespace
