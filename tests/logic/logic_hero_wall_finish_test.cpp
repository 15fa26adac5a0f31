// The wall attack's rest, run as the hero's track 2: the wall and the
// ground met in one frame, the ending the presses choose after the
// push-off, the leap's rise and its weight by the enemy's distance, and the
// hand-overs to the walling attack and to the air.
#include <gtest/gtest.h>

#include <cmath>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorWallFinish.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "sdk/INOut/INOjoystick.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"

namespace hero_wall_finish_test {

using HV = SlotsVantor;

// The walling key is the one the vault tests bind to the enemy vault's track. Here it holds an
// idle function, so a hand-over to it shows as a pointer and goes no further.
constexpr uint32_t kSoldierKey = 0x320007af, kAirborneKey = 0xbb000016, kWallingKey = 0x33000166;

// Ends at once and changes nothing, so whatever the wall attack left behind at a hand-over can be
// checked.
int OtherTrack() { return AIModel_C_TrackDone; }

class HeroWallFinish : public HeroTestWorld {
protected:
    // The hero hangs 2.0 up with no floor under him, so the heights in the tests come from the
    // track and not from a landing. No enemy is made here; the tests that want one add it through
    // Enemy().
    void SetUp() override {
        HeroTestWorld::SetUp();
        RealStep = 0.1f;
        GameTime = 40.0f;
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        soldier = WordModel(SoldierBlockBytes());
        BindModel(kSoldierKey, soldier);
        airborne = BindFunction(kAirborneKey, OtherTrack);
        walling = BindFunction(kWallingKey, OtherTrack);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        HV::mb_ControlsEnabled(Vars()) = 1;
        HV::mi_PadIndex(Vars()) = 0;
        HV::mi_BhvClass(Vars()) = 22;
        // The push-off's action depends on this quarter: with 1, the wall contact during 513 leads
        // to 517.
        HV::mi_WallAttackQuarter(Vars()) = 1;
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The button mask is a global of the input layer and not part of the test world, so it is
        // put back by hand.
        INO_ButtonMask = {0x0, 0x0};
        World->l_NbReports = 0;
        HeroTestWorld::TearDown();
    }
    // Starts the wall attack's rest in the given state: 2201 waits for the wall, 2202 is the
    // push-off, 2203 the leap and 2204 the air blow. The track is run by the next Frame().
    void Run(int32_t state) {
        HV::mi_BhvId(Vars()) = state;
        Vars()->apst_TrackFunction[2] = BindFunction(Vantor_RowKey(412), Vantor_bhv_WallAttackFinish);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    // Adds a contact to those already waiting. The first test relies on this to give the track a
    // wall (128) and the ground (64) in one frame.
    void Report(uint32_t kinds) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = hero;
        row.ul_Flags = kinds;
    }
    // The clock moves on by RealStep before the track looks at the press, so the step is added
    // here. With GameTime 40.0 and an age of 0.25 the press is stamped 39.85, and at 40.1 it is
    // 0.25 s old.
    void PressedAgo(int32_t button, float age) const {
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = GameTime + RealStep - age;
    }
    // The finished mark is set after the action, because it belongs to the action now playing.
    void Play(int32_t action, bool finished) {
        AI_EvalFunc_ACTActionSet_C(hero, action);
        HV::mi_CurrentAction(Vars()) = action;
        SetActionFinished(finished);
    }
    // The enemy must be entered with the actor manager for the leap to find him. A test that makes
    // several has to take each out again, or a later case would find the earlier one.
    OBJ_tdst_GameObject *Enemy(const MATH_tdst_Vector &at) {
        OBJ_tdst_GameObject *o = SolidActor(at, soldier, 0);
        SetSoldierCombatMode(o, 0);
        Actor_Manager_AddActor(actorManager, 1, o);
        return o;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    float Height() const {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(hero, &p);
        return p.z;
    }

    OBJ_tdst_GameObject *actorManager = nullptr;
    AI_tdst_Model *soldier = nullptr;
    AI_tdst_Function *airborne = nullptr, *walling = nullptr;
};

// The wall alone moves the hero to 2202 and the push-off. With the ground met in the same frame,
// the ground's hand-over is what stands at the end: the air track and action 59.
TEST_F(HeroWallFinish, theWallAndTheGroundInOneFrameBothAct) {
    Play(513, false);
    Run(2201);
    Report(128);
    Frame();
    EXPECT_EQ(HV::mi_BhvId(Vars()), 2202);
    EXPECT_EQ(Action(), 517) << "the quarter's push-off";

    // Drops the first half's contact, so the two rows that follow are the frame's only ones.
    World->l_NbReports = 0;
    Play(513, false);
    Run(2201);
    Report(128);
    Report(64);
    Frame();
    EXPECT_EQ(Track2(), airborne) << "the ground hands the hero to the air";
    EXPECT_EQ(Action(), 59);
}

TEST_F(HeroWallFinish, afterThePushOffThePressesChooseTheEnding) {
    struct Case {
        const char *what;
        float age2, age3; // < 0: not pressed
        int32_t second, seen;
        int32_t action, state;
        bool air;
    } cases[] = {
        {"button 2 within 0.3 s", 0.25f, -1.0f, 0, 1, 523, 2204, false},
        {"button 2 too long ago, button 0 seen: the leap", 0.35f, -1.0f, 0, 1, 521, 2203, false},
        {"button 3 with the second weapon", -1.0f, 0.1f, 1, 0, 524, 2204, false},
        {"button 3 without the second weapon: the drop", -1.0f, 0.1f, 0, 0, 520, 0, true},
        {"nothing: the drop", -1.0f, -1.0f, 0, 0, 520, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        // The case before may have left a press; at 0.0 it lies 40 s back and is far too old to
        // count.
        for (int32_t button : {2, 3}) SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = 0.0f;
        if (c.age2 >= 0.0f) PressedAgo(2, c.age2);
        if (c.age3 >= 0.0f) PressedAgo(3, c.age3);
        HV::mb_SecondWeapon(Vars()) = c.second;
        HV::mb_AttackButtonSeen(Vars()) = c.seen;
        Play(517, true);
        Run(2202);
        Frame();
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(Track2() == airborne, c.air);
        // A state of 0 in the table means that the hero has gone to the air track, where this
        // track's state is not checked.
        if (c.state) {
            EXPECT_EQ(HV::mi_BhvId(Vars()), c.state);
        }
    }
}

// The weight grows with the distance across: 0 at 1.5, 0.5 at 3.47 and 1 at 5.9. The height to
// climb is the enemy's height plus 0.5 less the hero's: for an enemy at 1.0 and the hero at 2.0 it
// is 1.0 + 0.5 - 2.0 = -0.5. Without an enemy to aim at, the weight stays 0.5, the height 0 and
// the target empty; an enemy of kind 3 counts as none.
TEST_F(HeroWallFinish, theLeapsWeightAndHeightFollowTheEnemy) {
    struct Case {
        const char *what;
        bool enemy;
        MATH_tdst_Vector at;
        int32_t kind;
        float weight, height;
        bool target;
    } cases[] = {
        {"an enemy 3.47 across, 1.0 below", true, {0.0f, 3.47f, 1.0f}, 0, 0.5f, -0.5f, true},
        {"an enemy 1.5 across", true, {0.0f, 1.5f, 2.0f}, 0, 0.0f, 0.5f, true},
        {"an enemy 6 across", true, {0.0f, 5.9f, 2.0f}, 0, 1.0f, 0.5f, true},
        {"an enemy of kind 3", true, {0.0f, 3.0f, 2.0f}, 3, 0.5f, 0.0f, false},
        {"no enemy within 6", false, {}, 0, 0.5f, 0.0f, false},
    };
    // The weight is read from channel 1 of the hero's animation, so the channels have to be there
    // before the first leap.
    EightChannels();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        OBJ_tdst_GameObject *enemy = c.enemy ? Enemy(c.at) : nullptr;
        if (enemy) SlotsVellMan::mi_DefenceState(AI_InstanceOf(enemy)) = c.kind;
        HV::mb_AttackButtonSeen(Vars()) = 1;
        // A queued press must not outlive the start of the leap; the check below finds the entry
        // emptied to -1.
        HV::mt_QueuedButtons(Vars(), 0) = 2;
        Play(517, true);
        Run(2202);
        Frame();
        EXPECT_EQ(Action(), 521);
        EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(hero, 1), c.weight, 1e-4f);
        EXPECT_NEAR(HV::mf_WallLeapHeight(Vars()), c.height, 1e-4f);
        EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), c.target ? enemy : nullptr);
        EXPECT_EQ(HV::mt_QueuedButtons(Vars(), 0), -1);
        if (enemy) {
            // Taken out of the manager and put far below, this enemy can no longer be chosen in
            // the cases that follow, the last of which needs an empty field.
            Actor_Manager_RemoveActor(actorManager, 1, enemy);
            const MATH_tdst_Vector away{0.0f, 0.0f, -100.0f};
            AI_EvalFunc_OBJPosSet_C(enemy, &away);
        }
    }
}

// At 3 per second a frame of 0.1 s moves the hero by 0.3, and the last step is cut to what is
// left. For a height of 1.0 he makes 0.3 three times and then 0.1, ending at 3.0; for -0.5 he
// sinks 0.3 and then 0.2, and stays at 1.5.
TEST_F(HeroWallFinish, theLeapRisesOrSinksAtThreePerSecondThenHolds) {
    const struct {
        float wanted;
        float heights[4]; // after each frame of 0.1 s, from 2.0
    } cases[] = {{1.0f, {2.3f, 2.6f, 2.9f, 3.0f}}, {-0.5f, {1.7f, 1.5f, 1.5f, 1.5f}}, {0.0f, {2.0f, 2.0f, 2.0f, 2.0f}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.wanted);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        HV::mf_WallLeapHeight(Vars()) = c.wanted;
        // The track carries its progress here from frame to frame, so it has to start from zero
        // for each case.
        HV::mf_WallLeapDone(Vars()) = 0.0f;
        Play(521, false);
        Run(2203);
        for (float expected : c.heights) {
            Frame();
            EXPECT_NEAR(Height(), expected, 1e-4f);
        }
    }
}

// The finished leap passes to the walling attack's track in class 16, state 1603 with action 522,
// the same state and action from which the vault's coming down chains its air attacks. The quarter
// is cleared on the way. The second half puts the blow's frame on both sides of 6 to find where
// the fall begins.
TEST_F(HeroWallFinish, theLeapLandsAsTheWallingAttacksBlowAndTheAirBlowFallsPastFrameSix) {
    HV::mi_WallAttackQuarter(Vars()) = 3;
    Play(521, true);
    Run(2203);
    Frame();
    EXPECT_EQ(Track2(), walling);
    EXPECT_EQ(Action(), 522);
    EXPECT_EQ(HV::mi_BhvClass(Vars()), 16);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1603);
    EXPECT_EQ(HV::mi_WallAttackQuarter(Vars()), 0);

    for (float frame : {5.9f, 6.1f}) {
        SCOPED_TRACE(frame);
        PlaceHero({0.0f, 0.0f, 2.0f}, {0.0f, 1.0f, 0.0f});
        // The fall sets this mark, so it is cleared to show which of the two frames set it.
        HV::mb_FallStarted(Vars()) = 0;
        Play(523, false);
        AI_EvalFunc_ANIPlayerFrameSet_C(hero, 0, frame, 0);
        Run(2204);
        Frame();
        const bool falls = frame > 6.0f;
        EXPECT_EQ(Track2() == airborne, falls);
        EXPECT_EQ(HV::mb_FallStarted(Vars()), falls ? 1 : 0);
        EXPECT_EQ(Action(), 523) << "the blow plays on";
        if (falls) {
            // The fall remembers the height at which it began, here the 2.0 where the hero was
            // placed.
            EXPECT_FLOAT_EQ(HV::mf_FallStartHeight(Vars()), 2.0f);
        }
    }
}

} // namespace hero_wall_finish_test
