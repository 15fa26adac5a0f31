/*
 * Has the companion follow the hero or wait at a spot, lets it comment on what the hero is doing,
 * and repeats a reminder while it waits. Set events reach their handlers through a table, and the
 * single trigger has a handler of its own. Event 2 raises an active bit and stamps a time; the
 * per-frame function for that bit then speaks the reminders until the count is used up or the bit
 * is lowered. One save map serves both saving and restoring, so a running reminder carries its
 * bit, time and count across a load.
 */
#include "logic/story/LevelEvent_8A000256.h"

#include <iterator>

#include "LevelEvent_8A000256Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S = SlotsLevelEvent_8A000256;
using L = LevelEvent_8A000256Layout;

// These numbers belong to different flag functions and do not share one word: the reminder bit
// goes through the setter of the active word, the other two through functions of their own.
constexpr int32_t kReminderBit = 2, kActionBit = 0, kStopRemindersBit = 1;
constexpr int32_t kWatchAction = 59;
// The limit is a float because the counter slot it is compared with is a float, and it is saved as
// one.
constexpr float kReminderDelay = 30.0f, kReminders = 2.0f;

OBJ_tdst_GameObject *Event8A000256Hero() { return AIModel_ResolveRef(S::mo_Hero(Self())); }
OBJ_tdst_GameObject *Event8A000256Companion() { return AIModel_ResolveRef(S::mo_Companion(Self())); }
// Gives 0 when there is no hero, which event 4 then treats as no action.
int32_t Event8A000256HeroAction() { return Event8A000256Hero() ? AI_EvalFunc_ACTCurrentActionGet_C(Event8A000256Hero()) : 0; }

// A line of the member's bank; an absent speaker says nothing.
void Say(OBJ_tdst_GameObject *speaker, int32_t line, float delay) {
    LevelEvent_Say(speaker, LevelEvent_8A000256_C_Bank, line, delay);
}

// Old orders are cleared first, so the run to the hero does not have to wait behind them. Without
// a companion nothing happens.
void CallCompanion() {
    if (OBJ_tdst_GameObject *companion = Event8A000256Companion()) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderRunToMainActor(companion);
    }
}

void LevelEvent_8A000256_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    CallCompanion();
}

void LevelEvent_8A000256_fn_OnSetEvent01(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    CallCompanion();
    Say(Event8A000256Hero(), 1, 0.1f);
}

void LevelEvent_8A000256_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    if (OBJ_tdst_GameObject *companion = Event8A000256Companion()) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, S::mo_Spot(Self()));
    }
    Say(Event8A000256Companion(), 2, 3.0f);
    // Raising bit 2 of the active word switches on the per-frame row for event 2. This happens
    // even if no companion was found above.
    Script186_fn_SetFlagBit(object, kReminderBit, 1);
    // The first reminder is timed from here. The count is left alone, so setting the event again
    // does not grant two more reminders.
    S::mf_LineTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000256_fn_OnEverySetEvent03(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    if (Event8A000256HeroAction() == kWatchAction) Say(Event8A000256Companion(), 4, 0.5f);
}

void LevelEvent_8A000256_fn_OnEverySetEvent04(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    const int32_t action = Event8A000256HeroAction();
    // Records whether the hero is doing anything at all, which is wider than the test below:
    // action 159 raises the bit and brings a comment, action 12 would just raise it, and 0 lowers
    // it.
    LevelFlagsG_fn_SetFlag(object, kActionBit, action != 0);
    if (action == kWatchAction || action == 162 || action == 159) Say(Event8A000256Companion(), 4, 0.5f);
}

// Stops the reminder by its bit alone; time and count keep their values. No scope is needed, as no
// slot is read through Self().
void LevelEvent_8A000256_fn_OnSetEvent05(OBJ_tdst_GameObject *object) {
    Script186_fn_SetFlagBit(object, kReminderBit, 0);
}

void LevelEvent_8A000256_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    Say(Event8A000256Companion(), 0, 0.1f);
}

// The reminder.
void LevelEvent_8A000256_fn_UpdateEvent02(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    // With event 2 at time 100, lines come at about 130 and 160. The count is then 2 and this test
    // fails from there on, though the bit can stay up.
    if (AI_EvalFunc_TIMEElapsed_C(S::mf_LineTime(self), kReminderDelay) && S::mf_ReminderCount(self) < kReminders) {
        S::mf_ReminderCount(self) += 1.0f;
        Say(Event8A000256Companion(), 3, 0.1f);
        // Restarting the stamp spaces the lines; without it the second would follow on the next
        // run.
        S::mf_LineTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    int32_t stop = 0;
    // Looked at after the line, so a stop bit found in this run ends later reminders but not one
    // just spoken.
    fno_TestStateBitC(object, &stop, kStopRemindersBit);
    if (stop) Script186_fn_SetFlagBit(object, kReminderBit, 0);
}

// Events 3 and 4 use the every-set column, since the hero's action can differ each time they are
// set.
constexpr LevelEvent_tdst_Event kEvents[] = {
    {0, LevelEvent_8A000256_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_8A000256_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_8A000256_fn_OnSetEvent02, nullptr, nullptr},
    {3, nullptr, LevelEvent_8A000256_fn_OnEverySetEvent03, nullptr},
    {4, nullptr, LevelEvent_8A000256_fn_OnEverySetEvent04, nullptr},
    {5, LevelEvent_8A000256_fn_OnSetEvent05, nullptr, nullptr},
};
// Bits 3 and 4 have no work of their own.
constexpr LevelEvent_tdst_PerFrame kPerFrame[] = {
    {2, LevelEvent_8A000256_fn_UpdateEvent02, false}, {3, nullptr, false}, {4, nullptr, false}};
// Each row gives a save index, a slot and the kind of value. The kind must fit the slot: the time
// stamp is a timer row, the reminder count a plain float. The set word has no row and so is not
// part of the save.
constexpr LevelEvent_tdst_SaveRow kSaveRows[] = {
    {0, L::mi_LatchWord, LevelEvent_Save_Int},   {1, L::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L::mi_Saved3, LevelEvent_Save_Int},      {3, L::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L::mi_StateFlags, LevelEvent_Save_Int},  {5, L::mf_LineTime, LevelEvent_Save_Timer},
    {6, L::mf_ReminderCount, LevelEvent_Save_Float}};
constexpr int32_t kReserved[] = {L::mo_Spot};
constexpr LevelEvent_tdeStep kSteps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                         LevelEvent_Step_Restore};

} // namespace

// The values are given by position and must follow the field order of the struct. 7400, 6 and 1
// are the base code, the number of set events and the number of triggers; the 0 after the steps is
// the state number. Fields after the restore function keep their defaults.
const LevelEvent_tdst_Member LevelEvent_8A000256_Member = {
    "LevelEvent_8A000256",
    S::Info(),
    LevelEvent_8A000256_C_MessageKey,
    LevelEvent_8A000256_C_DispatchKey,
    LevelEvent_8A000256_C_DeactivateKey,
    LevelEvent_8A000256_C_DefaultKey,
    LevelEvent_8A000256_C_ActivateKey,
    LevelEvent_8A000256_C_SaveKey,
    7400,
    6,
    1,
    {L::mi_SetWord, Script177_fn_SetFlagBit},
    {L::mi_LatchWord, Script200_fn_SetFlagBit},
    {L::mi_TriggerWord, fn_SetStateBit},
    {L::mi_ActiveWord, Script186_fn_SetFlagBit},
    LevelFlagsJ_fn_bIsFlagSet,
    L::mo_Hero,
    L::mo_Companion,
    {L::mi_OwnerKey, kSaveRows, int32_t(std::size(kSaveRows))},
    kReserved,
    int32_t(std::size(kReserved)),
    kPerFrame,
    int32_t(std::size(kPerFrame)),
    kSteps,
    int32_t(std::size(kSteps)),
    0,
    LevelEvent_8A000256_fn_SetEvent,
    LevelEvent_8A000256_fn_TriggerEvent,
    LevelEvent_8A000256_fn_SaveState,
    LevelEvent_8A000256_fn_RestoreState,
};

void LevelEvent_8A000256_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000256_Member, object, n, on, kEvents, int32_t(std::size(kEvents)));
}

// Any number but 0 is ignored. The handler opens its own scope, so none is needed here.
void LevelEvent_8A000256_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    if (n == 0) LevelEvent_8A000256_fn_OnTriggerEvent00(object);
}

void LevelEvent_8A000256_fn_SaveState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    LevelEvent_SaveMap(LevelEvent_8A000256_Member.st_SaveMap);
}

// Reads back through the same map that saving uses, so a row changed there changes both directions
// together.
void LevelEvent_8A000256_fn_RestoreState(OBJ_tdst_GameObject *object) {
    S::Procedure scope(object);
    LevelEvent_RestoreMap(LevelEvent_8A000256_Member.st_SaveMap);
}
