// The combat library's actions, animation rate, combo state word, histories,
// gauges and attack history, on enemies of the combat actor block.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "engine/animation/ACTstruct.h"
#include "engine/animation/ANIstruct.h"
#include "logic/shared/CombatActor.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using CA = SlotsCombatActor;
using namespace CombatActor;

// The tests here drive the combat functions on one enemy by writing its words through the CA
// accessors, calling the function with the game object, and reading the words back. Where a
// function also reports an error, the arena's Traces count is compared too. That count runs up
// over a test, so later expectations include earlier traces. Table rows share the one enemy: a row
// that needs a neutral word has to write it, and some tables rely on what the row before left.
class CombatActorTest : public CombatArena {
protected:
    // The arena must be set up before Enemy and Vars are asked for anything. gtest builds a new
    // fixture for each test, so no words carry over between tests.
    void SetUp() override {
        CombatArena::SetUp();
        enemy = Enemy({0.0f, 5.0f, 0.0f});
        vars = Vars(enemy);
    }
    // Fills the listed actions from slot 0 and leaves slots past the given ones as they were;
    // callers pad with zeros to clear the rest.
    void List(std::initializer_list<int32_t> actions) {
        int32_t i = 0;
        for (int32_t a : actions) CA::ai_ListedActions(vars, i++) = a;
    }
    OBJ_tdst_GameObject *enemy = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(CombatActorTest, SetActionStandsInForAMissingCinematicActionAndAddsTheStance) {
    struct Case {
        int32_t cinematic, stance, asked, played;
        const char *what;
    } cases[] = {
        {0, 0, 130, 16, "130 without its stand-in plays 16"},
        {130, 0, 130, 130, "130 kept when word 431 names it"},
        {0, 1, 130, 166, "16 in the alternate stance"},
        {0, 1, 20, 170, "the stance adds 150"},
        {0, 0, 0x10000 | 130, 16, "only the low 16 bits name 130"},
    };
    for (const Case &c : cases) {
        // Both words are written on each row, so no row depends on the one before it.
        CA::mi_CinematicAction(vars) = c.cinematic;
        CA::mi_AltStance(vars) = c.stance;
        fn_SetAction(enemy, c.asked);
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(enemy), c.played) << c.what;
    }
    EXPECT_EQ(Traces("AI Error: trying to setup a cinematic action who's not existing"), 3);
    EXPECT_EQ(CA::mi_CurrentAction(vars), 16) << "the measure follows the new action";
}

// Every action set hands the new action's flag 1 to the soldier's speed factors: after a behaviour change (the
// current action word differs from the last one) it becomes word 146, the value that lets the turn speed up, and
// the speed factors are those of the new action's kind; without a change both stay.
TEST_F(CombatActorTest, SetActionHandsTheNewActionsFlag1ToTheSpeedFactors) {
    using VM = SlotsVellMan;
    OBJ_tdst_GameObject *soldier = Soldier({0.0f, 8.0f, 0.0f});
    AI_tdst_Instance *s = Vars(soldier);
    // The flags go straight into the kit the soldier's animation points to, so they must be in
    // place before fn_SetAction reads the action.
    ACT_tdst_Action **actions = ANI_ObjectAnim(soldier)->pst_ActionKit->dpst_Actions;
    // Both actions carry 4 and differ only in 1 and 2, so a result that merely followed a non-zero
    // flag byte would fail on action 8.
    actions[7]->dst_Items[0].uc_ItemFlags = 1 | 4;
    actions[8]->dst_Items[0].uc_ItemFlags = 2 | 4; // other flags, not 1
    // The two plain speeds differ, so the speed read back tells which of them was taken: 3 is
    // expected, 30 would be the wrong one.
    VM::mf_SpeedPlain(s) = 3.0f;
    VM::mf_SpeedPlain2(s) = 30.0f;
    struct Case {
        int32_t action, previous, current;
        float value, speed;
        const char *what;
    } const cases[] = {
        {7, 1, 3, 1.0f, 3.0f, "flag 1 set"},
        {8, 3, 1, 0.0f, 3.0f, "flag 1 clear"},
        {7, 3, 3, 0.5f, 9.0f, "no behaviour change: both kept"},
    };
    for (const Case &c : cases) {
        // 0.5 and 9 are results that no behaviour change can give here, so finding them again in
        // the last row proves that nothing was written.
        VM::mf_ChangeValue(s) = 0.5f;
        VM::mf_MoveSpeed(s) = 9.0f;
        // These two words decide whether there was a behaviour change: 1 against 3 counts as one,
        // 3 against 3 does not.
        VM::mi_PreviousAction(s) = c.previous;
        VM::mi_RequestedAction(s) = c.current;
        fn_SetAction(soldier, c.action);
        // The factors mean nothing if the action itself was not taken, so the test stops here in
        // that case.
        ASSERT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.action) << c.what;
        EXPECT_EQ(VM::mf_ChangeValue(s), c.value) << c.what;
        EXPECT_EQ(VM::mf_MoveSpeed(s), c.speed) << c.what << ": the plain turn speed";
    }
}

// The limit is 500, so 501 is the first number refused. The counts add up over the three calls.
TEST_F(CombatActorTest, SetActionTracesInvalidNumbersAndGoesOn) {
    fn_SetAction(enemy, 501);
    EXPECT_EQ(Traces("AI Error: Invalid Action: The Action mask was probably not called"), 1);
    fn_SetAction(enemy, int32_t(0x80000000u | 20));
    EXPECT_EQ(Traces("The Action mask was probably not called"), 1) << "bit 31 is not part of the number";
    // Without bit 31, -1 is 0x7fffffff, far above 500, so it earns the mask trace on top of its
    // own. With the one from 501 that makes three traces holding the shorter text.
    fn_SetAction(enemy, -1);
    EXPECT_EQ(Traces("AI Error: Invalid Action"), 3) << "-1 has its own trace, and is above 500 without bit 31";
}

TEST_F(CombatActorTest, RegisteredActionsHoldTwoHundredTwenty) {
    // Each entry has its index in the high half and index + 1 in the low half, so the low halves
    // run from 1 to 220 without a duplicate and a lookup can match only one entry.
    for (int32_t i = 0; i < C_MaxRegisteredActions; ++i) fn_RegisterAction(enemy, (i << 16) | (i + 1));
    EXPECT_EQ(Traces("Array is full"), 0);
    // Read before the array overflows, to show that the refused entry leaves this neighbouring
    // state alone.
    const int32_t sentinel = CA::mi_BehaviourFlags(vars);
    fn_RegisterAction(enemy, 0x7777);
    EXPECT_EQ(Traces("Array is full"), 1);
    EXPECT_EQ(CA::mi_RegisteredCount(vars), C_MaxRegisteredActions);
    EXPECT_EQ(CA::mi_BehaviourFlags(vars), sentinel);

    int32_t out = 0;
    fni_GetRegisteredAction(enemy, &out, 0x50000 | 6);
    EXPECT_EQ(out, (5 << 16) | 6) << "matched on the low 16 bits";
    // The refused action must not be found later either: the lookup answers -1 and traces.
    fni_GetRegisteredAction(enemy, &out, 0x7777);
    EXPECT_EQ(out, -1);
    EXPECT_EQ(Traces("Action was not registered as a valid action"), 1);
}

// The queries share one signature, so a table of function pointers can run them. In the alternate
// stance most of them take 150 off the asked action before comparing: 175 becomes 25.
TEST_F(CombatActorTest, ListedActionQueriesFollowTheStance) {
    List({25, 40, 0, 0, 0, 0, 0, 0, 0, 0});
    // Value, data and count are parallel to the list: index 0 belongs to action 25, index 1 to
    // action 40. Action 40 gets no count, which the -1 row relies on.
    CA::ai_ListedActionValue(vars, 0) = 7;
    CA::ai_ListedActionData(vars, 1) = 9;
    CA::ai_ListedActionCount(vars, 0) = 3;
    // The allowed actions are a list of their own: 12 stands in this one and not among the listed
    // actions.
    CA::ai_AllowedActions(vars, 2) = 12;
    struct Case {
        void (*query)(OBJ_tdst_GameObject *, int32_t *, int32_t);
        int32_t stance, action, expected;
        const char *what;
    } cases[] = {
        {fni_IsActionInList, 1, 175, 1, "175 in the stance tests 25"},
        {fni_IsActionInList, 0, 175, 0, "175 outside it is not listed"},
        {fni_IsActionInList, 0, 0, 0, "0 is never listed"},
        {fni_GetListedActionValue, 1, 175, 7, "the value of 25"},
        {fni_GetListedActionValue, 0, 99, 0, "not listed"},
        {fni_GetListedActionData, 1, 40, 9, "data without the stance adjustment"},
        {fni_GetListedActionData, 1, 190, 0, "190 is not 40 for the data"},
        {fni_GetListedActionCount, 0, 25, 3, "the count"},
        {fni_GetListedActionCount, 0, 40, -1, "a count of 0 answers -1"},
        {VellEnemy_fn_bIsActionAllowed, 0, 0, 1, "0 is allowed"},
        {VellEnemy_fn_bIsActionAllowed, 1, 162, 1, "162 in the stance is 12"},
        {VellEnemy_fn_bIsActionAllowed, 0, 13, 0, "13 is not"},
        {VellEnemy_fn_bIsAction23to28, 0, 27, 1, "27"},
        {VellEnemy_fn_bIsAction23to28, 0, 25, 0, "25 is not among them"},
        {fni_IsOneOfFiveActions, 1, 272, 1, "122 in the stance"},
        {fni_IsOneOfFiveActions, 0, 47, 0, "47"},
    };
    for (const Case &c : cases) {
        CA::mi_AltStance(vars) = c.stance;
        // -99 is no valid answer of these queries, so an output that was never written shows up as
        // a failure.
        int32_t out = -99;
        c.query(enemy, &out, c.action);
        EXPECT_EQ(out, c.expected) << c.what;
    }
}

TEST_F(CombatActorTest, AttackChecksTraceOnlyForListedActions) {
    List({25, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 26 is not in the list, so neither function has anything to object to.
    fn_CheckAttackAction(enemy, 26);
    fn_CheckListedAction(enemy, 26);
    EXPECT_EQ(Traces("Attack Wanted in a BAD behavior"), 0);
    CA::mo_Target(vars) = AIModel_Ref(hero);
    fn_CheckAttackAction(enemy, 25);
    EXPECT_EQ(Traces("Attack Wanted in a BAD behavior"), 0) << "a listed attack with a target";
    // With the target cleared, the same listed action 25 is now refused by both functions, one
    // trace each.
    CA::mo_Target(vars) = 0;
    fn_CheckAttackAction(enemy, 25);
    fn_CheckListedAction(enemy, 25);
    EXPECT_EQ(Traces("Attack Wanted in a BAD behavior"), 2);
}

// The rate moves towards its target by at most 50 x the frame's step per call, and is cut at the
// reference rate x mf_MaxAnimRatio.
TEST_F(CombatActorTest, AnimationRateStepsAtMostFiftyPerSecondAndStopsAtTheLimit) {
    // Setting an action takes the measure that fills the reference rate, so this must come before
    // the limits are worked out from it.
    fn_SetAction(enemy, 3);
    const float rate = AI_EvalFunc_ANIPlayerRateGet_C(enemy, 0);
    ASSERT_GT(rate, 0.0f);
    EXPECT_FLOAT_EQ(CA::mf_RefAnimRate(vars), rate) << "the first measure takes the player's rate";
    CA::mf_MaxAnimRatio(vars) = 3.0f;
    CA::mf_SpeedFactor(vars) = 100.0f; // a target far beyond the limit
    RealStep = 0.01f;
    Frame(); // the frame's step
    fn_UpdateAnimRate(enemy);
    EXPECT_NEAR(CA::mf_AnimRate(vars), rate + 0.5f, 1e-4f) << "50 x 0.01 in one frame";
    // No new frame is started, so each call steps by the same 0.5. Up to 200 in total is enough to
    // reach the limit from the starting rate.
    for (int i = 0; i < 400; ++i) fn_UpdateAnimRate(enemy);
    EXPECT_FLOAT_EQ(CA::mf_AnimRate(vars), rate * 3.0f) << "cut at the reference rate times the ratio";
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(enemy, 0), rate * 3.0f);
    EXPECT_GE(Traces("Invalid Anim Frequency Processing"), 1);

    // A factor of 1 puts the target back at the reference rate. The way down is limited like the
    // way up, so one call takes off only 0.5.
    CA::mf_SpeedFactor(vars) = 1.0f;
    fn_UpdateAnimRate(enemy);
    EXPECT_NEAR(CA::mf_AnimRate(vars), rate * 3.0f - 0.5f, 1e-4f) << "back down at the same pace";
    const float before = CA::mf_AnimRate(vars);
    // The count lives on the global object, not on the enemy. The rate is still above its target
    // here, so an update that went ahead would change it.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    fn_UpdateAnimRate(enemy);
    EXPECT_EQ(CA::mf_AnimRate(vars), before) << "nothing while a cinematic runs";
}

// Each step starts from the state the step before it left, so the rows cannot be reordered or
// removed singly.
TEST_F(CombatActorTest, StateWordFollowsTheComboTable) {
    struct Step {
        uint32_t event, state;
    };
    // An opening event is kept with bit 31 added: 0x20000000 gives 0xa0000000. Event 1 then adds
    // follow-up bits, first 0x80000, then 0x10000. Repeating the opener drops the word to 0 for
    // 0x20000000, 0x10000000 and 0x20, but 0x40000000 after a follow-up returns to 0xc0000000.
    const Step steps[] = {
        {0x20000000, 0xa0000000u}, {1, 0xa0080000u}, {1, 0xa0090000u}, {4, 0},
        {0x40000000, 0xc0000000u}, {1, 0xc8000000u}, {0x40000000, 0xc0000000u},
        {3, 0xc4000000u},          {2, 0},           {0x20000000, 0xa0000000u},
        {0x20000000, 0},           {0x10000000, 0x90000000u}, {1, 0x90002000u},
        {1, 0x90002400u},          {0x10000000, 0},  {0x20, 0x80000020u}, {0x20, 0},
    };
    // Time must move between steps, or the stamp checked below could be the one left by an earlier
    // event.
    RealStep = 0.5f;
    for (const Step &s : steps) {
        Frame();
        VellEnemy_fn_UpdateStateFlags(enemy, s.event);
        EXPECT_EQ(uint32_t(CA::mi_ComboState(vars)), s.state) << std::hex << "event 0x" << s.event;
        EXPECT_EQ(CA::mf_StateWordTime(vars), AI_EvalFunc_TIMEGet_C());
    }
    CA::mi_ComboState(vars) = int32_t(0xa0080000u);
    int32_t out = 0;
    VellEnemy_fn_bTestStateFlags(enemy, &out, 0x20080000u);
    EXPECT_EQ(out, 1);
    // 0xa0080000 holds 0x20000000 and 0x80000 but not 0x10000, so a partial match answers 0.
    VellEnemy_fn_bTestStateFlags(enemy, &out, 0x20090000u);
    EXPECT_EQ(out, 0) << "every bit must be set";
}

TEST_F(CombatActorTest, VectorHistoriesKeepFiveAndTheirAverage) {
    const MATH_tdst_Vector start{1.0f, 0.0f, 2.0f};
    fn_ResetVectorA(enemy, &start);
    fn_ResetVectorB(enemy, &start);
    // The reset stores the height as given, while a later push to the same history drops it. That
    // is why 2 is expected here and 0 further down.
    EXPECT_FLOAT_EQ(CA::mv_VectorAAverage(vars).z, 2.0f) << "the reset keeps the vector whole";
    // Six pushes into five places drive out both the reset vector and the first push, 10.
    for (int i = 1; i <= 6; ++i) {
        const MATH_tdst_Vector v{float(10 * i), 0.0f, 5.0f};
        fn_PushVectorA(enemy, &v);
        fn_PushVectorB(enemy, &v);
    }
    // The newest five: 20, 30, 40, 50, 60.
    EXPECT_FLOAT_EQ(CA::mv_VectorAAverage(vars).x, 40.0f);
    EXPECT_FLOAT_EQ(CA::mv_VectorAAverage(vars).z, 0.0f) << "the first history drops the height";
    // With the height gone the average is (40, 0, 0), so its length equals its x.
    EXPECT_FLOAT_EQ(CA::mf_VectorAAverageLength(vars), 40.0f);
    MATH_tdst_Vector b{};
    fn_GetVectorB(enemy, &b);
    EXPECT_FLOAT_EQ(b.x, 40.0f);
    EXPECT_FLOAT_EQ(b.z, 5.0f) << "the second keeps it";
    EXPECT_FLOAT_EQ(CA::av_VectorB(vars, 0).x, 60.0f) << "the newest first";
}

TEST_F(CombatActorTest, GaugesAndHitCounters) {
    CA::mf_GaugeBase(vars) = 4.0f;
    // 4 - 6 would give -2; the rate is cut at 0, so a gauge never runs backwards from a large
    // negative bonus.
    CA::mf_GaugeBonus(vars) = -6.0f;
    fn_SetGaugeRate(enemy);
    EXPECT_EQ(CA::mf_GaugeRate(vars), 0.0f) << "never below 0";
    CA::mf_GaugeBonus(vars) = 2.0f;
    // The rate is worked out again after the bonus changed: 4 + 2 = 6, and two steps from 0 give
    // 12.
    fn_SetGaugeRate(enemy);
    fn_StepGauge(enemy);
    fn_StepGauge(enemy);
    EXPECT_EQ(CA::mf_Gauge(vars), 12.0f);
    CA::mf_Gauge2Base(vars) = 1.5f;
    CA::mf_ZoneGaugeBonus(vars) = 1.0f;
    // The second gauge takes its bonus from the zone: 1.5 + 1 = 2.5 for one step.
    fn_SetGauge2Rate(enemy);
    fn_StepGauge2(enemy);
    EXPECT_EQ(CA::mf_Gauge2(vars), 2.5f);
    CA::mf_GaugeStepTime(vars) = 10.0f;
    CA::mf_GaugePeriod(vars) = 3.0f;
    fn_SubGaugePeriod(enemy);
    EXPECT_EQ(CA::mf_GaugeStepTime(vars), 7.0f);

    struct Case {
        int32_t kind, a, b, c;
    } cases[] = {{5, 1, 1, 1}, {0, 0, 2, 2}, {1, 1, 0, 3}, {2, 2, 1, 0}};
    for (const Case &k : cases) {
        fn_CountHits(enemy, k.kind);
        EXPECT_EQ(CA::ai_HitCounters(vars, 0), k.a) << "kind " << k.kind;
        EXPECT_EQ(CA::ai_HitCounters(vars, 1), k.b) << "kind " << k.kind;
        EXPECT_EQ(CA::ai_HitCounters(vars, 2), k.c) << "kind " << k.kind;
    }
}

// The first index of ai_AttackHistory picks the column, the second the entry. The trace has two
// causes: the count going past 10, and an entry that finds no room.
TEST_F(CombatActorTest, AttackHistoryStoresElevenAndTracesPastTen) {
    fn_ClearAttackHistory(enemy);
    fn_PushAttackHistory(enemy, 0);
    EXPECT_EQ(CA::mi_AttackHistoryCount(vars), 0) << "0 does nothing";
    for (int32_t i = 1; i <= 10; ++i) fn_PushAttackHistory(enemy, i);
    EXPECT_EQ(Traces("Attack History array is Too Small"), 0);
    // The eleventh entry is still stored, at index 10, although it traces. The twelfth is dropped
    // and the count stays at 11.
    fn_PushAttackHistory(enemy, 11);
    EXPECT_EQ(CA::ai_AttackHistory(vars, 0, 10), 11);
    EXPECT_EQ(Traces("Attack History array is Too Small"), 1) << "the count passed 10";
    fn_PushAttackHistory(enemy, 12);
    EXPECT_EQ(Traces("Attack History array is Too Small"), 2) << "no entry free";
    EXPECT_EQ(CA::mi_AttackHistoryCount(vars), 11);
    fn_ClearAttackHistory(enemy);
    // A cleared entry holds -1 in its first column and 0 in its second.
    EXPECT_EQ(CA::ai_AttackHistory(vars, 0, 0), -1);
    EXPECT_EQ(CA::ai_AttackHistory(vars, 1, 0), 0);
}

TEST_F(CombatActorTest, TimersModeAndSmallWords) {
    // A fixed seed makes the draws repeatable; the bounds below hold for any draw.
    Seed(1);
    float delay = 0.0f;
    // The stance picks the range: 35 to 60 in the plain one, 25 to 40 in the alternate one.
    for (int stance = 0; stance < 2; ++stance) {
        CA::mi_AltStance(vars) = stance;
        for (int i = 0; i < 20; ++i) {
            fn_RandomAttackDelay(enemy, &delay);
            EXPECT_GE(delay, stance ? 25.0f : 35.0f);
            EXPECT_LE(delay, stance ? 40.0f : 60.0f);
        }
    }
    CA::mi_AttackTimerEnabled(vars) = 0;
    // -1 can be no game time, so it shows that the disabled timer wrote nothing.
    CA::mf_AttackDecisionTime(vars) = -1.0f;
    fn_StampAttackTime(enemy);
    EXPECT_EQ(CA::mf_AttackDecisionTime(vars), -1.0f);
    CA::mi_AttackTimerEnabled(vars) = 1;
    fn_StampAttackTime(enemy);
    EXPECT_EQ(CA::mf_AttackDecisionTime(vars), AI_EvalFunc_TIMEGet_C());

    // The busy test comes first and leaves the mode alone; the same call goes through once the
    // word is cleared.
    CA::mi_Busy(vars) = 1;
    VellEnemy_fn_EnterMode2(enemy);
    EXPECT_EQ(CA::mi_Mode(vars), 0) << "a busy actor stays";
    CA::mi_Busy(vars) = 0;
    SlotsVellMan::mi_WoundChannel(vars, 3) = 2; // a wound glowing
    VellEnemy_fn_EnterMode2(enemy);
    EXPECT_EQ(CA::mi_Mode(vars), 2);
    EXPECT_EQ(CA::mi_Mode2Entered(vars), 1);
    EXPECT_EQ(SlotsVellMan::mi_WoundChannel(vars, 3), 5) << "the pelvis's channels reset";

    CA::mf_AttackDelay(vars) = 3.0f;
    VellEnemy_fn_ClearVar28(enemy);
    EXPECT_EQ(CA::mf_AttackDelay(vars), 0.0f);
    // Written by raw word index, since the function under test reads the word by its number.
    CA::i32(vars, 23) = 77;
    int32_t word = 0;
    fn_GetWord23(enemy, &word);
    EXPECT_EQ(word, 77);
}

} // namespace
