// The leap over an enemy and the downward strike, run as the hero's track 2
// over a soldier stand-in whose combat state comes from the words of its
// block and whose answers to the combat manager's interactions come from the
// soldier's stub rows: the contact, the way over
// the top, the air attacks that may follow, and the strike held or lost.
#include <gtest/gtest.h>

#include <cmath>

#include "Actor_ManagerLayout.h"
#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/WORld/WORstruct.h"
#include "engine/animation/ANIstruct.h"
#include "engine/collision/COLreport.h"
#include "logic/combat/ActorManager.h"
#include "logic/hero/VantorVault.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/WellKnown.h"
#include "support/hero_test_world.h"
#include "support/soldier_answers.h"

namespace hero_vault_test {

using HV = SlotsVantor;
using VM = SlotsVellMan;

// SetUp binds the soldier's model and two idle tracks under these keys, so a test sees a hand-over
// by comparing Track2() with the bound function.
constexpr uint32_t kSoldierKey = 0x320007af, kAirborneKey = 0xbb000016, kCombatKey = 0x057ccb4d;
// Arm raises both bits (0x48000 together) and Told reads which of them an interaction left
// standing.
constexpr int32_t kStandingRetrieve = 0x8000, kBothRetrieves = 0x40000 | kStandingRetrieve;

// It moves nothing, so after a hand-over the action and state that the tested track set are still
// there to be checked.
int OtherTrack() { return AIModel_C_TrackDone; }

class HeroVault : public HeroTestWorld {
protected:
    // The order matters: the soldier's model must be bound before the enemy is made from it, and
    // Arm comes last because it writes into the enemy's own variables.
    void SetUp() override {
        HeroTestWorld::SetUp();
        // Frame() moves GameTime on by this step before the track's checks, so a time stamped 0.1
        // s before GameTime is 0.2 s old when the track reads it.
        RealStep = 0.1f;
        GameTime = 30.0f;
        WidenActionKit(640);
        ModelObject<SlotsCombatMgr>(AIModel_C_Key_CombatManager);
        actorManager = ModelObject<SlotsActor_Manager>(AIModel_C_Key_ActorManager);
        soldier = WordModel(SoldierBlockBytes());
        BindModel(kSoldierKey, soldier);
        airborne = BindFunction(kAirborneKey, OtherTrack);
        combat = BindFunction(kCombatKey, OtherTrack);
        PlaceHero({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
        HV::mb_ControlsEnabled(Vars()) = 1;
        HV::mi_PadIndex(Vars()) = 0;
        HV::mi_BhvClass(Vars()) = 16;
        // The enemy stands 2.0 ahead along the hero's sight with his feet 1.0 below the hero's
        // position; the vault's end point is worked out from this place.
        enemy = SolidActor({0.0f, 2.0f, 0.0f}, soldier, 0);
        Actor_Manager_AddActor(actorManager, 1, enemy);
        SetSoldierCombatMode(enemy, 0);
        HV::o_CombatTarget(Vars()) = AIModel_Ref(enemy);
        AIModel_ResetStubs();
        Arm();
    }
    void TearDown() override {
        // Rows a test left behind, as the second half of the leap test does, must not count as
        // contacts in the next test.
        World->l_NbReports = 0;
        HeroTestWorld::TearDown();
    }
    // Puts the hero at the start of a native track in the given state. Nothing runs until Frame(),
    // so a test may still change variables after this call.
    void Run(AI_tdpfn_Native native, uint32_t key, int32_t state) {
        HV::mi_BhvId(Vars()) = state;
        Vars()->apst_TrackFunction[2] = BindFunction(key, native);
        Vars()->apst_TrackNode[2] = AI_NativePosition();
    }
    void Vault(int32_t state) { Run(Vantor_trk_EnemyVault, 0x33000166, state); }
    void Strike(int32_t state) { Run(Vantor_trk_AirAttackLanding, 0x0a000529, state); }
    // Starts an action at a chosen item and frame, and keeps the hero's own record of the action
    // in step with the engine's. It ends by marking the action as not finished, so a test that
    // wants the end of an action must call SetActionFinished(true) after Play, not before.
    void Play(int32_t action, int item = 0, float frame = 0.0f, uint8_t flags = 0) {
        SetItemLength(action, 1.0f);
        SetItemFlags(action, flags);
        AI_EvalFunc_ACTActionSet_C(hero, action);
        HV::mi_CurrentAction(Vars()) = action;
        ANI_ObjectAnim(hero)->uc_CurrentItem = uint8_t(item);
        AI_EvalFunc_ANIPlayerFrameSet_C(hero, 0, frame, 0);
        SetActionFinished(false);
    }
    // Appends one contact of the hero to the world's rows. Rows add up until l_NbReports is set
    // back to 0, so two calls before a Frame() give two contacts in that frame. The tests use 128
    // for the wall-like contact and 64 for the ground.
    void Report(uint32_t kinds) {
        COL_tdst_Report &row = World->dst_Reports[World->l_NbReports++];
        // The row may still hold an earlier contact once the count has been set back, so it is
        // cleared before it is filled.
        row = {};
        row.pst_A = hero;
        row.ul_Flags = kinds;
    }
    AI_tdst_Function *Track2() const { return Vars()->apst_TrackFunction[2]; }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(hero); }
    MATH_tdst_Vector Where(OBJ_tdst_GameObject *o) const {
        MATH_tdst_Vector p;
        AI_EvalFunc_OBJPosGet_C(o, &p);
        return p;
    }
    // The soldier's interaction handler leaves its mark of each interaction the hero tells the enemy of: the
    // enemy dissolves, is in both retrieves, alive, with blocks in a row and its strafe flag up, which every
    // interaction lowers. A guard (its class and the combo the standing retrieve completes) refuses the
    // standing retrieve.
    void Arm(bool guard = false) const {
        AI_tdst_Instance *v = AI_InstanceOf(enemy);
        VM::mo_Target(v) = AIModel_Ref(hero);
        VM::mf_DissolveDeath(v) = 0.5f;
        VM::mi_CombatFlags(v) = kBothRetrieves;
        VM::mi_Life(v) = 5;
        VM::mi_BlocksInRow(v) = 7;
        // While this stays raised Told answers 0, so it is what separates "nothing told" from an
        // interaction that left the other marks as they were.
        VM::mi_Strafing(v) = 1;
        VM::mf_Action88Start(v) = 0.0f;
        // These two words make the enemy refuse; the test of the second strike uses them for the
        // answer 0.
        VM::mi_SpecialFlags(v) = guard ? 0x80000 : 0;
        VM::mi_ComboState(v) = guard ? 0x20000000 : 0;
    }
    // The interaction the enemy took since it was armed (0: none) by those marks.
    int32_t Told() const {
        const AI_tdst_Instance *v = AI_InstanceOf(enemy);
        // The checks go from the most particular mark to the least: the strafe flag falls with
        // every interaction, so it can only say that something was told, and the later marks say
        // what.
        if (VM::mi_Strafing(v) != 0) return 0;
        if (VM::mf_Action88Start(v) != 0.0f) return 7;
        if (VM::mi_BlocksInRow(v) == 0) return 2;
        // The last six answers come from two facts, the retrieve bits left and whether he lives.
        // With 0x8000 alone left and life at 0, for example, the answer is 5, the first strike's
        // miss.
        const int32_t flags = VM::mi_CombatFlags(v) & kBothRetrieves;
        const bool alive = VM::mi_Life(v) != 0;
        if (flags == kBothRetrieves) return alive ? 3 : 12;
        if (flags == kStandingRetrieve) return alive ? 11 : 5;
        // Reached when the standing retrieve is gone, whatever became of the other bit.
        return alive ? 10 : 8;
    }

    OBJ_tdst_GameObject *actorManager = nullptr, *enemy = nullptr;
    AI_tdst_Model *soldier = nullptr;
    AI_tdst_Function *airborne = nullptr, *combat = nullptr;
};

// The same leap state is run twice and only the kind of contact differs: 128 carries the hero on
// into state 1602 over the enemy, 64 ends the leap in the air track.
TEST_F(HeroVault, theLeapMeetsTheEnemyOrFallsOnTheGround) {
    // The actions in these tests fit rows four apart with the set added: set 2 has 486 in row 0
    // and 490 in row 1, set 0 has 488 in row 1 and 492 in row 2.
    HV::i_VaultSet(Vars()) = 2;
    Play(486);
    Vault(1601);
    Report(128);
    Frame();
    // Without this the second half would meet the enemy's contact again along with the ground.
    World->l_NbReports = 0;
    EXPECT_EQ(HV::mi_BhvId(Vars()), 1602);
    EXPECT_EQ(Action(), 490) << "row 1 of the set";
    EXPECT_EQ(Told(), 2) << "the walling contact";
    // The height SetUp gave the hero is kept as the start of the way over the top, which the next
    // state blends from.
    EXPECT_EQ(HV::v_VaultStartPos(Vars()).z, 1.0f);

    Play(486);
    Vault(1601);
    Report(64);
    Frame();
    EXPECT_EQ(Track2(), airborne);
    EXPECT_EQ(Action(), 59);
}

// The hero's place is a blend from the stored start to the end point by the frame reached out of
// 60. At frame 30 the share is 0.5: y is 0.75 / 2 = 0.375 and z is 1 + 0.62 / 2 = 1.31. At frame
// 60 he is at the end point, and the finished action moves him on to state 1603.
TEST_F(HeroVault, overTheTopTheHeroMovesByTheFrameToBehindTheTarget) {
    HV::i_VaultSet(Vars()) = 0;
    HV::f_VaultAngle(Vars()) = 0.0f;
    HV::v_VaultStartPos(Vars()) = {0.0f, 0.0f, 1.0f};
    // The end: the target (0, 2, 0) less 1.25 along the sight (+y), 1.62 above its feet.
    const struct {
        float frame;
        bool finished;
        MATH_tdst_Vector at;
    } cases[] = {{30.0f, false, {0.0f, 0.375f, 1.31f}}, {60.0f, true, {0.0f, 0.75f, 1.62f}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.frame);
        PlaceHero({0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f});
        Play(488, 0, c.frame);
        // Must follow Play, which clears the finished mark.
        SetActionFinished(c.finished);
        Vault(1602);
        Frame();
        const MATH_tdst_Vector p = Where(hero);
        EXPECT_NEAR(p.y, c.at.y, 1e-3f);
        EXPECT_NEAR(p.z, c.at.z, 1e-3f);
        EXPECT_EQ(HV::mi_BhvId(Vars()), c.finished ? 1603 : 1602);
        if (c.finished) {
            EXPECT_EQ(Action(), 492) << "row 2 of the set";
        }
    }
}

// Each case starts in the coming-down state with action 522 and shows which press wins. A queued
// press of 2 gives 506 even when button 3 is also down; button 3 needs the unlock, and the
// target's answer 2 then turns 507 into 508.
TEST_F(HeroVault, comingDownChainsTheQueuedOrSecondAirAttack) {
    struct Case {
        const char *what;
        int32_t queued, unlocked;
        bool pressed3;
        int32_t answer;
        int32_t action;
    } cases[] = {
        {"a queued sword press", 2, 0, false, 0, 506},
        {"the second weapon, the target answers 2", -1, 1, true, 2, 508},
        {"the second weapon", -1, 1, true, 0, 507},
        {"button 3 without the unlock", -1, 0, true, 2, 522},
        {"a queued sword press wins over button 3", 2, 1, true, 2, 506},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HV::i_VaultSet(Vars()) = 0;
        Play(522);
        Vault(1603);
        HV::ai_QueuedAttacks(Vars(), 0) = c.queued;
        HV::b_SecondAttackUnlocked(Vars()) = c.unlocked;
        // A press at GameTime is one step old when the track reads it, while 0.0 lies 30 s back
        // and so counts as no press.
        SlotsGlobal::mf_ButtonPressTime(AI_InstanceOf(global), 3, 0) = c.pressed3 ? GameTime : 0.0f;
        SetSoldierCombatMode(enemy, c.answer);
        Frame();
        EXPECT_EQ(Action(), c.action);
        // An air attack hands the hero to the air track; with 522 still playing, the vault keeps
        // him.
        EXPECT_EQ(Track2() == airborne, c.action != 522);
    }
}

// The hero stands at the origin, so a target's coordinates are its offsets. Exactly 2.0 across is
// still held and 2.01 is lost, as is 1.01 above. The first strike (509) tells 5 when lost and 11
// when completed; the second (591) tells 8 and 10.
TEST_F(HeroVault, theStrikeHoldsItsTargetUpToTwoAcrossAndOneUpOrDown) {
    // The strike needs ground under the hero, or it ends in the fall as the next test shows.
    Floor();
    struct Case {
        const char *what;
        MATH_tdst_Vector target;
        int32_t action;
        bool finished;
        int32_t event;
        bool stance;
    } cases[] = {
        {"exactly 2.0 across, under way", {2.0f, 0.0f, 0.0f}, 509, false, 0, false},
        {"exactly 2.0 across, finished", {2.0f, 0.0f, 0.0f}, 509, true, 11, true},
        {"2.01 across", {2.01f, 0.0f, 0.0f}, 509, false, 5, true},
        {"1.01 above", {1.0f, 0.0f, 1.01f}, 509, false, 5, true},
        {"the second strike lost", {2.01f, 0.0f, 0.0f}, 591, false, 8, true},
        {"the second strike completed", {1.0f, 0.0f, 0.0f}, 591, true, 10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIModel_ResetStubs();
        // The marks of the case before would otherwise be read as this one's interaction.
        Arm();
        AI_EvalFunc_OBJPosSet_C(enemy, &c.target);
        Play(c.action);
        SetActionFinished(c.finished);
        Strike(1144);
        // -1 stands for "already told it is under way", so interaction 12 cannot mix with the one
        // under test.
        HV::f_StrikeTime(Vars()) = -1.0f;
        PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
        Frame();
        EXPECT_EQ(Told(), c.event);
        EXPECT_EQ(Track2() == combat, c.stance);
        if (c.stance) {
            EXPECT_EQ(Action(), 450);
            EXPECT_EQ(HV::mi_BhvId(Vars()), 1106);
            EXPECT_FLOAT_EQ(HV::f_CombatEntryValue(Vars()), 15.0f);
            EXPECT_FLOAT_EQ(HV::f_CombatValue1504(Vars()), 0.3f);
            EXPECT_EQ(HV::i_CombatTargetSlot(Vars()), -1);
        }
    }
}

// No Floor() is laid here, so the strike is lost for want of ground. The enemy is told the same
// misses as for a target out of reach, 5 for the first strike and 8 for the second.
TEST_F(HeroVault, aStrikeWithoutGroundSlidesOffAsAMiss) {
    for (int32_t action : {509, 591}) {
        SCOPED_TRACE(action);
        AIModel_ResetStubs();
        Arm();
        Play(action);
        Strike(1144);
        Frame();
        EXPECT_EQ(Told(), action == 591 ? 8 : 5);
        EXPECT_NE(Track2(), combat) << "the fall, not the stance";
    }
}

TEST_F(HeroVault, theStrikeTellsItIsUnderWayOnceAfterAThirdOfASecond) {
    Floor();
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // 1.0 across keeps the target within reach, so the strike is neither lost nor ended while its
    // time runs.
    const MATH_tdst_Vector near{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJPosSet_C(enemy, &near);
    Play(509);
    Strike(1144);
    HV::f_StrikeTime(Vars()) = GameTime - 0.1f;
    Frame(); // 0.2 s
    EXPECT_EQ(Told(), 0);
    Frame(); // 0.3 s
    EXPECT_EQ(Told(), 12);
    EXPECT_EQ(HV::f_StrikeTime(Vars()), -1.0f);
    // The marks of interaction 12 are still on the enemy; armed again, he shows whether a further
    // frame tells him anything.
    Arm();
    Frame();
    EXPECT_EQ(Told(), 0) << "once";
}

// When the action of state 1143 finishes, 591 tells the enemy 7, while 509 and 610 tell him 3. A
// refusal resets the hero to the stance only after 7: in the 509 and 610 cases the enemy is armed
// as a guard too, yet the hero goes on to state 1144.
TEST_F(HeroVault, aSecondStrikeTheTargetRefusesResetsTheHero) {
    Floor();
    PlaceHero({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    struct Case {
        int32_t action, answer;
        int32_t event;
        bool refused;
    } cases[] = {{591, 0, 7, true}, {591, 1, 7, false}, {509, 0, 3, false}, {610, 0, 3, false} /* a grab */};
    for (const Case &c : cases) {
        // The label joins action and answer: 5910 is action 591 with answer 0.
        SCOPED_TRACE(c.action * 10 + c.answer);
        AIModel_ResetStubs();
        Arm(c.answer == 0);
        Play(c.action);
        SetActionFinished(true);
        Strike(1143);
        Frame();
        EXPECT_EQ(Told(), c.event);
        EXPECT_EQ(HV::mi_BhvId(Vars()) == 1144, !c.refused);
        EXPECT_EQ(Track2() == combat, c.refused) << "the reset state's stance";
        if (!c.refused) {
            // This starts the clock by which state 1144 tells that the strike is under way.
            EXPECT_FLOAT_EQ(HV::f_StrikeTime(Vars()), GameTime);
        }
    }
}

} // namespace hero_vault_test
