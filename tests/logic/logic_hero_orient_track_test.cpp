// The orientation track: the hero moved and turned over a step's time, the
// end action, the hand-over to the next step or behaviour, a turning father,
// steps of no time, and the wall-run escape of a walling entry's steps (a
// slippery wall drops the hero, an aligned wall hands him to the walling
// track at once, which reaches the wall that same frame).
#include <cmath>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "engine/animation/ACTset.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "engine/collision/COLstruct.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorWalling.h"
#include "logic/shared/AIModel.h"
#include "support/hero_test_world.h"

namespace {

using HV = SlotsVantor;

constexpr uint32_t kOrientKey = 0xbb000014;
const MATH_tdst_Vector kNowhere{100000.0f, 100000.0f, 100000.0f};
const MATH_tdst_Vector kUpright{0.0f, 0.0f, 1.0f};

int AfterOrientA() { return AIModel_C_TrackDone; }
int AfterOrientB() { return AIModel_C_TrackDone; }

class HeroOrientTrack : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        BindFunction(kOrientKey, Vantor_bhv_OrientToObject);
        afterA = NativeFunction(AfterOrientA);
        afterB = NativeFunction(AfterOrientB);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 3);
    }
    void Step(int32_t step, const MATH_tdst_Vector &position, const MATH_tdst_Vector &sight, float time,
              int32_t endAction, AI_tdst_Function *next) {
        Vantor_fn_TransitionToBhv_OrientToObject(hero, step, &position, &sight, &kUpright, time, C_NoStartAction, 0,
                                                 Mem_PtrToWord(next), endAction);
    }
    void Start(int32_t steps) {
        Vantor_fn_SetNbBhv_OrientToObjectTransitions(hero, steps);
        Vantor_fn_StartOrientToTarget(hero, 0, 0);
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    MATH_tdst_Vector Where() const {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(hero, &p);
        return p;
    }
    MATH_tdst_Vector Sight() const {
        MATH_tdst_Vector s;
        AI_EvalFunc_OBJSightGet_C(hero, &s);
        return s;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }

    static constexpr int32_t C_NoStartAction = -2;
    AI_tdst_Function *afterA = nullptr, *afterB = nullptr;
};

TEST_F(HeroOrientTrack, anAllMarkerStepOnlyWaitsThenPlaysItsEndAction) {
    Step(0, kNowhere, kNowhere, 0.25f, 5, afterA);
    // The up target is the marker too.
    HV::mt_OrientUps(Vars(), 0) = kNowhere;
    Start(1);
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        AI_Test_ExpectVec(Where(), {0, 0, 0}, "not moved");
        AI_Test_ExpectVec(Sight(), {0, 1, 0}, "not turned");
        EXPECT_EQ(Action(), 3);
        EXPECT_NE(Track2(), afterA);
    }
    Frame(); // 0.3 s: the step is over
    EXPECT_EQ(Action(), 5);
    EXPECT_EQ(Track2(), afterA) << "one step: its next behaviour takes over at once";
}

TEST_F(HeroOrientTrack, aStepMovesAndTurnsByTheShareOfItsTime) {
    Step(0, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.4f, -2, afterA);
    Start(1);
    Frame(); // a quarter of the step
    AI_Test_ExpectVec(Where(), {0.5f, 0.0f, 0.0f}, "a quarter of the way");
    const MATH_tdst_Vector s = Sight();
    EXPECT_NEAR(std::atan2(s.x, s.y), 0.3926991f, 1e-4f) << "a quarter of the turn";
    for (int frame = 0; frame < 4; ++frame) Frame();
    AI_Test_ExpectVec(Where(), {2.0f, 0.0f, 0.0f}, "arrived");
    AI_Test_ExpectVec(Sight(), {1.0f, 0.0f, 0.0f}, "turned");
    EXPECT_EQ(Action(), 3) << "end action -2 keeps the action playing";
    EXPECT_EQ(Track2(), afterA);
}

TEST_F(HeroOrientTrack, twoStepsChainFromWhereTheFirstEnded) {
    Step(0, {1.0f, 0.0f, 0.0f}, kNowhere, 0.15f, 4, afterA);
    Step(1, {1.0f, 2.0f, 0.0f}, kNowhere, 0.25f, 6, afterB);
    Start(2);
    Frame();
    Frame();
    AI_Test_ExpectVec(Where(), {1, 0, 0}, "first target");
    EXPECT_EQ(Action(), 4);
    EXPECT_EQ(HV::mi_OrientStep(Vars()), 1);
    EXPECT_NE(Track2(), afterA) << "the first step's next behaviour is not taken";
    AI_Test_ExpectVec(HV::mv_OrientStartPos(Vars()), {1, 0, 0}, "the second step starts there");
    Frame();
    AI_Test_ExpectVec(Where(), {1.0f, 0.8f, 0.0f}, "0.1 s into the second step");
    Frame();
    EXPECT_EQ(Action(), 4);
    Frame();
    EXPECT_EQ(Action(), 6);
    EXPECT_EQ(Track2(), afterB);
}

TEST_F(HeroOrientTrack, aFatherTurningAQuarterTurnsTheRemainingPathAndFacing) {
    OBJ_tdst_GameObject *platform = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {0.0f, 0.0f, 0.0f});
    const MATH_tdst_Vector north{0.0f, 1.0f, 0.0f}, west{-1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJRotationSet_C(platform, &north, &kUpright);
    AI_EvalFunc_OBJHierarchyAttach_C(hero, platform);
    Step(0, {2.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, 0.4f, -2, afterA);
    Start(1);
    Frame();
    AI_Test_ExpectVec(Where(), {0.5f, 0.0f, 0.0f}, "a quarter of the way");
    AI_EvalFunc_OBJRotationSet_C(platform, &west, &kUpright); // a quarter turn to the left
    Frame();
    // Start and target turned about the father: from (0, 0) to (0, 2), half way.
    AI_Test_ExpectVec(Where(), {0.0f, 1.0f, 0.0f}, "the path turned");
    AI_Test_ExpectVec(HV::mt_OrientPositions(Vars(), 0), {0.0f, 2.0f, 0.0f}, "target stored turned");
    for (int frame = 0; frame < 3; ++frame) Frame();
    AI_Test_ExpectVec(Sight(), {0.0f, 1.0f, 0.0f}, "the facing turned with the father");
}

TEST_F(HeroOrientTrack, aStepOfNoTimeEndsInItsFirstFrame) {
    for (float time : {0.0f, -1.0f}) {
        SCOPED_TRACE(time);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        Step(0, {3.0f, 0.0f, 0.0f}, kNowhere, time, 7, afterA);
        Start(1);
        Frame();
        AI_Test_ExpectVec(Where(), {3.0f, 0.0f, 0.0f}, "at the target");
        EXPECT_EQ(Action(), 7);
        EXPECT_EQ(Track2(), afterA);
    }
}

TEST_F(HeroOrientTrack, theStickEndActionPlaysTheMovementActionOfThePosture) {
    Step(0, kNowhere, kNowhere, 0.1f, -1, afterA);
    HV::mf_StickRawMagnitude(Vars()) = 1.0f; // run
    HV::mi_Posture(Vars()) = 1;
    Start(1);
    Frame();
    EXPECT_EQ(Action(), HV::mt_MoveActions(Vars(), 2, 1));
    EXPECT_EQ(Action(), 5);
}

TEST_F(HeroOrientTrack, withoutAWallTheWallRunStepGoesOn) {
    HV::mi_BhvId(Vars()) = 1051;
    HV::mb_WallingAllowed(Vars()) = 1;
    Step(0, {2.0f, 0.0f, 0.0f}, kNowhere, 1.0f, 5, afterA);
    Start(1);
    Frame();
    AI_Test_ExpectVec(Where(), {0.2f, 0.0f, 0.0f}, "no wall: the step goes on");
    EXPECT_EQ(HV::mb_WallingAllowed(Vars()), 1);
}

TEST_F(HeroOrientTrack, aCorruptStepReturnsTheHeroToMovement) {
    BindFunction(0xbb000013, AfterOrientB);
    Step(0, kNowhere, kNowhere, 1.0f, 5, afterA);
    Start(1);
    HV::mi_OrientStep(Vars()) = 9;
    Frame();
    ASSERT_NE(Track2(), nullptr);
    EXPECT_EQ(Track2()->pfn_Native, &AfterOrientB) << "the movement track";
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->bhv_OrientToObject : step outside the tables.");
}

// A walling entry's step (state 1051, 0.4 s to a point 2 m along +x) with
// the wall the hero touches as a report under filter 0x80: its normal
// points from the wall to the hero. The walling track is loaded only where
// a test asks for it.
class HeroWallRunEscape : public HeroOrientTrack {
  protected:
    void SetUp() override {
        HeroOrientTrack::SetUp();
        GameTime = 10.0f;
        WidenActionKit(100);
        // The action players still hold the freed kit's action 3: placing the hero refreshes his pose from them,
        // so the new kit's action 3 is loaded in its place (forced: the number is the same).
        ACT_SetAction(hero, 3, 1, nullptr);
        ACT_ClearTransitionBlend(hero);
        airborne = BindFunction(0xbb000016, AfterOrientB);
        movement = BindFunction(0xbb000013, AfterOrientB);
        ownTable = World->dst_Reports == nullptr;
        if (ownTable) World->dst_Reports = COL_CreateReportTable();
    }
    void TearDown() override {
        World->l_NbReports = 0;
        if (ownTable) COL_FreeReportTable(World);
        HeroOrientTrack::TearDown();
    }
    void LoadWalling() { walling = BindFunction(0xbb00001c, Vantor_trk_Walling); }
    // The hero at the origin facing the degrees from +y (clockwise), his
    // entry's sight, head-on or sideways, the wall's normal, then the step.
    void StartWallRun(float degrees, bool headOn, const MATH_tdst_Vector &normal, uint32_t surface = 0) {
        const float a = degrees * 3.14159265f / 180.0f;
        const MATH_tdst_Vector sight{std::sin(a), std::cos(a), 0.0f};
        PlaceHero({0.0f, 0.0f, 0.0f}, sight);
        AI_EvalFunc_ACTActionSet_C(hero, 3);
        HV::mi_BhvClass(Vars()) = 5;
        HV::mi_BhvId(Vars()) = 1051;
        HV::mb_WallCheckAbove(Vars()) = headOn ? 1 : 0;
        HV::mv_WallRunDir(Vars()) = sight;
        HV::mb_WallingAllowed(Vars()) = 1;
        HV::f_DustStartTime(Vars()) = -100.0f;
        material.ul_Flags = surface;
        World->l_NbReports = 1;
        COL_tdst_Report &row = World->dst_Reports[0];
        row = {};
        row.pst_A = hero;
        row.st_Normal = normal;
        row.pst_Material = &material;
        row.ul_Flags = 0x80;
        Step(0, {2.0f, 0.0f, 0.0f}, kNowhere, 0.4f, 5, afterA);
        Start(1);
    }

    AI_tdst_Function *airborne = nullptr, *movement = nullptr, *walling = nullptr;
    COL_tdst_Material material{};
    bool ownTable = false;
};

TEST_F(HeroWallRunEscape, aSlipperyWallDropsTheHeroIntoTheFallAction) {
    LoadWalling();
    HV::mf_WallContactTime(Vars()) = GameTime; // no escape by alignment this frame
    StartWallRun(0.0f, true, {0.0f, -1.0f, 0.0f}, 0x10000);
    Frame();
    EXPECT_EQ(HV::mb_WallingAllowed(Vars()), 0);
    EXPECT_EQ(Action(), 59);
    EXPECT_EQ(Track2(), airborne);
    AI_Test_ExpectVec(Where(), {0.0f, 0.0f, 0.0f}, "the frame ends before the step moves him");
}

// The escape compares the wall's normal with the entry's sight: a head-on
// entry leaves on a wall within 30 degrees of it, a side entry on one
// farther round, once the step's time has passed since the last touch.
TEST_F(HeroWallRunEscape, anAlignedWallHandsTheHeroToTheWallingTrackWhichReachesTheWallAtOnce) {
    LoadWalling();
    const MATH_tdst_Vector ahead{0.0f, -1.0f, 0.0f};
    const struct {
        const char *what;
        float degrees;
        bool headOn;
        float touchedAgo; // seconds before the frame; negative: long ago
        int32_t current;  // the hero's current action word
        int32_t state;    // after the frame: 1052 run up, 1056 side run, 1051 still orienting
        int32_t run;      // the walling track's action, when it took over
    } cases[] = {
        {"head-on, wall straight ahead", 0.0f, true, -1.0f, 3, 1052, 77},
        {"side run, wall met at 45 degrees", 45.0f, false, -1.0f, 3, 1056, 94},
        {"head-on, wall at 45 degrees", 45.0f, true, -1.0f, 3, 1051, 0},
        {"side run, wall straight ahead", 0.0f, false, -1.0f, 3, 1051, 0},
        {"head-on, touched 0.1 s before the step's 0.4 s", 0.0f, true, 0.0f, 3, 1051, 0},
        {"head-on, still in the approach (47)", 0.0f, true, -1.0f, 47, 1051, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        HV::mf_WallContactTime(Vars()) = c.touchedAgo < 0.0f ? 0.0f : GameTime - c.touchedAgo;
        StartWallRun(c.degrees, c.headOn, ahead);
        HV::mi_CurrentAction(Vars()) = c.current;
        Frame();
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.state);
        if (c.state == 1051) {
            ASSERT_NE(Track2(), nullptr);
            EXPECT_EQ(Track2()->pfn_Native, &Vantor_bhv_OrientToObject) << "the step goes on";
            AI_Test_ExpectVec(Where(), {0.5f, 0.0f, 0.0f}, "a quarter of the step");
        } else {
            EXPECT_EQ(Track2(), walling);
            EXPECT_EQ(Action(), c.run) << "the run started this frame";
        }
        if (c.current == 47) {
            EXPECT_FLOAT_EQ(HV::mf_WallContactTime(Vars()), GameTime) << "the touch is stamped";
        }
        Vars()->apst_TrackFunction[2] = nullptr;
    }
}

TEST_F(HeroWallRunEscape, withoutTheWallingTrackTheEscapeReturnsTheHeroToMovement) {
    HV::mf_WallContactTime(Vars()) = 0.0f;
    StartWallRun(0.0f, true, {0.0f, -1.0f, 0.0f});
    Frame();
    EXPECT_EQ(Track2(), movement) << "never a track 2 without a behaviour";
    EXPECT_STREQ(AIModel_LastTrace(), "Vantor->bhv_OrientToObject : no wall-run ending.");
}

} // namespace
