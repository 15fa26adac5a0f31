// The double's behaviour machine: its transitions per behaviour and
// message, the order of orders and results in one frame, and the reaction
// check with the engine's seeded draws.
#include <gtest/gtest.h>

#include "ai/builtins/AIactions.h"
#include "ai/builtins/AImaths.h"
#include "logic/combat/MorrakBoss.h"
#include "support/combat_arena.h"

namespace {

using MB = SlotsMorrak_Boss;

// Fixture that pokes the double's slots by hand and then runs one piece of its logic: Step runs
// one frame of the behaviour machine, React calls the reaction check directly. Slots keep their
// values between calls, so a test that loops over cases has to set again whatever the last case
// may have changed.
class BossMachine : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        boss = Double({0.0f, 2.0f, 0.0f});
        v = Vars(boss);
        MB::mo_Target(v) = AIModel_Ref(hero);
        AtSquaredDistance(4.0f);
    }
    // The double stands at the squared distance (a square of an integer's root is exact here) from the target.
    void AtSquaredDistance(float d) {
        // Each spot has whole-number legs, so the squared length comes out exact in floats: 13 is
        // 2*2 + 3*3. A distance that has no row here leaves the old position standing without a
        // word, so add the row before using a new value.
        static constexpr struct {
            float d, x, y;
        } kSpots[] = {{4, 0, 2}, {9, 0, 3}, {13, 2, 3}, {16, 0, 4}, {20, 2, 4}, {25, 0, 5}};
        for (const auto &s : kSpots)
            if (s.d == d) MB::mv_Position(v) = {s.x, s.y, 0.0f};
        // With the target at the origin, the double's position is itself the separation the
        // distance is taken from.
        MB::mv_TargetPosition(v) = {0.0f, 0.0f, 0.0f};
    }
    // The track takes no argument and works on the current context's object, so the scope has to
    // be open around the call. The return value is the track's status, which the test of unknown
    // behaviours compares.
    int Step() {
        ContextScope scope(boss);
        return Morrak_Boss_BehaviourTrack();
    }
    // Slot 3 holds the track of the running behaviour. Null means an empty slot, so a test that
    // clears it first can tell a newly set track from none at all.
    AI_tdpfn_Native Track3() const {
        AI_tdst_Function *f = v->apst_TrackFunction[3];
        return f ? f->pfn_Native : nullptr;
    }
    // A result as the current behaviour's track posts it (or as another behaviour's did).
    void SelfMessage(int32_t id, int32_t code, int32_t postedUnder = -1) {
        // The third word names the behaviour that posted the result. By default it is read from
        // the current behaviour, so set mi_Behaviour before calling this. Under behaviour 6,
        // passing 13 makes a leftover from the approach.
        MB::mm_SelfMessage(v).i_Id = id;
        MB::mm_SelfMessage(v).i_Int1 = code;
        MB::mm_SelfMessage(v).i_Int2 = postedUnder < 0 ? MB::mi_Behaviour(v) : postedUnder;
        MB::mi_SelfMessageNew(v) = 1;
    }
    // The default pair is the one the machine acts on; the order test changes either half and sees
    // the order consumed without effect.
    void Order(int32_t id = 500000, int32_t code = 500000) {
        MB::mm_ManagerMessage(v).i_Id = id;
        MB::mm_ManagerMessage(v).i_Int1 = code;
        MB::mi_ManagerMessageNew(v) = 1;
    }
    // A plain strike (or another attack phase) at this double, reactions allowed.
    void Attacked(int32_t phase, int32_t behaviour) {
        // Sets only the strike itself. The reaction count, the percentages and the earlier
        // ripostes stay as they were, so each caller sets those it depends on, after this call
        // where it wants to override something set here.
        MB::mi_HeroAttacks(v) = 1;
        MB::mi_HeroAttackPhase(v) = phase;
        MB::mi_ReactionsOn(v) = 1;
        MB::mi_Behaviour(v) = behaviour;
        // Starting the cool-down now leaves no time elapsed, so the 2 s rule cannot switch
        // anything on unless a test moves the start back.
        MB::mi_CooldownStart(v) = AIModel_FloatSwitch(GameTime);
    }
    int32_t React() {
        // Starts at a value the check is never expected to give, so a 0 is known to have been
        // written by the call.
        int32_t out = -1;
        Morrak_Boss_fn_CheckReaction(boss, &out);
        return out;
    }
    OBJ_tdst_GameObject *boss = nullptr;
    AI_tdst_Instance *v = nullptr;
};

constexpr int32_t kStays = -1;
struct TrackOf {
    int32_t behaviour;
    AI_tdpfn_Native track;
};
constexpr TrackOf kTracks[] = {{1, Morrak_Boss_AttackCloseTrack}, {3, Morrak_Boss_RecoilTrack},
                               {4, Morrak_Boss_Track494},         {5, Morrak_Boss_RiposteTrack},
                               {6, Morrak_Boss_CounterSpecialTrack}, {7, Morrak_Boss_DeathTrack},
                               {8, Morrak_Boss_CounterTrack},     {9, Morrak_Boss_bhv_HitReaction},
                               {10, Morrak_Boss_StunnedTrack},    {11, Morrak_Boss_GuardTrack},
                               {12, Morrak_Boss_StrafeTrack},     {13, Morrak_Boss_bhv_CloseIn},
                               {14, Morrak_Boss_NavToAttackTrack}, {16, Morrak_Boss_bhv_TurnAndAdvance},
                               {18, Morrak_Boss_bhv_End}};
// Null for a behaviour without a row, which would also equal an empty slot. Any new next behaviour
// in the cases therefore needs its row in kTracks, or the track comparison proves nothing.
AI_tdpfn_Native TrackFor(int32_t behaviour) {
    for (const TrackOf &t : kTracks)
        if (t.behaviour == behaviour) return t.track;
    return nullptr;
}

// Each row is one result fed to one behaviour in one frame. The same result can branch on more
// than the behaviour: the end of behaviour 1 (10002/100003) leads to 12 with hero state 220, to 18
// with a weak hero and to 16 otherwise, while behaviour 4 goes to 16 at squared 4 but to 11 at
// squared 9.
TEST_F(BossMachine, eachBehaviourTakesItsResultsToTheNextOne) {
    struct Case {
        int32_t behaviour, id, code, heroState;
        bool weak;
        float d;
        int32_t next;
    } cases[] = {
        {1, 10002, 100003, 220, false, 4, 12},  {1, 10002, 100003, 0, true, 4, 18},
        {1, 10002, 100003, 0, false, 4, 16},    {1, 10002, 100001, 0, false, 4, 13},
        {1, 10006, 100005, 0, false, 4, 4},     {3, 10002, 100003, 0, false, 4, 13},
        {4, 10002, 100003, 0, false, 4, 16},    {4, 10002, 100003, 0, false, 9, 11},
        {5, 10002, 100003, 230, false, 4, 12},  {5, 10002, 100003, 0, false, 4, 13},
        {6, 10002, 100003, 220, false, 4, 12},  {6, 10002, 100003, 0, false, 4, 13},
        {6, 10006, 100005, 0, false, 4, 4},     {8, 10005, 100005, 0, false, 4, 3},
        {8, 10002, 100003, 0, false, 4, 13},    {9, 10002, 100003, 0, false, 4, 13},
        {10, 10002, 100003, 0, false, 4, 13},   {11, 10002, 100001, 0, false, 4, 13},
        {11, 10002, 100009, 0, false, 4, 14},   {12, 10008, 100001, 0, false, 4, 16},
        {12, 10002, 100003, 0, false, 4, 11},   {13, 10004, 100004, 0, false, 4, 14},
        {13, 10002, 100003, 0, false, 4, 1},    {14, 10001, 100001, 0, false, 4, 14},
        {14, 10001, 100002, 0, false, 4, 14},   {14, 10002, 100003, 0, false, 4, 13},
        {16, 10007, 100006, 0, false, 4, 13},   {16, 10007, 100007, 0, false, 4, 12},
        {16, 10007, 100008, 0, false, 4, 12},   {18, 10002, 100003, 0, false, 4, kStays},
        {11, 10002, 100003, 0, false, 4, kStays}, {1, 10005, 100005, 0, false, 4, kStays},
        {9, 10002, 100001, 0, false, 4, kStays},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.behaviour << " on " << c.id << "/" << c.code);
        MB::mi_Behaviour(v) = c.behaviour;
        MB::mi_HeroFightState(v) = c.heroState;
        MB::mi_HeroWeak(v) = c.weak;
        MB::mi_Answered(v) = 1;
        // Any value but 1 works here: a transition must bring it back to 1, and a result that is
        // ignored must leave the 5 alone.
        MB::mi_ActionPhase(v) = 5;
        AtSquaredDistance(c.d);
        // Emptied for each row, so a track found afterwards was set by this step and not by the
        // row before.
        v->apst_TrackFunction[3] = nullptr;
        SelfMessage(c.id, c.code);
        Step();
        EXPECT_EQ(MB::mi_SelfMessageNew(v), 0) << "every result is taken";
        // Rows that stay check that an unsuited result is consumed without side effects: same
        // behaviour, no track started, phase untouched.
        if (c.next == kStays) {
            EXPECT_EQ(MB::mi_Behaviour(v), c.behaviour);
            EXPECT_EQ(Track3(), nullptr);
            EXPECT_EQ(MB::mi_ActionPhase(v), 5);
            continue;
        }
        EXPECT_EQ(MB::mi_Behaviour(v), c.next);
        EXPECT_EQ(Track3(), TrackFor(c.next));
        EXPECT_EQ(MB::mi_ActionPhase(v), 1) << "the new track starts at its first phase";
        EXPECT_EQ(MB::mi_Answered(v), c.behaviour == 5 ? 0 : 1) << "only the riposte's end clears the answer";
    }
}

// The limit lies between squared 13 and squared 16: at 13 the order leads straight to the attack
// (1), at 16 to the approach (13) first. Behaviours 13 and 1 take no order, yet the message flag
// is cleared in every row, so an order that does not fit is lost and not kept for later.
TEST_F(BossMachine, ordersMoveGuardStrafeAndCircleToTheAttackWithinTheirRange) {
    struct Case {
        int32_t behaviour;
        float d;
        int32_t id, code, next;
    } cases[] = {
        {11, 13, 500000, 500000, 1}, {11, 16, 500000, 500000, 13}, {12, 13, 500000, 500000, 1},
        {12, 16, 500000, 500000, 13}, {16, 13, 500000, 500000, 1}, {16, 16, 500000, 500000, 13},
        {13, 4, 500000, 500000, kStays}, {1, 4, 500000, 500000, kStays}, {11, 4, 500000, 0, kStays},
        {11, 4, 2, 500000, kStays},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.behaviour << " at " << c.d);
        MB::mi_Behaviour(v) = c.behaviour;
        AtSquaredDistance(c.d);
        Order(c.id, c.code);
        Step();
        EXPECT_EQ(MB::mi_ManagerMessageNew(v), 0);
        EXPECT_EQ(MB::mi_Behaviour(v), c.next == kStays ? c.behaviour : c.next);
    }
}

// Behaviour 11 would go to 13 on this result too, so it is the 1 after the first step that proves
// the order was handled first. The waiting result was posted under 11 but is still accepted by
// behaviour 1, which does not compare the poster as 6, 9 and 10 do.
TEST_F(BossMachine, anOrderAndAResultInOneFrameTakeTheOrderFirstAndTheResultNext) {
    MB::mi_Behaviour(v) = 11;
    AtSquaredDistance(4.0f);
    Order();
    SelfMessage(10002, 100001);
    Step();
    EXPECT_EQ(MB::mi_Behaviour(v), 1) << "the order";
    EXPECT_EQ(MB::mi_SelfMessageNew(v), 1) << "the result waits";
    Step();
    EXPECT_EQ(MB::mi_Behaviour(v), 13) << "the attack's out-of-reach result, a frame later";
}

// These behaviours can cut in on another one whose last result is still pending. They compare the
// posting behaviour in the message with their own: a result marked 13 is cleared and ignored,
// while the same id and code marked with their own number leads on to 13.
TEST_F(BossMachine, theHurtReactionsDropAResultPostedUnderAnotherBehaviour) {
    for (int32_t behaviour : {6, 9, 10}) {
        SCOPED_TRACE(behaviour);
        MB::mi_Behaviour(v) = behaviour;
        SelfMessage(10002, 100003, 13);
        Step();
        EXPECT_EQ(MB::mi_Behaviour(v), behaviour) << "the approach's last result does not end it";
        EXPECT_EQ(MB::mi_SelfMessageNew(v), 0);
        SelfMessage(10002, 100003);
        Step();
        EXPECT_EQ(MB::mi_Behaviour(v), 13) << "its own does";
    }
}

TEST_F(BossMachine, theStartGoesToTheApproachAndUnknownBehavioursDoNothing) {
    MB::mi_Behaviour(v) = 0;
    Step();
    EXPECT_EQ(MB::mi_Behaviour(v), 13);
    EXPECT_EQ(Track3(), Morrak_Boss_bhv_CloseIn);
    // 7 has a track of its own but no way out through the machine, so it behaves here like the
    // numbers that have none: a result that ends many other behaviours changes neither the
    // behaviour nor the track slot.
    for (int32_t unknown : {2, 7, 15, 17, 40}) {
        MB::mi_Behaviour(v) = unknown;
        v->apst_TrackFunction[3] = nullptr;
        SelfMessage(10002, 100003);
        EXPECT_EQ(Step(), AIModel_C_TrackDone);
        EXPECT_EQ(MB::mi_Behaviour(v), unknown);
        EXPECT_EQ(Track3(), nullptr);
    }
}

TEST_F(BossMachine, noPathStopsTheMachineWithItsTraceAndAction2) {
    // The machine is put in its own slot so that its stop can be seen: the step has to empty slot
    // 2, after which no later frame would run it from there.
    v->apst_TrackFunction[2] = NativeFunction(Morrak_Boss_BehaviourTrack);
    MB::mi_Behaviour(v) = 14;
    SelfMessage(10000, 100000);
    Step();
    EXPECT_EQ(v->apst_TrackFunction[2], nullptr);
    EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(boss), 2);
    EXPECT_EQ(Traces("Morrak_Boss : bhv_Nav_To_Attack_Close : Can't find path to destination."), 1);
}

TEST_F(BossMachine, aPlainStrikeIsAnsweredByRiposteOrGuardAsThePercentagesAllow) {
    // The two drops are subtracted at different outcomes: 10 after a riposte (50 becomes 40), 5
    // after a guard that starts a cool-down (25 becomes 20). Different values show which one was
    // applied.
    MB::mi_RiposteDrop(v) = 10;
    MB::mi_AttackCooldownDrop(v) = 5;
    // A tenth of 25 is 2: no riposte can ever be chosen (0 + 2 < 2 fails), whatever the draw.
    Attacked(2, 13);
    MB::mi_RipostePercent(v) = 25;
    MB::mi_Ripostes(v) = 0;
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(MB::mi_Behaviour(v), 11) << "guard";
    EXPECT_EQ(MB::mi_Reactions(v), 1) << "a cool-down starts";
    EXPECT_EQ(MB::mi_CooldownStart(v), AIModel_FloatSwitch(AI_EvalFunc_TIMEGet_C()));
    EXPECT_EQ(MB::mi_RipostePercent(v), 20);

    // With seeded draws the riposte comes exactly when the draw is below the percentage.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        // Seeding twice replays the same stream: the first draw is taken here to predict the
        // outcome, then the check draws it again. This holds only while the riposte draw, with the
        // same range, is the first one the check makes.
        Seed(seed);
        const int32_t draw = AI_EvalFunc_MATHRandInt_C(0, 100);
        Seed(seed);
        Attacked(3, 13);
        // A guard leaves this at 1, and the check would then wait for the cool-down and answer
        // nothing, so it is cleared before each seed.
        MB::mi_Reactions(v) = 0;
        MB::mi_RipostePercent(v) = 50;
        // A tenth of 50 is 5 and 1 + 2 is below it, so the limit on repeated ripostes lets this
        // one through and the draw alone decides. A riposte raises the count to 2, a guard sets it
        // back to 0.
        MB::mi_Ripostes(v) = 1;
        MB::mi_Answered(v) = 0;
        const int32_t out = React();
        if (draw < 50) {
            EXPECT_EQ(out, 1);
            EXPECT_EQ(MB::mi_Behaviour(v), 5);
            EXPECT_EQ(MB::mi_Answered(v), 1);
            EXPECT_EQ(MB::mi_Ripostes(v), 2);
            EXPECT_EQ(MB::mi_RipostePercent(v), 40);
        } else {
            EXPECT_EQ(out, 0);
            EXPECT_EQ(MB::mi_Behaviour(v), 11);
            EXPECT_EQ(MB::mi_Ripostes(v), 0);
        }
    }

    // The double already guards, so the strike needs no new answer. The percentage of 25 rules out
    // a riposte whatever the draw, as above.
    Attacked(2, 11);
    MB::mi_Reactions(v) = 0;
    MB::mi_RipostePercent(v) = 25;
    v->apst_TrackFunction[3] = nullptr;
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(MB::mi_Behaviour(v), 11);
    EXPECT_EQ(MB::mi_Reactions(v), 0) << "a strike while guarding starts no cool-down";
    EXPECT_EQ(Track3(), nullptr) << "and changes nothing";
    EXPECT_EQ(MB::mi_RipostePercent(v), 25);

    Attacked(2, 5);
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(MB::mi_Behaviour(v), 11) << "a riposte under a second strike guards";
    EXPECT_EQ(MB::mi_Reactions(v), 0) << "without a cool-down";

    // 3 less the drop of 5 would be -2, so this reaches the clamp at 0.
    Attacked(2, 13);
    MB::mi_RipostePercent(v) = 3;
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(MB::mi_RipostePercent(v), 0) << "never below 0";
}

// Each row spoils one condition and leaves the others fulfilled. Phase 2 would otherwise bring a
// guard or a riposte, so a behaviour still at 13 shows that this one condition is enough to hold
// the check back.
TEST_F(BossMachine, reactionsWaitForTheirConditionsAndTheCooldown) {
    struct Case {
        const char *what;
        int32_t reactions, block, on, attacks;
        float d;
    } cases[] = {
        {"reactions since the cool-down", 1, 0, 1, 1, 4}, {"blocked", 0, 1, 1, 1, 4},
        {"reactions off", 0, 0, 0, 1, 4},                 {"not attacked", 0, 0, 1, 0, 4},
        {"out of squared 9", 0, 0, 1, 1, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Has to come before the overrides, because it sets the attack and reaction switches
        // itself.
        Attacked(2, 13);
        MB::mi_Reactions(v) = c.reactions;
        MB::mi_ReactionBlock(v) = c.block;
        MB::mi_ReactionsOn(v) = c.on;
        MB::mi_HeroAttacks(v) = c.attacks;
        AtSquaredDistance(c.d);
        EXPECT_EQ(React(), 0);
        EXPECT_EQ(MB::mi_Behaviour(v), 13);
    }
    // The last row left the double at squared 9, where no reaction is possible, so it is moved
    // back into reach first.
    AtSquaredDistance(4.0f);
    Attacked(2, 13);
    MB::mi_Reactions(v) = 1;
    MB::mi_ReactionsOn(v) = 0;
    // The two slots above would each block the check, as the rows have shown. With the start moved
    // 2 s back, one call both lifts the cool-down and goes on to answer the strike.
    MB::mi_CooldownStart(v) = AIModel_FloatSwitch(AI_EvalFunc_TIMEGet_C()) - 2;
    React();
    EXPECT_EQ(MB::mi_ReactionsOn(v), 1) << "2 s after the cool-down started";
    EXPECT_EQ(MB::mi_Behaviour(v), 11) << "and the strike is answered at once";
}

// Phase 4 leads to the counter special (6). Phase 1 then offers a dodge, a counter or a cool-down,
// with one pair of percentages while behaviour 6 runs and another pair otherwise.
TEST_F(BossMachine, specialAttacksAndOtherPhasesBringCountersDodgesAndCooldowns) {
    // Both drops are larger than the 10 and 20 used in the cool-down rows, so those percentages
    // end at 0 through the clamp. Rows that dodge or counter keep their 100.
    MB::mi_CooldownDrop(v) = 30;
    MB::mi_IdleCooldownDrop(v) = 40;
    Attacked(4, 13);
    EXPECT_EQ(React(), 0);
    EXPECT_EQ(MB::mi_Behaviour(v), 6) << "the counter special";
    EXPECT_EQ(MB::mi_Answered(v), 1);

    struct Case {
        const char *what;
        int32_t behaviour, dodge, counter, out, next, dodged, reactions, dodgeAfter, counterAfter;
    } cases[] = {
        {"after a special: the dodge", 6, 100, 0, 1, 6, 1, 0, 100, 0},
        {"after a special: the counter", 6, 0, 100, 1, 8, 0, 0, 0, 100},
        {"after a special: a cool-down", 6, 20, 10, 0, 6, 0, 1, 0, 0},
        {"otherwise: the dodge", 13, 100, 0, 1, 13, 1, 0, 100, 0},
        {"otherwise: the counter", 13, 0, 100, 1, 8, 0, 0, 0, 100},
        {"otherwise: a cool-down", 13, 20, 20, 0, 13, 0, 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Attacked(1, c.behaviour);
        MB::mi_Reactions(v) = 0;
        MB::mi_DodgeRequested(v) = 0;
        // Picks the pair of percentages that the row fills and later reads back. The other pair is
        // left alone.
        const bool special = c.behaviour == 6;
        (special ? MB::mi_SpecialDodgePercent(v) : MB::mi_DodgePercent(v)) = c.dodge;
        (special ? MB::mi_SpecialCounterPercent(v) : MB::mi_CounterPercent(v)) = c.counter;
        MB::mi_SpecialDodges(v) = MB::mi_SpecialCounters(v) = MB::mi_Dodges(v) = MB::mi_Counters(v) = 0;
        EXPECT_EQ(React(), c.out);
        EXPECT_EQ(MB::mi_Behaviour(v), c.next);
        EXPECT_EQ(MB::mi_DodgeRequested(v), c.dodged);
        // A dodge is only requested: the behaviour number stays, and reactions are switched off
        // along with the request. A counter changes the behaviour to 8 instead.
        if (c.dodged) {
            EXPECT_EQ(MB::mi_ReactionsOn(v), 0);
        }
        EXPECT_EQ(MB::mi_Reactions(v), c.reactions);
        EXPECT_EQ(special ? MB::mi_SpecialDodgePercent(v) : MB::mi_DodgePercent(v), c.dodgeAfter);
        EXPECT_EQ(special ? MB::mi_SpecialCounterPercent(v) : MB::mi_CounterPercent(v), c.counterAfter);
    }
    // At 100 percent the counter was chosen in the rows above, so the 0 here comes from behaviour
    // 8 already running.
    Attacked(1, 8);
    MB::mi_Reactions(v) = 0;
    MB::mi_CounterPercent(v) = 100;
    EXPECT_EQ(React(), 0) << "the counter running";
    EXPECT_EQ(MB::mi_Behaviour(v), 8);
    Attacked(1, 13);
    MB::mi_DodgeRequested(v) = 1;
    EXPECT_EQ(React(), 0) << "a dodge already requested";
    EXPECT_EQ(MB::mi_Behaviour(v), 13);
}

} // namespace
