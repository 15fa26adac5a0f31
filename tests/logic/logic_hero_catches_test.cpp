// The hero's room, ground and catch tests: the front column, the push off a
// repelling line, the ground check that starts a fall and the catch reflexes.
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "engine/collision/DYNspeed.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "engine/collision/DYNstruct.h"
#include "engine/WORld/WORstruct.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

// Places floors, lines, obstacles and contact reports around the hero, calls one of his checks,
// then reads what it left behind: the answer in an out parameter, the playing action, his speed
// and sight, and the function in track slot 2. The fixture binds the airborne track to a stub, so
// entering that behaviour shows as a pointer in the slot. World and hero live through a whole
// test, so loops over cases must undo the previous one: objects are moved out of reach, and
// reports, action and behaviour class are put back where they matter.
constexpr uint32_t kAirborneTrackKey = 0xbb000016;
// Flags for contact reports: a touch from below and a touch against a wall. They are separate
// bits, 0x40 and 0x80.
constexpr int32_t kGround = 64, kWall = 0x80;

// Stands in for the airborne behaviour and does no work. The tests use its binding for identity,
// comparing it with what track slot 2 holds.
int CatchesAirborneTrack() { return AIModel_C_TrackDone; }

// Gathers the world set-up, a contact report builder and short readers of the hero's state, so
// that a test can compare before and after a call.
class HeroCatches : public HeroTestWorld {
  protected:
    void SetUp() override {
        // Must run first: the lines below use the hero and the world it prepares. The action kit
        // is also widened before any action is set on him.
        HeroTestWorld::SetUp();
        airborne = BindFunction(kAirborneTrackKey, CatchesAirborneTrack);
        WidenActionKit(640); // every action number the hero plays
        for (int action : {1, 396}) SetNextItemWord(action, 0); // no heavy landing next
        AI_EvalFunc_ACTActionSet_C(hero, 1);
    }
    // A report of the hero touching the object (or a surface) under the flags.
    COL_tdst_Report &Touch(uint32_t flags, OBJ_tdst_GameObject *other, const MATH_tdst_Vector &normal,
                           const MATH_tdst_Vector &point = {0.0f, 0.0f, 0.0f}) {
        // The report count is both the index of the new row and the number of valid rows. Tests
        // drop all contacts by setting it to 0.
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        // Rows are reused once the count goes back to 0, so the old contents, such as a material
        // pointer, have to be wiped.
        row = {};
        row.pst_A = hero;
        // Null for a bare surface, as the wall touches below use it.
        row.pst_B = other;
        row.st_Normal = normal;
        row.st_Point = point;
        row.ul_Flags = flags;
        // Returned by reference so that a caller can fill in more, as the slippery ground test
        // does with the material.
        return row;
    }
    // The answer comes back through the out parameter. It starts at -1, so a call that writes
    // nothing cannot pass for 0 or 1.
    int32_t Fall(int32_t mode) {
        int32_t out = -1;
        Vantor_fn_bStartFallIfNoGround(hero, &out, mode);
        return out;
    }
    MATH_tdst_Vector Speed() const {
        MATH_tdst_Vector v;
        AI_EvalFunc_DYNSpeedGet_C(hero, &v);
        return v;
    }
    MATH_tdst_Vector Sight() const {
        MATH_tdst_Vector v;
        AI_EvalFunc_OBJSightGet_C(hero, &v);
        return v;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    // Slot 2 is where a started behaviour appears: the airborne function after a fall, or whatever
    // the test left there if none was started.
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }

    AI_tdst_Function *airborne = nullptr;
};

// The limit is strict: a floor 0.19 below still carries him, one at 0.2 does not. The mode then
// picks the action, 69 for 0 and 70 for 1, as the floor was still hit by the probe.
TEST_F(HeroCatches, aProbeHitExactlyTwoTenthsBelowIsNoGround) {
    const struct {
        float floor;
        int32_t mode;
        bool falls;
        int32_t action;
    } cases[] = {{-0.19f, 0, false, 1}, {-0.2f, 0, true, 69}, {-0.2f, 1, true, 70}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.floor << " mode " << c.mode);
        OBJ_tdst_GameObject *floor = Floor(c.floor);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        // Cleared so that a pointer left by the previous case cannot count as a fall in this one.
        Vars()->apst_TrackFunction[2] = nullptr;
        HV::mi_BhvClass(Vars()) = 3; // on the ground again
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
        // Non-zero beforehand, otherwise the check that a fall clears it would prove nothing.
        HV::mv_WantedDir(Vars()) = {1.0f, 0.0f, 0.0f};
        EXPECT_EQ(Fall(c.mode), c.falls ? 1 : 0);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2(), c.falls ? airborne : nullptr);
        if (c.falls) {
            // He starts at rest, so the whole 0.2 comes from the fall, along his sight (0, 1, 0).
            AI_Test_ExpectVec(Speed(), {0.0f, 0.2f, 0.0f}, "a nudge away along the sight");
            AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {0, 0, 0}, "no wanted direction");
        }
        // The floor object stays in the world, so it is dropped 50 down; otherwise the one at
        // -0.19 would hold him up in the next cases.
        const MATH_tdst_Vector away{0.0f, 0.0f, -50.0f};
        AI_EvalFunc_OBJPosSet_C(floor, &away);
    }
}

// Action 70 takes two things together, mode 1 and something found under him. Without either of
// them he plays 69.
TEST_F(HeroCatches, aFallPlays70OverAContactOr69OverNothingOrKeeps396) {
    EXPECT_EQ(Fall(1), 1);
    EXPECT_EQ(Action(), 69) << "no contact object, no probe hit";
    // A contact object of no flag 8 with no probe hit: the flag asks for 70, its absence for 69.
    OBJ_tdst_GameObject *ledge = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                              {0.0f, 0.0f, 0.0f});
    for (const auto &[mode, action] : {std::pair{1, 70}, std::pair{0, 69}}) {
        SCOPED_TRACE(mode);
        World->l_NbReports = 0;
        Touch(kGround, ledge, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        // The model keeps its own copy of the action number, so it is set along with the engine's.
        HV::mi_CurrentAction(Vars()) = 1;
        // The fall before this one took him out of his ground class, so each case puts him back.
        HV::mi_BhvClass(Vars()) = 3;
        EXPECT_EQ(Fall(mode), 1);
        EXPECT_EQ(Action(), action);
    }
    // With the contacts gone this is the opening situation again, where mode 1 gave 69, so the
    // running 396 is what makes the difference.
    World->l_NbReports = 0;
    AI_EvalFunc_ACTActionSet_C(hero, 396);
    HV::mi_CurrentAction(Vars()) = 396;
    EXPECT_EQ(Fall(1), 1);
    EXPECT_EQ(Action(), 396) << "keeps playing";
}

TEST_F(HeroCatches, standingOnAnObjectOfFlag8StartsAFallOverGround) {
    // The floor lies within the 0.2 limit, so the probe alone would report ground in both calls.
    Floor(0.0f);
    OBJ_tdst_GameObject *trapdoor = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject,
                                                 {0.0f, 0.0f, 0.0f});
    Touch(kGround, trapdoor, {0.0f, 0.0f, 1.0f}, {0.0f, -1.0f, 0.0f});
    EXPECT_EQ(Fall(1), 0) << "a plain support is ground";
    // Sets flag 8 and clears nothing. The report stays as it was, so the flag alone turns the
    // support into a fall.
    AI_EvalFunc_OBJFlagsSetMask_C(trapdoor, 8, 0);
    EXPECT_EQ(Fall(1), 1);
    EXPECT_EQ(Action(), 70) << "a contact object";
    // The contact point is at y = -1 and he stands at the origin, so away from it is +y.
    AI_Test_ExpectVec(Speed(), {0.0f, 0.2f, 0.0f}, "away from the contact point");
}

TEST_F(HeroCatches, aFallIsCappedAndDampedAtARun) {
    const MATH_tdst_Vector fast{0.0f, 10.0f, 3.0f};
    AI_EvalFunc_DYNSpeedSet_C(hero, &fast);
    EXPECT_EQ(Fall(0), 1);
    // The nudge of 0.2 comes first, making the speed (0, 10.2, 3), about 10.63 long. Scaling it to
    // length 5 uses k = 0.47 and leaves a rise of 1.41, which is then cut to 1. Capping the rise
    // before scaling would leave 0.47 or less.
    const float k = 5.0f / std::sqrt(10.2f * 10.2f + 9.0f);
    AI_Test_ExpectVec(Speed(), {0.0f, 10.2f * k, 1.0f}, "at most 5, rising at most 1");

    // Set again because the first fall has already slowed him.
    AI_EvalFunc_DYNSpeedSet_C(hero, &fast);
    AI_EvalFunc_DYNFlagsSetMask_C(hero, 0x40000000, 0);
    HV::mi_MoveClass(Vars()) = 2;
    // With class 4 the speed and friction are still handled, but the track slot, emptied next,
    // must stay empty.
    HV::mi_BhvClass(Vars()) = 4; // already airborne: no new behaviour
    Vars()->apst_TrackFunction[2] = nullptr;
    EXPECT_EQ(Fall(0), 1);
    // The factor 0.7 comes after the cap on the rise: 1 * 0.7 = 0.7. Damping first would give 1.41
    // * 0.7 = 0.99, which the cap would let through.
    AI_Test_ExpectVec(Speed(), {0.0f, 10.2f * k * 0.7f, 0.7f}, "a run goes off slower");
    EXPECT_FALSE(AI_EvalFunc_DYNGet_C(hero)->ul_DynFlags & 0x40000000u);
    AI_Test_ExpectVec(AI_EvalFunc_DYNGet_C(hero)->pst_Forces->st_Friction, {3, 3, 0}, "air friction");
    EXPECT_EQ(Track2(), nullptr);
}

// The push is 2 against the line's given direction (0, 1, 0). It is the same with the hero exactly
// on the line, where his offset from it gives no direction.
TEST_F(HeroCatches, aRepellingLineWithinFourTenthsPushesTheHeroAway) {
    const struct {
        float y;
        MATH_tdst_Vector push;
        int32_t pushed;
    } cases[] = {{0.5f, {0, 0, 0}, 0}, {0.3f, {0, -2, 0}, 1}, {0.0f, {0, -2, 0}, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.y);
        OBJ_tdst_GameObject *line = EventLine(0x40000, {-1.0f, c.y, 0.0f}, {1.0f, c.y, 0.0f}, {0.0f, 1.0f, 0.0f});
        // A sideways speed shows that the push is added and does not replace the motion: (1, 0, 0)
        // becomes (1, -2, 0).
        const MATH_tdst_Vector start{1.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &start);
        int32_t out = -1;
        Vantor_fn_bPushAwayFromLine(hero, &out);
        EXPECT_EQ(out, c.pushed);
        AI_Test_ExpectVec(Speed(), Vantor::Plus(start, c.push), "speed");
        // A line left within reach would push him in the next case too.
        const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(line, &away);
    }
}

TEST_F(HeroCatches, theFrontColumnTestStopsAtTheFirstQueryThatFindsSomething) {
    // This turns the trace counter into a count of queries, which is how the test sees where the
    // search stopped.
    HV::b_DebugDraw(Vars()) = 1; // each sphere query is traced
    const MATH_tdst_Vector start{0.0f, 0.0f, 1.0f}, ahead{0.0f, 1.0f, 0.0f};
    // The counts give the order: an obstacle at the top ends the search after one query, one at
    // the bottom after two, and a free column takes all three. The ball at -100 is out of reach of
    // them all.
    const struct {
        const char *name;
        float obstacle;
        int32_t free;
        uint32_t queries;
    } cases[] = {{"nothing", -100.0f, 1, 3}, {"at the top", 2.0f, 0, 1}, {"at the bottom", -1.9f, 0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *ball = Obstacle({0.0f, 0.68f, c.obstacle});
        // The counter runs on across cases, so the difference from this value is what counts.
        const uint32_t traces = AIModel_gul_TraceCount;
        int32_t out = -1;
        Vantor_fn_bFrontColumnFree(hero, &out, &start, &ahead, 2.0f);
        EXPECT_EQ(out, c.free);
        EXPECT_EQ(AIModel_gul_TraceCount - traces, c.queries);
        const MATH_tdst_Vector away{50.0f, 50.0f, 50.0f};
        AI_EvalFunc_OBJPosSet_C(ball, &away);
    }
}

// A wall contact blocks the catch of a flag 1 line but not of a flag 2 line. The third case
// repeats flag 1 without the wall, showing that the wall was the reason.
TEST_F(HeroCatches, aLineOfFlag2IsCaughtEvenWithAWallBehind) {
    const struct {
        uint32_t flags;
        bool wall;
        int32_t caught;
    } cases[] = {{0x2, true, 1}, {0x1, true, 0}, {0x1, false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.flags << (c.wall ? " wall" : ""));
        // Removes the wall contact of the case before, which would otherwise block the last one.
        World->l_NbReports = 0;
        if (c.wall) Touch(kWall, nullptr, {0.0f, 1.0f, 0.0f});
        OBJ_tdst_GameObject *line = EventLine(c.flags, {-1.0f, 0.3f, 0.0f}, {1.0f, 0.3f, 0.0f}, {0.0f, -1.0f, 0.0f});
        // He faces along the line, a quarter turn from it, so the turn towards it shows in his
        // sight.
        PlaceHero({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        // Speed, the dynamics flag and the wanted direction all start non-zero, so that a catch
        // has something to clear.
        const MATH_tdst_Vector moving{0.0f, 0.0f, -3.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &moving);
        AI_EvalFunc_DYNFlagsSetMask_C(hero, 0x40000000, 0);
        HV::mv_WantedDir(Vars()) = {1.0f, 0.0f, 0.0f};
        GameTime = 4.0f;
        int32_t out = -1;
        Vantor_fn_bCatchLineInReach(hero, &out);
        EXPECT_EQ(out, c.caught);
        // The catch plays through the transition action 73 (no heavy landing next).
        EXPECT_EQ(Action(), c.caught ? 73 : 1);
        if (c.caught) {
            AI_Test_ExpectVec(Speed(), {0, 0, 0}, "stopped");
            AI_Test_ExpectVec(Sight(), {0, 1, 0}, "facing the line");
            AI_Test_ExpectVec(HV::mv_WantedDir(Vars()), {0, 0, 0}, "no wanted direction");
            EXPECT_FLOAT_EQ(HV::mf_CatchTime(Vars()), AI_EvalFunc_TIMEGet_C());
            EXPECT_FALSE(AI_EvalFunc_DYNGet_C(hero)->ul_DynFlags & 0x40000000u) << "the direct catch";
        }
        const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
        AI_EvalFunc_OBJPosSet_C(line, &away);
    }
}

TEST_F(HeroCatches, theBehaviourCatchRestartsTheCatchThroughTheSwitch) {
    EventLine(0x8, {-1.0f, 0.3f, 0.0f}, {1.0f, 0.3f, 0.0f}, {0.0f, -1.0f, 0.0f});
    AI_EvalFunc_ACTActionSet_C(hero, 399);
    // Set beforehand so that the catch can be seen to clear it.
    HV::mb_NoTrapVoice(Vars()) = 1;
    int32_t out = -1;
    Vantor_fn_bCatchLineInReachBhv(hero, &out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Action(), 74) << "restarted through the heavy transition: the catch's next item has 0x1000";
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(HV::mb_NoTrapVoice(Vars()), 0);
    // The previous answer was 1, so it is reset. This time the hero is moved instead of the line,
    // with the same effect: nothing is in reach.
    out = -1;
    World->l_NbReports = 0;
    const MATH_tdst_Vector away{50.0f, 50.0f, 0.0f};
    PlaceHero(away, {0.0f, 1.0f, 0.0f});
    Vantor_fn_bCatchLineInReachBhv(hero, &out);
    EXPECT_EQ(out, 0) << "no line in reach";
}

TEST_F(HeroCatches, aSlipperyGroundCatchFacesRoughlyAheadUnlessAWallIsThere) {
    // Must outlive the calls below, because the contact row keeps a pointer to it.
    COL_tdst_Material slippery{};
    slippery.ul_Flags = 0x80000;
    int32_t out = -1;
    Vantor_fn_bCatchOnSurface(hero, &out);
    EXPECT_EQ(out, 0) << "no slippery ground";
    // Before this the call had no contact to find and answered 0. The material's flag on a ground
    // contact is what enables the catch.
    Touch(kGround, nullptr, {0.0f, 0.0f, 1.0f}).pst_Material = &slippery;
    Vantor_fn_bCatchOnSurface(hero, &out);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(Action(), 73);
    const MATH_tdst_Vector now = Sight(), ahead{0.0f, 1.0f, 0.0f};
    // The facing is tested as a range, not an exact direction. The acos gives the angle to either
    // side, and 0.7854 is pi / 4 rounded up. The fmin keeps a dot product rounded slightly above 1
    // from turning into NaN.
    EXPECT_LE(std::acos(std::fmin(1.0f, now.x * ahead.x + now.y * ahead.y)), 0.7854f) << "within 45 degrees";

    PlaceHero({0.0f, 0.0f, 0.0f}, ahead);
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    // The slippery ground contact is still in the list, so this wall is the one new condition. He
    // was turned back to face it and returned to action 1, which must still be playing afterwards.
    Touch(kWall, nullptr, {0.0f, 1.0f, 0.0f});
    Vantor_fn_bCatchOnSurface(hero, &out);
    EXPECT_EQ(out, 0) << "a wall along every direction it may face";
    EXPECT_EQ(Action(), 1);
}

} // namespace
