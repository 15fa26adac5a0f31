// The hero's combat input over soldier stand-ins listed with the actor
// manager: their combat state comes from the words of the soldier's block,
// their answer to an interaction from the soldier's stub rows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/collision/COLcob.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorCombat.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"

namespace {

using HV = SlotsVantor;

// Both values are rounded to six decimals, so turns built from them are compared with a tolerance
// of 1e-4 and not for equality.
constexpr float kPi = 3.141593f, kHalfPi = 1.570796f;
// Button indices, used in two ways: as the index of a press time in Press, and as a bit number in
// INO_ButtonMask, where kBlock gives 1 << 5 = 32.
constexpr int32_t kJump = 0, kSword = 2, kSecond = 3, kBlock = 5;

class HeroCombatInput : public HeroTestWorld {
protected:
    void SetUp() override {
        HeroTestWorld::SetUp();
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        soldier = WordModel(SoldierBlockBytes());
        BindModel(0x320007af, soldier);
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        // Well above zero, so that a press time of 0 counts as long past: 100 s old against the
        // window of 0.3 s set below.
        GameTime = 100.0f;
        HV::mi_PadIndex(Vars()) = 0;
        HV::mi_BhvClass(Vars()) = 10;
        HV::mi_BhvId(Vars()) = 1101;
        HV::mf_AttackPressWindow(Vars()) = 0.3f;
        // Entry 1 starts empty; the test with a companion puts its object there.
        AI_EvalFunc_AIGlobalSet_C(nullptr, 1);
        AIModel_ResetStubs();
    }
    void TearDown() override {
        // The mask and the report count live outside the fixture: the block test leaves a held bit
        // and Accepting can leave a row pointing at an enemy, so both are cleared here.
        INO_ButtonMask = {0x0, 0x0};
        World->l_NbReports = 0;
        HeroTestWorld::TearDown();
    }
    // A soldier stand-in at the angle (anticlockwise from the hero's sight +y)
    // and horizontal distance, solid where the actor manager's sight ray looks
    // for it (a unit ball 1.2 above its feet).
    OBJ_tdst_GameObject *Enemy(float angle, float distance) {
        OBJ_tdst_GameObject *o = NativeObject({}, soldier, OBJ_C_IdentityFlag_ColMap);
        // Lowest corner, then highest: the box around a ball of radius 1 centred at height 1.2,
        // hence 0.2 to 2.2 in z. It has to agree with the sphere added below.
        const float bv[6] = {-1.0f, -1.0f, 0.2f, 1.0f, 1.0f, 2.2f};
        std::memcpy(o->pst_BV, bv, sizeof bv);
        const MATH_tdst_Vector centre{0.0f, 0.0f, 1.2f};
        COL_CobAdd(o, COL_C_CobSphere, nullptr, nullptr, &centre);
        // The minus on the sine makes positive angles go to the hero's left: kHalfPi at 2 m gives
        // about (-2, 0, 0), and kPi gives about (0, -2, 0), behind him.
        const MATH_tdst_Vector at{-std::sin(angle) * distance, std::cos(angle) * distance, 0.0f};
        AI_EvalFunc_OBJPosSet_C(o, &at);
        AI_EvalFunc_OBJControlFlagsSetMask_C(o, 0x40000, 0);
        Actor_Manager_AddActor(actorManager, 1, o);
        SetSoldierCombatMode(o, 0);
        return o;
    }
    // Out of the manager's lists and out of the way of the sight rays.
    void Dismiss(OBJ_tdst_GameObject *enemy) const {
        // The object is not destroyed, only unlisted and moved 100 m down, so a loop that reuses
        // the world must call this before it places its next enemy.
        Actor_Manager_RemoveActor(actorManager, 1, enemy);
        const MATH_tdst_Vector away{0.0f, 0.0f, -100.0f};
        AI_EvalFunc_OBJPosSet_C(enemy, &away);
    }
    // Stamps only the press time; the held state is separate and a test that needs it sets
    // INO_ButtonMask. The stamp stays fresh until GameTime moves past the window or the test
    // writes 0 over it.
    void Press(int32_t button) const { SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), button, 0) = GameTime; }
    // The stick pushed towards the angle (anticlockwise from the sight).
    void Stick(float angle) const {
        // The slot holds the angle with the opposite sign to Enemy's: Stick(kHalfPi), towards an
        // enemy on the left, stores -1.570796. The expected attack turns use the slot's sign as
        // well.
        HV::mf_StickRawMagnitude(Vars()) = 1.0f;
        HV::mf_StickAngle(Vars()) = -angle;
    }
    // Whether the enemy takes what the hero asks of it, as the soldier's interaction handler answers: a strike
    // while it slows (its frozen status), a grab while it stands on the ground (one report of the world query).
    void Accepting(OBJ_tdst_GameObject *enemy, int32_t accepts) const {
        // Call it after SetSoldierCombatMode, because it reads the mode. In mode 256 the slowed
        // word is left as it is; otherwise the frozen cases, which pass 0 for accepts, would
        // overwrite it with 0.
        AI_tdst_Instance *v = AI_InstanceOf(enemy);
        SlotsVellMan::mi_SlowCount(v) = accepts;
        if (SlotsVellMan::mi_CombatModeBase(v) != 256) SlotsVellMan::mi_Slowed(v) = accepts;
        // Starting again from zero keeps at most one report, that of the latest enemy passed in.
        // With accepts at 0 the list stays empty.
        World->l_NbReports = 0;
        if (!accepts) return;
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        row = {};
        row.pst_A = enemy;
        row.ul_Flags = 64;
        row.l_Triangle = row.l_Element = -1;
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    int32_t Run(float stick = 0.0f, float targetAngle = 0.0f) {
        // Neither answer of the function is -1, so a result it failed to write cannot pass for 0
        // or 1.
        int32_t result = -1;
        Vantor_fn_bProcessCombatInput(hero, &result, stick, targetAngle);
        return result;
    }
    OBJ_tdst_GameObject *actorManager = nullptr;
    AI_tdst_Model *soldier = nullptr;
};

// The angle places the enemy and also aims the stick. Left is positive in the angle but negative
// in the expected turn, so kHalfPi leads to -kHalfPi. The grab row expects 9.0, the marker written
// before the call, which shows that a grab leaves the turn alone.
TEST_F(HeroCombatInput, aDirectedBlowFollowsTheTable) {
    struct Case {
        const char *what;
        int32_t button, bhvId, state, accepts;
        float angle, distance;
        int32_t action, step, id;
        float turn;
    } cases[] = {
        {"sword, front, near", kSword, 1101, 0, 0, 0.0f, 2.0f, 536, 0, 1136, 0.0f},
        {"sword, left, middle", kSword, 1101, 0, 0, kHalfPi, 4.0f, 537, 2, 1136, -kHalfPi},
        {"sword, right, far", kSword, 1101, 0, 0, -kHalfPi, 5.0f, 543, 1, 1136, kHalfPi},
        {"sword, back, near", kSword, 1101, 0, 0, kPi, 2.0f, 536, 2, 1136, kPi},
        {"sword, exactly 45 degrees is the left", kSword, 1101, 0, 0, 0.7854f, 2.0f, 534, 2, 1136, -kHalfPi},
        {"sword, a frozen target", kSword, 1101, 256, 0, 0.0f, 2.0f, 565, 0, 1136, 0.0f},
        {"sword, a target that takes the strike", kSword, 1101, 0, 1, kHalfPi, 2.0f, 559, 2, 1136, -kHalfPi},
        {"sword, a stunned target far behind", kSword, 1101, 1, 0, kPi, 4.0f, 548, 2, 1136, kPi},
        {"second weapon, right, near", kSecond, 1101, 0, 0, -kHalfPi, 2.0f, 572, 1, 1136, kHalfPi},
        {"second weapon, a grabbable target", kSecond, 1101, 2, 1, 0.0f, 3.0f, 610, 0, 1143, 9.0f},
        {"sword close in: the front turns round", kSword, 1804, 0, 0, 0.0f, 2.0f, 551, 0, 1136, kPi},
        {"second weapon close in, left", kSecond, 1804, 0, 0, kHalfPi, 2.0f, 555, 2, 1136, 0.0f},
        {"second weapon close in, back", kSecond, 1804, 0, 0, kPi, 2.0f, 556, 2, 1136, kPi},
    };
    // Each row must restore what the call before it changed: the behaviour id, the action and the
    // target. A target left equal to the enemy under the stick would make the function answer 0.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *enemy = Enemy(c.angle, c.distance);
        SetSoldierCombatMode(enemy, c.state);
        Accepting(enemy, c.accepts);
        HV::mb_SecondWeapon(Vars()) = 1;
        HV::mi_BhvId(Vars()) = c.bhvId;
        HV::mo_CombatTarget(Vars()) = 0;
        HV::mf_AttackTurn(Vars()) = 9.0f;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        Stick(c.angle);
        Press(c.button);
        int32_t result = 0;
        Vantor_fn_bChooseDirectedAttack(hero, &result);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_AttackStep(Vars()), c.step);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.id);
        EXPECT_NEAR(HV::mf_AttackTurn(Vars()), c.turn, 1e-4f);
        EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), enemy);
        // GameTime stands still in this loop, so without this a sword press would still be fresh
        // when a later row presses the second weapon.
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), c.button, 0) = 0.0f;
        Dismiss(enemy);
    }
}

// The refusals are set up one at a time, each removing the reason for the one before, and the same
// function then accepts.
TEST_F(HeroCombatInput, aDirectedBlowNeedsAStickAnotherEnemyAndAButtonOfItsBehaviour) {
    OBJ_tdst_GameObject *enemy = Enemy(0.0f, 2.0f);
    int32_t result = -1;
    Press(kSword);
    Vantor_fn_bChooseDirectedAttack(hero, &result);
    EXPECT_EQ(result, 0) << "the stick at rest";
    // The sword press is still fresh and the stick now points at the enemy, so the current target
    // is the only reason left to refuse.
    Stick(0.0f);
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(enemy);
    Vantor_fn_bChooseDirectedAttack(hero, &result);
    EXPECT_EQ(result, 0) << "the current target continues the combo";
    HV::mo_CombatTarget(Vars()) = 0;
    HV::mi_BhvId(Vars()) = 1804;
    // With id 1804 a fresh sword press would start a close-in blow, so it is wiped to leave the
    // jump button alone.
    SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), kSword, 0) = 0.0f;
    Press(kJump);
    Vantor_fn_bChooseDirectedAttack(hero, &result);
    EXPECT_EQ(result, 0) << "only the close-in kinds close in";

    HV::mi_BhvId(Vars()) = 1101;
    // The first enemy still stands in front; the stick to the left must pick this one. The jump
    // press made above is still fresh and serves again.
    OBJ_tdst_GameObject *left = Enemy(kHalfPi, 2.0f);
    Stick(kHalfPi);
    Vantor_fn_bChooseDirectedAttack(hero, &result);
    EXPECT_EQ(result, 1) << "the jump button's walling attack";
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), left);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1601) << "the walling attack";
    EXPECT_EQ(HV::mi_WallAttackQuarter(Vars()), 2) << "the left quarter";
}

TEST_F(HeroCombatInput, theSixthComboPressWrapsToTheFirstBlow) {
    const int32_t want[] = {598, 599, 600, 601, 602, 603, 598};
    for (int32_t expected : want) {
        Press(kSword);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Action(), expected);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1101);
        EXPECT_EQ(HV::mi_AttackStep(Vars()), 0);
        // Longer than the 0.3 s window, so every turn of the loop depends on its own press, and
        // the last Run finds none.
        GameTime += 0.5f;
    }
    // The value that goes with blow 598: seven presses run through 598 to 603 and come back to the
    // first.
    EXPECT_EQ(HV::mi_PendingAttack(Vars()), 0);
    EXPECT_EQ(Run(), 0) << "no press within the window";
}

// Each refused position fails for one reason. The one 1.5 m above is only about 1.9 m away, so its
// height rules it out; the one at (2.0, 0.3) is about 2 m away but some 81 degrees off the sight.
TEST_F(HeroCombatInput, aSwordPressWithNobodyInReachPlaysTheComboAndMayWarnTheCompanion) {
    OBJ_tdst_GameObject *companion = NativeObject({});
    AI_EvalFunc_AIGlobalSet_C(companion, 1);
    struct Case {
        const char *what;
        MATH_tdst_Vector at;
        int warnings;
    } cases[] = {
        {"beside the swing, ahead", {0.5f, 1.0f, 0.0f}, 1},
        {"behind", {0.5f, -1.0f, 0.0f}, 0},
        {"beyond 3 m", {0.5f, 3.5f, 0.0f}, 0},
        {"1.5 m above", {0.5f, 1.0f, 1.5f}, 0},
        {"almost square to the sight", {2.0f, 0.3f, 0.0f}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        while (AI_EvalFunc_MSGCount_C(companion)) AI_EvalFunc_MSGTakeAt_C(companion, 0);
        AI_EvalFunc_OBJPosSet_C(companion, &c.at);
        // With -1 pending, the next combo press is the first blow, so each case plays 598 whatever
        // the case before it left.
        HV::mi_PendingAttack(Vars()) = -1;
        Press(kSword);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Action(), 598);
        // An ASSERT, because the message is read next and must exist.
        ASSERT_EQ(AI_EvalFunc_MSGCount_C(companion), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(AI_EvalFunc_MSGGetLast_C(companion)->i_Int1, 337);
        }
        GameTime += 0.5f;
    }
}

TEST_F(HeroCombatInput, aSwordPressAtTheTargetPicksByStateAndDistance) {
    struct Case {
        const char *what;
        int32_t state, accepts;
        float distance;
        int32_t action, pending;
    } cases[] = {
        {"near: the combo", 0, 0, 2.0f, 598, 0}, {"far: the rush, the combo restarts", 0, 0, 4.0f, 597, 0},
        {"frozen", 256, 0, 2.0f, 565, 0},        {"it takes the strike, far", 0, 1, 3.0f, 561, 0},
        {"stunned, near", 1, 0, 2.0f, 604, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OBJ_tdst_GameObject *enemy = Enemy(0.0f, c.distance);
        HV::mo_CombatTarget(Vars()) = AIModel_Ref(enemy);
        SetSoldierCombatMode(enemy, c.state);
        Accepting(enemy, c.accepts);
        // Starting from -1 shows that the pending attack was really written: each row expects 0
        // afterwards, the rush included.
        HV::mi_PendingAttack(Vars()) = -1;
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        Press(kSword);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Action(), c.action);
        EXPECT_EQ(HV::mi_PendingAttack(Vars()), c.pending);
        Dismiss(enemy);
        GameTime += 0.5f;
    }
}

// At 6 m or more the press plays no action but reports a blow started, as
// the combo blow's id; nearer it blows or grabs.
TEST_F(HeroCombatInput, aSecondWeaponPressAt6mOrMorePlaysNothingButReportsABlowStarted) {
    HV::mb_SecondWeapon(Vars()) = 1;
    OBJ_tdst_GameObject *enemy = Enemy(0.0f, 6.0f);
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(enemy);
    // 1120 and the pending 3 are markers: the first must be replaced by 1101 although no action
    // plays, the second must survive.
    HV::mi_BhvId(Vars()) = 1120;
    HV::mi_PendingAttack(Vars()) = 3;
    AI_EvalFunc_ACTActionSet_C(hero, 1);
    Press(kSecond);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Action(), 1) << "no action";
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1101);
    EXPECT_EQ(HV::mi_PendingAttack(Vars()), 3) << "the pending attack is left alone";
    HV::mi_BhvId(Vars()) = 1120;

    // No new press is needed from here on, as GameTime does not move and the function does not use
    // the press up.
    const MATH_tdst_Vector near{0.0f, 2.5f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(enemy, &near);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Action(), 569);
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1101);
    EXPECT_EQ(HV::mi_PendingAttack(Vars()), -1);

    const MATH_tdst_Vector close{0.0f, 1.5f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(enemy, &close);
    SetSoldierCombatMode(enemy, 2);
    Accepting(enemy, 1);
    std::set<int32_t> grabs;
    // Sixteen tries give both actions time to turn up, and comparing whole sets also rules out a
    // third. Only the action is reset between tries; the id stays at 1143 from the one before.
    for (int i = 0; i < 16; ++i) {
        AI_EvalFunc_ACTActionSet_C(hero, 1);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(HV::mi_BhvId(Vars()), 1143);
        grabs.insert(Action());
    }
    EXPECT_EQ(grabs, (std::set<int32_t>{605, 606})) << "a grab within 2 m picks either of its two actions";
}

// The target's angle chooses between the dodges, and at 1.0 the sign of the stick's angle decides
// the side. The function answers 0 even though it has changed the id and the action, so a caller
// cannot take 0 to mean that nothing happened.
TEST_F(HeroCombatInput, theJumpButtonDodgesByTheStickAndTheTarget) {
    struct Case {
        float targetAngle, stickAngle;
        int32_t id, action;
    } cases[] = {
        {0.5f, 0.0f, 1131, 460},
        {1.0f, 1.0f, 1111, 474},
        {1.0f, -1.0f, 1110, 469},
        {2.5f, 0.0f, 1112, 466},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id);
        // Written straight to the slot without Stick's change of sign, so 1.0 here is a push to
        // the right.
        HV::mf_StickAngle(Vars()) = c.stickAngle;
        Press(kJump);
        EXPECT_EQ(Run(1.0f, c.targetAngle), 0) << "a dodge reports nothing started";
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.id);
        EXPECT_EQ(Action(), c.action);
        GameTime += 1.0f;
    }
}

TEST_F(HeroCombatInput, aBlowOutOfTheBlockTurnsToTheEnemyBehind) {
    HV::mi_BhvId(Vars()) = 1103;
    INO_ButtonMask = {1u << kBlock, 0x0};
    Press(kSword);
    int32_t result = 0;
    Vantor_fn_bTryBlockAttack(hero, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Action(), 580) << "nobody in reach";
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1124);

    OBJ_tdst_GameObject *enemy = Enemy(kPi, 2.0f);
    // The first blow moved the id to 1124, so the block's 1103 has to be put back before the
    // second attempt.
    HV::mi_BhvId(Vars()) = 1103;
    Stick(kPi);
    // Leaves the second weapon's press as the only fresh one; both calls happen at the same
    // GameTime.
    SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), kSword, 0) = 0.0f;
    HV::mb_SecondWeapon(Vars()) = 1;
    Press(kSecond);
    Vantor_fn_bTryBlockAttack(hero, &result);
    EXPECT_EQ(Action(), 583);
    EXPECT_EQ(HV::mi_Button3Latch(Vars()), 1);
    EXPECT_EQ(AIModel_ResolveRef(HV::mo_CombatTarget(Vars())), enemy);

    // Puts the last held attack at 99.8 with the time at 100: 0.2 s, inside the 0.5 s in which a
    // new blow is refused.
    HV::mf_BlockAttackTime(Vars()) = GameTime - 0.2f;
    result = -1;
    Vantor_fn_bTryBlockAttack(hero, &result);
    EXPECT_EQ(result, 0) << "within 0.5 s of the last held attack button";
}

TEST_F(HeroCombatInput, aWallingTargetIsTheCombatTargetAheadInACalmState) {
    OBJ_tdst_GameObject *enemy = Enemy(0.3f, 2.5f);
    // Every question starts from a fresh -1, so an answer cannot be carried over from the one
    // before.
    auto ask = [&] {
        int32_t out = -1;
        Vantor_fn_bWallingTargetAhead(hero, &out);
        return out;
    };
    EXPECT_EQ(ask(), 0) << "not the combat target";
    HV::mo_CombatTarget(Vars()) = AIModel_Ref(enemy);
    EXPECT_EQ(ask(), 1);
    SetSoldierCombatMode(enemy, 512);
    EXPECT_EQ(ask(), 0) << "a state above 63";
    // Back to the calm state, and the new place is straight ahead, so the distance of 3.2 m is
    // what turns the answer to 0.
    SetSoldierCombatMode(enemy, 0);
    const MATH_tdst_Vector far{0.0f, 3.2f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(enemy, &far);
    EXPECT_EQ(ask(), 0) << "beyond 3 m";
}

} // namespace
