// The hero test world itself: the hero falls under gravity, floors and walls
// stop world rays, the event lines of each kind the hero looks for are found
// by a line query, the reaction object is bound, and a test sets what the
// hero's action tells.
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Uses the fixture's helpers to set up a situation and reads it back through the built-ins and the
// hero's own probes, so that tests resting on this world can rely on it. Floors, walls and event
// lines add up within a test and are not taken away again, so the checks for an empty world have
// to come before the first one is placed. The later tests do the same for actions: words are set
// by the fixture and read from the object.
class HeroWorld : public HeroTestWorld {};

TEST_F(HeroWorld, theHeroFallsUnderGravityWhenItsDynamicsStep) {
    const MATH_tdst_Vector start = Vantor::Position(hero);
    // One frame is followed by two dynamics steps with no frame between. Each step adds FrameStep
    // * kGravity, so the speed is that amount after the first and twice that after the second.
    Frame();
    StepHeroDynamics();
    MATH_tdst_Vector speed;
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    EXPECT_NEAR(speed.z, FrameStep * kGravity, 1e-4f) << "from rest, one step of gravity";
    EXPECT_FLOAT_EQ(speed.x, 0.0f);
    const float first = speed.z;
    StepHeroDynamics();
    AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    EXPECT_NEAR(speed.z, 2.0f * first, 1e-4f) << "faster down";
    EXPECT_LT(Vantor::Position(hero).z, start.z);
}

TEST_F(HeroWorld, aFloorAndAWallStopTheHerosRays) {
    // The query starts 0.5 above the floor placed at height 0 further down.
    const MATH_tdst_Vector point{0.0f, 0.0f, 0.5f};
    Vantor_fn_QueryDownward(hero, &point, 1);
    // -1 is the value for no surface, so the later check needs only to see it replaced and does
    // not depend on a surface number.
    EXPECT_EQ(HV::i_GroundSurface(Vars()), -1) << "nothing below yet";
    Floor(0.0f);
    Vantor_fn_QueryDownward(hero, &point, 1);
    EXPECT_NE(HV::i_GroundSurface(Vars()), -1) << "the floor below";

    const MATH_tdst_Vector origin{0, 0, 0}, up{0, 0, 1};
    // Unlike origin and up, this vector is not const. It is written again before each query, so
    // that each one starts from +y whatever the last call left in it.
    MATH_tdst_Vector ahead{0.0f, 1.0f, 0.0f}, out;
    Vantor_fn_FindFreeDirection(hero, &out, &origin, &ahead, &up);
    AI_Test_ExpectVec(out, {0, 1, 0}, "open ahead");
    // The first vector is a point on the wall and the second its facing, here back towards the
    // origin.
    Wall({0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    ahead = {0.0f, 1.0f, 0.0f};
    Vantor_fn_FindFreeDirection(hero, &out, &origin, &ahead, &up);
    AI_Test_ExpectVec(out, {0, -1, 0}, "a wall ahead: the way back");
    // The first wall still stands, so both +y and -y are now closed and the zero vector is the
    // answer for no free direction.
    Wall({0.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    ahead = {0.0f, 1.0f, 0.0f};
    Vantor_fn_FindFreeDirection(hero, &out, &origin, &ahead, &up);
    AI_Test_ExpectVec(out, {0, 0, 0}, "walls both ways");
}

TEST_F(HeroWorld, eachKindOfLineIsFoundWithItsFlagsNearTheHeroOnly) {
    // Every line passes within 3 of the centre (0, 0, 1) used below: the ledge comes as near as
    // (0, 1, 2), about 1.41 away. An end may lie outside, as the pole's top at (0, 1, 4), about
    // 3.16 away.
    const struct {
        uint32_t flags;
        MATH_tdst_Vector a, b;
    } lines[] = {
        {kLedgeFlags, {-1, 1, 2}, {1, 1, 2}},
        {kPoleFlags, {0, 1, 0}, {0, 1, 4}},
        {kRopeFlags, {1, 1, 0}, {1, 1, 4}},
        {kColumnFlags, {-1, 0.5f, 0}, {-1, 0.5f, 4}},
        {kBeamFlags, {-2, 0, 1}, {2, 0, 1}},
        {kBalanceFlags, {-2, -1, 0.2f}, {2, -1, 0.2f}},
        {kBarFlags, {-1, -0.5f, 2.2f}, {1, -0.5f, 2.2f}},
    };
    for (const auto &line : lines)
        EventLine(line.flags, line.a, line.b);
    EventLine(kLedgeFlags, {50, 50, 0}, {51, 50, 0}); // far away
    const MATH_tdst_Vector centre{0.0f, 0.0f, 1.0f};
    // The test fills the result list that the count, type and flags calls then read, so it must
    // come first and must succeed.
    ASSERT_EQ(AI_EvalFunc_COLLineEvtTest_C(hero, 0, &centre, 3.0f), 1);
    ASSERT_EQ(AI_EvalFunc_COLLineEvtCountGet_C(0), int32_t(std::size(lines))) << "not the far one";
    // Bit i stands for lines[i]. Seven lines give (1 << 7) - 1 = 127, and with a count of seven
    // this means that none was found twice. It needs a distinct flags word for each kind, or one
    // result would set two bits.
    uint32_t seen = 0;
    for (int32_t m = 0; m < AI_EvalFunc_COLLineEvtCountGet_C(0); ++m) {
        EXPECT_EQ(AI_EvalFunc_COLLineEvtTypeGet_C(0, m), 1);
        const uint32_t flags = uint32_t(AI_EvalFunc_COLLineEvtFlagsGet_C(0, m));
        for (size_t i = 0; i < std::size(lines); ++i)
            if (flags == lines[i].flags)
                seen |= 1u << i;
    }
    EXPECT_EQ(seen, (1u << std::size(lines)) - 1) << "every kind once";
}

TEST_F(HeroWorld, theReactionObjectIsBoundAndPlaysActions) {
    EXPECT_EQ(AIModel_ResolveKey(40, kReactionKey), AIModel_Ref(reaction));
    AI_EvalFunc_ACTActionSet_C(reaction, 3);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(reaction), 3);
    EXPECT_NE(Entry(reaction, 3), nullptr);
}

TEST_F(HeroWorld, aTestSetsTheFlagsWordsNextItemAndEndOfTheHerosAction) {
    // The words belong to action 2 and are given before the hero is put into it; the reads below
    // go through the hero's current action.
    SetItemFlags(2, 0x18);
    SetNextItemWord(2, 0x1000);
    AI_EvalFunc_ACTActionSet_C(hero, 2);
    EXPECT_EQ(AI_EvalFunc_ACTItemFlagsGet_C(hero), 0x18);
    // The flag test answers with the matching bits, not with 1: 0x18 & 8 is 8. The next item test
    // answers 0x1000 in the same way.
    EXPECT_EQ(AI_EvalFunc_ACTActionFlagTest_C(hero, 8), 8);
    EXPECT_EQ(AI_EvalFunc_ACTNextItemGet_C(hero), 0x1000);
    EXPECT_EQ(AI_EvalFunc_ACTNextItemTest_C(hero, 0x1000), 0x1000);
    EXPECT_EQ(AI_EvalFunc_ACTActionFinished_C(hero), 0);
    // The end is set by hand and no frame passes, so the answer follows this switch and not the
    // length of an action.
    SetActionFinished(true);
    EXPECT_EQ(AI_EvalFunc_ACTActionFinished_C(hero), 1);
    SetActionFinished(false);
    EXPECT_EQ(AI_EvalFunc_ACTActionFinished_C(hero), 0);
}

} // namespace
