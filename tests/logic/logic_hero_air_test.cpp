// The hero in the air: the take-off's turn, launch and rapid-jump count, and
// the airborne track's landing by the fall height (one table), wall kicks and
// the fall out of the world. The floor is at 0; a landing frame has the hero
// on it with a ground report and the fall's start height set to the drop.
#include <cmath>

#include "GlobalLayout.h"
#include "LevelEvent_320031F3Layout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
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
#include "support/world_effects.h"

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

// The wall contact (state 1043) without a kick: the slide's drop by the side,
// the reach-out's contact back into the fall, a ground report under the
// reach-out's contact, a held action, and any other action back in the air.
TEST_F(HeroAir, theWallContactDropsSlidesFallsOrWaitsByItsAction) {
    struct Case {
        const char *name;
        int32_t action, side;
        bool ground, held;
        int32_t action_after, state_after;
    };
    const Case cases[] = {
        {"the slide on side 0 drops with 220", 218, 0, false, false, 220, 1043},
        {"the slide on side 1 drops with 221", 217, 1, false, false, 221, 1043},
        {"the reach-out's contact falls", 223, 0, false, false, 59, 1042},
        {"the reach-out's contact on the ground", 223, 0, true, false, 223, 1042},
        {"an unfinished held action waits", 218, 0, false, true, 218, 1043},
        {"another action is back in the air", 100, 0, false, false, 100, 1042},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetItemFlags(c.action, c.held ? 1 : 0);
        PlaceHero({0.0f, 0.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, c.action);
        SetActionFinished(false);
        HV::i_CurrentAction(Vars()) = c.action;
        HV::b_WallKickSide(Vars()) = c.side;
        HV::i_BehaviourState(Vars()) = 1043;
        if (c.ground) GroundContact();
        Run(airborne);
        Frame();
        EXPECT_EQ(Action(), c.action_after);
        EXPECT_EQ(HV::i_BehaviourState(Vars()), c.state_after);
        EXPECT_EQ(HV::b_WallKickSide(Vars()), c.side) << "no kick";
        World->l_NbReports = 0;
        SetItemFlags(c.action, 0);
    }
}

// A hero stuck in a fall action against a wall for over 20 frames, half a
// second after his last catch, hops off at 10 m/s up and 3 along the ground;
// within that half second the count restarts instead.
TEST_F(HeroAir, aHeroStuckInAFallHopsOffOnlyHalfASecondAfterHisLastCatch) {
    for (const bool late : {true, false}) {
        SCOPED_TRACE(late ? "late" : "just caught");
        Falling(3.0f, 3.5f);
        HV::b_FallStarted(Vars()) = 0; // still rising: no landing
        HV::f_LandingTime(Vars()) = GameTime - (late ? 0.6f : 0.3f);
        HV::i_StuckFrames(Vars()) = 21;
        const MATH_tdst_Vector still{0.0f, 0.0f, 0.0f};
        AI_EvalFunc_DYNSpeedSet_C(hero, &still);
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, -1.0f, 0.0f};
        row.ul_Flags = 128;
        Frame();
        MATH_tdst_Vector speed;
        AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
        if (late) {
            EXPECT_FLOAT_EQ(speed.z, 10.0f) << "the hop";
            EXPECT_NEAR(std::hypot(speed.x, speed.y), 3.0f, 1e-4f);
        } else {
            EXPECT_EQ(HV::i_StuckFrames(Vars()), 0) << "the count restarts";
            EXPECT_FLOAT_EQ(speed.z, 0.0f) << "no hop";
        }
        World->l_NbReports = 0;
    }
}

// The air attack's follow-ups: in action 479 between its frames 3 and 10, a
// press of button 2 at most 0.2 s old gives 481, of button 3 (with the second
// attack unlocked) 482; too early, too late, too old or locked: no follow-up.
TEST_F(HeroAir, theAirAttackFollowsUpOnAFreshPressWithinItsWindow) {
    struct Case {
        const char *name;
        float frame;
        int32_t button;
        float age;
        int32_t unlocked, expected;
    };
    const Case cases[] = {
        {"button 2 in the window", 5.0f, 2, 0.1f, 0, 481},
        {"button 3 unlocked", 5.0f, 3, 0.1f, 1, 482},
        {"button 3 locked", 5.0f, 3, 0.1f, 0, 479},
        {"a stale press", 5.0f, 2, 0.3f, 0, 479},
        {"before frame 3", 2.0f, 2, 0.1f, 0, 479},
        {"after frame 10", 11.0f, 2, 0.1f, 0, 479},
    };
    SetItemLength(479, 1.0f);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PlaceHero({0.0f, 0.0f, 3.0f}, {0.0f, 1.0f, 0.0f});
        AI_EvalFunc_ACTActionSet_C(hero, 479);
        HV::i_CurrentAction(Vars()) = 479;
        HV::i_BehaviourState(Vars()) = 1042;
        HV::b_FallStarted(Vars()) = 0;
        HV::b_SecondAttackUnlocked(Vars()) = c.unlocked;
        for (int button : {2, 3}) SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), c.button, 0) = GameTime + RealStep - c.age;
        AI_EvalFunc_ANIPlayerFrameSet_C(hero, 0, c.frame, 0);
        Run(airborne);
        Frame();
        EXPECT_EQ(Action(), c.expected);
    }
}

// In the air the sight turns from where the blend started to the target
// sight over 0.2 s, then the target is forgotten.
TEST_F(HeroAir, theSightBlendsToTheTargetOverAFifthOfASecond) {
    Falling(3.0f, 3.5f);
    HV::b_FallStarted(Vars()) = 0;
    HV::v_BlendStartSight(Vars()) = {0.0f, 1.0f, 0.0f};
    HV::v_TargetSight(Vars()) = {1.0f, 0.0f, 0.0f};
    HV::f_BlendStartTime(Vars()) = GameTime + RealStep - 0.1f;
    Frame();
    EXPECT_NEAR(std::atan2(Sight().x, Sight().y), 0.785398f, 0.02f) << "half way after 0.1 s";
    EXPECT_FALSE(AI_EvalFunc_MATHVecIsNull_C(&HV::v_TargetSight(Vars()))) << "still blending";
    Frame();
    Frame();
    Frame();
    Frame();
    Frame();
    EXPECT_NEAR(Sight().x, 1.0f, 1e-4f) << "the target sight";
    EXPECT_TRUE(AI_EvalFunc_MATHVecIsNull_C(&HV::v_TargetSight(Vars()))) << "forgotten at the end";
}

// A landing from the hang's seventh action onto a balance line stays on the
// line (the beam's state 1081, no landing by the drop); the same action
// landing beside the line, or another action on it, lands by the drop.
TEST_F(HeroAir, aLandingFromTheHangsSeventhActionOnABalanceLineStaysOnIt) {
    constexpr int32_t kSeventh = 130;
    HV::i_HangAction7(Vars()) = kSeventh;
    EventLine(0xa, {0.0f, -2.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    struct Case {
        const char *name;
        float x;
        int32_t action;
        bool onBeam;
    };
    const Case cases[] = {
        {"the seventh action on the line", 0.0f, kSeventh, true},
        {"the seventh action beside it", 1.0f, kSeventh, false},
        {"the fall on the line", 0.0f, 59, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Falling(0.0f, 1.0f, c.action);
        PlaceHero({c.x, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        HV::i_LandingMove(Vars()) = 2;
        GroundContact();
        Frame();
        if (c.onBeam) {
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1081);
            EXPECT_EQ(HV::i_BehaviourMode(Vars()), 8);
        } else {
            EXPECT_NE(HV::i_BehaviourState(Vars()), 1081);
            EXPECT_EQ(Track2(), movement) << "an ordinary landing";
        }
        World->l_NbReports = 0;
    }
}

// Early in a fall (or after a short one), touching a grab surface beside a
// column takes the column at once, the sword going to its sheath position;
// after a drop of 7 or more the hero falls on.
TEST_F(HeroAir, touchingAGrabSurfaceEarlyInAFallTakesTheColumnBesideIt) {
    BindFunction(0xbb000014, OtherTrack); // the orientation step
    BindFunction(0x057cc848, OtherTrack); // the column track
    Upright(0x10, {0.0f, 0.6f, 0.0f}, 8.0f);
    COL_tdst_Material grab{};
    grab.ul_Flags = 8;
    for (const float drop : {1.0f, 7.0f}) {
        SCOPED_TRACE(drop);
        Falling(3.0f, 3.0f + drop);
        HV::mf_HurtFallTime(Vars()) = 0.0f;
        HV::mi_BhvClass(Vars()) = 4;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.st_Normal = {0.0f, -1.0f, 0.0f};
        row.pst_Material = &grab;
        row.ul_Flags = 0xc0; // the touch the grab looks for: ground and wall at once
        Frame();
        if (drop < 7.0f) {
            EXPECT_EQ(HV::mi_BhvClass(Vars()), 9) << "on the column";
            EXPECT_NE(Track2(), airborne);
        } else {
            EXPECT_EQ(Track2(), airborne) << "falls on";
            EXPECT_EQ(HV::i_BehaviourState(Vars()), 1042);
        }
        World->l_NbReports = 0;
    }
}

TEST_F(HeroAir, belowTheWorldOnlyTheRestartRuns) {
    Falling(-200.5f, 0.0f);
    GroundContact();
    ASSERT_EQ(RestartFade(), nullptr);
    Frame();
    EXPECT_NE(RestartFade(), nullptr) << "the restart's fade";
    EXPECT_EQ(Action(), 59) << "no landing";
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Q::mi_QueueCount(AI_InstanceOf(feedback)), 0);
    World->l_NbReports = 0;
}

} // namespace hero_air_test
