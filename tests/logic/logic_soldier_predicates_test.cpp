// The soldier's small tests: the stance's action numbers, the fatal-hit
// window, the block counters, the reactions and the interruptions, and the
// leave-its-place test, each by a table over the words it reads.
#include <gtest/gtest.h>

#include "CombatMgrLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "engine/animation/ANIstruct.h"
#include "logic/combat/VellManPredicates.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/ModelStubs.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Tests whose cases each change a few scattered words call Fresh for every case. The others keep
// the soldier from SetUp and write all the words that their table names before each question.
class SoldierPredicates : public CombatArena {
protected:
    void SetUp() override {
        CombatArena::SetUp();
        Fresh();
    }
    // This makes another soldier and points both members at it, so pointers taken from the earlier
    // one no longer belong to the soldier under test. Presence 2 and life 5 are the ordinary state
    // the cases start from; presence 1, for example, already makes the attack timer count as busy.
    void Fresh() {
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VM::mi_PresenceState(vars) = 2;
        VM::mi_Life(vars) = 5;
    }
    // The -1 is no valid answer, so a test function that leaves its output alone is caught.
    int32_t Ask(void (*test)(OBJ_tdst_GameObject *, int32_t *)) const {
        int32_t out = -1;
        test(soldier, &out);
        return out;
    }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

// In the plain stance the action is compared as it is. In the alternate one 160 counts as 10, 150
// as 0 and 114 as -36, while 149 keeps its own number.
TEST_F(SoldierPredicates, TheAlternateStanceTakesItsNumbers150Lower) {
    struct Case {
        int32_t alt, action, wanted, want;
    } const cases[] = {
        {1, 160, 10, 1}, {1, 160, 160, 0}, {0, 160, 160, 1}, {0, 160, 10, 0},
        {1, 114, -36, 1}, {1, 149, 149, 1}, {1, 150, 0, 1}, {0, 113, 113, 1},
    };
    for (const Case &c : cases) {
        VM::mi_AltStance(vars) = c.alt;
        int32_t out = -1;
        Enemy_fn_IsAction(soldier, &out, c.action, c.wanted);
        EXPECT_EQ(out, c.want) << "stance " << c.alt << " action " << c.action << " wanted " << c.wanted;
    }
    VM::mi_AltStance(vars) = 1;
    // A single wanted number could miss a wrong match, so 113 is compared with each number from 0
    // to 399 and must match none of them.
    for (int32_t wanted = 0; wanted < 400; ++wanted) {
        int32_t out = -1;
        Enemy_fn_IsAction(soldier, &out, 113, wanted);
        EXPECT_EQ(out, 0) << "113 in the alternate stance matches no positive action, not " << wanted;
    }
}

// With the window check off, a hit is fatal at exactly 1000 and only when the soldier is not
// blocking; its life is not looked at, so life 0 with damage 0 gives 0. With the check on, the
// damage is taken from the life, the rest is rounded, and 0 or less is fatal, blocking or not.
TEST_F(SoldierPredicates, AFatalHitIsExactly1000OrOneThatLeavesNoLife) {
    // Halves round to the even number, which decides the close cases: 3 less 2.5 leaves 0.5 and 5
    // less 4.5 the same, both rounding to 0 and so fatal, while 3 less 1.5 leaves 1.5, which
    // rounds to 2 and is not.
    struct Case {
        int32_t check, blocking, life;
        float damage;
        int32_t want;
    } const cases[] = {
        {0, 0, 50, 1000.0f, 1},  {0, 0, 50, 999.99f, 0}, {0, 0, 0, 0.0f, 0}, {0, 1, 50, 1000.0f, 0},
        {1, 0, 3, 2.5f, 1},      // 0.5 left rounds to the even 0
        {1, 0, 3, 1.5f, 0},      // 1.5 left rounds to 2
        {1, 0, 5, 4.5f, 1},      {1, 0, 4, 4.5f, 1}, {1, 0, 0, 0.0f, 1}, {1, 1, 50, 1000.0f, 1},
        {1, 0, 50, 10.0f, 0},
    };
    for (const Case &c : cases) {
        VM::mi_WindowCheck(vars) = c.check;
        VM::mi_Blocking(vars) = c.blocking;
        VM::mi_Life(vars) = c.life;
        int32_t out = -1;
        Enemy_fn_bIsFatalHit(soldier, &out, c.damage);
        EXPECT_EQ(out, c.want) << "check " << c.check << " blocking " << c.blocking << " life " << c.life
                               << " damage " << c.damage;
    }
}

// A maximum counts when it is above 0: count 50 with maximum 0 and count 9 with maximum -1 both
// give 0. It is reached by equality, 2 of 2. In mode 3 the count is ignored, so 5 of 1 still gives
// 0 and the flag decides.
TEST_F(SoldierPredicates, BlockedEnoughByTheFlagOrTheMaximum) {
    struct Case {
        int32_t enough, mode, max, count, want;
    } const cases[] = {
        {0, 0, 0, 50, 0}, {1, 3, 0, 0, 1}, {0, 3, 1, 5, 0}, {0, 0, 2, 2, 1}, {0, 0, 2, 1, 0}, {0, 0, -1, 9, 0},
    };
    for (const Case &c : cases) {
        VM::mi_BlockedEnough(vars) = c.enough;
        VM::mi_BlockMode(vars) = c.mode;
        VM::mi_BlockMax(vars) = c.max;
        VM::mi_BlockCount(vars) = c.count;
        EXPECT_EQ(Ask(Enemy_fn_HasBlockedEnough), c.want)
            << "enough " << c.enough << " mode " << c.mode << " max " << c.max << " count " << c.count;
    }
}

// Every case starts from a soldier that may block again, with 2 hits of the 2 needed and the hero
// as target, and then changes one thing. A 0 can therefore be put down to that one change.
TEST_F(SoldierPredicates, BlockingAgainNeedsTheHitsAndNoMaximumReached) {
    struct Case {
        const char *what;
        // The arrangement is a plain function pointer, so its lambdas cannot capture anything; the
        // companion's reference is handed in as an argument instead.
        void (*arrange)(AI_tdst_Instance *, uint32_t companion);
        int32_t want;
    } const cases[] = {
        {"enough hits", [](AI_tdst_Instance *, uint32_t) {}, 1},
        {"the companion as target", [](AI_tdst_Instance *v, uint32_t c) { VM::mo_Target(v) = c; }, 0},
        {"the maximum reached", [](AI_tdst_Instance *v, uint32_t) { VM::mi_BlockMax(v) = VM::mi_BlockCount(v) = 2; }, 0},
        {"the maximum not reached", [](AI_tdst_Instance *v, uint32_t) {
             VM::mi_BlockMax(v) = 3;
             VM::mi_BlockCount(v) = 2;
         }, 1},
        {"the state word halted", [](AI_tdst_Instance *v, uint32_t) { VM::mi_ComboState(v) = int32_t(0x80000000u); }, 0},
        {"too few hits", [](AI_tdst_Instance *v, uint32_t) { VM::mi_BlockHits(v) = 1; }, 0},
        {"a special state", [](AI_tdst_Instance *v, uint32_t) { VM::mi_SpecialState(v) = 1; }, 0},
        {"time scaled", [](AI_tdst_Instance *v, uint32_t) { VM::mi_SlowCount(v) = 1; }, 0},
    };
    for (const auto &c : cases) {
        // A new soldier for each case keeps the words changed by one arrangement from reaching the
        // next.
        Fresh();
        VM::mi_BlockHits(vars) = 2;
        VM::mi_BlockAgainHits(vars) = 2;
        VM::mo_Target(vars) = AIModel_Ref(hero);
        c.arrange(vars, AIModel_Ref(companion));
        EXPECT_EQ(Ask(Enemy_fn_bBlockedInTime), c.want) << c.what;
    }
}

// There are two separate ways to a yes. One needs bit 0x1000000 with special action 39 and a
// target other than the companion. The other needs flag 0x40000 or state bit 0x20000, together
// with blocking and an allowed action such as 19 or 20.
TEST_F(SoldierPredicates, InterruptionByTheSpecialActionOrWhileBlockingAnAllowedAction) {
    // The special action is read from the low 16 bits: 0x50027 has 0x27 there, which is 39, and
    // the 5 in the high half makes no difference. The last case has both a right special action
    // and a right blocking action, yet gives 0 because no flag is set.
    struct Case {
        const char *what;
        int32_t flags, stateBits, special, action, blocking;
        bool companion;
        int32_t want;
    } const cases[] = {
        {"special action 39", 0x1000000, 0, 39, 0, 0, false, 1},
        {"special action 39 in the low half", 0x1000000, 0, 0x50027, 0, 0, false, 1},
        {"another special action", 0x1000000, 0, 38, 0, 0, false, 0},
        {"the companion as target", 0x1000000, 0, 39, 0, 0, true, 0},
        {"blocking in an evasion", 0x40000, 0, 0, 20, 1, false, 1},
        {"the state bit, blocking in an evasion", 0, 0x20000, 0, 19, 1, false, 1},
        {"not blocking", 0x40000, 0, 0, 20, 0, false, 0},
        {"an action not allowed", 0x40000, 0, 0, 77, 1, false, 0},
        {"no flag", 0, 0, 39, 20, 1, false, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_SpecialFlags(vars) = c.flags;
        VM::mi_StateBits(vars) = c.stateBits;
        VM::mi_SpecialAction(vars) = c.special;
        VM::mi_RequestedAction(vars) = c.action;
        VM::mi_Blocking(vars) = c.blocking;
        VM::mo_Target(vars) = AIModel_Ref(c.companion ? companion : hero);
        EXPECT_EQ(Ask(Enemy_fn_bIsReadyToParry), c.want) << c.what;
    }
}

// Both halves need reacting to be enabled and differ in the bit they read: bit 23 for acting, bit
// 22 for reacting.
TEST_F(SoldierPredicates, FreeToActAndReactByTheCombatFlagsAndKind) {
    // Kind 14 gets its yes without bit 23, but only while no action is requested: action 0 gives 1
    // and action 6 gives 0. Kind 13 is refused even with the bit.
    struct Case {
        int32_t react, flags, kind, action, want;
    } const cases[] = {
        {1, 1 << 23, 0, 0, 1}, {1, 1 << 23, 13, 0, 0}, {0, 1 << 23, 0, 0, 0},
        {1, 0, 14, 0, 1},      {1, 0, 14, 6, 0},       {1, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        VM::mi_ReactEnabled(vars) = c.react;
        VM::mi_CombatFlags(vars) = c.flags;
        VM::mi_BehaviourKind(vars) = c.kind;
        VM::mi_RequestedAction(vars) = c.action;
        int32_t out = -1;
        Enemy_fn_IsFreeToAct(soldier, &out, 100.0f);
        EXPECT_EQ(out, c.want) << "react " << c.react << " flags " << c.flags << " kind " << c.kind << " action "
                               << c.action;
    }

    // Given the bit and an allowed kind, a hit reaction is enough by itself: the first case says
    // yes with a taken cell and a running timer. Without one, both a free cell and an idle timer
    // are needed. Kinds 14 and 150 and a special state refuse even a hit reaction.
    struct ReactCase {
        const char *what;
        int32_t react, flags, kind, special, hit, cell, timer, want;
    } const reactions[] = {
        {"a hit reaction", 1, 1 << 22, 0, 0, 1, 0x20, 1, 1},
        {"a free cell, the timer idle", 1, 1 << 22, 0, 0, 0, 0, 0, 1},
        {"a marked cell", 1, 1 << 22, 0, 0, 0, 8, 0, 0},
        {"the attack timer runs", 1, 1 << 22, 0, 0, 0, 0, 1, 0},
        {"kind 150", 1, 1 << 22, 150, 0, 1, 0, 0, 0},
        {"kind 14", 1, 1 << 22, 14, 0, 1, 0, 0, 0},
        {"a special state", 1, 1 << 22, 0, 2, 1, 0, 0, 0},
        {"without the bit", 1, 0, 0, 0, 1, 0, 0, 0},
        {"not reacting", 0, 1 << 22, 0, 0, 1, 0, 0, 0},
    };
    for (const ReactCase &c : reactions) {
        VM::mi_ReactEnabled(vars) = c.react;
        VM::mi_CombatFlags(vars) = c.flags;
        VM::mi_BehaviourKind(vars) = c.kind;
        VM::mi_SpecialState(vars) = c.special;
        VM::mi_HitReaction(vars) = c.hit;
        VM::mi_CellFlags(vars) = c.cell;
        VM::mi_AttackTimerOn(vars) = c.timer;
        EXPECT_EQ(Ask(Enemy_fn_MayReact), c.want) << c.what;
    }
}

// Any one of three things makes the timer busy: it runs, the presence is not 2, or the kind is 80.
// The first row has none of them and is the one idle case; each other row changes a single word of
// it.
TEST_F(SoldierPredicates, TheAttackTimerIsBusyRunningAbsentOrInKind80) {
    struct Case {
        int32_t on, presence, kind, want;
    } const cases[] = {{0, 2, 0, 0}, {1, 2, 0, 1}, {0, 1, 0, 1}, {0, 2, 80, 1}};
    for (const Case &c : cases) {
        VM::mi_AttackTimerOn(vars) = c.on;
        VM::mi_PresenceState(vars) = c.presence;
        VM::mi_BehaviourKind(vars) = c.kind;
        EXPECT_EQ(Ask(Enemy_fn_IsAttackTimerBusy), c.want) << c.on << " " << c.presence << " " << c.kind;
    }
}

// The words have an order of precedence. A hit reaction says yes before anything else, then a
// running timer says no, then a free cell or being on a path says yes. Only after these does the
// path cell matter.
TEST_F(SoldierPredicates, LeavingItsPlaceIsBarredOnlyByALockedCellOffPath) {
    // For a locked cell off the path, the way out is a path index from 0 whose cell is open. A
    // path cell with 0x20, or with both bits of 0x18, is closed; one of the two bits, 0x08, still
    // lets the soldier go.
    struct Case {
        const char *what;
        int32_t hit, timer, onPath, cell, pathIndex, pathCell, want;
    } const cases[] = {
        {"a hit reaction, whatever else", 1, 1, 0, 0x20, -1, 0x20, 1},
        {"the attack timer runs", 0, 1, 0, 0, 0, 0, 0},
        {"a free cell", 0, 0, 0, 0, -1, 0, 1},
        {"a locked cell without a path index", 0, 0, 0, 0x20, -1, 0, 0},
        {"a locked cell, a locked path cell", 0, 0, 0, 0x20, 2, 0x20, 0},
        {"a locked cell, a path cell with both 0x18 bits", 0, 0, 0, 0x20, 2, 0x18, 0},
        {"a locked cell, a path cell with one of them", 0, 0, 0, 0x20, 2, 0x08, 1},
        {"a locked cell on a path", 0, 0, 1, 0x20, -1, 0x20, 1},
    };
    for (const Case &c : cases) {
        VM::mi_HitReaction(vars) = c.hit;
        VM::mi_AttackTimerOn(vars) = c.timer;
        VM::mi_OnPath(vars) = c.onPath;
        VM::mi_CellFlags(vars) = c.cell;
        VM::mi_PathIndex(vars) = c.pathIndex;
        VM::mi_PathCellFlags(vars) = c.pathCell;
        EXPECT_EQ(Ask(Enemy_fn_MayLeavePlace), c.want) << c.what;
    }
}

// The base case is ready, with each limit just met, so one changed word is enough to turn the
// answer. The two block words work together: one of them set still gives 1, and both are needed
// for a 0.
TEST_F(SoldierPredicates, TheFarActionNeedsATargetFarEnoughAndNoBlock) {
    struct Case {
        const char *what;
        void (*arrange)(AI_tdst_Instance *);
        int32_t value, want;
    } const cases[] = {
        {"ready", [](AI_tdst_Instance *) {}, 5, 1},
        {"the value at the limit", [](AI_tdst_Instance *) {}, 6, 1},
        {"the value past the limit", [](AI_tdst_Instance *) {}, 7, 0},
        {"a vector shorter than 10", [](AI_tdst_Instance *v) { VM::mv_FarVector(v) = {9.99f, 0.0f, 0.0f}; }, 5, 0},
        {"both blocks", [](AI_tdst_Instance *v) { VM::mi_FarBlocked(v) = VM::mi_FarBlocked2(v) = 1; }, 5, 0},
        {"one block", [](AI_tdst_Instance *v) { VM::mi_FarBlocked(v) = 1; }, 5, 1},
        {"an event hold", [](AI_tdst_Instance *v) { VM::mi_EventHold(v) = 1; }, 5, 0},
        {"kind 13", [](AI_tdst_Instance *v) { VM::mi_BehaviourKind(v) = 13; }, 5, 0},
        {"no target", [](AI_tdst_Instance *v) { VM::mo_Target(v) = 0; }, 5, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        VM::mi_FarLimit(vars) = 6;
        // The vector (6, 8, 0) has a length of exactly 10, the least that is accepted; the case
        // with 9.99 falls just below it.
        VM::mv_FarVector(vars) = {6.0f, 8.0f, 0.0f};
        VM::mo_Target(vars) = AIModel_Ref(hero);
        // The arrangement comes after the base values, since it has to overwrite some of them,
        // such as the target or the vector.
        c.arrange(vars);
        int32_t out = -1;
        Enemy_fn_IsFarActionReady(soldier, &out, c.value);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

// Each block sets the words of one predicate, often on both sides of its limit. They all work on
// one soldier, so a word set for one predicate stays set for those after it unless it is put back.
TEST_F(SoldierPredicates, SmallAnswersReadTheirWords) {
    VM::mi_Life(vars) = 0;
    EXPECT_EQ(Ask(Enemy_fn_IsDead), 1);
    VM::mi_Life(vars) = 1;
    EXPECT_EQ(Ask(Enemy_fn_IsDead), 0);

    // Without a hit reaction the flags do not matter and the answer is 1. With one, the hit's
    // flags decide: 0x400 gives 0 and 0x80 gives 1.
    VM::mi_HitReaction(vars) = 0;
    EXPECT_EQ(Ask(Enemy_fn_IsHitPushing), 1) << "without a reaction";
    VM::mi_HitReaction(vars) = 1;
    VM::mi_HitFlags(vars) = 0x400;
    EXPECT_EQ(Ask(Enemy_fn_IsHitPushing), 0);
    VM::mi_HitFlags(vars) = 0x80;
    EXPECT_EQ(Ask(Enemy_fn_IsHitPushing), 1);

    // The limit is reached by equality: 2 hits of 3 are too few, 3 of 3 are enough.
    VM::mi_BlockHits(vars) = 2;
    VM::mi_BlockHitLimit(vars) = 3;
    EXPECT_EQ(Ask(Enemy_fn_HasTakenBlockHits), 0);
    VM::mi_BlockHits(vars) = 3;
    EXPECT_EQ(Ask(Enemy_fn_HasTakenBlockHits), 1);

    int32_t out = -1;
    VM::mf_Action41Chance(vars) = 30.0f;
    Enemy_fn_IsBelowChance(soldier, &out, 30.0f);
    EXPECT_EQ(out, 0) << "the chance must exceed the percent";
    Enemy_fn_IsBelowChance(soldier, &out, 29.0f);
    EXPECT_EQ(out, 1);

    // Both stamps are set back from one reading of the clock. An age of exactly one second is
    // already outside the window.
    const float now = AI_EvalFunc_TIMEGet_C();
    VM::mf_RecentStamp(vars) = now - 0.5f;
    EXPECT_EQ(Ask(Enemy_fn_WithinOneSecond), 1);
    VM::mf_RecentStamp(vars) = now - 1.0f;
    EXPECT_EQ(Ask(Enemy_fn_WithinOneSecond), 0);

    // The two vectors must oppose each other: (0, 1) against (0, -1) counts as facing, and a right
    // angle does not.
    VM::mi_Blocking(vars) = 1;
    VM::mv_PushDirection(vars) = {0.0f, 1.0f, 0.0f};
    VM::mv_BlockFacingVector(vars) = {0.0f, -1.0f, 0.0f};
    EXPECT_EQ(Ask(Enemy_fn_IsBlockFacing), 1);
    VM::mi_MarksEnabled(vars) = 1;
    EXPECT_EQ(Ask(Enemy_fn_IsBlockFacing), 0) << "with the marks";
    // The marks are switched off again so that the next 0 comes from the right angle and not from
    // them.
    VM::mi_MarksEnabled(vars) = 0;
    VM::mv_BlockFacingVector(vars) = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(Ask(Enemy_fn_IsBlockFacing), 0) << "at a right angle";

    // The list mixes six kinds that may be interrupted with two that may not, 13 and 0, and the
    // expected value is worked out from the kind itself.
    for (int32_t kind : {10, 11, 12, 15, 90, 120, 13, 0}) {
        VM::mi_BehaviourKind(vars) = kind;
        EXPECT_EQ(Ask(Enemy_fn_IsKindInterruptible), kind != 13 && kind != 0) << kind;
    }

    // Action 51 counts while it is not finished; another action does not count even while it
    // plays.
    struct Playing {
        int32_t action;
        bool finished;
        int32_t want;
    } const playing[] = {{51, false, 1}, {51, true, 0}, {50, false, 0}};
    for (const Playing &p : playing) {
        AI_EvalFunc_ACTActionSet_C(soldier, p.action);
        VM::mi_RequestedAction(vars) = p.action;
        // This is a reference into the object's own action player, so changing the finished bit
        // changes what the predicate sees. The other mode bits are left as they were.
        uint16_t &mode = ANI_ActionPlayer(ANI_ObjectAnim(soldier))->uw_Mode;
        mode = p.finished ? uint16_t(mode | ACT_C_Mode_Finished) : uint16_t(mode & ~ACT_C_Mode_Finished);
        EXPECT_EQ(Ask(Enemy_fn_IsPlayingAction51), p.want) << p.action << (p.finished ? " finished" : " playing");
    }

    VM::mi_SightFlag(vars) = 1;
    Enemy_fn_ClearSightFlag(soldier);
    EXPECT_EQ(VM::mi_SightFlag(vars), 0);
    EXPECT_EQ(Ask(Enemy_fn_AlwaysTrue), 1);
}

// The number left is the capacity less the killed, and company means at least two: 3 less 1 leaves
// 2 and gives 1, while 3 less 2 and 1 less 0 leave a single actor and give 0.
TEST_F(SoldierPredicates, GroupCompanyCountsTheSpawnersRemainingActors) {
    OBJ_tdst_GameObject *group = Spawner({Template()}, {{0.0f, 0.0f, 0.0f}}, 1);
    VM::mo_Spawner(vars) = AIModel_Ref(group);
    VM::mi_SpecialFlags(vars) = 0x2000000;
    struct Case {
        int32_t capacity, killed, want;
    } const cases[] = {{3, 1, 1}, {3, 2, 0}, {1, 0, 0}};
    for (const Case &c : cases) {
        SlotsSpawner::mi_Capacity(Vars(group)) = c.capacity;
        SlotsSpawner::mi_Killed(Vars(group)) = c.killed;
        EXPECT_EQ(Ask(Enemy_fn_bMustBlock), c.want) << c.capacity << " less " << c.killed;
    }
    SlotsSpawner::mi_Killed(Vars(group)) = 0;
    VM::mi_SpecialFlags(vars) = 0;
    EXPECT_EQ(Ask(Enemy_fn_HasGroupCompany), 0) << "without the flag";
    VM::mi_SpecialFlags(vars) = 0x2000000;
    VM::mo_Spawner(vars) = 0;
    EXPECT_EQ(Ask(Enemy_fn_HasGroupCompany), 0) << "without a group";
}

// The base case passes every condition, and each other case spoils or shifts one of them through
// its arrangement or its three numbers.
TEST_F(SoldierPredicates, TheFirstComboReachingTheRangeDecidesAnAttackAtRange) {
    // The numbers are held against the base values set in the loop. Range 4 is below the reach of
    // 5, and 5 itself is refused. Level 50 is passed by the soldier's 55, and 60 is not. The band
    // from -1 to 1 includes its top.
    struct Case {
        const char *what;
        void (*arrange)(AI_tdst_Instance *self, AI_tdst_Instance *manager);
        float range, value, level;
        int32_t want;
    } const cases[] = {
        {"ready", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 4.0f, 0.0f, 50.0f, 1},
        {"the range at the reach", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 5.0f, 0.0f, 50.0f, 0},
        {"a short first combo: the second decides", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             // The combos start at indices 0 and 4. With 3 the first falls short of range 4, so
             // the second, at 10, is taken and the answer stays 1.
             VM::af_ComboDistance(v, 0) = 3.0f;
         }, 4.0f, 0.0f, 50.0f, 1},
        {"no combo reaches", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             VM::af_ComboDistance(v, 0) = VM::af_ComboDistance(v, 4) = 3.0f;
         }, 4.0f, 0.0f, 50.0f, 0},
        {"an unset combo is skipped", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             // Action 0 marks the first combo as unset, so its distance of 6, which would reach,
             // is passed over. The second then has just 3 against a range of 4.
             VM::ai_ListedActions(v, 0) = 0;
             VM::af_ComboDistance(v, 4) = 3.0f;
         }, 4.0f, 0.0f, 50.0f, 0},
        {"the level not passed", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 4.0f, 0.0f, 60.0f, 0},
        {"the value below the band", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 4.0f, -1.01f, 50.0f, 0},
        {"the value at the band's top", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 4.0f, 1.0f, 50.0f, 1},
        {"turned away from the target", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             // In the base case this vector opposes the push direction, (0, 1) against (0, -1).
             // Here both point the same way, which counts as turned away.
             VM::mv_FromTarget(v) = {0.0f, -1.0f, 0.0f};
         }, 4.0f, 0.0f, 50.0f, 0},
        {"no attack permission", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_AttackPermission(v) = 0; },
         4.0f, 0.0f, 50.0f, 0},
        {"an event hold", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_EventHold(v) = 1; }, 4.0f, 0.0f,
         50.0f, 0},
        {"not its turn in the layout", [](AI_tdst_Instance *, AI_tdst_Instance *m) {
             SlotsCombatMgr::mt_MayAttack(m, 0) = 0;
         }, 4.0f, 0.0f, 50.0f, 0},
    };
    for (const Case &c : cases) {
        Fresh();
        // The combat manager is not made anew by Fresh, so the entries that a case may change are
        // written again each time round.
        AI_tdst_Instance *m = Vars(combatManager);
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mi_AttackPermission(vars) = 1;
        VM::ai_ListedActions(vars, 0) = 160;
        VM::ai_ListedActions(vars, 4) = 170;
        VM::af_ComboDistance(vars, 0) = 6.0f;
        VM::af_ComboDistance(vars, 4) = 10.0f;
        VM::mf_LevelValue(vars) = 55.0f;
        VM::mf_AttackReach(vars) = 5.0f;
        VM::mf_ValueLow(vars) = -1.0f;
        VM::mf_ValueHigh(vars) = 1.0f;
        VM::mv_PushDirection(vars) = {0.0f, -1.0f, 0.0f};
        VM::mv_FromTarget(vars) = {0.0f, 1.0f, 0.0f};
        // The manager's first row is filled by hand: the hero as target, the soldier as his
        // attacker with its slot flag set, and the row's turn to attack. The arrangement follows,
        // so that a case can take the turn away.
        SlotsCombatMgr::mt_Targets(m, 0) = AIModel_Ref(hero);
        SlotsCombatMgr::mt_Attackers(m, 0, 0, 0) = AIModel_Ref(soldier);
        SlotsCombatMgr::mt_SlotFlag(m, 0, 0, 0) = 1;
        SlotsCombatMgr::mt_MayAttack(m, 0) = 1;
        c.arrange(vars, m);
        int32_t out = -1;
        Enemy_fn_CanAttackAtRange(soldier, &out, c.range, c.value, c.level);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

// Without a join limit the start is allowed from a distance of 8.5, or nearer when the target is
// raised by more than 1.5: at 8.49 a height of 1.6 gives 1 and 1.5 gives 0. The other conditions
// must hold as well, and the cases from "not enabled" on break them one at a time.
TEST_F(SoldierPredicates, AnAttackStartAsksTheCombatManagerFrom8AndAHalfOrWithTheTargetRaised) {
    struct Case {
        const char *what;
        void (*arrange)(AI_tdst_Instance *self, AI_tdst_Instance *manager);
        float distance;
        int32_t want;
    } const cases[] = {
        {"at 8.5", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 8.5f, 1},
        {"at 8.49", [](AI_tdst_Instance *, AI_tdst_Instance *) {}, 8.49f, 0},
        {"at 8.49 below a target raised 1.6", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             VM::mf_RaisedHeight(v) = 1.6f;
         }, 8.49f, 1},
        {"at 8.49 below a target raised 1.5", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             VM::mf_RaisedHeight(v) = 1.5f;
         }, 8.49f, 0},
        {"at 8.5, the target attacked lately", [](AI_tdst_Instance *, AI_tdst_Instance *m) {
             // The stamp is set to the present moment, in place of the ten seconds ago that the
             // loop writes, so the distance of 8.5 no longer helps.
             SlotsCombatMgr::mt_LastAttacked(m, 0) = AI_EvalFunc_TIMEGet_C();
         }, 8.5f, 0},
        {"a join limit above the value: asked at once", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             // A join limit is compared with the value 4 passed to the call. 5 is above it and the
             // start is allowed at a distance of 1, where it would otherwise be refused; 3 is not
             // above it and the answer is 0.
             VM::mf_JoinLimit(v) = 5.0f;
         }, 1.0f, 1},
        {"a join limit not above the value", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             VM::mf_JoinLimit(v) = 3.0f;
         }, 1.0f, 0},
        {"a join limit, joining blocked", [](AI_tdst_Instance *v, AI_tdst_Instance *) {
             VM::mf_JoinLimit(v) = 5.0f;
             VM::mi_JoinBlocked(v) = 1;
         }, 1.0f, 0},
        {"not enabled", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_StartAttackEnabled(v) = 0; }, 8.5f, 0},
        {"state bit 0x400", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_StateBits(v) = 0x400; }, 8.5f, 0},
        {"a hurt reaction playing", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_RequestedAction(v) = 24; },
         8.5f, 0},
        {"the attack timer busy", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_AttackTimerOn(v) = 1; }, 8.5f,
         0},
        {"kind 14", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_BehaviourKind(v) = 14; }, 8.5f, 0},
        {"a layout row", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mi_LayoutRow(v) = 1; }, 8.5f, 0},
        {"no target", [](AI_tdst_Instance *v, AI_tdst_Instance *) { VM::mo_Target(v) = 0; }, 8.5f, 0},
    };
    // The hero stands on ground, no soldier's attack on him for 20 s and his first hit 20 s old: the hero side
    // accepts a teleport at him.
    OnGround(hero, 0);
    for (const Case &c : cases) {
        Fresh();
        AI_tdst_Instance *m = Vars(combatManager);
        VM::mo_Target(vars) = AIModel_Ref(hero);
        VM::mi_StartAttackEnabled(vars) = 1;
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
        SlotsCombatMgr::mt_Targets(m, 0) = AIModel_Ref(hero);
        // The manager's times are set back from the present clock for every case, since the
        // manager outlives Fresh and one case overwrites this stamp.
        SlotsCombatMgr::mt_LastAttacked(m, 0) = AI_EvalFunc_TIMEGet_C() - 10.0f;
        SlotsCombatMgr::mf_EventStampB(m) = AI_EvalFunc_TIMEGet_C() - 20.0f;
        SlotsCombatMgr::mf_FirstHitTime(m) = AI_EvalFunc_TIMEGet_C() - 20.0f;
        c.arrange(vars, m);
        // The point lies on the soldier's own row, so the distance is just the step in x: 8.5 puts
        // it at 28.5.
        const MATH_tdst_Vector point{20.0f + c.distance, 10.0f, 0.0f};
        int32_t out = -1;
        Enemy_fn_MayStartAttack(soldier, &out, &point, 4.0f);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

// The soldier and the manager are ready in every case, so the answer depends on the target alone:
// who it is, whether it stands on ground, and how long ago it was attacked. Fifteen seconds are
// enough and 14.9 are not.
TEST_F(SoldierPredicates, TheHeroSideRefusesATeleportAtTheCompanionAnAirborneHeroOrAHeroAttackedWithin15Seconds) {
    struct Case {
        const char *what;
        bool companion, grounded;
        float sinceAttacked;
        int32_t want;
    } const cases[] = {
        {"the hero on ground, attacked 15 s ago", false, true, 15.0f, 1},
        {"the companion", true, true, 15.0f, 0},
        {"the hero in the air", false, false, 15.0f, 0},
        {"the hero attacked 14.9 s ago", false, true, 14.9f, 0},
    };
    for (const Case &c : cases) {
        // The world's reports are cleared first; a ground contact left by an earlier case would
        // otherwise keep the hero grounded in the case that needs him in the air.
        World->l_NbReports = 0;
        if (c.grounded) OnGround(c.companion ? companion : hero, 0);
        Fresh();
        AI_tdst_Instance *m = Vars(combatManager);
        OBJ_tdst_GameObject *target = c.companion ? companion : hero;
        VM::mo_Target(vars) = AIModel_Ref(target);
        VM::mi_StartAttackEnabled(vars) = 1;
        VM::mv_Position(vars) = {20.0f, 10.0f, 0.0f};
        SlotsCombatMgr::mt_Targets(m, 0) = AIModel_Ref(target);
        SlotsCombatMgr::mt_LastAttacked(m, 0) = AI_EvalFunc_TIMEGet_C() - 10.0f;
        SlotsCombatMgr::mf_FirstHitTime(m) = AI_EvalFunc_TIMEGet_C() - 20.0f;
        SlotsCombatMgr::mf_EventStampB(m) = AI_EvalFunc_TIMEGet_C() - c.sinceAttacked;
        // The point is 20 away from the soldier, far beyond the 8.5 needed, so the distance cannot
        // be the reason for a 0.
        const MATH_tdst_Vector far{40.0f, 10.0f, 0.0f};
        int32_t out = -1;
        Enemy_fn_MayStartAttack(soldier, &out, &far, 4.0f);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

} // namespace
