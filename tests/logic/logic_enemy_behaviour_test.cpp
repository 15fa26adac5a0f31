// The soldier's behaviour switch over its action codes and its speed factors.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "VellManLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/shared/CombatActor.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/EnemyState.h"
#include "logic/combat/Morrak.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManActionTracks.h"
#include "logic/combat/VellManAppear.h"
#include "logic/combat/VellManDecisions.h"
#include "logic/combat/VellManShortTracks.h"
#include "logic/combat/VellManSlice.h"
#include "logic/combat/VellManTracks.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/Slots.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// 777 and 666 mark the current and the previous action. No test here switches to either number, so
// finding one in a slot shows which old value was moved there. 140 and 145 are the combo and the
// attack that Soldier enters in the enemy's lists.
constexpr int32_t kCombo = 140, kAttack = 145, kCurrent = 777, kPrevious = 666;
// Every key that a test expects on track 3 must be listed here. tracks is a std::map, so looking
// up a missing key with [] inserts a null function instead of failing, and the comparison would
// then be made against null.
constexpr uint32_t kTrackKeys[] = {0x320007d3, 0x320007d4, 0x320007d2, 0x32001f76, 0x320007c6, 0x320007be,
                                   0x320007c2, 0x320007c1, 0x320007bf, 0x320012af, 0x320007d1, 0x320007d0,
                                   0x320007c4, 0x32000da7, 0x320012b5, 0x320007c9, 0x320017f5, 0x320012b3,
                                   0x320012ae, 0x320017f4, 0x320007c3, 0x3200319f};

// Scene for the behaviour switch. SetUp registers the soldier's compiled rows and binds one
// function per track key, Soldier prepares an enemy whose slots hold recognisable values, and a
// test then calls fn_ChangeBehavior and compares track 3 and the slots with what it expects. Other
// objects are involved too: the switch looks at the target, can wake the spawner, and takes an
// attack token from the combat manager.
class EnemyBehaviour : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // The soldier's own rows, as the game registers them: every key the switch names has one.
        VellManActionTracks_Register();
        VellManAppear_Register();
        VellManTracks_Register();
        VellManDecisions_Register();
        VellManShortTracks_Register();
        VellManSlice_Register();
        for (uint32_t key : kTrackKeys) {
            // The lookup finds a row only after the registrations above. ADD_FAILURE does not
            // leave the loop, so one run names all the missing keys.
            AI_tdpfn_Native native = AI_FindCompiledFunction(key);
            if (!native) ADD_FAILURE() << std::hex << "no row for the track key 0x" << key;
            tracks[key] = BindFunction(key, native);
        }
        Place(hero, {5.0f, 0.0f, 0.0f});
    }
    // A soldier facing +x at the origin, the hero its target, one combo and one attack action, its spawner idle.
    OBJ_tdst_GameObject *Soldier() {
        OBJ_tdst_GameObject *soldier = Enemy({});
        AI_tdst_Instance *v = Vars(soldier);
        VM::mo_Target(v) = AIModel_Ref(hero);
        VM::mv_Facing(v) = {1.0f, 0.0f, 0.0f};
        // Slot 0 of the combo lists holds the combo's number and its delay of 0.5 s, and the count
        // says that one slot is in use. The attack goes into a list of its own.
        VM::ai_ListedActions(v, 0) = kCombo;
        VM::af_ComboDelay(v, 0) = 0.5f;
        VM::mi_ComboCount(v) = 1;
        SlotsCombatActor::ai_AllowedActions(v, 0) = kAttack;
        VM::mi_RequestedAction(v) = kCurrent;
        VM::mi_PreviousAction(v) = kPrevious;
        VM::mi_Life(v) = 5;
        // No test expects 7 as a result in these two slots, so a slot the switch left alone cannot
        // pass for one it wrote. The strafe flag and the counters below start above zero so that
        // clearing them can be seen.
        VM::mi_RateIncludesRatio(v) = 7;
        VM::mi_Stance(v) = 7;
        VM::mi_Strafing(v) = 1;
        VM::mi_AttackCounter(v) = VM::mi_BlocksInRow(v) = 3;
        spawner = Flyer({}); // a block whose word 9 is free stands in for the spawner
        VM::mo_Spawner(v) = AIModel_Ref(spawner);
        return soldier;
    }
    int32_t SpawnerState() {
        // The start value of -1 is no state the tests expect, so a getter that wrote nothing would
        // be noticed.
        int32_t state = -1;
        fni_GetActorState(spawner, &state);
        return state;
    }
    std::map<uint32_t, AI_tdst_Function *> tracks;
    OBJ_tdst_GameObject *spawner = nullptr;
};

TEST_F(EnemyBehaviour, EachActionCodeRunsItsTrackWithItsCodeClassAndSteps) {
    // word is the action asked for, track the key expected on track 3, code the expected
    // mi_BehaviourNumber and klass the expected mi_Stance. check holds what is particular to the
    // action and may be null. Actions can share a track and still differ: 90 and 91 have the same
    // key, but codes 33 and 34.
    struct Case {
        int32_t word;
        uint32_t track;
        int32_t code, klass;
        std::function<void(AI_tdst_Instance *)> check;
    } cases[] = {
        {0, 0x320007d3, 10, 8192, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Life(v), 5); }},
        {50, 0x320007d3, 10, 8192, nullptr},
        {0x08020010, 0x320007d3, 10, 8192, nullptr}, // the guard the evasion blocks in waits as idle does
        {1, 0x320007d4, 12, 32, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_RateIncludesRatio(v), 1); }},
        {3, 0x320007d2, 11, 32, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_RateIncludesRatio(v), 1); }},
        {94, 0x32001f76, 80, 32, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Strafing(v), 0); }},
        {kAttack, 0x320007c6, 120, 8192, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Strafing(v), 0); }},
        // As the registered-action table gives it: the attack class byte over the action number.
        {0x08000000 | kAttack, 0x320007c6, 120, 8192, nullptr},
        {kCombo, 0x320007be, 50, 16, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_LastCombo(v), kCombo);
             EXPECT_EQ(VM::mf_LastComboTime(v), GameTime);
             // The three slots started at 3, 3 and 1, so a single sum of 0 checks that all of them
             // were cleared.
             EXPECT_EQ(VM::mi_AttackCounter(v) + VM::mi_BlocksInRow(v) + VM::mi_Strafing(v), 0);
             EXPECT_EQ(VM::ai_ActionHistory(v, 2), 0) << "a combo clears the third history counter";
             EXPECT_EQ(VM::ai_ActionHistory(v, 0), 1);
             EXPECT_EQ(SpawnerState(), 1) << "an idle spawner wakes against the hero";
         }},
        {19, 0x320007c2, 90, 32, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mf_LastEvasion(v), GameTime);
             EXPECT_EQ(VM::mi_RateIncludesRatio(v), 1);
             EXPECT_EQ(VM::ai_ActionHistory(v, 0), 0) << "an evasion clears the first history counter";
         }},
        {39, 0x320007c1, 150, 16, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mf_TimedActionTime(v), GameTime);
             EXPECT_EQ(VM::mi_SlowCount(v), 2) << "both blend entries appended";
             EXPECT_FLOAT_EQ(VM::mf_SlowFactor(v, 1), 2.0f);
         }},
        {59, 0x320007bf, 70, 512, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_ActorFlags(v), 0x10000); }},
        {121, 0x320012af, 155, 2, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 2); }},
        {4, 0x320007d1, 13, 32, [&](AI_tdst_Instance *v) {
             // 2.0 is the x position the loop gives the soldier before the switch: the action
             // stores the point where he stands.
             EXPECT_EQ(VM::mv_StoredPoint(v).x, 2.0f);
             EXPECT_EQ(VM::mf_StateWordTime(v), GameTime) << "the action timer restarts";
         }},
        {7, 0x320007d0, 14, 32, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mv_StoredPoint(v).x, 2.0f); }},
        {35, 0x320007c4, 15, 32, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_RateIncludesRatio(v), 1); }},
        {41, 0x32000da7, 131, 32, nullptr},
        {43, 0x320012b5, 34, 64, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 13); }},
        {44, 0x320007c9, 128, 128, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 3);
             EXPECT_EQ(SpawnerState(), 1);
         }},
        {51, 0x320007d4, 131, 32, [](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_HoldFlag(v), 1);
             EXPECT_EQ(VM::mi_RateIncludesRatio(v), 1);
         }},
        {76, 0x320017f5, 160, 2048, [](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 10);
             EXPECT_EQ(VM::mi_Life(v), 0);
         }},
        {84, 0x320012b3, 151, 4, [](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 8);
             EXPECT_EQ(VM::mi_AttackCounter(v), 0);
         }},
        {87, 0x320012af, 155, 2, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 2);
             EXPECT_EQ(VM::mf_KnockTime(v), GameTime);
             EXPECT_EQ(VM::mi_WoundRequest(v), 0) << "knocked down without the flag: the wound of kind 5 opens";
             EXPECT_TRUE(VM::mi_WoundChannel(v, 0) & 0x10) << "kind 5's first channel";
         }},
        {88, 0x320012af, 155, 2, [](AI_tdst_Instance *v) {
             // 87 and 88 share track, code and class. They part here: 87 takes the waiting wound,
             // so the request falls to 0, while 88 leaves it at 1.
             EXPECT_EQ(VM::mi_WoundRequest(v), 1) << "the flag opens no wound";
             EXPECT_EQ(VM::mi_Scripted(v), 2);
         }},
        {125, 0x320012ae, 154, 1, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 1);
             EXPECT_EQ(VM::mf_HurtTime(v), GameTime);
         }},
        {90, 0x320012b5, 33, 64, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 4); }},
        {91, 0x320012b5, 34, 64, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 0); }},
        {95, 0x320017f4, 157, 256, [](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_Scripted(v), 9);
             EXPECT_EQ(VM::mi_Life(v), 0);
             EXPECT_EQ(VM::mi_SlowCount(v), 2) << "the two entries of the fall appended";
             EXPECT_FLOAT_EQ(VM::mf_SlowFactor(v, 1), 0.75f);
         }},
        {96, 0x320012b3, 158, 4, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 11); }},
        {97, 0x320012b5, 35, 64, [](AI_tdst_Instance *v) { EXPECT_EQ(VM::mi_Scripted(v), 12); }},
        {126, 0x320007c3, 150, 16, [&](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_AttackCounter(v), 0);
             EXPECT_EQ(VM::mi_BlocksInRow(v), 0);
             EXPECT_EQ(VM::mf_KnockTime(v), GameTime);
         }},
        {27, 0x320007c3, 150, 16, [](AI_tdst_Instance *v) {
             EXPECT_EQ(VM::mi_AttackCounter(v), 3) << "only 126 clears the attack counter";
             EXPECT_EQ(VM::mi_WoundRequest(v), 0) << "its wound opened";
         }},
        {128, 0x320007c1, 159, 32, [&](AI_tdst_Instance *v) { EXPECT_EQ(VM::mf_TimedActionTime(v), GameTime); }},
        {130, 0x3200319f, 5, 4096, nullptr},
    };
    // The clock is not zero, so a time slot that equals GameTime was stamped by the switch and
    // cannot be one left at zero.
    GameTime = 12.0f;
    for (const Case &c : cases) {
        AIModel_ResetStubs();
        OBJ_tdst_GameObject *soldier = Soldier();
        AI_tdst_Instance *v = Vars(soldier);
        VM::mv_Position(v) = {2.0f, 0.0f, 0.0f};
        // Two bits are set so that action 59 can show which one it clears: 0x30000 becomes
        // 0x10000, so 0x20000 goes and 0x10000 stays.
        VM::mi_ActorFlags(v) = 0x30000;
        VM::mi_WoundsEnabled(v) = VM::mi_WoundRequest(v) = 1; // a wound waits: the actions that open one take it
        int32_t out = 0;
        fn_ChangeBehavior(soldier, &out, c.word);
        SCOPED_TRACE(testing::Message() << "action " << c.word);
        EXPECT_EQ(out, c.word);
        EXPECT_EQ(v->apst_TrackFunction[3], tracks[c.track]);
        EXPECT_EQ(VM::mi_BehaviourNumber(v), c.code);
        EXPECT_EQ(VM::mi_Stance(v), c.klass);
        // The switch moves the action words along by one: from 777 and 666, action 19 leaves 19,
        // 777 and 666. The word is stored whole, so an attack asked for as 0x08000091 is not cut
        // down to 145.
        EXPECT_EQ(VM::mi_RequestedAction(v), c.word);
        EXPECT_EQ(VM::mi_PreviousAction(v), kCurrent);
        EXPECT_EQ(VM::mi_ActionBeforeLast(v), kPrevious);
        if (c.check) c.check(v);
    }
}

TEST_F(EnemyBehaviour, AnUnsupportedActionChangesOnlyTheTwoClearedWordsAndAnswersTheCurrentWord) {
    OBJ_tdst_GameObject *soldier = Soldier();
    AI_tdst_Instance *v = Vars(soldier);
    AI_tdst_Function *before = v->apst_TrackFunction[3];
    int32_t out = 0;
    // 200 is in neither of the soldier's lists. The action words must not move along, so the
    // request and the answer both stay 777, although the first two slots checked below have
    // already gone from 7 to 0.
    fn_ChangeBehavior(soldier, &out, 200);
    EXPECT_EQ(out, kCurrent);
    EXPECT_EQ(VM::mi_RateIncludesRatio(v), 0);
    EXPECT_EQ(VM::mi_Stance(v), 0);
    EXPECT_EQ(VM::mi_RequestedAction(v), kCurrent);
    EXPECT_EQ(VM::mi_PreviousAction(v), kPrevious);
    EXPECT_EQ(VM::mi_Strafing(v), 1);
    EXPECT_EQ(v->apst_TrackFunction[3], before);
    EXPECT_EQ(Traces("AI Error: Behavior NOT supported in this actor. Tell An Engineer"), 1);
}

// Whatever stamps the target holds, the combo's token leaves its "may attack" as the manager's next upkeep
// finds it: the upkeep counts the running stamps, not the taken ones, nor the place of the one just taken.
TEST_F(EnemyBehaviour, AComboTokenLeavesTheTargetAsTheUpkeepFindsIt) {
    MakeRings();
    int32_t added = 0;
    // The hero gets entry 0 in the manager's tables, which is the entry the stamps and the limit
    // below refer to.
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    GameTime = 10.0f;
    // At time 10 a stamp of 7 has run out and one of 11 is running, and the combo adds 10 + 0.5 =
    // 10.5. The limit is 2. In the second case only 10.5 runs, so another attack is allowed. In
    // the third 11 and 10.5 both run and the limit is reached. In the last no stamp is free, and
    // the four running ones already exceed the limit.
    struct Case {
        const char *what;
        float stamps[4];
        int32_t may;
    } const cases[] = {
        {"none taken", {0.0f, 0.0f, 0.0f, 0.0f}, 1},
        {"an expired stamp not freed yet", {7.0f, 0.0f, 0.0f, 0.0f}, 1},
        {"a free stamp before a running one", {0.0f, 11.0f, 0.0f, 0.0f}, 0},
        {"all four running", {11.0f, 11.0f, 11.0f, 11.0f}, 0},
    };
    AI_tdst_Instance *m = Vars(combatManager);
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *soldier = Soldier();
        SlotsCombatMgr::mt_AttackLimit(m, 0) = 2;
        CombatMgr_fn_UpdateTokenDuration(combatManager); // the window the upkeep uses
        for (int k = 0; k < 4; ++k) SlotsCombatMgr::mt_AttackStamps(m, 0, k) = c.stamps[k];
        int32_t out = 0;
        fn_ChangeBehavior(soldier, &out, kCombo);
        // This is read before the upkeep, which works out the same word again; the point of the
        // test is that both give the same answer.
        const int32_t may = SlotsCombatMgr::mt_MayAttack(m, 0);
        EXPECT_EQ(may, c.may) << c.what;
        CombatMgr_fn_ExpireAttackTimers(combatManager);
        EXPECT_EQ(SlotsCombatMgr::mt_MayAttack(m, 0), may) << c.what << ": the upkeep agrees";
    }
}

TEST_F(EnemyBehaviour, WaitingOrAttackingWhenDeadGivesTenLifePoints) {
    for (int32_t word : {0, kAttack}) {
        // The traces are reset for each word because one message is expected from each switch, not
        // a running total.
        ResetTraces();
        OBJ_tdst_GameObject *soldier = Soldier();
        VM::mi_Life(Vars(soldier)) = 0;
        int32_t out = 0;
        fn_ChangeBehavior(soldier, &out, word);
        EXPECT_EQ(VM::mi_Life(Vars(soldier)), 10) << word;
        EXPECT_EQ(Traces("AI Error: Trying to go in wait when actor is dead"), 1) << word;
    }
    // The guard a soldier gets up in leaves one that got up with no life left without it.
    ResetTraces();
    OBJ_tdst_GameObject *soldier = Soldier();
    VM::mi_Life(Vars(soldier)) = 0;
    int32_t out = 0;
    // This word runs the same track with the same code and class as action 0, but without the
    // repair of a dead soldier: life stays 0 and nothing is traced. The two cases cannot simply be
    // merged.
    fn_ChangeBehavior(soldier, &out, 0x08020010);
    EXPECT_EQ(VM::mi_Life(Vars(soldier)), 0);
    EXPECT_EQ(Traces("AI Error: Trying to go in wait when actor is dead"), 0);
}

TEST_F(EnemyBehaviour, AComboTakesOneOfItsTargetsTokensForItsDelayAndWakesOnlyAnIdleSpawner) {
    MakeRings();
    int32_t added = 0;
    CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
    OBJ_tdst_GameObject *soldier = Soldier();
    AI_tdst_Instance *v = Vars(soldier);
    // Only an idle spawner is woken to state 1, so the 2 set here has to survive the combo.
    Enemy_fn_SetStateWord(spawner, 2);
    GameTime = 3.0f;
    int32_t out = 0;
    fn_ChangeBehavior(soldier, &out, kCombo);
    EXPECT_EQ(SpawnerState(), 2) << "a busy spawner keeps its state";
    EXPECT_EQ(SlotsCombatMgr::mt_AttackStamps(Vars(combatManager), 0, 0), 3.5f) << "now plus the combo's delay";
    EXPECT_EQ(SlotsCombatMgr::mt_AttackStamps(Vars(combatManager), 0, 1), 0.0f) << "one token only";
    // Bit 0x8 in the combo's list value keeps it from being remembered. mi_LastCombo is set to -1
    // first, because the combo before has already stored 140 there and a second write of 140 would
    // not show.
    VM::ai_ListedActionValue(v, 0) = 0x8;
    VM::mi_LastCombo(v) = -1;
    fn_ChangeBehavior(soldier, &out, kCombo);
    EXPECT_EQ(VM::mi_LastCombo(v), -1) << "a stamped combo is not remembered as the last";
    VM::mo_Target(v) = 0;
    ResetTraces();
    fn_ChangeBehavior(soldier, &out, kCombo);
    EXPECT_EQ(Traces("AI Error: No Target to attack. Why did I lose'it?"), 1);
}

TEST_F(EnemyBehaviour, TheSpeedFactorsFollowTheActionKind) {
    // arrange turns the common soldier into the case; first and second are the speeds before the
    // multiplier. The pairs 1/2, 3/4, 5/6 and 7/8 share no value, so a result shows which pair was
    // chosen.
    struct Case {
        const char *what;
        std::function<void(AI_tdst_Instance *)> arrange;
        float first, second, multiplier;
    } cases[] = {
        {"plain", [](AI_tdst_Instance *v) { VM::mo_Target(v) = 0; }, 1.0f, 2.0f, 1.0f},
        {"combo", [](AI_tdst_Instance *v) { VM::mi_RequestedAction(v) = kCombo; }, 3.0f, 4.0f, 1.0f},
        {"engaged", [](AI_tdst_Instance *) {}, 5.0f, 6.0f, 1.0f},
        {"boosted table", [](AI_tdst_Instance *v) {
             // The boosted pair needs both mi_NoStrafe and bit 0x1000000. With mi_NoStrafe alone
             // the plain pair is used, even though the hero is within engaging range.
             VM::mi_NoStrafe(v) = 1;
             VM::mi_ActorFlags(v) = 0x1000000;
         }, 7.0f, 8.0f, 1.0f},
        {"table without the option bit", [](AI_tdst_Instance *v) { VM::mi_NoStrafe(v) = 1; }, 1.0f, 2.0f, 1.0f},
        {"boosting cells", [](AI_tdst_Instance *v) {
             VM::mo_Target(v) = 0;
             // Both bits of 0x18 are needed for the multiplier of 1.5, which turns the plain
             // speeds 1 and 2 into 1.5 and 3. With 0x8 alone it stays at 1.
             VM::mi_StrafeFlagsA(v) = 0x18;
         }, 1.0f, 2.0f, 1.5f},
        {"one of the pair only", [](AI_tdst_Instance *v) {
             VM::mo_Target(v) = 0;
             VM::mi_StrafeFlagsA(v) = 0x8;
         }, 1.0f, 2.0f, 1.0f},
    };
    for (const Case &c : cases) {
        OBJ_tdst_GameObject *soldier = Soldier();
        AI_tdst_Instance *v = Vars(soldier);
        VM::mf_SpeedPlain(v) = 1.0f;
        VM::mf_SpeedPlain2(v) = 2.0f;
        VM::mf_SpeedCombo(v) = 3.0f;
        VM::mf_SpeedCombo2(v) = 4.0f;
        VM::mf_SpeedEngaged(v) = 5.0f;
        VM::mf_SpeedEngaged2(v) = 6.0f;
        VM::mf_SpeedBoosted(v) = 7.0f;
        VM::mf_SpeedBoosted2(v) = 8.0f;
        // The hero stands 5 away, so the squared distance of 25 is below 100, and the height
        // difference of 0 lies between -1 and 1. A soldier that arrange leaves untouched is
        // therefore engaged.
        VM::mf_EngageRangeSq(v) = 100.0f;
        VM::mf_HeightBelow(v) = -1.0f;
        VM::mf_HeightAbove(v) = 1.0f;
        c.arrange(v);
        VellEnemy_fn_UpdateSpeedFactors(soldier, 0.5f);
        EXPECT_EQ(VM::mf_SpeedMultiplier(v), c.multiplier) << c.what;
        EXPECT_EQ(VM::mf_MoveSpeed(v), c.first * c.multiplier) << c.what;
        EXPECT_EQ(VM::mf_SpeedFactor2(v), c.second * c.multiplier) << c.what;
        EXPECT_EQ(VM::mf_ChangeValue(v), 0.5f) << c.what;
    }
    OBJ_tdst_GameObject *soldier = Soldier();
    AI_tdst_Instance *v = Vars(soldier);
    // Requested and previous action are now equal, which counts as no change. 9.0 belongs to none
    // of the pairs, so its survival shows that the speeds were not written again, while the left
    // cell still raises the multiplier to 1.5.
    VM::mi_PreviousAction(v) = kCurrent;
    VM::mf_MoveSpeed(v) = 9.0f;
    VM::mi_LeftCell(v) = 1;
    VellEnemy_fn_UpdateSpeedFactors(soldier, 0.5f);
    EXPECT_EQ(VM::mf_SpeedMultiplier(v), 1.5f) << "the multiplier follows the cells every time";
    EXPECT_EQ(VM::mf_MoveSpeed(v), 9.0f) << "no action change: the factors stay";
    EXPECT_EQ(VM::mf_ChangeValue(v), 0.0f);
}

TEST_F(EnemyBehaviour, TheHistoryKindsAndTheComboDelay) {
    OBJ_tdst_GameObject *soldier = Soldier();
    AI_tdst_Instance *v = Vars(soldier);
    // Kind 1 twice brings the second counter to 2, and kind 0 brings the first to 1. The closing
    // kind 2 disturbs neither, and the third counter reads 0 at the end.
    for (int32_t kind : {1, 1, 0, 2}) fn_UpdateActionHistory(soldier, kind);
    EXPECT_EQ(VM::ai_ActionHistory(v, 0), 1);
    EXPECT_EQ(VM::ai_ActionHistory(v, 1), 2);
    EXPECT_EQ(VM::ai_ActionHistory(v, 2), 0);
    float delay = -1.0f;
    fn_ComboDelay(soldier, &delay, kCombo);
    EXPECT_EQ(delay, 0.5f);
    VM::mi_AltStance(v) = 1;
    // In the alternate stance combo numbers are 150 higher: 290 finds the list entry of 140 and
    // gives the same 0.5 s.
    fn_ComboDelay(soldier, &delay, kCombo + 150);
    EXPECT_EQ(delay, 0.5f) << "the alternate stance's number";
    // 41 is an action the switch accepts, but it is not in the combo list. The delay is then
    // written as 0 and does not keep the 0.5 of the previous call.
    fn_ComboDelay(soldier, &delay, 41);
    EXPECT_EQ(delay, 0.0f) << "no combo";
}

TEST_F(EnemyBehaviour, TheAntagonistTakesOnlyItsInteractionTypes) {
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    // Types 1, 2 and 9 are taken in state 0. Type 6 is taken in state 8 but not in 7. Type 7 is
    // refused silently, type 3 with a trace. The answer starts at -1, so a refusal has to write
    // its 0.
    struct Case {
        int32_t type, state, takes, traces;
    } cases[] = {{1, 0, 1, 0}, {2, 0, 1, 0}, {9, 0, 1, 0}, {6, 8, 1, 0}, {6, 7, 0, 0}, {7, 8, 0, 0}, {3, 8, 0, 1}};
    for (const Case &c : cases) {
        ResetTraces();
        SlotsMorrak::mi_MorrakMode(Vars(morrak)) = c.state;
        int32_t out = -1;
        Morrak_fni_Action_ActionInterraction(morrak, &out, c.type);
        EXPECT_EQ(out, c.takes) << "type " << c.type << " in state " << c.state;
        EXPECT_EQ(Traces("Unsupported interraction type"), c.traces) << "type " << c.type;
    }
}

TEST_F(EnemyBehaviour, TheSightClearsItsTurnedFlagEvenWithoutATarget) {
    OBJ_tdst_GameObject *soldier = Soldier();
    VM::mi_SightTurned(Vars(soldier)) = 1;
    // The null target ends the useful work early, so the flag must be cleared before the target is
    // looked at.
    VellEnemy_fn_SetSight(soldier, nullptr, 1.0f, 0);
    EXPECT_EQ(VM::mi_SightTurned(Vars(soldier)), 0);
}

// The tracks the switch puts on track 3 run through the soldier's own rows, frame after frame.
class SoldierOwnRows : public EnemyBehaviour {
protected:
    void SetUp() override {
        EnemyBehaviour::SetUp();
        // CombatArena must be named here, because the Soldier without arguments in EnemyBehaviour
        // hides this one. That other version is also the one that sets spawner, so spawner stays
        // null in these tests.
        soldier = CombatArena::Soldier({2.0f, 0.0f, 0.0f});
        v = Vars(soldier);
        // 9 and 1 suit the recovery test: 9 / 2 is 4 in integers, which differs from both the
        // maximum and the life he had.
        VM::mi_LifeMax(v) = 9;
        VM::mi_Life(v) = 1;
        VellMan_fn_RegisterActions(soldier); // as his start-up does
    }
    void Switch(int32_t word) {
        int32_t out = 0;
        fn_ChangeBehavior(soldier, &out, word);
        // A fatal assertion in a helper returns from the helper alone, so the calling test still
        // goes on after a refused switch.
        ASSERT_EQ(out, word);
    }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(soldier); }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *v = nullptr;
};

// Knocked down (88), the soldier lies in the downed loop until its time is up, then takes mode 44, whose
// recovery gives him half his life (by integer division) once its action ends.
TEST_F(SoldierOwnRows, Action88LeadsToTheDownedLoopThenMode44AndTheRecoveryToHalfLife) {
    VM::mf_Action88Duration(v) = 1.0f;
    // 87 is the fall that comes before 88. It is marked as finished so that the downed loop can
    // begin in the next frame.
    Enemy_fn_StartAction(soldier, 87, 0, 0);
    SetActionFinished(soldier); // the fall has ended
    Switch(88);
    Frame();
    EXPECT_EQ(Action(), 88) << "the downed loop";
    EXPECT_FLOAT_EQ(VM::mf_Action88Start(v), GameTime);
    // From here the elapsed time alone should end the loop, so its action is marked as not
    // finished.
    SetActionFinished(soldier, false);
    Frame();
    EXPECT_EQ(Action(), 88) << "still within its time";
    EXPECT_EQ(v->apst_TrackFunction[3], tracks[0x320012af]);
    GameTime += 1.0f;
    Frame();
    EXPECT_EQ(Action(), 44) << "its time is up: mode 44";
    EXPECT_EQ(v->apst_TrackFunction[3], tracks[0x320007c9]) << "the recovery";
    // The finished mark is taken away again so that the first frame of the recovery finds him
    // still getting up and gives no life yet.
    SetActionFinished(soldier, false);
    Frame();
    EXPECT_EQ(VM::mi_Life(v), 1) << "still getting up";
    EXPECT_EQ(VM::mi_BehaviourDone(v), 0);
    SetActionFinished(soldier);
    Frame();
    EXPECT_EQ(VM::mi_Life(v), 4) << "up with half his life";
    EXPECT_EQ(VM::mi_BehaviourDone(v), 1);
    EXPECT_EQ(Traces("AI Error"), 0);
}

// A level script's action (130) plays at its time, place and rate, and gives way to the guard stance once it
// has finished.
TEST_F(SoldierOwnRows, AScriptedActionRunsItsTrack) {
    VM::mi_ScriptedAction(v) = 40;
    // One Frame is enough to pass these 0.05 s, so position, rate and started flag are checked
    // right after the first one.
    VM::mf_ScriptedStart(v) = 0.05f; // after the start
    VM::mv_ScriptedPosition(v) = {6.0f, 7.0f, 0.0f};
    VM::mf_ScriptedRate(v) = 0.5f;
    VellMan_fn_StartScriptedAction(soldier);
    EXPECT_EQ(v->apst_TrackFunction[3], tracks[0x3200319f]);
    SetActionFinished(soldier, false);
    Frame();
    EXPECT_EQ(Action(), 40);
    EXPECT_EQ(VM::mi_ScriptedStarted(v), 1);
    MATH_tdst_Vector at{};
    AI_EvalFunc_OBJPosGet_C(soldier, &at);
    EXPECT_FLOAT_EQ(at.x, 6.0f);
    EXPECT_FLOAT_EQ(at.y, 7.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_ANIPlayerRateGet_C(soldier, 0), 0.5f);
    SetActionFinished(soldier);
    Frame();
    // 16 is the low byte, 0x10, of the guard word 0x08020010 that the table above switches to.
    EXPECT_EQ(Action(), 16) << "finished: the guard stance";
    EXPECT_EQ(Traces("AI Error"), 0);
}

// Actions 34 and 35 wait for their end, then let the behaviour go.
TEST_F(SoldierOwnRows, Actions34And35SetBehaviourDoneOnceTheyEnd) {
    // One soldier serves both passes. The first leaves mi_BehaviourDone at 1, so the 0 expected in
    // the second also shows that a new action takes the mark back by the end of its first frame.
    for (int32_t word : {34, 35}) {
        SCOPED_TRACE(word);
        Enemy_fn_StartAction(soldier, word, 0, 0);
        EXPECT_EQ(v->apst_TrackFunction[3], tracks[0x320007c4]);
        SetActionFinished(soldier, false);
        Frame();
        EXPECT_EQ(VM::mi_BehaviourDone(v), 0) << "the action runs";
        // The counter is set after the first frame, so the frame in which the action ends must be
        // the one that clears it.
        VM::mi_AttackCounter(v) = 3;
        SetActionFinished(soldier);
        Frame();
        EXPECT_EQ(VM::mi_BehaviourDone(v), 1);
        EXPECT_EQ(VM::mi_AttackCounter(v), 0);
    }
    EXPECT_EQ(Traces("AI Error"), 0);
}

} // namespace
