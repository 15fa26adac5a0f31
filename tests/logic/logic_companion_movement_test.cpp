// The companion's movement track: running and walking by the path left, the
// turn back, the run animation's rate, the turn towards the hero and the idle
// variants.
#include <gtest/gtest.h>

#include <map>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"
#include "support/companion_scene.h"

namespace {

using T = SlotsTalise;
using P = SlotsInteractionPoint;

// GoTo gives her a goal by the ordinary walk order and Step runs one pass of the movement track,
// so the move chosen for a given path can be read right away. She stands at (10.5, 10.5), so a
// goal at x = 20.5 leaves 10 m and one at 15.5 leaves 5 m.
class CompanionMovement : public CompanionScene {
protected:
    // Sends her walking to a spot at the position (the path planned, the move not yet chosen).
    OBJ_tdst_GameObject *GoTo(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *goal = Spot(at);
        Talise_fn_OrderWalkTo(her, AIModel_Ref(goal));
        return goal;
    }
    void Step() {
        // Her last position is set to the place where she stands, so the track sees no distance
        // covered since the previous pass.
        T::mv_LastPosition(Her()) = {10.5f, 10.5f, 0.0f};
        Run(Talise_MovementTrack);
    }
};

TEST_F(CompanionMovement, SheRunsAFarGoalAndWalksTheLastSixMetresUnlessThePointKeepsRunning) {
    GoTo({20.5f, 10.5f, 0.0f});
    // She looks towards the goal, which keeps the turn back out of this test.
    T::mv_Sight(Her()) = {1.0f, 0.0f, 0.0f};
    Step();
    EXPECT_EQ(T::mi_MoveAction(Her()), 5) << "10 m of path: a run";
    EXPECT_EQ(Action(), 5);
    EXPECT_FLOAT_EQ(T::mf_AlertTime(Her()), 1.0f);

    GoTo({15.5f, 10.5f, 0.0f});
    Step();
    EXPECT_EQ(T::mi_MoveAction(Her()), 4) << "within 6 m the run becomes an alert walk";

    OBJ_tdst_GameObject *point = Point(0, 1, Spot({15.5f, 10.5f, 0.0f}));
    P::mi_PointKeepRunning(Vars(point)) = 1;
    // The point takes effect through her current slot, so both the slot's entry and its index are
    // set.
    T::mo_InteractionSlots(Her(), 0) = AIModel_Ref(point);
    T::mi_CurrentSlot(Her()) = 0;
    // The step before left her at 4. She has to be running again for the point to keep her
    // running.
    T::mi_MoveAction(Her()) = 5;
    GoTo({15.5f, 10.5f, 0.0f});
    Step();
    EXPECT_EQ(T::mi_MoveAction(Her()), 5) << "the point keeps her running";
}

TEST_F(CompanionMovement, AWayBehindHerTurnsAWalkBackAndKeepsARunAlert) {
    // The goal lies along +x and she looks along -x. A run goes on with its alert time set to 1,
    // moves 4 and 2 turn with action 7, and moves 3 and 1 turn with action 6.
    struct Case {
        int32_t move, action;
        float alert;
    } cases[] = {{5, 5, 1.0f}, {4, 7, 0.0f}, {2, 7, 0.0f}, {3, 6, 0.0f}, {1, 6, 0.0f}};
    for (const Case &c : cases) {
        GoTo({20.5f, 10.5f, 0.0f});
        T::mv_Sight(Her()) = {-1.0f, 0.0f, 0.0f};
        T::mi_MoveAction(Her()) = c.move;
        T::mf_AlertTime(Her()) = 0.0f;
        // Action 1 is none of the expected ones, so the action read afterwards was set by this
        // step.
        AI_EvalFunc_ACTActionSet_C(her, 1);
        Step();
        EXPECT_EQ(Action(), c.action) << "moving " << c.move;
        EXPECT_FLOAT_EQ(T::mf_AlertTime(Her()), c.alert) << "moving " << c.move;
        EXPECT_EQ(T::mi_MoveAction(Her()), c.move) << "a turn back ends the frame";
    }
}

TEST_F(CompanionMovement, TheRunRateClimbsToTwentyInASecondAndDropsNearASlowApproachPoint) {
    // She starts far off, so that she is still running after all the frames below.
    Place(her, {40.5f, 10.5f, 0.0f});
    Talise_fn_OrderRunToMainActor(her);
    // Ten frames of 0.1 s make up the one second in which the rate reaches 20. The eleventh shows
    // that it stops there.
    RealStep = 0.1f;
    for (int f = 0; f < 10; ++f) Frame();
    EXPECT_EQ(Action(), 5);
    EXPECT_NEAR(T::mf_RunAnimRate(Her()), 20.0f, 1e-3f);
    Frame();
    EXPECT_FLOAT_EQ(T::mf_RunAnimRate(Her()), 20.0f) << "at most 20";

    OBJ_tdst_GameObject *point = Point(2, 1, hero);
    P::mi_PointSlowApproach(Vars(point)) = 1;
    T::mo_InteractionSlots(Her(), 0) = AIModel_Ref(point);
    Frame();
    // The test filled only the slot. The index was chosen during the frame, and with it the rate
    // of 15 for a slow approach.
    EXPECT_EQ(T::mi_CurrentSlot(Her()), 0);
    EXPECT_FLOAT_EQ(T::mf_RunAnimRate(Her()), 15.0f);
}

TEST_F(CompanionMovement, StandingSheTurnsToAHeroFarToHerSide) {
    // Eight animation channels, so the turn's blend weight lands on channel 1.
    AI_EvalFunc_ACTActionSet_C(her, 1);
    // The single channel is copied into an array of eight and the player is pointed at that array.
    // The array lives on this function's stack, so the old pointer has to be put back before the
    // test ends.
    ANI_tdst_Player &player = ANI_ActionPlayer(ANI_ObjectAnim(her))->st_Player;
    ANI_tdst_Channel *single = player.pst_Channels, channels[8]{};
    channels[0] = *single;
    channels[0].uw_Flags |= ANI_C_ChannelFlag_Eight;
    player.pst_Channels = channels;
    struct Case {
        MATH_tdst_Vector hero;
        int32_t move, action;
    } cases[] = {
        {{20.5f, 10.5f, 0.0f}, 1, 103}, {{0.5f, 10.5f, 0.0f}, 1, 102},
        {{20.5f, 10.5f, 0.0f}, 2, 108}, {{10.5f, 20.5f, 0.0f}, 1, 1}, // ahead: no turn
    };
    for (const Case &c : cases) {
        Place(hero, c.hero);
        // Path, flags, move, alert time and sight are set anew for each case, because the turn
        // chosen in the last one would otherwise carry over.
        T::mi_PathIndex(Her()) = -1;
        T::mi_MoveFlags(Her()) = 2;
        T::mi_MoveAction(Her()) = c.move;
        T::mf_AlertTime(Her()) = c.move == 2 ? 1.0f : 0.0f;
        T::mv_Sight(Her()) = {0.0f, 1.0f, 0.0f};
        AI_EvalFunc_ACTActionSet_C(her, c.move);
        Step();
        EXPECT_EQ(Action(), c.action) << c.hero.x << " standing " << c.move;
        if (c.action != c.move) {
            EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(her, 1), 0.5f, 1e-4f) << "90 degrees: weight 1/2";
        }
        // The weight is cleared so that the next case has to write its own. After the last case,
        // with the hero ahead, it must still be 0.
        channels[1].f_Weight = 0.0f;
        // The hero is 10 m away, so the x of the look direction is 1, -1 or 0, a unit vector's
        // share.
        EXPECT_NEAR(T::mv_LookAt(Her()).x, (c.hero.x - 10.5f) / 10.0f, 1e-5f);
    }
    EXPECT_EQ(channels[1].f_Weight, 0.0f) << "no turn towards a hero ahead";
    ANI_ActionPlayer(ANI_ObjectAnim(her))->st_Player.pst_Channels = single;
}

TEST_F(CompanionMovement, AfterTwentySecondsStandingSheDrawsOneOfFiveIdleVariants) {
    int32_t out = 0;
    T::mf_StandTime(Her()) = 19.9f;
    Talise_fn_PickIdleVariant(her, &out);
    EXPECT_EQ(out, -1);
    std::map<int32_t, int> drawn;
    // With five variants 500 draws give about 100 each. The bounds of 60 and 140 leave wide room
    // for chance, yet catch a variant that is clearly favoured or neglected.
    for (int i = 0; i < 500; ++i) {
        // Each draw sets the standing time back to 0, so it must be raised past 20 s again before
        // the next.
        T::mf_StandTime(Her()) = 20.5f;
        Talise_fn_PickIdleVariant(her, &out);
        ++drawn[out];
        EXPECT_FLOAT_EQ(T::mf_StandTime(Her()), 0.0f);
    }
    ASSERT_EQ(drawn.size(), 5u);
    for (int32_t variant : {91, 92, 93, 94, 105}) {
        EXPECT_GT(drawn[variant], 60) << variant;
        EXPECT_LT(drawn[variant], 140) << variant;
    }
    // The standing time is 0 now, so 93 can only come from the action she is playing and not from
    // a new draw.
    AI_EvalFunc_ACTActionSet_C(her, 93);
    Talise_fn_PickIdleVariant(her, &out);
    EXPECT_EQ(out, 93) << "a variant playing goes on";
}

} // namespace
