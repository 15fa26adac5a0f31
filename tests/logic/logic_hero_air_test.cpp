// The hero in the air: the take-off's turn, launch and rapid-jump count, and
// the airborne track's landing by the fall height (one table), wall kicks and
// the fall out of the world. The floor is at 0; a landing frame has the hero
// on it with a ground report and the fall's start height set to the drop.
#include <cmath>

#include "GlobalLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIseamcalls.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/hero/VantorAir.h"
#include "logic/hero/VantorRows.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"

namespace hero_air_test {

using HV = SlotsVantor;
using Q = SlotsLevelEvent_320031F3;

constexpr uint32_t kAirborneKey = 0xbb000016, kTakeOffKey = 0xbb000028, kMoveKey = 0xbb000013,
                   kOrientKey = 0xbb000014;

int OtherTrack() { return AIModel_C_TrackDone; }

class HeroAir : public HeroTestWorld {
  protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.02f;
        GameTime = 10.0f; // every button's last press (at 0) long past
        WidenActionKit(640);
        for (int action = 0; action < 640; ++action) SetItemWord(action, 0);
        airborne = BindFunction(kAirborneKey, Vantor_trk_Airborne);
        takeOff = BindFunction(kTakeOffKey, Vantor_trk_TakeOff);
        movement = BindFunction(kMoveKey, OtherTrack);
        orient = BindFunction(kOrientKey, OtherTrack);
        feedback = ModelObject<Q>(AIModel_C_Key_FeedbackRelay);
        Floor();
        AIModel_ResetStubs();
    }
    void Run(AI_tdst_Function *track) {
        Vars()->apst_TrackFunction[2] = track;
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // The hero in the fall action at the height, state 1042, the fall started at start.
    void Falling(float height, float start, int32_t action = 59) {
        PlaceHero({0.0f, 0.0f, height}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, action);
        HV::i_CurrentAction(Vars()) = action;
        HV::i_BehaviourMode(Vars()) = 4;
        HV::i_BehaviourState(Vars()) = 1042;
        HV::b_FallStarted(Vars()) = 1;
        HV::f_FallStartZ(Vars()) = start;
        HV::f_LandingTime(Vars()) = 0.0f;
        Run(airborne);
    }
    void GroundContact() {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, 0.0f, 1.0f};
        row.ul_Flags = 64;
    }
    void Steer(float angle, float amount) {
        HV::f_StickAngle(Vars()) = angle;
        HV::f_StickAmount(Vars()) = amount;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    MATH_tdst_Vector Sight() const {
        MATH_tdst_Vector s;
        AI_EvalFunc_OBJSightGet_C(hero, &s);
        return s;
    }
    AIModel_tdst_Stub &Stub(const char *name) const { return *AIModel_FindStub(name); }

    AI_tdst_Function *airborne = nullptr, *takeOff = nullptr, *movement = nullptr, *orient = nullptr;
    OBJ_tdst_GameObject *feedback = nullptr;
};

TEST_F(HeroAir, aZeroSightLaunchesAtTheFirstPassStraightIntoTheAirborneTrack) {
    PlaceHero({1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    HV::v_TargetSight(Vars()) = {0.0f, 0.0f, 0.0f};
    HV::i_BehaviourState(Vars()) = 1041;
    Run(takeOff);
    Frame();
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042);
    EXPECT_EQ(HV::i_BehaviourMode(Vars()), 4);
    EXPECT_EQ(Track2(), airborne);
    EXPECT_FLOAT_EQ(HV::v_BehaviourStartPos(Vars()).y, 2.0f);
    EXPECT_FLOAT_EQ(Sight().y, 1.0f) << "no turn";
}

TEST_F(HeroAir, theSixthQuickTakeOffTellsTheGlobalActorOnceAndRestartsTheCount) {
    OBJ_tdst_GameObject *actor = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(actor, 1);
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    for (int jump = 1; jump <= 6; ++jump) {
        SCOPED_TRACE(testing::Message() << "take-off " << jump);
        Run(takeOff);
        Frame();
        ASSERT_EQ(Track2(), airborne);
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(actor), jump == 6 ? 1 : 0);
        EXPECT_EQ(HV::i_RapidTakeOffs(Vars()), jump == 6 ? 0 : jump - 1);
        GameTime += 1.9f;
    }
    ASSERT_EQ(AI_EvalFunc_MSGCount_C(actor), 1);
    EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(actor)->i_Int1, 333);
    GameTime += 0.2f; // 2.1 s since the last one
    Run(takeOff);
    Frame();
    EXPECT_EQ(HV::i_RapidTakeOffs(Vars()), 0);
    AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
}

TEST_F(HeroAir, aPendingTransitionHoldsTheLaunchWhileTheTurnEndsAfterTheBlendTime) {
    PlaceHero({0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    HV::v_BlendStartSight(Vars()) = {1.0f, 0.0f, 0.0f};
    HV::v_TargetSight(Vars()) = {0.0f, 1.0f, 0.0f};
    HV::f_BlendStartTime(Vars()) = GameTime;
    HV::af_OrientTime(Vars(), 0) = 0.1f;
    HV::i_BehaviourState(Vars()) = 1041;
    ANI_tdst_Anim *anim = ANI_ObjectAnim(hero);
    anim->st_Pending.uw_Action = 3;
    Run(takeOff);
    for (int frame = 1; frame <= 15; ++frame) { // 0.3 s of pending transition
        Frame();
        ASSERT_EQ(Track2(), takeOff);
        if (GameTime - 10.0f >= 0.1f - 1e-4f) {
            EXPECT_NEAR(Sight().y, 1.0f, 1e-4f) << "frame " << frame;
            EXPECT_NEAR(Sight().x, 0.0f, 1e-4f) << "frame " << frame;
        } else {
            EXPECT_GT(Sight().x, 0.01f) << "still turning at frame " << frame;
        }
    }
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1041);
    anim->st_Pending.uw_Action = ACT_C_NoAction;
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042);
    EXPECT_TRUE(HV::v_TargetSight(Vars()).x == 0.0f && HV::v_TargetSight(Vars()).y == 0.0f);
}

// Both airborne rows over one table; the table's second row dies through
// action 426 (its transition 400 plays) without the death entry's own action
// when a landing item follows, and keeps the speed.
TEST_F(HeroAir, theLandingIsChosenByTheFallHeight) {
    const struct {
        const char *what;
        float drop;
        bool controlled, stickForward;
        int32_t health;
        int32_t deathAction; // -1: no death entry
        int32_t action; // -1: back to movement, its action by the stick
        int32_t healthAfter;
        float pulse; // the last pulse's strength
        bool still;  // the airborne track stops the speed
    } cases[] = {
        {"a drop of 9", 9.0f, true, true, 100, 62, 62, 0, 180.0f, true},
        {"a drop of 9 uncontrolled", 9.0f, false, true, 100, 63, 63, 0, 180.0f, true},
        {"exactly 8.75", 8.75f, true, false, 100, -1, 61, 90, 140.0f, false},
        {"8.76", 8.76f, true, false, 100, 62, 62, 0, 180.0f, true},
        {"7 with the stick ahead", 7.0f, true, true, 100, -1, 60, 100, 140.0f, false},
        {"7 with the stick aside", 7.0f, true, false, 100, -1, 61, 90, 140.0f, false},
        {"7 at 10 hit points", 7.0f, true, false, 10, 62, 62, 0, 180.0f, false},
        {"exactly 6.25", 6.25f, true, false, 100, -1, -1, 100, 140.0f, false},
    };
    AI_tdst_Function *alt = BindFunction(Vantor_RowKey(382), Vantor_bhv_AirborneAlt);
    for (AI_tdst_Function *row : {airborne, alt}) {
        const bool second = row == alt;
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (second ? " (row 382)" : " (row 363)"));
            AIModel_ResetStubs();
            Q::mi_QueueCount(AI_InstanceOf(feedback)) = 0;
            Falling(0.0f, c.drop);
            Run(row);
            HV::i_Health(Vars()) = c.health;
            Steer(c.stickForward ? 0.9f : 1.2f, 1.0f);
            SetNextItemWord(59, c.controlled ? 0 : 4096);
            const MATH_tdst_Vector moving{0.0f, 0.0f, -3.0f};
            AI_EvalFunc_DYNSpeedSet_C(hero, &moving);
            GroundContact();
            Frame();
            const bool throughItem = second && c.deathAction == 63;
            if (c.deathAction < 0) {
                EXPECT_NE(HV::mi_BhvClass(Vars()), 21);
            } else {
                ASSERT_EQ(HV::mi_BhvClass(Vars()), 21) << "the death state";
                EXPECT_EQ(HV::mi_BhvId(Vars()), 2102);
                EXPECT_EQ(HV::i_Var3608(Vars()), 1);
                EXPECT_EQ(HV::i_DeathLieAction(Vars()), c.deathAction == 63 ? 429 : 64);
                EXPECT_EQ(HV::i_DeathEndAction(Vars()), c.deathAction == 63 ? 430 : 65);
            }
            if (c.action < 0) {
                EXPECT_EQ(Track2(), movement);
                EXPECT_NE(Action(), 60);
                EXPECT_NE(Action(), 61);
            } else {
                EXPECT_EQ(Action(), throughItem ? 400 : c.action);
            }
            EXPECT_EQ(HV::i_Health(Vars()), c.healthAfter);
            const int32_t pulses = Q::mi_QueueCount(AI_InstanceOf(feedback));
            ASSERT_GE(pulses, 1);
            EXPECT_FLOAT_EQ(Q::af_QueueFirst(AI_InstanceOf(feedback), pulses - 1), c.pulse);
            MATH_tdst_Vector speed;
            AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
            EXPECT_EQ(speed.z == 0.0f, c.still && !second);
            World->l_NbReports = 0;
        }
    }
}

TEST_F(HeroAir, aRollOrHardLandingGoesBackToMovementKeepingTheLandingMove) {
    for (bool roll : {true, false}) {
        SCOPED_TRACE(roll ? "roll" : "hard landing");
        Falling(0.0f, 7.0f);
        Steer(roll ? 0.0f : 2.0f, 1.0f);
        GroundContact();
        Frame();
        EXPECT_EQ(Action(), roll ? 60 : 61);
        EXPECT_EQ(HV::i_LandingMove(Vars()), -2);
        EXPECT_EQ(Track2(), movement);
        World->l_NbReports = 0;
    }
}

TEST_F(HeroAir, anOrdinaryLandingMovesOnByTheLandingActionAndTheStick) {
    const struct {
        int32_t action;
        float stick2;
        int32_t move;
    } cases[] = {{86, 0.0f, 0}, {59, 0.0f, -1}, {59, 2.2f, 0}, {59, 2.1f, -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << ", second stick " << c.stick2);
        Falling(0.0f, 2.0f, c.action);
        Steer(0.0f, 1.0f); // the stick fully pushed: by the stick the hero runs
        HV::f_Stick2Angle(Vars()) = c.stick2;
        GroundContact();
        Frame();
        EXPECT_EQ(Track2(), movement);
        if (c.move == 0)
            EXPECT_EQ(HV::i_LandingMove(Vars()), 0);
        else
            EXPECT_NE(HV::i_LandingMove(Vars()), 0) << "the movement by the stick";
        World->l_NbReports = 0;
    }
}

TEST_F(HeroAir, wallKicksAlternateSidesAndTurnTheHeroAway) {
    SetItemFlags(218, 64); // the wall contact may be kicked off at once
    SetItemFlags(217, 64);
    HV::b_WallKickSide(Vars()) = 0;
    for (int32_t expected : {215, 216, 215}) {
        SCOPED_TRACE(expected);
        PlaceHero({0.0f, 0.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, HV::b_WallKickSide(Vars()) ? 217 : 218);
        HV::i_BehaviourState(Vars()) = 1043;
        Run(airborne);
        Frame();
        EXPECT_EQ(Action(), expected);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042);
        EXPECT_NEAR(Sight().y, -1.0f, 1e-4f);
        MATH_tdst_Vector at;
        AI_EvalFunc_OBJPosGet_C(hero, &at);
        EXPECT_NEAR(at.y, -0.02f, 1e-3f) << "moved off the wall";
    }
}

TEST_F(HeroAir, belowTheWorldOnlyTheRestartRuns) {
    Falling(-200.5f, 0.0f);
    GroundContact();
    const uint32_t effects = AI_gul_EffectCallCount;
    Frame();
    EXPECT_GT(AI_gul_EffectCallCount, effects) << "the restart's fade";
    EXPECT_EQ(Action(), 59) << "no landing";
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Q::mi_QueueCount(AI_InstanceOf(feedback)), 0);
    World->l_NbReports = 0;
}

} // namespace hero_air_test
