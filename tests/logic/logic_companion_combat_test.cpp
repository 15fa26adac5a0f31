// The companion's fight: the launch speed by distance, the aim's lead on a
// moving target, joining in the waiting or the shooting step, a shot, and
// leaving when fighting is no longer allowed; and the line-plane point the
// hero and she use at edges.
#include <gtest/gtest.h>

#include <cmath>

#include "GlobalStateLayout.h"
#include "TaliseLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/IntersectLinePlane.h"
#include "logic/companion/TaliseCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/companion_scene.h"
#include "support/hero_test_world.h"

namespace {

using TS = SlotsTalise;

// Values of her behaviour code as the tests see it change: a shooting cycle goes 5001, 5002, 5003
// and back to 5001, while 5005 is the wait for a target.
constexpr int32_t kStart = 5001, kAim = 5002, kFired = 5003, kWait = 5005;

// Each test starts with her 15 units from a resting target, watching it, with the fight switch on.
// A test that needs another situation changes these slots before or after joining.
class CompanionCombat : public CompanionScene {
protected:
    void SetUp() override {
        CompanionScene::SetUp();
        Still();
        Stand({0.0f, -2.0f, 0.0f});
        // Binds the native track function to its key; the joining test later looks for this same
        // pointer in track slot 2.
        BindFunction(Talise_C_CombatTrackKey, Talise_CombatTrack);
        target = Enemy({0.0f, -17.0f, 0.0f}); // 15 ahead of her
        // The watched actor is stored as a reference, not a pointer, and 0 means she has no
        // target.
        TS::mo_WatchedActor(Her()) = AIModel_Ref(target);
        TS::mi_CombatEnabled(Her()) = 1;
    }
    int32_t Code() { return TS::mi_BehaviourCode(Her()); }
    // Back on her normal movement (mode 1) with the action she left with.
    bool Resumed(int32_t action) { return TS::mi_Mode(Her()) == 1 && TS::mi_MoveAction(Her()) == action; }
    OBJ_tdst_GameObject *target = nullptr;
};

TEST(CompanionShot, TheLaunchSpeedGrowsWithTheDistance) {
    // The speed rises in steps, not smoothly: 3 and 9.9 both give 20, and from 20 on the listed
    // distances stay at 60.
    const struct {
        float distance, speed;
    } cases[] = {{2.0f, 10.0f}, {3.0f, 20.0f}, {9.9f, 20.0f}, {15.0f, 30.0f}, {20.0f, 60.0f}, {40.0f, 60.0f}};
    for (const auto &c : cases) EXPECT_FLOAT_EQ(Talise_ShotSpeed(c.distance), c.speed) << c.distance;
}

// The aim is the point where arrow and target arrive together. For the crossing target, 100 + 25t²
// = 100t² gives t = sqrt(100/75), about 1.155, so y is about 5.77. With equal speeds the squared
// terms cancel: coming closer, 10 - 5t = 5t gives t = 1 and x = 5. Where no meeting time exists,
// the result is the shooter's own position.
TEST_F(CompanionCombat, TheAimLeadsAMovingTarget) {
    const MATH_tdst_Vector from{0.0f, 0.0f, 0.0f};
    struct Case {
        const char *what;
        MATH_tdst_Vector at, velocity;
        float speed;
        MATH_tdst_Vector aim;
    } cases[] = {
        {"at rest", {10, 0, 0}, {0, 0, 0}, 10.0f, {10, 0, 0}},
        {"crossing", {10, 0, 0}, {0, 5, 0}, 10.0f, {10, 5.0f * std::sqrt(100.0f / 75.0f), 0}},
        {"as fast as the arrow, coming closer", {10, 0, 0}, {-5, 0, 0}, 5.0f, {5, 0, 0}},
        {"as fast as the arrow, going away", {10, 0, 0}, {5, 0, 0}, 5.0f, from},
        {"no meeting at all", {10, 0, 0}, {0, 20, 0}, 5.0f, from},
    };
    for (const Case &c : cases) {
        // Starts far from every expected value, so a call that leaves the aim unwritten fails.
        MATH_tdst_Vector aim{1e9f, 1e9f, 1e9f};
        Talise_fn_ComputeIntercept(her, &aim, &c.at, c.speed, &c.velocity, &from);
        EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z)) << c.what;
        EXPECT_NEAR(aim.x, c.aim.x, 1e-3f) << c.what;
        EXPECT_NEAR(aim.y, c.aim.y, 1e-3f) << c.what;
        EXPECT_NEAR(aim.z, c.aim.z, 1e-3f) << c.what;
    }
}

TEST_F(CompanionCombat, JoiningWithTheWaitingActionWaitsAndWithTheShootingActionAimsAtOnce) {
    Talise_fn_JoinCombat(her, 79);
    // No frame has run yet: joining itself sets the code and the mode.
    EXPECT_EQ(Code(), kWait);
    EXPECT_EQ(TS::mi_Mode(Her()), 5);
    EXPECT_EQ(Vars(her)->apst_TrackFunction[2]->pfn_Native, Talise_CombatTrack);

    // Joins again without leaving first; the new action replaces the waiting step with the start
    // of a cycle.
    Talise_fn_JoinCombat(her, 28);
    EXPECT_EQ(Code(), kStart);
    Frame();
    EXPECT_EQ(Code(), kAim) << "a cycle starts at the first frame";
    const int32_t aiming = AI_EvalFunc_ACTCurrentActionGet_C(her);
    EXPECT_GE(aiming, 110);
    EXPECT_LE(aiming, 113);
    MATH_tdst_Vector markerAt{};
    AI_EvalFunc_OBJPosGet_C(marker, &markerAt);
    EXPECT_NEAR(markerAt.y, -17.0f, 1e-3f) << "the marker on the resting target";
}

TEST_F(CompanionCombat, AimingEndsInAShotWhenTheAimingActionHasRun) {
    Talise_fn_JoinCombat(her, 28);
    Frame();
    ASSERT_EQ(Code(), kAim);
    const int32_t aiming = AI_EvalFunc_ACTCurrentActionGet_C(her);
    Frame();
    EXPECT_EQ(Code(), kAim) << "the aiming action runs";
    // The frame before left her aiming, so the test ends the action by hand to let the shot come.
    HeroTestWorld::SetActionFinished(her, true);
    Frame();
    ASSERT_EQ(Code(), kFired);
    // The shot's action is tied to the aiming one by a fixed offset of 10, so 110 to 113 lead to
    // 120 to 123.
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(her), aiming + 10);
    EXPECT_EQ(TS::mi_ShotReady(Her()), 0);
    Frame();
    EXPECT_EQ(Code(), kStart) << "the next cycle";
    EXPECT_FLOAT_EQ(TS::mv_AimPoint(Her()).x, 0.0f);
    EXPECT_FLOAT_EQ(TS::mv_AimPoint(Her()).z, 0.0f);
}

TEST_F(CompanionCombat, ClearingTheFightSwitchLeavesAtTheNextAimOrWait) {
    const struct {
        // Leaving from the aim resumes with action 79, leaving from the wait with action 2.
        int32_t join, leave;
    } cases[] = {{28, 79}, {79, 2}};
    for (const auto &c : cases) {
        AIModel_ResetStubs();
        // Set again for each case, because the previous one ended with the target forgotten and
        // the switch at 0.
        TS::mo_WatchedActor(Her()) = AIModel_Ref(target);
        TS::mi_CombatEnabled(Her()) = 1;
        Talise_fn_JoinCombat(her, c.join);
        TS::mi_CombatEnabled(Her()) = 0;
        Frame();
        if (c.join == 28) {
            EXPECT_FALSE(Resumed(c.leave)) << "the cycle's start does not look";
            Frame();
        }
        EXPECT_TRUE(Resumed(c.leave)) << c.join;
        EXPECT_EQ(TS::mo_WatchedActor(Her()), 0u) << "she forgets her target";
    }
}

TEST_F(CompanionCombat, FarFromTheHeroSheLeavesToo) {
    Talise_fn_JoinCombat(her, 79);
    // The fight switch stays at 1, so the distance flag alone makes her leave, with the same
    // action 2 as from the wait.
    TS::mi_FarFromHero(Her()) = 1;
    Frame();
    EXPECT_TRUE(Resumed(2));
}

TEST_F(CompanionCombat, WatchingTheHeroSheWaitsAndWithoutTargetSheDoesNotAim) {
    TS::mo_WatchedActor(Her()) = AIModel_Ref(hero);
    Talise_fn_JoinCombat(her, 28);
    Frame();
    EXPECT_EQ(Code(), kWait) << "the hero is never her target";
    EXPECT_EQ(TS::mo_WatchedActor(Her()), 0u);
    Frame();
    EXPECT_EQ(Code(), kWait);
    // A new target is enough to bring her out of the wait; she needs no second join.
    TS::mo_WatchedActor(Her()) = AIModel_Ref(target);
    Frame();
    EXPECT_EQ(Code(), kAim);
}

TEST_F(CompanionCombat, WithTheCompanionInTheFightsSheRegistersWithTheCombatManager) {
    SlotsGlobalState::mi_CompanionFights(Vars(globalState)) = 1;
    // Drops earlier traces, so the count below covers only this join.
    ResetTraces();
    Talise_fn_JoinCombat(her, 79);
    EXPECT_EQ(Traces("Unable to join combat"), 0);
    TS::mi_CombatEnabled(Her()) = 0;
    Frame();
    EXPECT_TRUE(Resumed(2));
}

// The line runs from a along d, the plane passes through b with normal n. In the ordinary row, (b
// - a).n / n.d = -4 / -2 = 2, so r = 5 - 2 * 2 = 1 on z. With n.d at 0 there is no division to
// rely on: equal n and d return a, and the parallel row expects b + n - d = (-1, 0, 2).
TEST(LinePlane, TheLineMeetsThePlane) {
    struct Case {
        const char *what;
        MATH_tdst_Vector a, b, n, d, r;
    } cases[] = {
        {"ordinary", {0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {0, 0, -2}, {0, 0, 1}},
        {"n.d exactly 1", {0, 0, 5}, {0, 0, 1}, {0, 0, 1}, {1, 0, 1}, {-4, 0, 1}},
        {"n.d exactly 0, n equal to d", {3, 2, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}, {3, 2, 1}},
        {"parallel", {3, 2, 1}, {0, 0, 1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 2}},
    };
    for (const Case &c : cases) {
        MATH_tdst_Vector r{};
        fn_IntersectLinePlane(nullptr, &r, &c.a, &c.b, &c.n, &c.d);
        EXPECT_FLOAT_EQ(r.x, c.r.x) << c.what;
        EXPECT_FLOAT_EQ(r.y, c.r.y) << c.what;
        EXPECT_FLOAT_EQ(r.z, c.r.z) << c.what;
    }
}

} // namespace
