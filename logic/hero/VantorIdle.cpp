// The hero's idle sequences and random reactions. An idle set is a row of
// actions, each played its repeat count of times; -1 ends a row and jumps to
// the set's loop step; action 37 holds the sequence in a long wait that
// restarts itself after random pauses; a badly hurt hero plays action 29 once
// after the first step. Reactions are drawn from small tables and played on
// the reaction object (0x330005ec), at once or after a random delay.
#include "logic/hero/VantorIdle.h"

#include <iterator>

#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AImaths.h"
#include "engine/animation/ACTstruct.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

// Copies constant tables of idle rows and reactions into the hero's instance and plays from those
// copies. The two init functions therefore have to run first, as the update and the reaction draws
// read the instance and not the constants. The idle state is a set, a step in its row and a count
// of finished plays; the per-frame update moves it on when the hero's action has finished, while
// the set and reset calls put it back to the first step. Reactions leave that state alone and play
// on an object of their own.
constexpr uint32_t kReactionObject = 0x330005ec;
constexpr int32_t kEnd = -1, kEmpty = -2;
constexpr int32_t kRestart = int32_t(0x80000000u); // bit 31: the action is restarted
constexpr int32_t kStand = 1, kStandVariant = 2, kDirty = 25, kWet = 28, kHurt = 29, kLongWait = 37;
constexpr int32_t kLongWaitItemA = 39, kLongWaitItemB = 40;
constexpr int32_t kHurtHealth = 25;
constexpr int32_t kSets = 11, kSteps = 13, kReactionRows = 5, kReactionColumns = 3;
constexpr int32_t kTimedRows = 9, kTimedColumns = 4;

// After {24, 2} has finished twice, the sequence moves to the next cell.
struct Step {
    int32_t action, repeats;
};
// Cells that a row leaves out are {0, 0}, so the {kEnd, 0} has to come before them. The loop is a
// step index: with 3 in set 1 the row runs through once and then repeats {24, 3} alone.
struct IdleSet {
    Step steps[kSteps];
    int32_t loop;
};
// Rows end at the first {-1, 0}; a zero repeat count is reached at once.
constexpr IdleSet kIdleSets[kSets] = {
    {{{1, 1}, {kEnd, 0}}, 0},
    {{{1, 1}, {24, 2}, {1, 3}, {24, 3}, {kEnd, 0}}, 3},
    {{{1, 1}, {24, 2}, {kEnd, 0}}, 0},
    {{{1, 1}, {24, 2}, {38, 1}, {37, 0}, {kEnd, 0}}, 0},
    {{{1, 2}, {24, 1}, {25, 1}, {38, 1}, {37, 1}, {kEnd, 0}}, 0},
    {{{1, 3}, {25, 1}, {38, 1}, {37, 1}, {kEnd, 0}}, 0},
    {{{1, 3}, {25, 1}, {28, 1}, {26, 1}, {27, 1}, {33, 1}, {32, 2}, {36, 1}, {37, 1}, {kEnd, 0}}, 0},
    {{{1, 2}, {25, 1}, {28, 1}, {26, 1}, {27, 1}, {33, 1}, {34, 1}, {35, 1}, {36, 1}, {37, 1}, {kEnd, 0}}, 0},
    {{{1, 2}, {25, 1}, {28, 1}, {26, 1}, {31, 1}, {27, 1}, {35, 1}, {33, 1}, {32, 1}, {36, 1}, {37, 1}, {kEnd, 0}},
     0},
    {{{1, 1}, {25, 1}, {28, 1}, {26, 1}, {30, 1}, {35, 1}, {31, 1}, {27, 4}, {34, 1}, {27, 1}, {36, 1}, {37, 1},
      {kEnd, 0}},
     0},
    {{{1, 1}, {26, 1}, {27, 2}, {31, 1}, {27, 3}, {34, 1}, {30, 1}, {27, 5}, {kEnd, 0}}, 3},
};

constexpr int32_t kReactions[kReactionRows][kReactionColumns] = {
    {5, kEmpty, kEmpty}, {7, 8, kEmpty}, {13, 4, kEmpty}, {11, kEmpty, kEmpty}, {11, 5, 18}};
// Short rows are filled up with kEmpty by hand, because a cell left out would be 0, and 0 is a
// reaction that row 0 really uses.
constexpr int32_t kTimedReactions[kTimedRows][kTimedColumns] = {
    {0, 1, 2, 3},          {4, 5, 3, kEmpty},          {4, 5, kEmpty, kEmpty},
    {17, 13, 21, kEmpty},  {17, 21, kEmpty, kEmpty},   {4, 6, kEmpty, kEmpty},
    {6, 7, kEmpty, kEmpty}, {16, 3, kEmpty, kEmpty},   {20, kEmpty, kEmpty, kEmpty}};

constexpr float kSet1Rates[] = {15.0f, 10.0f, 10.0f}; // steps 0..2; 5 later
constexpr float kSet1LateRate = 5.0f;
constexpr float kLongWaitFirst = 10.0f, kStandVariantWait = 16.0f;

// A random column of the row whose cell is not empty; -1 (traced) for a row
// outside the table or one without a value, which would never end the draw.
template <int Rows, int Columns>
int32_t DrawColumn(AI_tdst_Instance *self, int32_t &(*cell)(const AI_tdst_Instance *, int32_t, int32_t), int32_t row,
                   const char *trace) {
    bool any = false;
    if (row >= 0 && row < Rows)
        for (int32_t c = 0; c < Columns; ++c) any = any || cell(self, row, c) != kEmpty;
    if (!any) {
        AIModel_Trace(trace);
        return -1;
    }
    int32_t column;
    // Draws again on an empty cell, so {7, 8, kEmpty} gives column 0 or 1. The upper bound counts
    // as exclusive here, since column number Columns would lie past the row.
    do column = AI_EvalFunc_MATHRandInt_C(0, Columns);
    while (cell(self, row, column) == kEmpty);
    return column;
}

void SetReactionAction(int32_t action, const ACT_tdst_Transition *transition) {
    static RefCache<1> refs(std::array<AIModel_tdst_Key, 1>{{{'(', kReactionObject}}});
    refs.Refresh();
    OBJ_tdst_GameObject *object = refs.Object(0);
    if (!object) return;
    if (transition)
        AI_EvalFunc_ACTActionSetEx_C(object, action, transition->uw_Action, transition->uc_Flags,
                                     transition->uc_Blend);
    else
        AI_EvalFunc_ACTActionSet_C(object, action);
}

// A repeated step sends the very action that has just finished, hence the restart bit.
void Force(OBJ_tdst_GameObject *hero, int32_t action) { AI_EvalFunc_ACTActionSet_C(hero, action | kRestart); }

// Checks no range: the caller keeps the set within 0..10 and the step within 0..12.
int32_t Action(AI_tdst_Instance *self) {
    const int32_t set = S::i_IdleSet(self), step = S::i_IdleStep(self);
    return S::ai_IdleActions(self, set, step);
}

} // namespace

void Vantor_fn_InitIdleTables(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    for (int32_t set = 0; set < kSets; ++set) {
        for (int32_t step = 0; step < kSteps; ++step) {
            const Step &s = kIdleSets[set].steps[step];
            S::ai_IdleActions(self, set, step) = s.action;
            S::ai_IdleRepeats(self, set, step) = s.repeats;
            // The end cell itself is copied first, because the update looks for it; the cells
            // behind it keep what they held.
            if (s.action == kEnd) break;
        }
        S::ai_IdleLoopStep(self, set) = kIdleSets[set].loop;
    }
}

void Vantor_fn_InitReactionTables(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    for (int32_t r = 0; r < kReactionRows; ++r)
        for (int32_t c = 0; c < kReactionColumns; ++c) S::ai_ReactionTable(self, r, c) = kReactions[r][c];
    for (int32_t r = 0; r < kTimedRows; ++r)
        for (int32_t c = 0; c < kTimedColumns; ++c) S::ai_TimedReactionTable(self, r, c) = kTimedReactions[r][c];
}

void Vantor_fn_SetIdleSet(OBJ_tdst_GameObject *hero, int32_t set) {
    S::Procedure scope(hero);
    // Set 0 has a row but can't be chosen here. A number out of range leaves the running sequence
    // untouched.
    if (set < 1 || set > 10) return;
    AI_tdst_Instance *self = Self();
    S::i_IdleSet(self) = set;
    // Clearing the flag lets the hurt action come once more in the new set. Unlike the reset, this
    // leaves the idle time as it is.
    S::i_IdleStep(self) = S::i_IdleRepeat(self) = S::b_IdleLowHealthChecked(self) = 0;
}

void Vantor_fn_ResetIdleSequence(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::i_IdleStep(self) = S::i_IdleRepeat(self) = S::b_IdleLowHealthChecked(self) = 0;
    S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
}

void Vantor_fn_UpdateIdleSequence(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const int32_t current = S::i_CurrentAction(self);
    // The stand action passes before the wait is over, and the finish test further down sets its
    // pace instead.
    if (!AI_EvalFunc_TIMEElapsed_C(S::f_IdleTime(self), S::f_IdleWait(self)) && current != kStand) return;
    if (current == kStandVariant) {
        S::f_IdleWait(self) = kStandVariantWait;
        AI_EvalFunc_ACTActionSetEx_C(hero, kStand | kRestart, 23, 16, 12);
        return;
    }
    // Returning before the counters is what holds the sequence: the step stays on 37 whatever its
    // repeat count says.
    if (current == kLongWait) {
        S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
        // A draw of 1 gives a wait of 8, a draw of 6 one of 28.
        S::f_IdleWait(self) = 4.0f * float(AI_EvalFunc_MATHRandInt_C(1, 7)) + 4.0f;
        const uint16_t item = AI_EvalFunc_MATHRandInt_C(0, 2) ? kLongWaitItemB : kLongWaitItemA;
        AI_EvalFunc_ACTActionSetEx_C(hero, kLongWait | kRestart, item, 16, 12);
        return;
    }
    if (!AI_EvalFunc_ACTActionFinished_C(hero)) return;
    const int32_t set = S::i_IdleSet(self);
    if (set < 0 || set >= kSets) {
        AIModel_Trace("Vantor->fn_UpdateIdleSequence : idle set out of range");
        return;
    }
    // A reference into the instance, so that Action(), which reads the field again, sees each
    // change at once.
    int32_t &step = S::i_IdleStep(self);
    if (step < 0 || step >= kSteps) step = 0; // a stale step restarts the row
    // Counts the play that has just ended. With {24, 2} the first end gives 1 and 24 is forced
    // again; the second gives 2 and the step advances.
    S::i_IdleRepeat(self) += 1;
    if (S::i_IdleRepeat(self) >= S::ai_IdleRepeats(self, set, step)) {
        step += 1;
        S::i_IdleRepeat(self) = 0;
        // Health is looked at when step 0 is done for the first time; later rounds of the row find
        // the flag set.
        if (!S::b_IdleLowHealthChecked(self) && step == 1) {
            S::b_IdleLowHealthChecked(self) = 1;
            if (S::i_Health(self) < kHurtHealth) {
                // The hurt action takes the place of step 1, and its end is counted as a play of
                // step 2.
                step = 2;
                AI_EvalFunc_ACTActionSet_C(hero, kHurt);
                return;
            }
        }
        if (step < kSteps && Action(self) == kDirty) {
            int32_t dirty = 0;
            Vantor_fn_bAnyLayerAbove50(hero, &dirty);
            // This test has to come before the one for 28, which follows 25 in sets 6 to 9. In set
            // 6 a clean hero on dry ground skips both and goes from step 0 to step 3, action 26;
            // in water he skips 25 and plays 28.
            if (S::b_InWater(self) || !dirty) step += 1;
        }
        if (step < kSteps && Action(self) == kWet && !S::b_InWater(self)) step += 1;
        if (step >= kSteps) step = S::ai_IdleLoopStep(self, set); // a row without its -1
        // The time is taken anew as the step is reached, so the first pause is measured from here
        // and not from an older start.
        if (Action(self) == kLongWait) {
            S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
            S::f_IdleWait(self) = kLongWaitFirst;
        }
        // The end mark is no action, so it is replaced by the loop step before Force() reads the
        // cell.
        if (Action(self) == kEnd) step = S::ai_IdleLoopStep(self, set);
    }
    Force(hero, Action(self));
    // The step is the one after any skip or jump: 1 and 2 play at 10, 3 and later at 5.
    if (set == 1)
        AI_EvalFunc_ANIPlayerRateSet_C(hero, 0, step < int32_t(std::size(kSet1Rates)) ? kSet1Rates[step] : kSet1LateRate);
}

void Vantor_fn_PlayRandomReaction(OBJ_tdst_GameObject *hero, int32_t row, float value) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Row, time and value are stored even when the draw finds nothing; the column changes only
    // with a valid draw.
    S::i_ReactionRow(self) = row;
    S::f_ReactionTime(self) = AI_EvalFunc_TIMEGet_C();
    S::f_ReactionValue(self) = value;
    const int32_t column = DrawColumn<kReactionRows, kReactionColumns>(
        self, S::ai_ReactionTable, row, "Vantor->fn_PlayRandomReaction : no reaction in the row");
    if (column < 0) return;
    S::i_ReactionColumn(self) = column;
    SetReactionAction(S::ai_ReactionTable(self, row, column), nullptr);
}

void Vantor_fn_PlayRandomReactionTimed(OBJ_tdst_GameObject *hero, int32_t row, int32_t play, float value) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::i_TimedReactionRow(self) = row;
    S::f_TimedReactionValue(self) = value;
    // With play at 0 only the row and the value are recorded.
    if (!play) return;
    S::f_ReactionTime(self) = AI_EvalFunc_TIMEGet_C();
    const int32_t column = DrawColumn<kTimedRows, kTimedColumns>(
        self, S::ai_TimedReactionTable, row, "Vantor->fn_PlayRandomReactionTimed : no reaction in the row");
    if (column < 0) return;
    S::i_TimedReactionColumn(self) = column;
    // Cut to a whole number, so 27.8 becomes 27. No timer is kept here: the number goes out as the
    // blend of the transition, and 50 fits its uint8_t.
    const int32_t delay = int32_t(AI_EvalFunc_MATHRandFloat_C(4.0f, 50.0f));
    const int32_t action = S::ai_TimedReactionTable(self, row, column);
    const ACT_tdst_Transition transition{uint16_t(action), 16, uint8_t(delay)};
    SetReactionAction(action, &transition);
}
