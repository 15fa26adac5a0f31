// The hero's idle sequences: the steps and repeats of a set, the low-health
// branch, the water and dirt skips, and the long wait's pauses.
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "engine/animation/ANIstruct.h"
#include "logic/hero/VantorIdle.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Steps the hero's idle sequence through one finished action after another and checks which
// action, rate and wait come next. StartSet chooses a set, clears the wait and puts action 1 on
// the hero. Step then copies that action into the hero's variables, marks it finished and runs the
// update, and this order matters: the update must see the action that has ended. The tests read
// the results back from the hero and the same variables.
class HeroIdle : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(41); // every idle action
        Vantor_fn_InitIdleTables(hero);
        Vantor_fn_InitReactionTables(hero);
    }
    // One finished action counted: the upkeep's copy of the action, then the step.
    int32_t Step() {
        HV::i_CurrentAction(Vars()) = AI_EvalFunc_ACTCurrentActionGet_C(hero);
        SetActionFinished(true);
        Vantor_fn_UpdateIdleSequence(hero);
        return AI_EvalFunc_ACTCurrentActionGet_C(hero);
    }
    void StartSet(int32_t set) {
        Vantor_fn_SetIdleSet(hero, set);
        HV::f_IdleWait(Vars()) = 0.0f;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
    }
};

TEST_F(HeroIdle, setOneCountsItsRepeatsAndLoopsOnItsLastStepAtFallingRates) {
    StartSet(1);
    // Two plays of 24, three of 1, then 24 at the slower rate; seven in a row with the step still
    // at 3 show that the last step repeats instead of running off the set.
    const int32_t want[] = {24, 24, 1, 1, 1, 24, 24, 24, 24, 24, 24, 24};
    const float rates[] = {10, 10, 10, 10, 10, 5, 5, 5, 5, 5, 5, 5};
    for (size_t i = 0; i < std::size(want); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Step(), want[i]);
        EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(hero, 0), rates[i]);
    }
    EXPECT_EQ(HV::i_IdleStep(Vars()), 3);
}

TEST_F(HeroIdle, aBadlyHurtHeroPlaysTheHurtIdleOnceAfterTheFirstStep) {
    StartSet(4);
    HV::i_Health(Vars()) = 20;
    EXPECT_EQ(Step(), 1) << "step 0 repeats twice";
    EXPECT_EQ(Step(), 29);
    EXPECT_EQ(HV::i_IdleStep(Vars()), 2);
    EXPECT_EQ(Step(), 38) << "action 25 of step 2 is passed over";
}

TEST_F(HeroIdle, setSevenSkipsDirtInWaterAndWaterOnLand) {
    for (int water : {1, 0}) {
        SCOPED_TRACE(water);
        StartSet(7);
        HV::b_InWater(Vars()) = water;
        EXPECT_EQ(Step(), 1);
        EXPECT_EQ(Step(), water ? 28 : 26) << "25 needs dirt and dry ground; 28 needs water";
    }
}

TEST_F(HeroIdle, theLongWaitLastsTenSecondsThenEightToTwentyEight) {
    StartSet(3);
    for (int i = 0; i < 3; ++i) Step(); // 24, 24, 38
    EXPECT_EQ(Step(), 37);
    EXPECT_FLOAT_EQ(HV::f_IdleWait(Vars()), 10.0f);
    EXPECT_FLOAT_EQ(HV::f_IdleTime(Vars()), AI_EvalFunc_TIMEGet_C());
    Vantor_fn_UpdateIdleSequence(hero);
    EXPECT_FLOAT_EQ(HV::f_IdleWait(Vars()), 10.0f) << "nothing while the wait runs";
    bool seen[7] = {};
    for (int i = 0; i < 200; ++i) {
        // With the wait cleared and 37 written back by hand, the update draws a new wait on each
        // turn of the loop.
        HV::f_IdleWait(Vars()) = 0.0f;
        HV::i_CurrentAction(Vars()) = 37;
        Vantor_fn_UpdateIdleSequence(hero);
        const float wait = HV::f_IdleWait(Vars());
        // A wait of 28 gives n = 6. The cast drops fractions, so a wait of 10 would also give 1,
        // but the equality below refuses it because 4 * 1 + 4 is 8.
        const int n = int((wait - 4.0f) / 4.0f);
        ASSERT_EQ(wait, 4.0f * float(n) + 4.0f);
        ASSERT_GE(n, 1);
        ASSERT_LE(n, 6);
        seen[n] = true;
    }
    for (int n = 1; n <= 6; ++n) EXPECT_TRUE(seen[n]) << "a wait of " << 4 * n + 4 << " s";
}

TEST_F(HeroIdle, aReactionRowWithoutAValueIsRefusedWithATrace) {
    // Whichever of the three columns is drawn, row 2 has no value to play; rows 9 and -1 below
    // must be refused as well.
    HV::ai_ReactionTable(Vars(), 2, 0) = HV::ai_ReactionTable(Vars(), 2, 1) = HV::ai_ReactionTable(Vars(), 2, 2) = -2;
    const uint32_t traces = AIModel_gul_TraceCount;
    Vantor_fn_PlayRandomReaction(hero, 2, 1.0f);
    Vantor_fn_PlayRandomReaction(hero, 9, 1.0f);
    Vantor_fn_PlayRandomReactionTimed(hero, -1, 1, 1.0f);
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 3);
    Vantor_fn_PlayRandomReaction(hero, 0, 1.0f);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(reaction), 5) << "row 0 holds 5 alone";
    EXPECT_EQ(HV::i_ReactionColumn(Vars()), 0);
}

} // namespace
