// The wave attack round the hero's ring and the soldier's combo choice it
// launches with.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "VellManLayout.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/CombatManager.h"
#include "logic/combat/CombatMgr.h"
#include "logic/combat/EnemyBehaviour.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/WaveAttack.h"
#include "logic/shared/AIModel.h"
#include "support/combat_arena.h"

namespace {

using CM = SlotsCombatMgr;
using VM = SlotsVellMan;

// The values double as action numbers and as proof of table order: Arrange lists the light combo
// first and the heavy second, so the top bytes of their registered words are 1 and 2.
constexpr int32_t kLightCombo = 7, kHeavyCombo = 8;

// Gives the soldier its combo table: (action, flag word, preferred distance) rows, each action registered.
void GiveCombos(OBJ_tdst_GameObject *soldier, std::initializer_list<std::array<float, 3>> combos) {
    // The table lives in the soldier's own instance variables, so a second call overwrites rows
    // from index 0. Rows left over from a longer table stay in memory and only the counts written
    // at the end hide them.
    AI_tdst_Instance *v = AI_InstanceOf(soldier);
    int32_t i = 0;
    for (const auto &c : combos) {
        VM::ai_ListedActions(v, i) = int32_t(c[0]);
        VM::ai_ListedActionValue(v, i) = int32_t(c[1]);
        VM::af_ComboDistance(v, i) = c[2];
        // The registered word packs the action in its low bits and the row number, counted from 1,
        // in the top byte. Action 8 in the second row becomes 8 | 2 << 24 = 0x02000008, so tests
        // mask with 0xffff for the action and shift by 24 for the row.
        SlotsCombatActor::ai_RegisteredActions(v, i) = int32_t(c[0]) | (i + 1) << 24;
        ++i;
    }
    VM::mi_ComboCount(v) = i;
    SlotsCombatActor::mi_RegisteredCount(v) = i;
    // -1 equals none of the actions given here, so no row starts out barred as the combo used
    // last.
    VM::mi_LastCombo(v) = -1;
}

class WaveAttack : public CombatArena {
protected:
    // The order matters: the hero stands on the block before the rings are made, the soldiers
    // exist before Arrange writes their variables, and main is bound before Arrange copies it into
    // their track slots.
    void SetUp() override {
        CombatArena::SetUp();
        MakeGrid();
        Block({0, 0, -1}, {64, 64, 0});
        Place(hero, {32.5f, 32.5f, 0.0f});
        MakeRings();
        int32_t added = 0;
        CombatMgr_fn_bAddActor(combatManager, &added, 2, hero);
        for (int s = 0; s < 4; ++s) soldiers[s] = Enemy({});
        main = BindFunction(0x320007c0, AIModel_MessageSinkTrack); // the soldier's main function
        Arrange();
    }
    // Four soldiers 3 m from the hero, one in each slot, slot 2's ready to start a wave; the wave idle.
    void Arrange() {
        for (int s = 0; s < 4; ++s) {
            // The half step puts each soldier in the middle of its quarter turn: slot 0 at 45
            // degrees, then 135, 225 and 315. Slot 0 therefore stands near (34.62, 34.62), well
            // away from the borders between quarters.
            const float angle = (float(s) + 0.5f) * 1.5707964f;
            Place(soldiers[s], {32.5f + 3.0f * std::cos(angle), 32.5f + 3.0f * std::sin(angle), 0.0f});
            GiveCombos(soldiers[s], {{float(kLightCombo), 32, 3.0f}, {float(kHeavyCombo), 64, 3.0f}});
            VM::mi_WaveThreshold(Vars(soldiers[s])) = 1;
            // With a threshold of 1, the comparison stores 1 for slot 2 and 0 for the others, so
            // slot 2 alone has reached its threshold.
            VM::mi_AttackCounter(Vars(soldiers[s])) = s == 2;
            VM::mi_BlendCount(Vars(soldiers[s])) = 0;
            // The join test also looks at this track: a soldier whose slot 2 holds another
            // function is refused, so each arrangement has to put it back.
            AI_InstanceOf(soldiers[s])->apst_TrackFunction[2] = main;
            Hold(s, soldiers[s]);
        }
        // Comes last, so that the next Step judges the new ring from an idle wave. Arrange itself
        // does not write the refusal, behaviour, mode, closeness or reach variables; a test that
        // changes those must reset them.
        CombatMgr_fn_ResetSelection(combatManager);
    }
    // The slot holds an object reference, not a pointer, and 0 stands for an empty slot.
    void Hold(int slot, OBJ_tdst_GameObject *actor) {
        CM::mt_Attackers(Vars(combatManager), slot, 0, 0) = actor ? AIModel_Ref(actor) : 0;
    }
    void Step() { CombatMgr_fn_RunWaveAttack(combatManager); }
    int32_t State() { return CM::mi_WaveState(Vars(combatManager)); }
    // The soldier attacking now, -1 when none.
    int Attacking() {
        // The lowest index wins if several soldiers were attacking at once, so the result names
        // one attacker without proving there is no other.
        for (int s = 0; s < 4; ++s)
            if (VM::mi_Attacking(Vars(soldiers[s]))) return s;
        return -1;
    }
    // Plays the soldier's part, ending its attack by hand; the manager reads both flags on the
    // next Step. The parried flag is left alone, so a test can set it beforehand.
    void EndAttack(int s, bool landed) {
        VM::mi_Attacking(Vars(soldiers[s])) = 0;
        VM::mi_AttackLanded(Vars(soldiers[s])) = landed;
    }
    OBJ_tdst_GameObject *soldiers[4]{};
    AI_tdst_Function *main = nullptr;
};

// Each turn walks the wave through its states: 2 while a soldier attacks, 1 once its attack has
// landed, and the following Step launches the next slot. The fourth success skips state 1 and
// returns to 0 in the same call.
TEST_F(WaveAttack, FromStarterSlotTwoTheWaveGoesRoundTheRingAndFinishesOnSlotThree) {
    // The 5 makes the reset to 0 at the end visible. It also puts slot 3 over its threshold, yet
    // slot 2 remains the starter: the first launch comes from slot 3, the one after it.
    VM::mi_AttackCounter(Vars(soldiers[3])) = 5;
    Step();
    std::vector<int> launched;
    for (int turn = 0; turn < 4; ++turn) {
        const int s = Attacking();
        ASSERT_GE(s, 0) << "turn " << turn;
        launched.push_back(s);
        EXPECT_EQ(State(), 2);
        EXPECT_EQ(CM::mt_MayAttack(Vars(combatManager), 0), 0) << "the hero's token is held back";
        // A Step during an unfinished attack must change nothing; the wave waits for the attacking
        // flag to clear.
        Step();
        EXPECT_EQ(State(), 2) << "still attacking";
        EndAttack(s, true);
        Step();
        if (turn < 3) {
            EXPECT_EQ(State(), 1);
            Step();
        }
    }
    EXPECT_EQ(launched, (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(State(), 0) << "finished in the frame of the last success";
    // The slot number moves on after the last success too: soldier 2 was launched last, and the
    // round ends on (2 + 1) = 3, where it began.
    EXPECT_EQ(CM::mi_WaveSlot(Vars(combatManager)), 3);
    EXPECT_EQ(VM::mi_AttackCounter(Vars(soldiers[3])), 0) << "the finishing slot's counter reset";
    EXPECT_EQ(CM::mi_WaveLaunched(Vars(combatManager)), 4);
}

TEST_F(WaveAttack, TheHerosStrongStatesOrderTheHeavyCombo) {
    for (int32_t state : {220, 230, 0}) {
        // Returns the wave to idle, so that each hero state is read by a fresh launch. It works
        // together with EndAttack at the bottom of the loop, which clears the attacking flag that
        // would otherwise satisfy the next assertion by itself.
        CombatMgr_fn_ResetSelection(combatManager);
        HeroAnswers(state);
        Step();
        ASSERT_EQ(Attacking(), 3);
        // Only the low 16 bits are the action; the row number above them is checked separately
        // through the combo byte, which is 2 for the heavy row and 1 for the light one.
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldiers[3]) & 0xffff, state ? kHeavyCombo : kLightCombo)
            << "hero state " << state;
        EXPECT_EQ(VM::mi_WaveComboByte(Vars(soldiers[3])), state ? 2 : 1) << "the combo word's top byte";
        EXPECT_EQ(VM::mi_BehaviourNumber(Vars(soldiers[3])), 50) << "switched to the combo behaviour";
        EndAttack(3, false);
    }
}

// Each case spoils one condition of an otherwise complete ring and takes a single Step, which must
// leave the wave idle with nobody attacking.
TEST_F(WaveAttack, NoWaveStartsUnlessEveryCloseSlotHoldsAReadySoldier) {
    struct Case {
        const char *what;
        std::function<void()> change;
        const char *trace;
    } cases[] = {
        {"three of four held", [&] { Hold(1, nullptr); }, nullptr},
        {"one stands 5 m away", [&] { Place(soldiers[1], {37.5f, 32.5f, 0.0f}); }, nullptr},
        {"one cannot join", [&] { VM::mi_BlendCount(Vars(soldiers[0])) = 1; }, nullptr},
        {"nobody ready", [&] { VM::mi_AttackCounter(Vars(soldiers[2])) = 0; }, nullptr},
        {"a flyer holds a slot", [&] { Hold(1, Flyer({32.5f, 34.0f, 0.0f})); },
         "AI Error: object not supported in a wave Attack"},
    };
    for (const Case &c : cases) {
        // Undoes the previous case before the next change, so that conditions do not pile up.
        // Clearing the traces as well makes the flyer's count of 1 its own.
        Arrange();
        ResetTraces();
        c.change();
        Step();
        EXPECT_EQ(State(), 0) << c.what;
        EXPECT_EQ(Attacking(), -1) << c.what;
        if (c.trace) {
            EXPECT_EQ(Traces(c.trace), 1) << c.what;
        }
    }
    // The counter-check: the same ring without a change does launch, so the refusals above come
    // from the changes and not from the scene.
    Arrange();
    Step();
    EXPECT_EQ(Attacking(), 3) << "the arranged ring starts a wave";
}

TEST_F(WaveAttack, ASoldierJoinsAWaveOnlyInAStateToAttackNow) {
    OBJ_tdst_GameObject *soldier = soldiers[0];
    AI_tdst_Instance *v = Vars(soldier);
    struct Case {
        const char *what;
        std::function<void()> change;
        int32_t joins;
    } cases[] = {
        {"free to attack", [] {}, 1},
        {"refused", [&] { VM::mi_WaveRefused(v) = 2; }, 0},
        {"blending", [&] { VM::mi_BlendCount(v) = 2; }, 0},
        {"behaviour 13", [&] { VM::mi_BehaviourNumber(v) = 13; }, 0},
        {"behaviour 14", [&] { VM::mi_BehaviourNumber(v) = 14; }, 0},
        {"a fight state on the manager", [&] { CM::mi_FightState(Vars(combatManager)) = 1; }, 0},
        {"3.0 close", [&] { VM::mf_Closeness(v) = 3.0f; }, 1},
        {"beyond 3.0", [&] { VM::mf_Closeness(v) = 3.1f; }, 0},
        {"reach beyond 6.0", [&] { VM::mf_Reach(v) = 6.1f; }, 0},
        {"another main function", [&] { AI_InstanceOf(soldier)->apst_TrackFunction[2] = nullptr; }, 0},
        {"mode 1, counter past the threshold", [&] {
             // The mode decides how the counter is used. Against the threshold of 1, mode 1 joins
             // with a counter of 2, mode 2 is refused at 1, and mode 3 is refused even at 2. In
             // mode 0 this soldier joins with a counter of 0.
             VM::mi_Scripted(v) = 1;
             VM::mi_AttackCounter(v) = 2;
         }, 1},
        {"mode 2, counter at the threshold", [&] {
             VM::mi_Scripted(v) = 2;
             VM::mi_AttackCounter(v) = 1;
         }, 0},
        {"mode 3", [&] {
             VM::mi_Scripted(v) = 3;
             VM::mi_AttackCounter(v) = 2;
         }, 0},
    };
    for (const Case &c : cases) {
        Arrange();
        // These variables are not written by Arrange, so without this reset a refusal from one
        // case would carry over into the next.
        VM::mi_WaveRefused(v) = VM::mi_BehaviourNumber(v) = VM::mi_Scripted(v) = 0;
        VM::mf_Closeness(v) = VM::mf_Reach(v) = 0.0f;
        CM::mi_FightState(Vars(combatManager)) = 0;
        c.change();
        // Neither valid answer is -1, so a call that failed to write its result would show up.
        int32_t joins = -1;
        VellMan_fn_bCanJoinWave(soldier, &joins);
        EXPECT_EQ(joins, c.joins) << c.what;
    }
}

TEST_F(WaveAttack, AVanishedOrFailedSoldierAbandonsTheWave) {
    Step();
    ASSERT_EQ(Attacking(), 3);
    Hold(3, nullptr);
    Step();
    EXPECT_EQ(State(), 0) << "the launched soldier left its slot";
    Hold(3, soldiers[3]);
    CombatMgr_fn_ResetSelection(combatManager);
    Step();
    ASSERT_EQ(Attacking(), 3);
    VM::mi_AttackParried(Vars(soldiers[3])) = 1;
    // The attack is marked as landed as well, so it is the parry that makes it count as a failure.
    EndAttack(3, true);
    Step();
    EXPECT_EQ(State(), 0) << "a parried attack";
}

class ComboChoice : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Enemy({10, 10, 0});
        // The position variable is set beside the object's placement because the target position
        // is given in the same model variables. Target then moves only along x: 0.5 puts it at
        // (10.5, 10).
        VM::mv_Position(Vars(soldier)) = {10, 10, 0};
        Target(0.5f);
    }
    void Target(float distance) {
        VM::mf_TargetPosX(Vars(soldier)) = 10.0f + distance;
        VM::mf_TargetPosY(Vars(soldier)) = 10.0f;
    }
    int32_t Select(int32_t mask = 0) {
        // Starts at -2 because -1 is a real answer, meaning no combo was found; -2 in a result
        // would mean the word was never written.
        int32_t word = -2;
        VellEnemy_fn_SelectCombo(soldier, &word, 0, 0, mask);
        return word;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
};

// At 0.5 m combo 7 is by far the nearer match, with a preferred distance of 3 against 9, so
// picking 8 shows the exclusion outweighs distance. The draws repeat because the choice among
// candidates is random.
TEST_F(ComboChoice, TheLastComboUsedIsNeverACandidate) {
    GiveCombos(soldier, {{7, 0, 3.0f}, {8, 0, 9.0f}});
    VM::mi_LastCombo(Vars(soldier)) = 7;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Select() & 0xffff, 8);
    EXPECT_EQ(Select() >> 24, 2) << "the registered word";
}

TEST_F(ComboChoice, TheThreeNearestPreferredDistancesCompeteWithDistancesBelowOneAndAHalfRaised) {
    // At 0.5 m: raised to 1.5, the 0.4 m combo scores worst and drops out of the three best.
    GiveCombos(soldier, {{1, 0, 0.4f}, {2, 0, 1.5f}, {3, 0, 1.6f}, {4, 0, 1.7f}});
    // A fixed seed makes the sixty draws repeatable. With the target distance raised to 1.5 the
    // gaps are 1.1, 0, 0.1 and 0.2, which drops combo 1; unraised they would be 0.1, 1.0, 1.1 and
    // 1.2, dropping combo 4 instead.
    Seed(1);
    std::set<int32_t> chosen;
    for (int i = 0; i < 60; ++i) chosen.insert(Select() & 0xffff);
    EXPECT_EQ(chosen, (std::set<int32_t>{2, 3, 4}));
}

TEST_F(ComboChoice, MasksOptionsAndTheFallback) {
    // Under mask 4, row 3 is out because it lacks the bit. Row 1 has it but also carries 0x20,
    // which bars it until the option bit is set, so row 2 wins despite its distant 6.0 m.
    GiveCombos(soldier, {{1, 0x20 | 4, 1.5f}, {2, 4, 6.0f}, {3, 0, 1.5f}});
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Select(4) & 0xffff, 2) << "combo 1 needs the option bit";
    SlotsGlobal::mi_OptionBits(Vars(global)) = 1;
    std::set<int32_t> chosen;
    for (int i = 0; i < 20; ++i) chosen.insert(Select(4) & 0xffff);
    EXPECT_EQ(chosen, (std::set<int32_t>{1, 2}));

    ResetTraces();
    EXPECT_EQ(Select(0x100), -1) << "several combos, none with the mask";
    EXPECT_EQ(Traces("Action was not registered as a valid action"), 1);
    GiveCombos(soldier, {{5, 0, 3.0f}});
    EXPECT_EQ(Select(0x100) & 0xffff, 5) << "a single combo is the fallback whatever the mask";
}

} // namespace

namespace {

class Sight : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Enemy({10, 10, 0});
        VM::mv_Position(Vars(soldier)) = {10, 10, 0};
        // The model keeps its facing apart from the engine object's sight. The tests read both,
        // since a turn has to update the two together.
        VM::mv_Facing(Vars(soldier)) = {0, -1, 0};
        target = PlacedObject(OBJ_C_IdentityFlag_BaseObject, {});
    }
    MATH_tdst_Vector Facing() const { return VM::mv_Facing(Vars(soldier)); }
    MATH_tdst_Vector ObjectSight() const {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(soldier, &sight);
        return sight;
    }
    OBJ_tdst_GameObject *soldier = nullptr, *target = nullptr;
};

// Worked through: (14, 10, 3) lies at offset (4, 0, 3), which flattens to (1, 0, 0). A target
// behind gives (0, 1, 0), which keep-side flips back to (0, -1, 0). A blend of 0.5 between (0, -1)
// and (1, 0) gives (0.5, -0.5), normalised to 0.7071 each.
TEST_F(Sight, TheActorTurnsHorizontallyTowardsItsTarget) {
    struct Case {
        MATH_tdst_Vector at;
        float blend;
        int32_t keepSide;
        MATH_tdst_Vector facing;
        const char *what;
    } cases[] = {
        {{10, 10, 5}, 1.0f, 0, {0, -1, 0}, "straight above: the sight stays"},
        {{14, 10, 3}, 1.0f, 0, {1, 0, 0}, "at once, height ignored"},
        {{10, 14, 0}, 1.0f, 1, {0, -1, 0}, "behind with keep-side: turned round"},
        {{14, 10, 0}, 0.5f, 0, {0.70710677f, -0.70710677f, 0}, "half way"},
    };
    for (const Case &c : cases) {
        VM::mv_Facing(Vars(soldier)) = {0, -1, 0};
        const MATH_tdst_Vector south{0, -1, 0}, up{0, 0, 1};
        AI_EvalFunc_OBJSightBankingSet_C(soldier, &south, &up);
        // A non-zero mark, so that the later 0 shows the call cleared it, even when the target is
        // straight above. With a null target the 3.0 survives, because the call leaves everything
        // alone.
        VM::mf_Value(Vars(soldier)) = 3.0f;
        Place(target, c.at);
        VellEnemy_fn_SetSight(soldier, target, c.blend, c.keepSide);
        for (const MATH_tdst_Vector &v : {Facing(), ObjectSight(), VM::mv_WantedDirection(Vars(soldier))}) {
            EXPECT_NEAR(v.x, c.facing.x, 1e-4f) << c.what;
            EXPECT_NEAR(v.y, c.facing.y, 1e-4f) << c.what;
            EXPECT_NEAR(v.z, 0.0f, 1e-4f) << c.what;
        }
        EXPECT_EQ(VM::mf_Value(Vars(soldier)), 0.0f) << c.what;
    }
    VM::mf_Value(Vars(soldier)) = 3.0f;
    VellEnemy_fn_SetSight(soldier, nullptr, 1.0f, 0);
    EXPECT_EQ(VM::mf_Value(Vars(soldier)), 3.0f) << "no target: nothing turns";
}

TEST_F(Sight, TheWantedDirectionKeepsItsAngleFromTheSight) {
    const MATH_tdst_Vector west{-1, 0, 0}, almost{-1.005f, 0, 0};
    VellEnemy_fn_SetWantedDirection(soldier, &west, 1);
    EXPECT_NEAR(VM::mf_WantedAngle(Vars(soldier)), 1.5707964f, 1e-5f);
    // Zeroing the angle shows whether it is recomputed. With flag 1 a change of 0.005 leaves the
    // stored direction; with flag 0 the vector is stored as given, not normalised, and the angle
    // is worked out again.
    VM::mf_WantedAngle(Vars(soldier)) = 0.0f;
    VellEnemy_fn_SetWantedDirection(soldier, &almost, 1);
    EXPECT_EQ(VM::mv_WantedDirection(Vars(soldier)).x, -1.0f) << "within 0.01: unchanged";
    VellEnemy_fn_SetWantedDirection(soldier, &almost, 0);
    EXPECT_EQ(VM::mv_WantedDirection(Vars(soldier)).x, -1.005f);
    EXPECT_GT(VM::mf_WantedAngle(Vars(soldier)), 1.5f);
}

} // namespace

namespace {

TEST_F(ComboChoice, TheBlockActionBySpecialStateAndSights) {
    GiveCombos(soldier, {{121, 0, 0}, {125, 0, 0}, {25, 0, 0}, {120, 0, 0}});
    AI_tdst_Instance *v = Vars(soldier);
    struct Case {
        int32_t state, committed;
        MATH_tdst_Vector other;
        int32_t action;
    } cases[] = {{1, 1, {0, 1, 0}, 121}, {1, 0, {0, 1, 0}, 125}, {0, 1, {0, 1, 0}, 25}, {0, 0, {1, 0, 0}, 120},
                 {0, 0, {0, -1, 0}, 120}};
    // Facing -y, the other sight (0, 1, 0) is directly opposed, (1, 0, 0) is at right angles and
    // (0, -1, 0) points the same way. Both of the last two give action 120 in state 0 when not
    // committed.
    VM::mv_Facing(v) = {0, -1, 0};
    for (const Case &c : cases) {
        VM::mi_Scripted(v) = c.state;
        VM::mi_Committed(v) = c.committed;
        VM::mv_OtherSight(v) = c.other;
        int32_t word = -1;
        VellEnemy_fn_PickBlockAction(soldier, &word);
        EXPECT_EQ(word & 0xffff, c.action) << "state " << c.state << ", committed " << c.committed;
    }
}

TEST_F(ComboChoice, SmallSettersAndQueries) {
    VellEnemy_fn_SetValue(soldier, 0.25f);
    VellEnemy_fn_SetValue2(soldier, 0.5f);
    EXPECT_EQ(VM::mf_Value(Vars(soldier)), 0.25f);
    EXPECT_EQ(VM::mf_Value2(Vars(soldier)), 0.5f);
    int32_t out = -1;
    SlotsCombatActor::i32(Vars(soldier), 9) = 6;
    fni_GetActorState(soldier, &out);
    EXPECT_EQ(out, 6);
    fn_bIsVar12Zero(soldier, &out);
    EXPECT_EQ(out, 1);
    // Minus zero has its sign bit set, so the test must compare as a float, not as raw bits. The
    // 1e-30 below shows the comparison has no tolerance.
    SlotsCombatActor::f32(Vars(soldier), 12) = -0.0f;
    fn_bIsVar12Zero(soldier, &out);
    EXPECT_EQ(out, 1) << "minus zero is 0.0";
    SlotsCombatActor::f32(Vars(soldier), 12) = 1e-30f;
    fn_bIsVar12Zero(soldier, &out);
    EXPECT_EQ(out, 0);
}

} // namespace

namespace {

TEST_F(ComboChoice, TheFlagObjectTrackRaisesItsFlag) {
    // The extended part is requested because the flag raised by the track lives there.
    OBJ_tdst_GameObject *flagged = PlacedObject(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject, {});
    {
        // The track takes no arguments and works on the current object, so the scope must be open
        // while it runs; the result is checked after it has closed.
        ContextScope scope(flagged);
        EXPECT_EQ(FlagObject_Track(), AIModel_C_TrackDone);
    }
    EXPECT_EQ(flagged->pst_Extended->uw_Flags & 0x4000, 0x4000);
}

} // namespace
