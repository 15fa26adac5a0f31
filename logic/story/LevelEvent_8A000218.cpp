/*
 * Runs a scene in which hero and companion talk while the companion is sent from place to place.
 * Set events go through the handler table, triggers through a switch, and both give the companion
 * orders and then request lines from three voice banks. Event 3 also raises a bit and stamps a
 * time, which the dispatch function polls to speak a reminder. Repeats are held back by three
 * separate records: the latch word, the trigger word and the mask of lines said. The first-run
 * function clears two latch bits, guarded by a bit in the actor manager.
 */
#include "logic/story/LevelEvent_8A000218.h"

#include <iterator>

#include "LevelEvent_8A000218Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/combat/ActorManager.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S218 = SlotsLevelEvent_8A000218;
using L218 = LevelEvent_8A000218Layout;

constexpr int32_t k218BankA = 730101, k218BankB = 730102, k218BankC = 730103;
// The two bits live in different objects: 18 is in the actor manager's flag word, 3 in the active
// word of this event object.
constexpr int32_t k218ManagerBit = 18, k218ReminderBit = 3;

OBJ_tdst_GameObject *Companion218() { return AIModel_ResolveRef(S218::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero218() { return AIModel_ResolveRef(S218::mo_Hero(Self())); }
// Takes a slot number of the whole layout, not an index, and subtracts the first place slot. If
// that first slot is 9, slot 11 gives index 2.
uint32_t Place218(int32_t slot) { return S218::ao_Places(Self(), slot - L218::ao_Places); }
// Turns the out-parameter of a flag test into a bool. Starting from 0 means that a test which
// writes nothing reads as a clear bit.
bool Test218(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
bool Triggered218(OBJ_tdst_GameObject *object, int32_t n) { return Test218(LevelFlagsE_fn_bIsFlagSet, object, n); }
void ClearManagerBit218() {
    if (OBJ_tdst_GameObject *manager = LevelEvent_Object(LevelEvent_Object_ActorManager))
        EnemyBase_fn_SetFlagBit(manager, k218ManagerBit, 0);
}

// Clears the manager's bit and walks the companion to place 11, unless event 5 is already latched.
// Event 5 sends the companion to place 9, and a late event 0 must not pull it away from there.
void LevelEvent_8A000218_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    ClearManagerBit218();
    if (Test218(LevelFlagsB_fn_bIsFlagSet, object, 5)) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place218(11));
    Talise_fn_SetStateWord(companion, 1);
}

// Stands in the every-set column, so the manager's bit also goes down on a repeated set and when
// there is no companion, a case in which the handler above returns early.
void LevelEvent_8A000218_fn_OnEverySetEvent00(OBJ_tdst_GameObject *) { ClearManagerBit218(); }

void LevelEvent_8A000218_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    Talise_fn_SetStateWord(companion, 1);
    LevelEvent_Say(companion, k218BankB, 2, 5.0f);
    LevelEvent_Say(Hero218(), k218BankB, 3, 0.1f);
}

void LevelEvent_8A000218_fn_OnSetEvent02(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    Talise_fn_SetStateWord(companion, 1);
    LevelEvent_Say(Hero218(), k218BankC, 3, 0.1f);
    LevelEvent_Say(companion, k218BankC, 4, 0.5f);
    LevelEvent_Say(Hero218(), k218BankC, 5, 0.5f);
}

// Calls the companion to the hero, gives it a line and starts the reminder that the dispatch
// function speaks.
void LevelEvent_8A000218_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderRunToMainActor(companion);
    LevelEvent_Say(companion, k218BankB, 7, 5.5f);
    LevelFlagsH_fn_SetFlag(object, k218ReminderBit, 1);
    // The bit and the time belong together: the dispatch measures its 20 s from this stamp, and an
    // old one would let the reminder come at once.
    S218::mf_ReminderTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000218_fn_OnSetEvent04(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    Talise_fn_SetStateWord(companion, 1);
    // The value 2 is a mask, not a bit number; event 5 uses mask 1 in the same word. The state
    // word above is set even when the lines are skipped.
    if (S218::mi_LinesSaid(Self()) & 2) return;
    LevelEvent_Say(Hero218(), k218BankB, 5, 4.5f);
    LevelEvent_Say(companion, k218BankB, 4, 0.1f);
    // Adds to the mask and keeps the mark of event 5: 1 becomes 3.
    S218::mi_LinesSaid(Self()) |= 2;
}

void LevelEvent_8A000218_fn_OnSetEvent05(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion218();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place218(9));
    Talise_fn_SetStateWord2(companion, 0);
    // This record is apart from the latch word. The first-run function clears latch bit 5, which
    // lets event 5 act again, but the mask still keeps these two lines from being repeated.
    if (S218::mi_LinesSaid(Self()) & 1) return;
    LevelEvent_Say(Hero218(), k218BankB, 1, 1.0f);
    LevelEvent_Say(companion, k218BankB, 0, 0.5f);
    S218::mi_LinesSaid(Self()) |= 1;
}

// Columns are the event number, the set handler, the every-set handler and the reset handler.
// Event 0 has two handlers because its manager bit must be cleared more often than its walk is
// ordered.
constexpr LevelEvent_tdst_Event k218Events[] = {
    {0, LevelEvent_8A000218_fn_OnSetEvent00, LevelEvent_8A000218_fn_OnEverySetEvent00, nullptr},
    {1, LevelEvent_8A000218_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_8A000218_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_8A000218_fn_OnSetEvent03, nullptr, nullptr},
    {4, LevelEvent_8A000218_fn_OnSetEvent04, nullptr, nullptr},
    {5, LevelEvent_8A000218_fn_OnSetEvent05, nullptr, nullptr},
};
// These slots include the places 9, 10 and 11 that the handlers pass to Place218.
constexpr int32_t k218Reserved[] = {9, 10, 11, 12, 13};
constexpr LevelEvent_tdeStep k218Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// Ties the slots to the functions that write them. A bit must be written with the setter of its
// own word: LevelFlagsD for the latch, LevelFlagsH for the active word, where the reminder bit
// lives. There are no per-frame rows, so the reminder hangs on pfn_Dispatch, and pfn_Prologue is
// the first-run clear.
const LevelEvent_tdst_Member LevelEvent_8A000218_Member = {
    .psz_Name = "LevelEvent_8A000218",
    .st_Layout = S218::Info(),
    .ul_MessageKey = LevelEvent_8A000218_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A000218_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A000218_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000218_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000218_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A000218_C_SaveKey,
    .i_Base = 7300,
    .i_SetCount = 6,
    .i_TriggerCount = 6,
    .st_SetWord = {L218::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {L218::mi_LatchWord, LevelFlagsD_fn_SetFlag},
    .st_TriggerWord = {L218::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {L218::mi_ActiveWord, LevelFlagsH_fn_SetFlag},
    .pfn_LatchTest = LevelFlagsB_fn_bIsFlagSet,
    .i_HeroSlot = L218::mo_Hero,
    .i_CompanionSlot = L218::mo_Companion,
    .st_SaveMap = LevelEvent_8A000218_SaveMap,
    .pi_Reserved = k218Reserved,
    .i_Reserved = int32_t(std::size(k218Reserved)),
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k218Steps,
    .i_Steps = int32_t(std::size(k218Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_8A000218_fn_SetEvent,
    .pfn_Trigger = LevelEvent_8A000218_fn_TriggerEvent,
    .pfn_Save = LevelEvent_8A000218_fn_SaveState,
    .pfn_Restore = LevelEvent_8A000218_fn_RestoreState,
    .b_RefreshCompanion = true,
    .pfn_Prologue = LevelEvent_8A000218_fn_FirstRun,
    .pfn_Dispatch = LevelEvent_8A000218_fn_DispatchEvents,
};

void LevelEvent_8A000218_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // Covers the handlers of the table, which call Self() but open no scope themselves.
    S218::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000218_Member, object, n, on, k218Events, int32_t(std::size(k218Events)));
}

// The trigger's bit is set after this runs: a clear bit means the first time.
void LevelEvent_8A000218_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S218::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion218();
    // Triggers 1 and 2 do not look at their own bit and so act again on a repeat, while 3 and 5
    // test it. Numbers 0 and 4 fall to the default and do nothing here.
    switch (n) {
    case 1:
        if (!companion) return;
        LevelEvent_Say(companion, k218BankA, 0, 0.1f);
        LevelEvent_Say(Hero218(), k218BankA, 1, 1.0f);
        LevelEvent_Say(companion, k218BankA, 2, 0.1f);
        break;
    case 2:
        if (!companion) return;
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, Place218(10));
        LevelEvent_Say(companion, k218BankC, 2, 4.5f);
        break;
    case 3:
        if (companion && !Triggered218(object, 3)) LevelEvent_Say(companion, k218BankB, 6, 0.1f);
        break;
    case 5:
        // Comes before the test, so a repeated trigger 5 still sets the state word and skips just
        // the three lines.
        Talise_fn_SetStateWord(companion, 1);
        if (Triggered218(object, 5)) return;
        LevelEvent_Say(Hero218(), k218BankA, 3, 2.0f);
        LevelEvent_Say(companion, k218BankA, 4, 1.0f);
        LevelEvent_Say(Hero218(), k218BankA, 5, 0.1f);
        break;
    default: break;
    }
}

void LevelEvent_8A000218_fn_FirstRun(OBJ_tdst_GameObject *object) {
    S218::Procedure scope(object);
    OBJ_tdst_GameObject *manager = LevelEvent_Object(LevelEvent_Object_ActorManager);
    // With no manager there is nowhere to record the clear, so nothing is cleared and the next run
    // tries again.
    if (!manager) return;
    int32_t done = 0;
    EnemyBase_fn_bTestFlagBit(manager, &done, LevelEvent_8A000218_C_FirstRunBit);
    if (done) return;
    LevelFlagsD_fn_SetFlag(object, 0, 0);
    LevelFlagsD_fn_SetFlag(object, 5, 0);
    // Once this bit is on, later runs stop at the test above and leave the latch bits as they are.
    EnemyBase_fn_SetFlagBit(manager, LevelEvent_8A000218_C_FirstRunBit, 1);
}

// The reminder 20 s after event 3, unless trigger 2 came (its bit then stays on).
void LevelEvent_8A000218_fn_DispatchEvents(OBJ_tdst_GameObject *object) {
    S218::Procedure scope(object);
    if (!Test218(fno_TestStateBitB, object, k218ReminderBit)) return;
    OBJ_tdst_GameObject *companion = Companion218();
    // With a stamp of 100 the reminder is due from 120. Too early, or without a companion, the bit
    // stays up and the next dispatch looks again.
    if (!companion || !AI_EvalFunc_TIMEElapsed_C(S218::mf_ReminderTime(Self()), 20.0f)) return;
    if (Triggered218(object, 2)) return;
    LevelEvent_Say(companion, k218BankB, 8, 0.1f);
    // One reminder for each start; event 3 has to raise the bit again for another.
    LevelFlagsH_fn_SetFlag(object, k218ReminderBit, 0);
}
