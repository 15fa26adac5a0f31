// The soldier's time-factor stack (pushes, entries set and shortened, the
// remaining time, the per-frame walk and blend, the endless entry held by
// the combat manager's freeze), its attack timer, its push and its timed
// level test.
#include <gtest/gtest.h>

#include <cmath>

#include "CombatMgrLayout.h"
#include "GlobalLayout.h"
#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIobjflags.h"
#include "logic/combat/VellManChoice.h"
#include "logic/combat/VellManTime.h"
#include "logic/shared/AIModel.h"
#include "support/effect_holder.h"
#include "support/combat_arena.h"

namespace {

using VM = SlotsVellMan;

// Holds one soldier and a pointer to its variables. The tests write those variables directly, move
// GameTime by hand, call an Enemy_fn_ function and read the variables back, so nothing advances
// between two calls unless the test moves it.
class SoldierTime : public CombatArena {
protected:
    // The arena has to be set up first, since the soldier is created in it. Pinning the clock to
    // 100 makes the start stamps in the tests plain numbers.
    void SetUp() override {
        CombatArena::SetUp();
        soldier = Soldier({20.0f, 10.0f, 0.0f});
        vars = Vars(soldier);
        VellMan_fn_RegisterActions(soldier);
        GameTime = 100.0f;
    }
    // Fills one slot without touching mi_SlowCount. The caller sets the count itself, so an entry
    // can also be placed at or past it.
    void Entry(int32_t i, float start, float duration, float factor) {
        VM::mf_SlowStart(vars, i) = start;
        VM::mf_SlowDuration(vars, i) = duration;
        VM::mf_SlowFactor(vars, i) = factor;
    }
    float Remaining() const {
        float out = 0.0f;
        Enemy_fn_GetSlowRemaining(soldier, &out);
        return out;
    }
    // The freeze lives in the combat manager's variables, not in the soldier's, so it is switched
    // there.
    void Freeze(int32_t on) { SlotsCombatMgr::mi_TimeFreeze(Vars(combatManager)) = on; }
    OBJ_tdst_GameObject *soldier = nullptr;
    AI_tdst_Instance *vars = nullptr;
};

TEST_F(SoldierTime, PushesStopAtSixAndASetEntryKeepsTheCount) {
    // Push i carries duration 1 + i and factor 0.1 * (i + 1). The sixth leaves 6.0 and 0.6 in slot
    // 5; had the seventh overwritten it, the slot would read 7.0 and 0.7.
    for (int32_t i = 0; i < 7; ++i) Enemy_fn_PushTimeFactor(soldier, 1.0f + float(i), 0.1f * float(i + 1));
    EXPECT_EQ(VM::mi_SlowCount(vars), 6) << "the seventh push is ignored";
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 5), 6.0f);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 5), 0.6f);
    EXPECT_FLOAT_EQ(VM::mf_SlowStart(vars, 5), 100.0f);

    // With the count lowered to 2, index 4 lies above the live entries. Setting it must fill the
    // slot and stamp it with the current time without making the stack grow.
    VM::mi_SlowCount(vars) = 2;
    GameTime = 105.0f;
    Enemy_fn_SetTimeFactorEntry(soldier, 4, 0.5f, 2.0f);
    EXPECT_EQ(VM::mi_SlowCount(vars), 2) << "the count stays";
    EXPECT_FLOAT_EQ(VM::mf_SlowStart(vars, 4), 105.0f);
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 4), 0.5f);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 4), 2.0f);

    ResetTraces();
    // Indices 6 and -1 lie just outside the valid range 0 to 5. Slot 5 is the nearest neighbour of
    // index 6, so its duration is kept to show that the refused call wrote nothing there.
    const float before = VM::mf_SlowDuration(vars, 5);
    Enemy_fn_SetTimeFactorEntry(soldier, 6, 9.0f, 9.0f);
    Enemy_fn_SetTimeFactorEntry(soldier, -1, 9.0f, 9.0f);
    EXPECT_EQ(Traces("Time factor entry out of the six"), 2) << "traced";
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 5), before) << "and refused";
    EXPECT_EQ(VM::mi_SlowCount(vars), 2);
}

TEST_F(SoldierTime, ShorteningTakesTheTopsElapsedTimeThenTheSecondsButNeverAnEndlessEntry) {
    // The top is the entry at count - 1, so with index 1 a count of 2 makes it the top, 3 puts it
    // below the top and 1 leaves it outside the stack. At time 100 the top has run 0.3 s: 1.0 -
    // 0.3 - 0.2 = 0.5. Below the top the elapsed time does not count: 1.0 - 0.2 = 0.8, and 0.1 -
    // 0.2 is clamped to 0.
    struct Case {
        const char *what;
        int32_t count, index;
        float duration, started, seconds, want;
    } const cases[] = {
        {"the top keeps what is left, less the seconds", 2, 1, 1.0f, 99.7f, 0.2f, 0.5f},
        {"an entry below the top loses the seconds only", 3, 1, 1.0f, 99.7f, 0.2f, 0.8f},
        {"never below 0", 3, 1, 0.1f, 99.7f, 0.2f, 0.0f},
        {"an endless top stays", 2, 1, VellMan_C_EndlessSlow, 99.0f, 0.2f, VellMan_C_EndlessSlow},
        {"an endless lower entry stays", 3, 1, VellMan_C_EndlessSlow, 99.0f, 0.2f, VellMan_C_EndlessSlow},
        {"an entry at or past the count is left", 1, 1, 1.0f, 99.7f, 0.2f, 1.0f},
    };
    for (const Case &c : cases) {
        VM::mi_SlowCount(vars) = c.count;
        Entry(c.index, c.started, c.duration, 0.5f);
        Enemy_fn_ShortenTimeFactorEntry(soldier, c.index, c.seconds);
        // A tolerance is needed because 99.7 has no exact float, so the elapsed 0.3 s carries a
        // small rounding error.
        EXPECT_NEAR(VM::mf_SlowDuration(vars, c.index), c.want, 1e-4f) << c.what;
    }
}

TEST_F(SoldierTime, TheRemainingTimeSumsTheEntriesLessTheTopsRunAndTracesANegativeOne) {
    VM::mi_SlowCount(vars) = 2;
    // Entry 0 started 10 s ago, but that start must not count while another entry is on top. The
    // sum is 2.0 + 1.0 less the top's 0.5 s, which is 2.5.
    Entry(0, 90.0f, 2.0f, 0.5f);
    Entry(1, 99.5f, 1.0f, 0.5f);
    EXPECT_FLOAT_EQ(Remaining(), 2.5f);
    ResetTraces();
    // The top has now run 4.5 s against a sum of 3.0, giving -1.5. The result is not clamped, so a
    // caller has to cope with a negative time.
    GameTime = 104.0f;
    EXPECT_FLOAT_EQ(Remaining(), -1.5f) << "given as it is";
    EXPECT_EQ(Traces("AI Error: Remaining time is lower than 0.0 sec"), 1);
    // The slots still hold their old durations here; the count alone decides what is summed.
    VM::mi_SlowCount(vars) = 0;
    EXPECT_FLOAT_EQ(Remaining(), 0.0f);
}

TEST_F(SoldierTime, TheTopEntryRunsOutAndTheOneBelowStartsWithTheBlendTowardsItsFactor) {
    VM::mi_SlowCount(vars) = 2;
    Entry(0, 50.0f, 2.0f, 0.25f);
    Entry(1, 99.0f, 0.5f, 0.5f);
    VM::mf_TimeFactor(vars) = 1.0f;
    // The top has run 0.25 of its 0.5 s. The blend starts from the stored factor 1.0 and goes half
    // the way to 0.5, giving 0.75, which is also handed to the object itself.
    GameTime = 99.25f;
    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_EQ(VM::mi_SlowCount(vars), 2) << "the top runs";
    EXPECT_FLOAT_EQ(VM::mf_SlowStart(vars, 0), 99.25f) << "the entry below waits: its start follows the clock";
    // weight min(progress 0.5, factor 0.5) = 0.5
    EXPECT_FLOAT_EQ(VM::mf_TimeFactor(vars), 0.75f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(soldier), 0.75f);

    // The top's 0.6 s exceed its 0.5 s, so it is removed. Entry 0 has run 0.35 s, counted from the
    // 99.25 the previous update stamped, not from its original start of 50. Without that stamp it
    // would have run out while waiting.
    GameTime = 99.6f;
    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_EQ(VM::mi_SlowCount(vars), 1) << "the top ran out";
    // The removed entry's factor 0.5, then the blend to 0.25 by min(progress 0.35 / 2, 0.25) = 0.175.
    EXPECT_NEAR(VM::mf_TimeFactor(vars), 0.5f + (0.25f - 0.5f) * 0.175f, 1e-5f);

    // The weight is the smaller of progress and factor, so each limits the blend in turn: 0.25
    // gives 0.8125, 0.2 gives 0.9, and a factor of 2.0 with progress 0.9 gives 1.9.
    struct Case {
        float progress, factor, want;
    } const blends[] = {{0.5f, 0.25f, 1.0f + (0.25f - 1.0f) * 0.25f}, {0.2f, 0.5f, 1.0f + (0.5f - 1.0f) * 0.2f},
                        {0.9f, 2.0f, 1.0f + (2.0f - 1.0f) * 0.9f}};
    for (const Case &c : blends) {
        VM::mi_SlowCount(vars) = 1;
        // The update blends from the stored factor, so it must go back to 1.0 or the previous
        // row's result would leak into this one.
        VM::mf_TimeFactor(vars) = 1.0f;
        Entry(0, 100.0f, 10.0f, c.factor);
        GameTime = 100.0f + 10.0f * c.progress;
        Enemy_fn_UpdateTimeFactor(soldier);
        EXPECT_NEAR(VM::mf_TimeFactor(vars), c.want, 1e-4f) << "progress " << c.progress << " factor " << c.factor;
    }
}

TEST_F(SoldierTime, AnEndlessEntryLastsWhileTheFreezeHoldsAndEndsThroughTheSlowEnd) {
    VM::mi_GuardUsesEffect(vars) = 1;
    VM::mi_Slowed(vars) = 1;
    VM::mi_SlowCount(vars) = 2;
    Entry(0, 90.0f, 5.0f, 1.0f);
    Entry(1, 90.0f, VellMan_C_EndlessSlow, 0.1f);
    Freeze(1);
    // After 910 s an entry with a finite duration would long be over; the freeze keeps this one on
    // top, and the entry below has its start moved along as usual.
    GameTime = 1000.0f;
    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_EQ(VM::mi_SlowCount(vars), 2) << "held by the freeze";
    EXPECT_FLOAT_EQ(VM::mf_SlowStart(vars, 0), 1000.0f);
    // The clock stays at 1000, so lifting the freeze is the one change that ends the entry. The
    // surviving entry lasts 0.1 s, not the 5.0 s of the old entry 0, which shows that the stack
    // was rebuilt rather than popped.
    Freeze(0);
    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_EQ(VM::mi_Slowed(vars), 0) << "the slow end ran";
    ASSERT_EQ(VM::mi_SlowCount(vars), 1) << "the slow end left only its idle entry";
    EXPECT_FLOAT_EQ(VM::mf_SlowDuration(vars, 0), 0.1f);
    EXPECT_FLOAT_EQ(VM::mf_SlowFactor(vars, 0), 1.0f);
}

TEST_F(SoldierTime, AnEmptiedStackEndsTheBonesAndThenTheSoldierTakesItsOwnPaceAgain) {
    OBJ_tdst_GameObject *pelvis = NativeObject({});
    OBJ_tdst_GameObject *slice = NativeObject({});
    OBJ_tdst_GameObject *bones = NativeObject({});
    VM::mo_Pelvis(vars) = AIModel_Ref(pelvis);
    VM::mo_SliceObject(vars) = AIModel_Ref(slice);
    VM::mo_SliceBones(vars) = AIModel_Ref(bones);
    // The pelvis and the bones get an effect whose glow state records the action sent to them. The
    // slice needs none, as its time factor alone is checked.
    MDF_tdst_EffectDissolve &pelvisEffect = GiveObjectEffect(pelvis)->st_Dissolve;
    MDF_tdst_EffectDissolve &bonesEffect = GiveObjectEffect(bones)->st_Dissolve;
    VM::mi_SlowBoneEffect(vars) = 1;
    VM::mi_Slowed(vars) = 1;
    VM::mi_SlowCount(vars) = 1;
    // The entry ended at 99.5, so the first update at 100 empties the stack. That update still
    // applies the removed factor 0.4; the return to 1.0 comes one update later, when the stack is
    // found empty.
    Entry(0, 99.0f, 0.5f, 0.4f);
    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_EQ(VM::mi_SlowCount(vars), 0);
    EXPECT_EQ(VM::mi_Slowed(vars), 0);
    // Action 4: the glow of the pelvis and of the slice's bones falls.
    EXPECT_EQ(pelvisEffect.ul_GlowState, 4u);
    EXPECT_EQ(bonesEffect.ul_GlowState, 4u);
    // Zeroed so that a second end of the slow effect in the next update would show up as a new
    // glow state.
    pelvisEffect.ul_GlowState = bonesEffect.ul_GlowState = 0;
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(soldier), 0.4f) << "entry 0's factor";
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(slice), 0.4f);

    Enemy_fn_UpdateTimeFactor(soldier);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(soldier), 1.0f);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(slice), 1.0f);
    EXPECT_EQ(pelvisEffect.ul_GlowState + bonesEffect.ul_GlowState, 0u) << "nothing more once it is no longer slowed";

    // Clearing resets both the count and the object's factor at once, with no update in between.
    Enemy_fn_PushTimeFactor(soldier, 1.0f, 0.3f);
    Enemy_fn_ClearTimeFactor(soldier);
    EXPECT_EQ(VM::mi_SlowCount(vars), 0);
    EXPECT_FLOAT_EQ(AI_EvalFunc_OBJTimeFactorGet_C(soldier), 1.0f);
}

TEST_F(SoldierTime, TheAttackTimerFiresAfterTenSecondsAloneAndAQuarterWithATarget) {
    // The wait is 10 s without a target and 0.25 s with one; each pair of rows falls just short of
    // the limit and just past it. Firing starts action 94 and switches the timer off.
    struct Case {
        bool target;
        float after;
        bool fires;
    } const cases[] = {{false, 9.9f, false}, {false, 10.1f, true}, {true, 0.2f, false}, {true, 0.3f, true}};
    for (const Case &c : cases) {
        VM::mi_AttackTimerEnabled(vars) = 1;
        VM::mi_PresenceState(vars) = 2;
        VM::mi_AttackTimerOn(vars) = 0;
        VM::mo_Target(vars) = c.target ? AIModel_Ref(hero) : 0;
        AI_EvalFunc_ACTActionSet_C(soldier, 0);
        GameTime = 100.0f;
        Enemy_fn_StartAttackTimer(soldier);
        ASSERT_EQ(VM::mi_AttackTimerOn(vars), 1);
        EXPECT_FLOAT_EQ(VM::mf_AttackTimer(vars), 100.0f);
        GameTime = 100.0f + c.after;
        Enemy_fn_RunAttackTimer(soldier);
        EXPECT_EQ(VM::mi_AttackTimerOn(vars), c.fires ? 0 : 1) << c.target << " " << c.after;
        EXPECT_EQ(AI_EvalFunc_ACTCurrentActionGet_C(soldier), c.fires ? 94 : 0) << c.target << " " << c.after;
    }

    VM::mi_AttackTimerOn(vars) = 0;
    VM::mo_Target(vars) = 0;
    GameTime = 200.0f;
    Enemy_fn_StartAttackTimer(soldier);
    // At 211 the timer has run 11 s and would fire. A running cinematic makes it restamp itself
    // instead, so the full wait begins again after the pause.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 1;
    GameTime = 211.0f;
    Enemy_fn_RunAttackTimer(soldier);
    EXPECT_EQ(VM::mi_AttackTimerOn(vars), 1) << "paused: it waits";
    EXPECT_FLOAT_EQ(VM::mf_AttackTimer(vars), 211.0f) << "restamped";
    VM::mi_AttackTimerOn(vars) = 0;
    Enemy_fn_StartAttackTimer(soldier);
    EXPECT_EQ(VM::mi_AttackTimerOn(vars), 0) << "no start while paused";
    // Each refusal is tried with the other conditions put back, so one closed gate at a time
    // explains why the timer stays off.
    SlotsGlobal::mi_CinematicCount(Vars(global)) = 0;
    VM::mi_AttackTimerEnabled(vars) = 0;
    Enemy_fn_StartAttackTimer(soldier);
    EXPECT_EQ(VM::mi_AttackTimerOn(vars), 0) << "not enabled";
    VM::mi_AttackTimerEnabled(vars) = 1;
    VM::mi_PresenceState(vars) = 0;
    Enemy_fn_StartAttackTimer(soldier);
    EXPECT_EQ(VM::mi_AttackTimerOn(vars), 0) << "not present";
}

TEST_F(SoldierTime, APushRampsByTenADtAlongTheFlatDirectionAndEnds) {
    // The z part is dropped before normalising: (3, 4) has length 5, giving 0.6 and 0.8.
    // Normalising all three would have given a shorter flat part.
    const MATH_tdst_Vector direction{3.0f, 4.0f, 5.0f};
    Enemy_fn_StartPush(soldier, &direction, 0.18f, 2.0f);
    ASSERT_EQ(VM::mi_Pushing(vars), 1);
    EXPECT_FLOAT_EQ(VM::mv_PushVelocity(vars).x, 0.6f);
    EXPECT_FLOAT_EQ(VM::mv_PushVelocity(vars).y, 0.8f);
    EXPECT_FLOAT_EQ(VM::mv_PushVelocity(vars).z, 0.0f);
    EXPECT_FLOAT_EQ(VM::mf_PushRamp(vars), 0.0f);

    const MATH_tdst_Vector other{-1.0f, 0.0f, 0.0f};
    Enemy_fn_StartPush(soldier, &other, 5.0f, 9.0f);
    EXPECT_FLOAT_EQ(VM::mf_PushTime(vars), 0.18f) << "a running push is kept";

    // The ramp gains 10 * 0.05 = 0.5 a frame and stops at 1. From the first update on,
    // mv_PushVelocity holds the way for one frame, step * speed * ramp: 0.05, then 0.1 and 0.1.
    FrameStep = 0.05f;
    struct Step {
        float ramp, length;
    } const steps[] = {{0.5f, 0.05f * 2.0f * 0.5f}, {1.0f, 0.05f * 2.0f * 1.0f}, {1.0f, 0.1f}};
    for (const Step &s : steps) {
        Enemy_fn_UpdatePush(soldier);
        EXPECT_FLOAT_EQ(VM::mf_PushRamp(vars), s.ramp);
        const MATH_tdst_Vector v = VM::mv_PushVelocity(vars);
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y), s.length, 1e-5f);
        EXPECT_NEAR(v.y / v.x, 4.0f / 3.0f, 1e-4f) << "along the direction";
    }
    // Three frames used 0.15 s of the 0.18 s; the fourth goes past it.
    Enemy_fn_UpdatePush(soldier);
    EXPECT_EQ(VM::mi_Pushing(vars), 0) << "its time ran out";

    // The earlier push has ended, so the special state is what refuses this one.
    VM::mi_SpecialState(vars) = 2;
    Enemy_fn_StartPush(soldier, &direction, 0.2f, 2.0f);
    EXPECT_EQ(VM::mi_Pushing(vars), 0) << "no push in a special state";
}

TEST_F(SoldierTime, TheTimedLevelTestWaitsItsDelayAndNeedsItsLevelAboveTheValue) {
    // The stamp is 100 and the delay 3 s, so 102 is too early and 104 is late enough. The level
    // must be strictly above the value: 0.5 against 0.5 answers no.
    struct Case {
        float now, level, value;
        int32_t want;
    } const cases[] = {
        {102.0f, 0.5f, 0.2f, 0}, {104.0f, 0.5f, 0.2f, 1}, {104.0f, 0.5f, 0.5f, 0}, {104.0f, 0.5f, 0.7f, 0}};
    for (const Case &c : cases) {
        VM::mf_TimedTestTime(vars) = 100.0f;
        VM::mf_TimedTestDelay(vars) = 3.0f;
        VM::mf_TimedTestLevel(vars) = c.level;
        GameTime = c.now;
        // Starts at -1, which is no valid answer, so a call that left it unwritten could not pass
        // for a no.
        int32_t out = -1;
        Enemy_fn_TimedLevelTest(soldier, &out, c.value);
        EXPECT_EQ(out, c.want) << c.now << " " << c.value;
        EXPECT_FLOAT_EQ(VM::mf_TimedTestTime(vars), c.want ? c.now : 100.0f) << "restamped on yes only";
    }
}

} // namespace
