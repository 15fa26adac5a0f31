// The running jump's landing search: an edge the hero stands at, the edge
// ahead he can catch, and the second version's rules. The hero stands at the
// origin facing +y; the longest jump is 6 m, the farthest edge 8 m.
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorMovement.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

const MATH_tdst_Vector kLandNone{100000.0f, 100000.0f, 100000.0f};
const MATH_tdst_Vector kLandOutward{0.0f, 1.0f, 0.0f}, kLandFacingHero{0.0f, -1.0f, 0.0f};
constexpr uint32_t kLandEdge = 0x1, kLandBar = 0x1000;

class HeroJumpLanding : public HeroTestWorld {
  protected:
    // An edge across the sight at y ahead and height z.
    OBJ_tdst_GameObject *Edge(uint32_t flags, float y, float z, const MATH_tdst_Vector &v) {
        return EventLine(flags, {-2.0f, y, z}, {2.0f, y, z}, v);
    }
    MATH_tdst_Vector Landing(int (*search)()) {
        HV::Procedure scope(hero);
        EXPECT_EQ(search(), AIModel_C_TrackDone);
        return HV::mv_JumpLandPos(Vars());
    }
};

TEST_F(HeroJumpLanding, noStandingEdgeWithinTwoMetresLeavesNoLanding) {
    Edge(kLandEdge, 4.0f, 0.0f, kLandFacingHero); // a catchable edge ahead
    Edge(kLandEdge, 2.5f, 0.0f, kLandOutward);    // the edge stood at, too far
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), kLandNone, "no landing", 0.0f);
}

TEST_F(HeroJumpLanding, aStandingEdgeTakesTheNearestCatchableEdge) {
    Edge(kLandEdge, 0.5f, 0.0f, kLandOutward);
    Edge(kLandEdge, 5.0f, 0.2f, kLandFacingHero);
    Edge(0x400, 4.0f, 0.1f, kLandOutward); // two-sided: turned to face the hero, and nearer
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 4.0f, 0.1f}, "the nearer edge");
}

TEST_F(HeroJumpLanding, aStandingEdgeWithNoEdgeInReachJumpsTheLongestJumpAhead) {
    Edge(kLandEdge, 0.5f, 0.0f, kLandOutward);
    Edge(kLandEdge, 4.0f, 0.0f, kLandOutward); // one-sided, its face away: no catch
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 6.0f, 0.0f}, "6 m straight ahead");
    HV::mf_LongJumpMaxDist(Vars()) = 4.5f;
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 4.5f, 0.0f}, "as far as the longest jump");
}

TEST_F(HeroJumpLanding, anEdgeWithGroundWithinOneAndAHalfBelowPastItIsNotTaken) {
    Edge(kLandEdge, 0.5f, 0.0f, kLandOutward);
    Edge(kLandEdge, 4.0f, 0.0f, kLandFacingHero);
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 4.0f, 0.0f}, "open below");
    OBJ_tdst_GameObject *ball = Obstacle({0.0f, 1.0f, -1.5f}); // its top 1 m under the point past the edge
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), kLandNone, "not an edge to jump from", 0.0f);
    const MATH_tdst_Vector aside{0.0f, 1.0f, -3.0f}; // 2 m down: deeper than the probe
    AI_EvalFunc_OBJPosSet_C(ball, &aside);
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 4.0f, 0.0f}, "open below again");
    const MATH_tdst_Vector ahead{0.0f, 3.32f, -0.6f}; // in the column in front of the edge ahead
    AI_EvalFunc_OBJPosSet_C(ball, &ahead);
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLanding), {0.0f, 6.0f, 0.0f}, "the catch refused");
}

TEST_F(HeroJumpLanding, theSecondSearchAlwaysGivesAPoint) {
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLandingAlt), {0.0f, 6.0f, 0.0f}, "nothing: the longest jump");
    Edge(kLandEdge, 3.0f, 1.0f, kLandFacingHero); // 1 m up: too high a step
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLandingAlt), {0.0f, 6.0f, 0.0f}, "the high edge refused");
    Edge(kLandBar, 4.0f, 1.5f, kLandFacingHero); // a bar between 0.5 and 5 m away is taken at any height
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLandingAlt), {0.0f, 4.0f, 1.5f}, "the bar");
    Edge(kLandEdge, 3.5f, 0.2f, kLandFacingHero); // nearer, but more than a metre under the bar
    AI_Test_ExpectVec(Landing(Vantor_bhv_FindJumpLandingAlt), {0.0f, 4.0f, 1.5f}, "still the bar");
}

} // namespace
