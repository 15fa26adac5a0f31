// The double's action tracks, the attack choice, the sword's hit test and
// hurt message, the strafe points and the surroundings probe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/MorrakBoss.h"
#include "logic/shared/HurtWord.h"
#include "logic/shared/ModelStubs.h"
#include "logic/shared/VectorOps.h"
#include "support/combat_arena.h"
#include "support/posted_results.h"
#include "tests/engine/collision/col_zone_fixture.h"

namespace {

using MB = SlotsMorrak_Boss;

// One double faces a target at the origin. A test writes the model variables that a track reads,
// runs the track by hand and then reads back the phase, the action and the posted results, so it
// can enter a track at whichever phase it needs.
class BossActions : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        // The stub answers are shared by all tests, so they go back to neutral before the double
        // is made.
        AIModel_ResetStubs();
        boss = Double({0.0f, 2.0f, 0.0f});
        v = Vars(boss);
        MB::mo_Target(v) = AIModel_Ref(hero);
        Stand({0.0f, 2.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    }
    // The double at the position with the sight its sense track would have read; the target at the origin.
    void Stand(const MATH_tdst_Vector &at, const MATH_tdst_Vector &sight) {
        // The position and sight are written twice, to the object and to the double's variables,
        // because no sense track runs here to copy them over. With the target at the origin, the
        // length of at is the distance. The sight is stored as given, so a caller with a slanted
        // one has to normalise it first.
        Place(boss, at);
        AI_EvalFunc_OBJSightSet_C(boss, &sight);
        MB::mv_Position(v) = at;
        MB::mv_Sight(v) = sight;
        MB::mv_TargetPosition(v) = {0.0f, 0.0f, 0.0f};
    }
    int Run(int (*track)()) {
        // Tracks take no arguments and find their object through the current context, which the
        // scope sets to the double for the length of the call.
        ContextScope scope(boss);
        return track();
    }
    // The results posted since the last call, taken from the double's list.
    std::vector<int64_t> Posted() { return TakePostedResults(boss); }
    static int64_t R(int32_t id, int32_t code) { return PostedResult(id, code); }
    int32_t Action() const { return AI_EvalFunc_ACTCurrentActionGet_C(boss); }
    // The double's sword: the sword template itself, 1 above the origin, its first axis along x.
    OBJ_tdst_GameObject *SwordAt(const MATH_tdst_Vector &at) {
        // There is just one sword, so a second call moves the same object. Its zone keeps a copy
        // of the matrix, which is refreshed by hand after the move; otherwise the hit test would
        // still see the old place.
        OBJ_tdst_GameObject *sword = swordTemplate;
        Place(sword, at);
        *ZoneFixture::Set(sword)->pst_MatrixCopy = sword->pst_Matrices[0];
        MB::mo_Sword(v) = AIModel_Ref(sword);
        return sword;
    }
    OBJ_tdst_GameObject *boss = nullptr;
    AI_tdst_Instance *v = nullptr;
};

TEST_F(BossActions, eachTrackGoesThroughItsPhases) {
    // The first two fields are what the track meets, the rest what it must leave behind. An action
    // of -1 is not checked, and a posted value of 0 means that no result may appear.
    struct Step {
        bool finished;
        float advance; // seconds of game time before the step
        int32_t phase, action, posted;
    };
    struct Case {
        const char *what;
        int (*track)();
        int32_t activity;
        // The combo shows the pattern: action 27 holds phase 2 until it is finished, 44 follows in
        // phase 3 and 2 in phase 4, and the next finished run posts 100003. The stunned case also
        // waits on the clock: nothing is posted 2.9 s into phase 3, but the result comes after
        // another 0.2 s, at 3.1 s.
        std::vector<Step> steps;
    } cases[] = {
        {"recoil", Morrak_Boss_RecoilTrack, 512, {{false, 0, 2, -1, 0}, {false, 0, 3, -1, 0}, {false, 0, 3, -1, 0},
                                                 {true, 0, 3, -1, 100003}}},
        {"riposte", Morrak_Boss_RiposteTrack, 512, {{false, 0, 2, 30, 0}, {false, 0, 2, 30, 0}, {true, 0, 2, 30, 100003}}},
        {"counter special", Morrak_Boss_CounterSpecialTrack, 512,
         {{false, 0, 2, 29, 0}, {false, 0, 2, 29, 0}, {true, 0, 2, 29, 100003}}},
        {"counter", Morrak_Boss_CounterTrack, 512, {{false, 0, 2, 35, 0}, {false, 0, 2, 35, 0}, {true, 0, 2, 35, 100003}}},
        {"stunned", Morrak_Boss_StunnedTrack, 1,
         {{false, 0, 2, 88, 0}, {false, 0, 2, 88, 0}, {true, 0, 3, 43, 0}, {true, 2.9f, 3, 43, 0},
          {true, 0.2f, 3, 43, 100003}}},
        {"combo", Morrak_Boss_ComboTrack, 512,
         {{false, 0, 2, 27, 0}, {false, 0, 2, 27, 0}, {true, 0, 3, 44, 0}, {true, 0, 4, 2, 0}, {true, 0, 4, 2, 100003}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same neutral action, phase 1 and cleared flags, so nothing
        // from the track before can satisfy a check.
        AI_EvalFunc_ACTActionSet_C(boss, 1);
        MB::mi_ActionPhase(v) = 1;
        MB::mi_ReactionsOn(v) = 0;
        MB::mi_WeaponActive(v) = 0;
        // Drops results left from the case before, which would otherwise count for the first step.
        Posted();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step &s = c.steps[i];
            SCOPED_TRACE(i);
            if (s.advance > 0.0f) {
                // One RealStep is held back because Frame advances the clock by that much itself;
                // the total is then the step's advance.
                GameTime += s.advance - RealStep;
                Frame();
            }
            // Set after the frame and right before the track runs, so the track sees exactly this
            // state of the action.
            SetActionFinished(boss, s.finished);
            EXPECT_EQ(Run(c.track), AIModel_C_TrackDone);
            // Phase 1 runs only in the first step, so its settings are checked there. The flag was
            // cleared before the case, and recoil is the one track that must leave it at 0.
            if (i == 0) {
                EXPECT_EQ(MB::mi_ReactionsOn(v), c.track == Morrak_Boss_RecoilTrack ? 0 : 1) << "the alert flag";
                EXPECT_EQ(MB::mi_Activity(v), c.activity);
            }
            EXPECT_EQ(MB::mi_ActionPhase(v), s.phase);
            if (s.action >= 0) {
                EXPECT_EQ(Action(), s.action);
            }
            const std::vector<int64_t> posted = Posted();
            EXPECT_EQ(posted, s.posted ? std::vector<int64_t>{R(10002, s.posted)} : std::vector<int64_t>{});
        }
    }
    EXPECT_EQ(MB::mi_AttackAction(v), 29) << "the counter special's strike is 29";
}

TEST_F(BossActions, theGuardReportsATargetTooCloseOrOutOfReach) {
    // At distance 1 the target is too close, which is reported for attack phases 0 and 1 but held
    // back for 2 and 3. Distance 3 is quiet, and distance 4 is out of reach and reported even in
    // phase 2.
    struct Case {
        MATH_tdst_Vector at;
        int32_t attack;
        int64_t posted;
    } cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0, R(10002, 100009)}, {{0.0f, 1.0f, 0.0f}, 2, 0}, {{0.0f, 1.0f, 0.0f}, 3, 0},
        {{0.0f, 1.0f, 0.0f}, 1, R(10002, 100009)}, {{0.0f, 3.0f, 0.0f}, 0, 0}, {{0.0f, 4.0f, 0.0f}, 2, R(10002, 100001)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at.y);
        Stand(c.at, {0.0f, -1.0f, 0.0f});
        MB::mi_HeroAttackPhase(v) = c.attack;
        MB::mi_ActionPhase(v) = 1;
        Run(Morrak_Boss_GuardTrack);
        EXPECT_EQ(Action(), 3);
        EXPECT_EQ(MB::mi_Activity(v), 0);
        // The first run only starts the guard. Emptying the list here leaves the results of the
        // second run, the one that judges the distance.
        Posted();
        Run(Morrak_Boss_GuardTrack);
        const std::vector<int64_t> posted = Posted();
        EXPECT_EQ(posted, c.posted ? std::vector<int64_t>{c.posted} : std::vector<int64_t>{});
    }
}

TEST_F(BossActions, theAttackChoiceFollowsDistanceSideAndTheHerosGuard) {
    struct Case {
        const char *what;
        MATH_tdst_Vector at, sight;
        int32_t forced, heroState, guarding;
        float guardingFor;
        // Where chance decides, several actions are allowed. Each seed's choice has to be in the
        // list, but not every entry has to turn up. The limits are squared distances: 1.2 gives
        // 1.44, 1.5 gives 2.25, 2.2 gives 4.84 and 3 gives 9.
        std::vector<int32_t> allowed;
    } cases[] = {
        {"closer than squared 2", {0, 1.2f, 0}, {0, -1, 0}, 0, 0, 0, 0, {21}},
        {"squared 2 to 4, the sight to the left", {0, 1.5f, 0}, {1, -1, 0}, 0, 0, 0, 0, {22}},
        {"squared 2 to 4, the sight to the right", {0, 1.5f, 0}, {-1, -1, 0}, 0, 0, 0, 0, {23}},
        {"squared 4 to 6", {0, 2.2f, 0}, {0, -1, 0}, 0, 0, 0, 0, {23, 24, 25}},
        {"from squared 6", {0, 3.0f, 0}, {0, -1, 0}, 0, 0, 0, 0, {24, 25}},
        {"a forced attack", {0, 1.2f, 0}, {0, -1, 0}, -10, 0, 0, 0, {24}},
        {"the hero's special", {0, 1.2f, 0}, {0, -1, 0}, 0, 220, 0, 0, {24}},
        {"guarding for 5 s", {0, 1.2f, 0}, {0, -1, 0}, 0, 0, 1, 5.0f, {21}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            Seed(seed);
            // Sights such as (1, -1, 0) are longer than 1, so they are brought to unit length
            // before the double gets them.
            Stand(c.at, VectorOps::Unit(c.sight));
            // This field is both the request and the answer: the track reads a forced attack from
            // it and writes its choice there. It is therefore set again for every seed, or the
            // last choice would count as a request.
            MB::mi_AttackAction(v) = c.forced;
            MB::mi_HeroFightState(v) = c.heroState;
            MB::mi_HeroGuarding(v) = c.guarding;
            // Written as a start time counted back from now. Exactly 5 s is not yet enough for the
            // special attack, so that case still expects 21.
            MB::mf_GuardingSince(v) = AI_EvalFunc_TIMEGet_C() - c.guardingFor;
            MB::mi_ActionPhase(v) = 2;
            Run(Morrak_Boss_AttackCloseTrack);
            // Fatal, because before phase 3 the field still holds the request and not a choice.
            ASSERT_EQ(MB::mi_ActionPhase(v), 3) << "turned at once";
            const int32_t a = MB::mi_AttackAction(v);
            EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), a), c.allowed.end()) << a;
        }
    }
    // After more than 5 s of guarding the special attack 26 comes with a draw below 33.
    int specials = 0;
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Seed(seed);
        // Predicts the track's draw by making the same draw from the same seed. Seeding again
        // afterwards hands the track that value, so 26 must appear for exactly the seeds where the
        // prediction is below 33.
        const bool drawn = AI_EvalFunc_MATHRandInt_C(0, 100) < 33;
        Seed(seed);
        Stand({0, 1.2f, 0}, {0, -1, 0});
        MB::mi_AttackAction(v) = 0;
        MB::mi_HeroFightState(v) = 0;
        MB::mi_HeroGuarding(v) = 1;
        MB::mf_GuardingSince(v) = AI_EvalFunc_TIMEGet_C() - 5.5f;
        MB::mi_ActionPhase(v) = 2;
        Run(Morrak_Boss_AttackCloseTrack);
        EXPECT_EQ(MB::mi_AttackAction(v) == 26, drawn) << seed;
        specials += drawn;
    }
    // Makes sure that at least one of the 20 seeds reached the special attack; otherwise the loop
    // would have tested only its absence.
    EXPECT_GT(specials, 0);
    MB::mi_ActionPhase(v) = 3;
    Run(Morrak_Boss_AttackCloseTrack);
    EXPECT_EQ(Action(), MB::mi_AttackAction(v));
    EXPECT_EQ(MB::mi_ActionPhase(v), 4);
}

TEST_F(BossActions, theAttackStartsWithTheAntagonistAndReportsAMovingTargetOutOfReach) {
    // Stands in as the spawner, through which the double passes its gesture request on to the
    // antagonist.
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    MB::mo_Spawner(v) = AIModel_Ref(morrak);
    MB::mi_ActionPhase(v) = 1;
    Run(Morrak_Boss_AttackCloseTrack);
    EXPECT_EQ(MB::mi_Activity(v), 16);
    EXPECT_EQ(SlotsMorrak::mi_GestureAttack(Vars(morrak)), 1) << "the antagonist's gesture request";
    // Distance 4 with the target off to the side. The same place is tried twice, first with a
    // moving target and then with a still one, so the displacement alone decides whether 100001 is
    // posted.
    Stand({0.0f, 4.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    MB::mv_Displacement(v) = {1.0f, 0.0f, 0.0f};
    Posted();
    Run(Morrak_Boss_AttackCloseTrack);
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10002, 100001)});
    MB::mv_Displacement(v) = {};
    MB::mi_ActionPhase(v) = 2;
    Run(Morrak_Boss_AttackCloseTrack);
    EXPECT_TRUE(Posted().empty()) << "a target standing still is waited for";
    // The end: the next order's delay is drawn and the result posted every frame.
    MB::mi_ActionPhase(v) = 4;
    // Skips the swing itself: phase 4 is entered with action 21 already finished, so one run
    // reaches the end.
    AI_EvalFunc_ACTActionSet_C(boss, 21);
    SetActionFinished(boss);
    Run(Morrak_Boss_AttackCloseTrack);
    EXPECT_EQ(MB::mi_ActionPhase(v), 5);
    EXPECT_GE(MB::mf_OrderDelay(v), 0.0f);
    EXPECT_LT(MB::mf_OrderDelay(v), 2.0f);
    EXPECT_FLOAT_EQ(MB::mf_OrderStart(v), AI_EvalFunc_TIMEGet_C());
    Run(Morrak_Boss_AttackCloseTrack);
    Run(Morrak_Boss_AttackCloseTrack);
    // Three runs since the list was last emptied leave two results: the run that moves to phase 5
    // posts none, and the two after it post one each.
    EXPECT_EQ(Posted().size(), 2u);
}

TEST_F(BossActions, aSwingHurtsTheFirstHeroOnTheSwordOnce) {
    // Both bodies lie within the sword's reach, half a unit apart, so a hit test that did not stop
    // at the first would leave two messages.
    OBJ_tdst_GameObject *first = HeroBody({0.0f, 0.0f, 0.0f}), *second = HeroBody({0.5f, 0.0f, 0.0f});
    OBJ_tdst_GameObject *morrak = ModelObject<SlotsMorrak>(0);
    SwordAt({0.0f, 0.0f, 1.0f});
    MB::mo_Spawner(v) = AIModel_Ref(morrak);
    MB::mi_WeaponActive(v) = 1;
    MB::mi_AttackAction(v) = 21;
    int32_t hit = 0;
    Morrak_Boss_fn_CheckWeaponHit(boss, &hit);
    EXPECT_EQ(hit, 1);
    EXPECT_EQ(MB::mi_WeaponActive(v), 0) << "one hit a swing";
    const int hurtFirst = AI_EvalFunc_MSGCount_C(first), hurtSecond = AI_EvalFunc_MSGCount_C(second);
    EXPECT_EQ(hurtFirst + hurtSecond, 1) << "only the first hero object on the segment";
    // Which body comes first is not fixed by the test; the one that holds the message is taken.
    OBJ_tdst_GameObject *victim = hurtFirst ? first : second;
    // Copied by value, because taking the message also removes it from the queue. That removal is
    // what lets the later check expect 0 messages.
    const AI_tdst_Message hurt = *AI_EvalFunc_MSGGetLast_C(victim);
    EXPECT_EQ(hurt.i_Id, 1);
    EXPECT_EQ(AIModel_ResolveRef(hurt.st_Sender.ul_Word), boss);
    EXPECT_EQ(hurt.f_Float1, 10.0f);
    EXPECT_EQ(Hurt_WordUnpack(hurt.i_Int1).i_Type, 4);
    EXPECT_EQ(SlotsMorrak::mi_StrikeLanded(Vars(morrak)), 1) << "the antagonist told of the landed strike";
    // hit still holds 1 from the first call, so the 0 below has to be written by this one. The
    // weapon was switched off by the hit, and no second message may follow.
    Morrak_Boss_fn_CheckWeaponHit(boss, &hit);
    EXPECT_EQ(hit, 0);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(first) + AI_EvalFunc_MSGCount_C(second), 0) << "not twice";

    // Guarded: the result 10006/100005, and the hurt message all the same; 26 breaks the guard.
    for (int32_t attack : {21, 26}) {
        // Against a guard, 21 reports the block and answers 0, while 26 answers 1 and reports
        // nothing. In both cases one hurt message arrives.
        SCOPED_TRACE(attack);
        Posted();
        // Armed again for every attack, since a swing that lands switches the weapon off.
        MB::mi_WeaponActive(v) = 1;
        MB::mi_HeroGuarding(v) = 1;
        MB::mi_AttackAction(v) = attack;
        Morrak_Boss_fn_CheckWeaponHit(boss, &hit);
        EXPECT_EQ(hit, attack == 26);
        EXPECT_EQ(Posted(), attack == 26 ? std::vector<int64_t>{} : std::vector<int64_t>{R(10006, 100005)});
        EXPECT_EQ(AI_EvalFunc_MSGCount_C(first) + AI_EvalFunc_MSGCount_C(second), 1);
        while (AI_EvalFunc_MSGCount_C(first)) AI_EvalFunc_MSGGetLast_C(first);
        while (AI_EvalFunc_MSGCount_C(second)) AI_EvalFunc_MSGGetLast_C(second);
    }

    // A sword away from the hero hits nothing, and objects of other models never count.
    MB::mi_WeaponActive(v) = 1;
    MB::mi_HeroGuarding(v) = 0;
    // An object with zones but of another model, placed where the sword goes next. It shows that
    // touching a zone is not enough to count as a hit.
    OBJ_tdst_GameObject *stranger = Zoned({0.0f, 10.0f, 0.0f}, {{2, {0, 0, 0, 1}}, {2, {0, 0, 0, 1}}, {2, {0, 0, 1, 1}}});
    SwordAt({0.0f, 10.0f, 1.0f});
    Morrak_Boss_fn_CheckWeaponHit(boss, &hit);
    EXPECT_EQ(hit, 0);
    // A miss leaves the weapon armed, so the same swing can still land on a later frame.
    EXPECT_EQ(MB::mi_WeaponActive(v), 1);
    EXPECT_EQ(AI_EvalFunc_MSGCount_C(stranger), 0);
}

TEST_F(BossActions, theHurtIntegerPacksTheActionItemsFields) {
    // The fields change places when packed: A goes to bit 8, F4 to bit 12, F0 to bit 15, B to bit
    // 17 and C to bit 20, above the constant 0x14. The second case comes to 0x35D614, and the
    // third, with A and F0 at 1, to 0x8114.
    struct Case {
        uint8_t flags;
        uint16_t next;
        int32_t expected;
    } cases[] = {
        {0x00, 0x0000, 0x14},
        // F0 = 3 (flag bits 1..2), F4 = 5 (bits 3..5); A = 6 (word bits 4..6), B = 2 (7..9), C = 3 (10..11).
        {0x2E, 0x0D60, 0x14 | (6 << 8) | (5 << 12) | (3 << 15) | (2 << 17) | (3 << 20)},
        {0x02, 0x0010, 0x14 | (1 << 8) | (1 << 15)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected);
        AI_EvalFunc_ACTActionSet_C(boss, 21);
        // One item a action: the next item is the current one again.
        ACT_tdst_ActionItem &item = ANI_ObjectAnim(boss)->pst_CurrentAction->dst_Items[0];
        // item is a reference into the action's own data, so the message builder reads these
        // values. They stay there afterwards, which is why every case writes both fields.
        item.uc_ItemFlags = c.flags;
        item.uw_ItemWord = c.next;
        AI_tdst_Message hurt{};
        Morrak_Boss_fn_BuildHurtMessage(boss, &hurt);
        EXPECT_EQ(hurt.i_Int1, c.expected);
        EXPECT_EQ(hurt.i_Id, 1);
        // Checks the sum of the three components and not the single values; three ones would give
        // 3.
        EXPECT_EQ(hurt.af_Vector1[0] + hurt.af_Vector1[1] + hurt.af_Vector1[2], 3.0f);
    }
}

TEST_F(BossActions, strafePointsByKindDistanceAndProbe) {
    struct Case {
        const char *what;
        int32_t kind;
        MATH_tdst_Vector at, displacement;
        // Stands for the probe's findings: 0x200 is room behind the double, 0x1000 a free way
        // along the target's displacement.
        int32_t bits;
        // Zero has two meanings here. For kind 1 without displacement it is the target's own
        // position, the origin; in the other rows it means that no point was found. The distances
        // are compared squared, so 3.5 counts as 12.25 and falls between 9 and 16.
        MATH_tdst_Vector expected;
    } cases[] = {
        {"kind 1 without displacement: the target", 1, {0, 5, 0}, {0, 0, 0}, 0, {0, 0, 0}},
        {"kind 1 ahead of the target's way", 1, {0, 5, 0}, {2, 0, 0}, 0, {9, 0, 0}},
        {"kind 4 close with room behind", 4, {0, 2, 0}, {0, 0, 0}, 0x200, {0, 4, 0}},
        {"kind 4 close without room", 4, {0, 2, 0}, {0, 0, 0}, 0, {0, 0, 0}},
        {"kind 4 far", 4, {0, 5, 0}, {0, 0, 0}, 0, {0, 3, 0}},
        {"kind 4 between squared 9 and 16: none", 4, {0, 3.5f, 0}, {0, 0, 0}, 0x200, {0, 0, 0}},
        {"kind 2 close with room", 2, {0, 2, 0}, {0, 0, 0}, 0x200, {0, 3.5f, 0}},
        {"kind 2 far", 2, {0, 5, 0}, {0, 0, 0}, 0, {0, 3.5f, 0}},
        {"kind 2 between, free along the way", 2, {0, 3.5f, 0}, {1, 0, 0}, 0x1000, {3, 3.5f, 0}},
        {"kind 2 between, blocked", 2, {0, 3.5f, 0}, {1, 0, 0}, 0, {0, 0, 0}},
        {"another kind", 3, {0, 5, 0}, {1, 0, 0}, 0x1200, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Stand(c.at, {0, -1, 0});
        MB::mv_Displacement(v) = c.displacement;
        MB::mi_ProbeBits(v) = c.bits;
        MB::mf_ProbeTime(v) = AI_EvalFunc_TIMEGet_C(); // no probe now: the bits stay as set
        // Starts away from zero, so a point that is never written cannot pass for the zero answer.
        MATH_tdst_Vector point{1, 1, 1};
        Morrak_Boss_fn_GetStrafePoint(boss, &point, c.kind);
        EXPECT_NEAR(point.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(point.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(point.z, c.expected.z, 1e-4f);
    }
}

TEST_F(BossActions, theStrafeEndsAtOnceWithoutAPoint) {
    Stand({0.0f, 3.5f, 0.0f}, {0.0f, -1.0f, 0.0f});
    MB::mi_ActionPhase(v) = 1;
    // The first run only starts action 54. The search for a point comes with the second run, which
    // finds none, posts the end and goes on to phase 3.
    Run(Morrak_Boss_StrafeTrack);
    EXPECT_EQ(Action(), 54);
    EXPECT_EQ(MB::mi_Activity(v), 32);
    Posted();
    Run(Morrak_Boss_StrafeTrack);
    EXPECT_EQ(Posted(), std::vector<int64_t>{R(10002, 100003)}) << "squared 12.25: kind 4 gives none";
    EXPECT_EQ(MB::mi_ActionPhase(v), 3);
    // Squared 36 is beyond 16, so this time kind 4 gives a point. The phase is set back to 2 to
    // make the track search again.
    Stand({0.0f, 6.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    MB::mi_ActionPhase(v) = 2;
    Run(Morrak_Boss_StrafeTrack);
    EXPECT_TRUE(Posted().empty()) << "far: a point 3 from the target";
    EXPECT_NEAR(MB::mv_StrafePoint(v).y, 3.0f, 1e-4f);
    // The double has not been moved and is still 3 away from its point, so the track stays in
    // phase 2.
    Run(Morrak_Boss_StrafeTrack);
    EXPECT_EQ(MB::mi_ActionPhase(v), 2);
}

TEST_F(BossActions, theProbeSetsItsBitsWithAndWithoutADisplacement) {
    Stand({0.0f, 5.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
    struct Case {
        const char *what;
        MATH_tdst_Vector displacement;
        std::vector<std::pair<MATH_tdst_Vector, MATH_tdst_Vector>> walls;
        // A wall takes away the bit of the side it blocks: behind the double 0x200, between it and
        // the target 0x100, along the target's way 0x1000. With a still target 0x400 and 0x800 are
        // reported, with a moving one 0x1000 and 0x4000 take their place.
        int32_t bits;
    } cases[] = {
        {"open ground, the target still", {0, 0, 0}, {}, 0x100 | 0x200 | 0x400 | 0x800},
        {"open ground, the target moving", {1, 0, 0}, {}, 0x100 | 0x200 | 0x1000 | 0x4000},
        {"a wall behind", {0, 0, 0}, {{{-1, 6, 0}, {1, 7, 3}}}, 0x100 | 0x400 | 0x800},
        {"a wall to the target's way", {1, 0, 0}, {{{1, 4, 0}, {2, 6, 3}}}, 0x100 | 0x200 | 0x4000},
        {"a wall between", {0, 0, 0}, {{{-1, 2, 0}, {1, 3, 3}}}, 0x200 | 0x400 | 0x800},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<OBJ_tdst_GameObject *> walls;
        for (const auto &w : c.walls) walls.push_back(Block(w.first, w.second));
        MB::mv_Displacement(v) = c.displacement;
        int32_t bits = 0;
        Morrak_Boss_fn_ProbeSurroundings(boss, &bits);
        EXPECT_EQ(bits, c.bits);
        // The bits are also kept in the double's variables, where the strafe point choice reads
        // them.
        EXPECT_EQ(MB::mi_ProbeBits(v), c.bits);
        // The blocks stay in the world after their case, so they are moved far off where they
        // cannot disturb the next probe.
        for (OBJ_tdst_GameObject *w : walls) Place(w, {500, 500, 500});
    }
}

TEST_F(BossActions, turningTowardsAPointSnapsWhenCloseEnough) {
    Stand({0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    const MATH_tdst_Vector target{0.0f, 0.0f, 0.0f};
    // Starts at 1, so the unfinished turn has to write its 0.
    int32_t facing = 1;
    // The target is 90 degrees off. At 135 degrees a second that takes about 0.67 s, so one call
    // covers just a part of it.
    fni_RotateTowardsPoint(boss, &facing, &target, 1.0f);
    EXPECT_EQ(facing, 0) << "a quarter turn takes longer than a frame at 135 degrees a second";
    MATH_tdst_Vector sight{};
    AI_EvalFunc_OBJSightGet_C(boss, &sight);
    EXPECT_GT(sight.x, 0.0f);
    EXPECT_LT(sight.y, 0.0f) << "turned part of the way";
    // The larger last argument lets this call finish the rest of the turn, after which the sight
    // lies exactly on the target.
    fni_RotateTowardsPoint(boss, &facing, &target, 10.0f);
    EXPECT_EQ(facing, 1);
    AI_EvalFunc_OBJSightGet_C(boss, &sight);
    EXPECT_NEAR(sight.y, -1.0f, 1e-5f);
    Stand({0.0f, 2.0f, 0.0f}, {1.0f, 0.0f, 0.0f});
    Morrak_Boss_fn_SnapTowardsPoint(boss, &facing, &target);
    EXPECT_EQ(facing, 1) << "the snap turns at once";
    Stand({0.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    Morrak_Boss_fn_SnapTowardsPoint(boss, &facing, &target);
    EXPECT_EQ(facing, 1) << "3.141593 lies above pi in single precision: a point exactly behind snaps too";
}

TEST_F(BossActions, theStrafeBlendWeightsTheFourChannelsByTheAngle) {
    struct Case {
        MATH_tdst_Vector direction;
        // Every direction lies on an axis relative to the sight (0, -1, 0), so one channel takes
        // the whole 0.5: ahead the first, backwards the second, +x the third and -x the fourth.
        float w1, w2, w3, w4;
    } cases[] = {
        {{0, -1, 0}, 0.5f, 0, 0, 0},
        {{1, 0, 0}, 0, 0, 0.5f, 0},
        {{-1, 0, 0}, 0, 0, 0, 0.5f},
        {{0, 1, 0}, 0, 0.5f, 0, 0},
    };
    // The walking action's player with the eight channels the blend weights.
    AI_EvalFunc_ACTActionSet_C(boss, 54);
    ANI_tdst_Player &player = ANI_ActionPlayer(ANI_ObjectAnim(boss))->st_Player;
    // The original channel pointer is kept, and the player gets a local array whose first entry
    // copies that channel while the rest start at zero.
    ANI_tdst_Channel *single = player.pst_Channels, channels[8]{};
    channels[0] = *single;
    channels[0].uw_Flags |= ANI_C_ChannelFlag_Eight;
    player.pst_Channels = channels;
    for (const Case &c : cases) {
        Stand({0.0f, 2.0f, 0.0f}, {0.0f, -1.0f, 0.0f});
        MB::mv_StrafeDirection(v) = c.direction;
        // The point is set one unit along the direction, so that the position, the direction and
        // the point agree with one another.
        MB::mv_StrafePoint(v) = VectorOps::Add(MB::mv_Position(v), c.direction);
        Morrak_Boss_fn_BlendStrafe(boss, 0.5f);
        const float w[4] = {c.w1, c.w2, c.w3, c.w4};
        for (int ch = 0; ch < 4; ++ch)
            EXPECT_NEAR(AI_EvalFunc_ANIChannelWeightGet_C(boss, ch + 1), w[ch], 1e-4f) << ch + 1;
    }
    // The array ends with this function, so the player must get its own channels back before the
    // fixture is torn down. The checks in the loop are non-fatal and cannot skip this.
    player.pst_Channels = single;
}

} // namespace
