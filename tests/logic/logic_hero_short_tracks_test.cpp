// The hero's short tracks: the dash stopped only by a wall met nearly
// head-on, the edge recovery's hang or fall by the ground ahead, the
// stumble's end by the ground and beside an edge line, the step onto a beam or balance line, the
// hands' blend, the snap onto a column and the run resumed; the free flight
// and the probe display.
#include <cmath>

#include "Actor_ManagerLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "ai/builtins/AImaths.h"
#include "logic/hero/VantorShortTracks.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"

namespace hero_short_tracks_test {

using HV = SlotsVantor;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroShortTracks : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.02f;
        GameTime = 10.0f;
        WidenActionKit(640);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        movement = BindFunction(0xbb000013, OtherTrack);
        airborne = BindFunction(0xbb000016, OtherTrack);
        hang = BindFunction(0xbb000019, OtherTrack);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    }
    void Run(AI_tdpfn_Native native, uint32_t key) {
        Vars()->apst_TrackFunction[2] = BindFunction(key, native);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }

    AI_tdst_Function *movement = nullptr, *airborne = nullptr, *hang = nullptr;
};

TEST_F(HeroShortTracks, aDashEndsOnlyAtAWallWithinFortyDegreesOfHeadOn) {
    const struct {
        float degrees;
        bool ends;
    } cases[] = {{0.0f, true}, {39.0f, true}, {41.0f, false}, {80.0f, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.degrees);
        const float a = c.degrees * 3.14159265f / 180.0f;
        HV::v_TargetSight(Vars()) = {0.0f, 1.0f, 0.0f};
        HV::f_DashTime(Vars()) = GameTime;
        Run(Vantor_trk_ShortDash, 0x33000f20);
        AI_tdst_Function *dash = Track2();
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {std::sin(a), -std::cos(a), 0.0f};
        row.ul_Flags = 128;
        Frame();
        World->l_NbReports = 0;
        if (c.ends) {
            EXPECT_EQ(Track2(), movement);
        } else {
            EXPECT_EQ(Track2(), dash);
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            EXPECT_FLOAT_EQ(speed.y, 5.0f);
        }
    }
}

TEST_F(HeroShortTracks, theEdgeRecoveryFallsOntoGroundJustBelowTheEdge) {
    Floor(-1.0f);
    HV::b_EdgeHangRequest(Vars()) = 1;
    HV::f_EdgeStartTime(Vars()) = GameTime - 1.0f;
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    SetActionFinished(true);
    Run(Vantor_trk_EdgeRecovery, 0x0a0001fa);
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(HV::b_EdgeHangRequest(Vars()), 0);
}

TEST_F(HeroShortTracks, theEdgeRecoveryHangsOverADeepDrop) {
    HV::b_EdgeHangRequest(Vars()) = 1;
    HV::f_EdgeStartTime(Vars()) = GameTime - 1.0f;
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    SetActionFinished(true);
    Run(Vantor_trk_EdgeRecovery, 0x0a0001fa);
    Frame();
    EXPECT_EQ(Track2(), hang);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 372);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1073);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 7);
}

// The stumble: action 388 holds the hero still; when the stumble's action
// ends he falls (399, the airborne track) without ground under him, else
// walks on in the ground movement.
TEST_F(HeroShortTracks, theStumbleHoldsStillThenFallsOrWalksOnByTheGround) {
    for (const bool ground : {false, true}) {
        SCOPED_TRACE(ground ? "on the ground" : "no ground");
        AI_EvalFunc_ACTActionSet_C(hero, 388);
        SetActionFinished(false);
        const MATH_tdst_Vector moving{1.0f, 2.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &moving);
        Run(Vantor_trk_Stumble, 0x33000c23);
        AI_tdst_Function *stumble = Track2();
        Frame();
        MATH_tdst_Vector speed;
        AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
        EXPECT_EQ(speed.x, 0.0f) << "held still";
        EXPECT_EQ(speed.y, 0.0f);
        EXPECT_EQ(Track2(), stumble) << "the action plays on";
        SetActionFinished(true);
        if (ground) {
            COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
            row = {};
            row.pst_A = hero;
            row.st_Normal = {0.0f, 0.0f, 1.0f};
            row.ul_Flags = 64;
        }
        Frame();
        World->l_NbReports = 0;
        if (ground) {
            EXPECT_EQ(Track2(), movement);
        } else {
            EXPECT_EQ(Track2(), airborne);
            EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 399);
        }
    }
}

// On the ground within half a metre of an edge line the stumble ends in the
// edge stumble instead: the catch action started on the hero, no track change.
TEST_F(HeroShortTracks, theStumbleEndsInTheEdgeStumbleBesideAnEdgeLine) {
    EventLine(0x2, {-1.0f, 0.3f, 0.0f}, {1.0f, 0.3f, 0.0f}, {0.0f, -1.0f, 0.0f});
    AI_EvalFunc_ACTActionSet_C(hero, 388);
    SetActionFinished(true);
    COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
    row = {};
    row.pst_A = hero;
    row.st_Normal = {0.0f, 0.0f, 1.0f};
    row.ul_Flags = 64;
    Run(Vantor_trk_Stumble, 0x33000c23);
    AI_tdst_Function *stumble = Track2();
    Frame();
    World->l_NbReports = 0;
    EXPECT_EQ(Track2(), stumble) << "not back to movement";
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 73) << "the catch through its light transition";
    EXPECT_FLOAT_EQ(HV::mf_CatchTime(Vars()), AI_EvalFunc_TIMEGet_C());
}

// The step onto a beam or a balance line at the feet, along the sight (the
// stick pushed): a beam walk (15, 1501) or a balance walk (8, 1081) with the
// side action by the line's side; the stick released or a line across the
// sight: no step.
TEST_F(HeroShortTracks, aStepOntoABeamOrBalanceLineAlongTheSightStartsItsWalk) {
    BindFunction(0xbb000014, OtherTrack); // the orientation step
    const struct {
        const char *what;
        uint32_t flags;
        bool along;
        float stick;
        int32_t mode, state;
    } cases[] = {
        {"a beam along the sight", kBeamFlags, true, 1.0f, 15, 1501},
        {"a balance line along the sight", kBalanceFlags, true, 1.0f, 8, 1081},
        {"the stick released", kBeamFlags, true, 0.0f, 0, 0},
        {"a beam across the sight", kBeamFlags, false, 1.0f, 0, 0},
    };
    float x = 0.0f;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        x += 10.0f;
        PlaceHero({x, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        if (c.along)
            EventLine(c.flags, {x, 0.3f, 0.0f}, {x, 4.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
        else
            EventLine(c.flags, {x - 2.0f, 0.3f, 0.0f}, {x + 2.0f, 0.3f, 0.0f}, {0.0f, -1.0f, 0.0f});
        HV::f_StickAmount(Vars()) = c.stick;
        HV::i_BehaviourMode(Vars()) = 0;
        HV::i_BehaviourState(Vars()) = 0;
        Run(Vantor_trk_EnterBeamOrLedge, 0x057cc96f);
        Frame();
        EXPECT_EQ(HV::i_BehaviourMode(Vars()), c.mode);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), c.state);
    }
}

// The hand blend: free hands go from their start offsets to where they are
// by the blend, which grows by its rate (not placed once it is whole);
// gripping hands go to their grip vector's x and y at the height the vector
// gives above the hand's own, turned to face their wall.
TEST_F(HeroShortTracks, theHandsBlendFromTheirStartOffsetsToTheirPlacement) {
    PlaceHero({1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    const MATH_tdst_Vector handAt{1.5f, 2.0f, 1.0f}, start{-0.5f, 0.0f, 1.0f};
    auto put = [&](float blend, int32_t mode) {
        AI_EvalFunc_OBJPosSet_C(handA, &handAt);
        HV::v_HandAStartOffset(Vars()) = start;
        HV::f_HandBlend(Vars()) = blend;
        HV::f_HandBlendRate(Vars()) = 10.0f; // 0.2 a frame of 0.02 s
        HV::i_HandMode(Vars()) = mode;
        Run(Vantor_trk_HandBlend, 0x0a000434);
        Frame();
    };
    auto handPosition = [&] {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(handA, &p);
        return p;
    };
    // Free, from 0.3 to 0.5: the start offset (-0.5, 0, 1) half way to the current (0.5, 0, 1).
    put(0.3f, 0);
    EXPECT_NEAR(HV::f_HandBlend(Vars()), 0.5f, 1e-5f);
    EXPECT_NEAR(handPosition().x, 1.0f, 1e-4f);
    EXPECT_NEAR(HV::v_HandAOffsetNow(Vars()).x, 0.0f, 1e-4f);
    // Free and whole: not placed.
    put(1.0f, 0);
    EXPECT_NEAR(handPosition().x, handAt.x, 1e-5f);
    // Gripping and whole: the grip's x and y, its z above the hand's height over the hero's, less the hands' drop.
    HV::v_HandAOffset(Vars()) = {3.0f, 4.0f, 0.5f};
    HV::v_HandAWallNormal(Vars()) = {-1.0f, 0.0f, 0.0f};
    HV::f_HandsDisabled(Vars()) = 0.0f;
    put(1.0f, 1);
    EXPECT_NEAR(handPosition().x, 3.0f, 1e-4f);
    EXPECT_NEAR(handPosition().y, 4.0f, 1e-4f);
    EXPECT_NEAR(handPosition().z, 0.5f + 1.0f + 0.0716f, 1e-4f);
    MATH_tdst_Vector facing;
    AI_EvalFunc_OBJSightGet_C(handA, &facing);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f) << "facing the wall";
}

// The column snap: heights to multiples of 0.5 while the grab plays, the
// foot on the column's axis as the target offset, then the climb.
TEST_F(HeroShortTracks, theColumnSnapBringsTheHeightToHalfMetresWhileTheGrabPlays) {
    AI_tdst_Function *climb = BindFunction(0x057cc848, OtherTrack);
    OBJ_tdst_GameObject *column = NativeObject({});
    const MATH_tdst_Vector base{2.0f, 3.0f, 1.0f};
    AI_EvalFunc_OBJPosSet_C(column, &base);
    HV::mo_LinkObject(Vars()) = AIModel_Ref(column);
    RealStep = 0.1f; // 10 x frame time: the whole way in one frame
    const float between = AI_EvalFunc_MATHRoundTo_C(1.25f, 0.5f);
    EXPECT_TRUE(between == 1.0f || between == 1.5f);
    const struct {
        float height, snapped;
    } cases[] = {{1.3f, 1.5f}, {1.2f, 1.0f}, {0.1f, 0.0f}, {-0.3f, -0.5f}, {1.25f, between}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        PlaceHero({2.3f, 2.45f, 1.0f + c.height}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 284);
        SetActionFinished(false);
        Run(Vantor_bhv_ColumnSnap, 0);
        Frame();
        AI_Test_ExpectVec(VectorOps::PositionOf(hero), {2.3f, 2.45f, 1.0f + c.snapped}, "snapped");
        AI_Test_ExpectVec(HV::v_CameraHint(Vars()), {-0.3f, 0.55f, 0.0f}, "to the foot on the axis");
    }
    // The grab ends: at the column, 0.55 back from it, at the rounded reach.
    PlaceHero({2.0f, 2.45f, 2.2f}, {0.0f, 1.0f, 0.0f});
    SetActionFinished(true);
    Frame();
    AI_Test_ExpectVec(VectorOps::PositionOf(hero), {2.0f, 2.45f, 2.0f}, "1.2 above the base rounds to 1.0");
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), 311) << "the transition into 285 plays";
    EXPECT_EQ(Track2(), climb);
}

TEST_F(HeroShortTracks, theColumnSnapWithoutAColumnWaits) {
    HV::mo_LinkObject(Vars()) = 0;
    AI_EvalFunc_ACTActionSet_C(hero, 284);
    SetActionFinished(true);
    Run(Vantor_bhv_ColumnSnap, 0);
    AI_tdst_Function *snap = Track2();
    Frame();
    EXPECT_EQ(Track2(), snap);
    AI_Test_ExpectVec(VectorOps::PositionOf(hero), {0.0f, 0.0f, 0.0f}, "not moved");
}

// The run resumes by the signed stick angle: only one beyond +2.356155 turns.
TEST_F(HeroShortTracks, theRunResumesTurnedOnlyForAStickBackOnThePositiveSide) {
    const struct {
        float angle;
        int32_t transition;
        float sightY;
    } cases[] = {{-2.5f, 162, 1.0f}, {0.0f, 162, 1.0f}, {2.3561f, 162, 1.0f}, {2.3562f, 163, -1.0f}, {2.5f, 163, -1.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.angle);
        HV::mf_StickAngle(Vars()) = c.angle;
        HV::mi_MoveClass(Vars()) = HV::mi_PrevMoveClass(Vars()) = 7;
        HV::mf_SmoothedSpeed(Vars()) = 3.0f;
        AI_EvalFunc_ACTActionSet_C(hero, 300);
        SetActionFinished(false);
        Run(Vantor_bhv_ResumeRun, 0);
        AI_tdst_Function *resume = Track2();
        Frame();
        EXPECT_EQ(Track2(), resume) << "the action still plays";
        SetActionFinished(true);
        Frame();
        EXPECT_EQ(Track2(), movement);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(hero), c.transition);
        EXPECT_FLOAT_EQ(HV::mv_Sight(Vars()).y, c.sightY);
        EXPECT_EQ(HV::mi_MoveClass(Vars()), 2);
        EXPECT_EQ(HV::mi_PrevMoveClass(Vars()), 2);
        EXPECT_EQ(HV::mf_SmoothedSpeed(Vars()), 0.0f);
        EXPECT_EQ(HV::mi_BhvClass(Vars()), 3);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1031);
    }
}

// Free move: the camera's axes are the world's, so the stick reads as it is.
class HeroFreeMove : public HeroShortTracks {
  protected:
    void SetUp() override {
        HeroShortTracks::SetUp();
        INO_ButtonMask = {0, 0};
        AimCamera({0.0f, -1.0f, 0.0f});
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        // The main camera's key names an object that keeps its messages (view 0 still steers).
        cameraTold = NativeObject({});
        AIModel_BindKey(kCameraKey, AIModel_Ref(cameraTold));
        HV::b_FreeMoveEntered(Vars()) = 1;
        Run(Vantor_trk_FreeMove, 0xbb000021);
        freeMove = Track2();
    }
    void TearDown() override {
        INO_ButtonMask = {0, 0};
        HeroShortTracks::TearDown();
    }
    void Stick(const MATH_tdst_Vector &direction, float amount) {
        HV::v_Stick(Vars()) = direction;
        HV::f_StickAmount(Vars()) = amount;
    }
    static void Buttons(uint32_t current, uint32_t previous) { INO_ButtonMask = {current, previous}; }
    MATH_tdst_Vector HeroSpeed() const {
        MATH_tdst_Vector v;
        AI_EvalFunc_DYNSpeedGet_C(hero, &v);
        return v;
    }
    OBJ_tdst_GameObject *actorManager = nullptr, *cameraTold = nullptr;
    AI_tdst_Function *freeMove = nullptr;
};

TEST_F(HeroFreeMove, theStickFliesTheHeroFasterWithButtonsFiveAndSeven) {
    const struct {
        float amount;
        uint32_t buttons;
        float speed;
    } cases[] = {{1.0f, 0, 5.0f},           {0.625f, 0, 2.5f},         {0.25f, 0, 0.0f},
                 {1.0f, 1u << 5, 15.0f},    {1.0f, 1u << 7, 50.0f},    {1.0f, (1u << 5) | (1u << 7), 150.0f}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " buttons " << c.buttons);
        Stick({1.0f, 0.0f, 0.0f}, c.amount);
        Buttons(c.buttons, c.buttons);
        Frame();
        const MATH_tdst_Vector v = HeroSpeed();
        EXPECT_NEAR(v.x, c.speed, 1e-3f);
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
        EXPECT_EQ(Track2(), freeMove) << "free move goes on";
        MATH_tdst_Vector sight;
        AI_EvalFunc_OBJSightGet_C(hero, &sight);
        if (c.speed > 0.0f) {
            EXPECT_NEAR(sight.x, 1.0f, 1e-4f) << "the hero faces his flight";
        }
    }
}

TEST_F(HeroFreeMove, buttonTenLeavesOnlyAfterTheFirstFrame) {
    Buttons(1u << 10, 0);
    Frame();
    EXPECT_EQ(Track2(), freeMove) << "the press in the entry frame is ignored";
    EXPECT_EQ(HV::b_FreeMoveEntered(Vars()), 0);
    Buttons(1u << 10, 1u << 10);
    Frame();
    EXPECT_EQ(Track2(), freeMove) << "a held button is no press";
    const int32_t messages = AI_EvalFunc_MSGCount_C(cameraTold);
    Buttons(1u << 10, 0);
    Frame();
    EXPECT_EQ(Track2(), movement);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1031);
    EXPECT_EQ(HV::i_MoveItem(Vars()), -2);
    EXPECT_EQ(HV::i_LandingMove(Vars()), 0);
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(cameraTold), messages + 1);
    const AI_tdst_Message told = *AI_EvalFunc_MSGGetLast_C(cameraTold);
    EXPECT_EQ(told.i_Id, 114);
    EXPECT_EQ(told.i_Int1, 1);
    EXPECT_EQ(told.st_Sender.ul_Word, AIModel_Ref(cameraTold)) << "the camera as its own sender";
    EXPECT_EQ(told.st_Second.ul_Word, AIModel_Ref(hero));
    EXPECT_EQ(SlotsActor_Manager::mi_ActiveCount(AI_InstanceOf(actorManager), 0), 1) << "listed among the active actors";
    EXPECT_EQ(SlotsActor_Manager::mo_ActiveActors(AI_InstanceOf(actorManager), 0, 0), AIModel_Ref(hero));
    const MATH_tdst_Vector v = HeroSpeed();
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST_F(HeroShortTracks, theProbeDisplayTracesFourPointsOnlyWhileDebugDrawing) {
    HV::f_ProbeDist1(Vars()) = 1.0f;
    HV::f_ProbeDist2(Vars()) = 2.0f;
    HV::f_ProbeDist3(Vars()) = 3.0f;
    HV::f_ProbeDist4(Vars()) = 4.5f;
    Run(Vantor_trk_ProbeDisplay, 0xbb000023);
    AI_tdst_Function *display = Track2();
    const MATH_tdst_Vector at = VectorOps::PositionOf(hero);
    uint32_t traces = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount, traces) << "nothing drawn without the debug switch";
    HV::b_DebugDraw(Vars()) = 1;
    traces = AIModel_gul_TraceCount;
    Frame();
    EXPECT_EQ(AIModel_gul_TraceCount, traces + 4);
    EXPECT_STREQ(AIModel_LastTrace(),
                 "Vantor->trk_ProbeDisplay : probe (0.000, 4.500, 1.000) (0.000, 0.000, -1.200)");
    EXPECT_EQ(Track2(), display);
    EXPECT_EQ(VectorOps::PositionOf(hero).y, at.y) << "the display changes nothing";
}

} // namespace hero_short_tracks_test
