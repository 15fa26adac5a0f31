/*
 * Runs a companion sequence as short timed steps. A set event enters through
 * LevelEvent_640016E5_fn_SetEvent and reaches its OnSetEvent handler, which gives orders and
 * lines, stores a time stamp and switches on per-frame bits. The update function of such a bit
 * compares the clock with its stamp, does its part and switches the bit off. Step bits record what
 * has been done, so that two paths to the same step do not repeat it. The member table ties words,
 * handlers and save rows to the shared level event model.
 */
#include "logic/story/LevelEvent_640016E5.h"

#include <iterator>

#include "LevelEvent_640016E5Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S16E5 = SlotsLevelEvent_640016E5;
using L16E5 = LevelEvent_640016E5Layout;

enum : int32_t { k16E5FirstWalkPlace = 0, k16E5SecondWalkPlace = 1, k16E5LastPlace = 2, k16E5StartPlace = 3 };
// Step bits are set through LevelFlagsG_fn_SetFlag and are apart from the per-frame bits, though
// the numbers overlap: step 3 marks the closing lines as said, while per-frame bit 3 runs the
// final exchange.
enum : int32_t { k16E5StepFirstWalk = 0, k16E5StepSecondWalk = 1, k16E5StepClosing = 3, k16E5StepFinal = 5, k16E5StepReminder = 6 };

OBJ_tdst_GameObject *Companion16E5() { return AIModel_ResolveRef(S16E5::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero16E5() { return AIModel_ResolveRef(S16E5::mo_Hero(Self())); }
uint32_t Place16E5(int32_t i) { return S16E5::ao_Places(Self(), i); }
bool Step16E5(OBJ_tdst_GameObject *object, int32_t bit) {
    int32_t done = 0;
    fno_TestStateBitC(object, &done, bit);
    return done != 0;
}
bool Latched16E5(OBJ_tdst_GameObject *object, int32_t n) {
    int32_t latched = 0;
    LevelFlagsJ_fn_bIsFlagSet(object, &latched, n);
    return latched != 0;
}
void Say16E5(OBJ_tdst_GameObject *speaker, int32_t line, float delay) {
    LevelEvent_Say(speaker, LevelEvent_640016E5_C_Bank, line, delay);
}
// Starts the closing lines (per-frame bit 2) once: the reminder is given.
void StartClosing16E5(OBJ_tdst_GameObject *object) {
    // Event 2 and the 30 s reminder both come here after testing the reminder step that is set
    // here. Whichever is first fixes mf_ReminderTime, from which UpdateEvent02 measures its 5 s
    // and 20 s.
    Script186_fn_SetFlagBit(object, 2, 1);
    LevelFlagsG_fn_SetFlag(object, k16E5StepReminder, 1);
    S16E5::mf_ReminderTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

constexpr LevelEvent_tdst_Event k16E5Events[] = {
    {0, LevelEvent_640016E5_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_640016E5_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_640016E5_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_640016E5_fn_OnSetEvent03, nullptr, nullptr},
};
// The row number is the per-frame bit that the handlers switch with Script186_fn_SetFlagBit, not
// an event number: event 1 sets bits 1 and 3, and event 2 sets bit 2 through StartClosing16E5.
constexpr LevelEvent_tdst_PerFrame k16E5PerFrame[] = {{0, LevelEvent_640016E5_fn_UpdateEvent00, false},
                                                      {1, LevelEvent_640016E5_fn_UpdateEvent01, false},
                                                      {2, LevelEvent_640016E5_fn_UpdateEvent02, false},
                                                      {3, LevelEvent_640016E5_fn_UpdateEvent03, false}};
// The latch and step words are saved along with the active word; with the active bits alone, lines
// already said could be said again after a restore.
constexpr LevelEvent_tdst_SaveRow k16E5SaveRows[] = {
    {0, L16E5::mi_LatchWord, LevelEvent_Save_Int},      {1, L16E5::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L16E5::mi_TriggerWord, LevelEvent_Save_Int},    {3, L16E5::mi_Steps, LevelEvent_Save_Int},
    {4, L16E5::mf_Event1Time, LevelEvent_Save_Timer},   {5, L16E5::mf_ReminderTime, LevelEvent_Save_Timer}};
constexpr int32_t k16E5Reserved[] = {L16E5::ao_Places,     L16E5::ao_Places + 1, L16E5::ao_Places + 2,
                                      L16E5::ao_Places + 3, L16E5::ao_Places + 4, L16E5::ao_Places + 5};
constexpr LevelEvent_tdeStep k16E5Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                             LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// The active word is paired with Script186_fn_SetFlagBit and the latch test is
// LevelFlagsJ_fn_bIsFlagSet, the same functions the handlers call directly, so the model and this
// code work on the same bits. Six set events are declared, but k16E5Events has handlers for 0 to 3
// only.
const LevelEvent_tdst_Member LevelEvent_640016E5_Member = {
    .psz_Name = "LevelEvent_640016E5",
    .st_Layout = S16E5::Info(),
    .ul_MessageKey = LevelEvent_640016E5_C_MessageKey,
    .ul_DispatchKey = LevelEvent_640016E5_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_640016E5_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_640016E5_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_640016E5_C_ActivateKey,
    .ul_SaveKey = LevelEvent_640016E5_C_SaveKey,
    .i_Base = 3100,
    .i_SetCount = 6,
    .i_TriggerCount = 2,
    .st_SetWord = {L16E5::mi_SetWord, Script177_fn_SetFlagBit},
    .st_LatchWord = {L16E5::mi_LatchWord, Script200_fn_SetFlagBit},
    .st_TriggerWord = {L16E5::mi_TriggerWord, fn_SetStateBit},
    .st_ActiveWord = {L16E5::mi_ActiveWord, Script186_fn_SetFlagBit},
    .pfn_LatchTest = LevelFlagsJ_fn_bIsFlagSet,
    .i_HeroSlot = L16E5::mo_Hero,
    .i_CompanionSlot = L16E5::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L16E5::mi_OwnerKey, k16E5SaveRows),
    .pi_Reserved = k16E5Reserved,
    .i_Reserved = int32_t(std::size(k16E5Reserved)),
    .pst_PerFrame = k16E5PerFrame,
    .i_PerFrame = int32_t(std::size(k16E5PerFrame)),
    .pe_Steps = k16E5Steps,
    .i_Steps = int32_t(std::size(k16E5Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_640016E5_fn_SetEvent,
    .pfn_Trigger = LevelEvent_640016E5_fn_TriggerEvent,
    .pfn_Save = LevelEvent_640016E5_fn_SaveState,
    .pfn_Restore = LevelEvent_640016E5_fn_RestoreState,
    .b_RefreshCompanion = true,
};

// Without a companion it returns before the time stamp and the bits, so nothing is started. The
// old orders are cleared first; then she is teleported to the start place and walks from there to
// the first walk place.
void LevelEvent_640016E5_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, Place16E5(k16E5StartPlace));
    Talise_fn_OrderWalkTo(companion, Place16E5(k16E5FirstWalkPlace));
    Talise_fn_SetStateWord(companion, 0);
    LevelEvent_Notify(AIModel_ResolveRef(S16E5::mo_Notified(Self())), object);
    S16E5::mf_SequenceStart(Self()) = AI_EvalFunc_TIMEGet_C();
    Script186_fn_SetFlagBit(object, 0, 1);
    Script186_fn_SetFlagBit(object, 3, 0);
    Say16E5(companion, 0, 2.0f);
    Say16E5(companion, 2, 2.5f);
    Say16E5(Hero16E5(), 3, 1.0f);
}

// Bit 1 lets the reminder come 30 s after this stamp, and bit 3 makes UpdateEvent03 test for the
// final exchange. If event 2 never comes, an event at 0 s gives the reminder at 30 s, the closing
// lines at 35 s and the last walk at 50 s.
void LevelEvent_640016E5_fn_OnSetEvent01(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion) return;
    S16E5::mf_Event1Time(Self()) = AI_EvalFunc_TIMEGet_C();
    Script186_fn_SetFlagBit(object, 1, 1);
    Script186_fn_SetFlagBit(object, 3, 1);
    Say16E5(companion, 4, 3.0f);
    Say16E5(Hero16E5(), 5, 1.0f);
}

void LevelEvent_640016E5_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    if (Step16E5(object, k16E5StepReminder)) return;
    // Clearing bit 1 drops the spoken reminder that event 1 may have pending, as the closing lines
    // now start without it.
    Script186_fn_SetFlagBit(object, 1, 0);
    StartClosing16E5(object);
}

void LevelEvent_640016E5_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    const bool allowed = !Step16E5(object, k16E5StepFinal) && !Latched16E5(object, 2);
    if (allowed) S16E5::mi_FinalAllowed(Self()) = 1;
    Script186_fn_SetFlagBit(object, 3, allowed);
}

void LevelEvent_640016E5_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    S16E5::Procedure scope(object);
    LevelEvent_Say(Hero16E5(), LevelEvent_640016E5_C_TriggerBank, 0, 1.0f);
}

// The companion moves on: to the starting place after 7 s, then teleported
// on and walking after 10 s.
void LevelEvent_640016E5_fn_UpdateEvent00(OBJ_tdst_GameObject *object) {
    S16E5::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion) return;
    const float start = S16E5::mf_SequenceStart(Self());
    // The two steps are separate tests, not alternatives. If the companion is missing until 12 s,
    // both pass in one run: the walk to the start place is ordered, then cleared by the second
    // step, which teleports her and sends her to the second walk place.
    if (AI_EvalFunc_TIMEElapsed_C(start, 7.0f) && !Step16E5(object, k16E5StepFirstWalk)) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, Place16E5(k16E5StartPlace));
        Talise_fn_SetStateWord(companion, 0);
        LevelFlagsG_fn_SetFlag(object, k16E5StepFirstWalk, 1);
    }
    if (AI_EvalFunc_TIMEElapsed_C(start, 10.0f) && !Step16E5(object, k16E5StepSecondWalk)) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderTeleportTo(companion, Place16E5(k16E5LastPlace));
        Talise_fn_OrderWalkTo(companion, Place16E5(k16E5SecondWalkPlace));
        LevelFlagsG_fn_SetFlag(object, k16E5StepSecondWalk, 1);
        Script186_fn_SetFlagBit(object, 0, 0);
    }
}

// The reminder, 30 s after event 1.
void LevelEvent_640016E5_fn_UpdateEvent01(OBJ_tdst_GameObject *object) {
    S16E5::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion || !AI_EvalFunc_TIMEElapsed_C(S16E5::mf_Event1Time(Self()), 30.0f)) return;
    Say16E5(companion, 10, 0.1f);
    Say16E5(Hero16E5(), 11, 1.0f);
    // The bit goes off at once, since the elapsed test stays true and would say both lines again
    // on the next run.
    Script186_fn_SetFlagBit(object, 1, 0);
    if (!Step16E5(object, k16E5StepReminder)) StartClosing16E5(object);
}

// The closing lines 5 s after the reminder, the companion's last walk 20 s after.
void LevelEvent_640016E5_fn_UpdateEvent02(OBJ_tdst_GameObject *object) {
    S16E5::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion) return;
    const float since = S16E5::mf_ReminderTime(Self());
    // This part needs a step bit because per-frame bit 2 stays on until 20 s; the walk below needs
    // none, as it switches the bit off itself.
    if (AI_EvalFunc_TIMEElapsed_C(since, 5.0f) && !Step16E5(object, k16E5StepClosing)) {
        Say16E5(companion, 12, 2.0f);
        Say16E5(Hero16E5(), 13, 0.1f);
        Say16E5(companion, 14, 0.1f);
        LevelFlagsG_fn_SetFlag(object, k16E5StepClosing, 1);
    }
    if (AI_EvalFunc_TIMEElapsed_C(since, 20.0f)) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, Place16E5(k16E5LastPlace));
        Say16E5(Hero16E5(), 15, 5.0f);
        Say16E5(Hero16E5(), 16, 3.0f);
        Script186_fn_SetFlagBit(object, 2, 0);
    }
}

// The final exchange, only while events 2 and 3 were never set.
void LevelEvent_640016E5_fn_UpdateEvent03(OBJ_tdst_GameObject *object) {
    S16E5::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion16E5();
    if (!companion) return;
    if (!Step16E5(object, k16E5StepFinal) && S16E5::mi_FinalAllowed(Self())) {
        if (!Latched16E5(object, 2) && !Latched16E5(object, 3)) {
            Say16E5(companion, 6, 0.1f);
            Say16E5(Hero16E5(), 8, 0.1f);
            Say16E5(companion, 9, 0.1f);
            LevelFlagsG_fn_SetFlag(object, k16E5StepFinal, 1);
        }
    }
    // Switched off whether or not the lines were said, so each setting of the bit gives one test.
    // A missing companion returns earlier and leaves the bit on for a later run.
    Script186_fn_SetFlagBit(object, 3, 0);
}

// Opens the scope for Self() around the whole event. The OnSetEvent handlers use Self() without a
// scope of their own, so they have to be reached through here, while the update functions and
// trigger 0 open one themselves.
void LevelEvent_640016E5_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S16E5::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_640016E5_Member, object, n, on, k16E5Events, int32_t(std::size(k16E5Events)));
}

void LevelEvent_640016E5_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    if (n == 0) LevelEvent_640016E5_fn_OnTriggerEvent00(object);
}

void LevelEvent_640016E5_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_640016E5_Member, object);
}

void LevelEvent_640016E5_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_640016E5_Member, object);
}
