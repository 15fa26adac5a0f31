/*
 * Leads the companion through a section that ends in a meeting with the hero, with lines from five
 * voice banks. Set and reset events run through a table, triggers through a switch, and longer
 * actions raise a bit and stamp a time that per-frame functions wait on. Event 6 sends the
 * companion to an interaction, and its latch bit then keeps several other events from ordering it
 * about. Trigger 5 starts the meeting, whose lines depend on whether event 7 came first. If a save
 * falls between event 6 and trigger 5, a progress bit lets the resume function stage the meeting
 * after loading.
 */
#include "logic/story/LevelEvent_8A000280.h"

#include <iterator>

#include "LevelEvent_8A000280Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIsound.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"

namespace {

using S280 = SlotsLevelEvent_8A000280;
using L280 = LevelEvent_8A000280Layout;

constexpr int32_t k280BankA = 610101, k280BankB = 610102, k280BankC = 610103, k280BankD = 610201, k280BankE = 610202;
// The numbers are spread over three words. 1, 2 and 3 are bits of the progress word; the meeting
// bit 5 is in the meeting word; the meeting trigger 5 is a trigger number and its bit in the
// trigger word. Equal values do not make the last two interchangeable.
constexpr int32_t k280PendingBit = 1, k280CompanionMetBit = 2, k280HeroMetBit = 3, k280MeetingBit = 5, k280MeetingTrigger = 5;

OBJ_tdst_GameObject *Companion280() { return AIModel_ResolveRef(S280::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero280() { return AIModel_ResolveRef(S280::mo_Hero(Self())); }
// The object of slot n (13-23).
uint32_t Place280(int32_t slot) { return S280::ao_Places(Self(), slot - L280::ao_Places); }
void Say280(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// Turns the out-parameter of a flag test into a bool; a test that writes nothing counts as a clear
// bit.
bool Test280(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// Uses the same test that the member table names as its latch test. The next two helpers read the
// trigger word and the progress word, so the same n means something different in each.
bool Latched280(OBJ_tdst_GameObject *object, int32_t n) { return Test280(fno_TestStateBitE, object, n); }
bool Triggered280(OBJ_tdst_GameObject *object, int32_t n) { return Test280(fni_TestStateBitA, object, n); }
bool Progress280(OBJ_tdst_GameObject *object, int32_t n) { return Test280(LevelFlagsB_fn_bIsFlagSet, object, n); }
// Gives a zero vector when there is no hero. The callers test x > 0 and y < 0, both false for
// zero, so the companion then walks to a place instead of following.
MATH_tdst_Vector HeroSpeed280() {
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = Hero280()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed;
}
// The meeting lines, each at most once (progress bits 2 and 3).
void MeetingLines280(OBJ_tdst_GameObject *object, float companionDelay, bool heroAllowed) {
    // The two lines have separate bits because they can be said on different occasions. If trigger
    // 5 comes after events 7 and 12, the companion speaks at once and the hero is held back; the
    // per-frame function of event 7 calls again later, skips the companion and lets the hero
    // speak.
    if (!Progress280(object, k280CompanionMetBit)) {
        Say280(Companion280(), k280BankE, 3, companionDelay);
        LevelFlagsD_fn_SetFlag(object, k280CompanionMetBit, 1);
    }
    if (heroAllowed && !Progress280(object, k280HeroMetBit)) {
        Say280(Hero280(), k280BankE, 4, 0.1f);
        LevelFlagsD_fn_SetFlag(object, k280HeroMetBit, 1);
    }
}

} // namespace

namespace {

void LevelEvent_8A000280_fn_OnSetEvent00(OBJ_tdst_GameObject *) { Say280(Companion280(), k280BankA, 1, 1.0f); }

void LevelEvent_8A000280_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    Say280(Companion280(), k280BankA, 2, 5.0f);
    Say280(Hero280(), k280BankA, 3, 1.0f);
}

void LevelEvent_8A000280_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Talise_fn_SetStateWord(companion, 1);
    // The walk is ordered before the run to the hero at the end, with no clear between them, so
    // both orders are given in this sequence.
    Talise_fn_OrderWalkTo(companion, Place280(19));
    // Event 13 has no row in the table, yet its latch bit decides whether this exchange is heard.
    if (Latched280(object, 13)) {
        Say280(companion, k280BankB, 0, 3.0f);
        Say280(Hero280(), k280BankB, 1, 1.0f);
    }
    Talise_fn_OrderRunToMainActor(companion);
}

void LevelEvent_8A000280_fn_OnResetEvent02(OBJ_tdst_GameObject *object) {
    // After event 6 the companion is busy with its interaction, and clearing its orders would
    // break that off.
    if (Latched280(object, 6)) return;
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    // The hero's direction on leaving decides: an x speed of 0.4 makes the companion follow, while
    // 0 or -0.4 sends it to place 19.
    if (HeroSpeed280().x > 0.0f) {
        Talise_fn_OrderRunToMainActor(companion);
        Talise_fn_SetStateWord(companion, 1);
    } else {
        Talise_fn_SetStateWord(companion, 1);
        Talise_fn_OrderWalkTo(companion, Place280(19));
    }
}

void LevelEvent_8A000280_fn_OnSetEvent03(OBJ_tdst_GameObject *) {
    Talise_fn_SetStateWord(Companion280(), 1);
    Say280(Hero280(), k280BankC, 0, 1.0f);
}

void LevelEvent_8A000280_fn_OnSetEvent04(OBJ_tdst_GameObject *) { Say280(Hero280(), k280BankC, 1, 0.1f); }

void LevelEvent_8A000280_fn_OnSetEvent05(OBJ_tdst_GameObject *) {
    Say280(LevelEvent_Object(LevelEvent_Object_Camera), k280BankD, 0, 5.0f);
}

// Halts the companion, looks up the object to interact with in the registry under a fixed key, and
// requests the interaction.
void LevelEvent_8A000280_fn_OnSetEvent06(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Talise_fn_SetStateWord(companion, 0);
    uint32_t target = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &target, LevelEvent_8A000280_C_InteractionKey);
    // The target starts at 0 and may not resolve to an object. The companion has then already been
    // stopped and stays without a new order.
    if (!AIModel_ResolveRef(target)) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_RequestInteraction(companion, target);
    // Trigger 6 does nothing of its own in the switch; its effect is this line, through the bit it
    // leaves behind.
    if (Triggered280(object, 6)) Say280(companion, k280BankE, 0, 6.0f);
}

void LevelEvent_8A000280_fn_OnSetEvent07(OBJ_tdst_GameObject *object) {
    // Cuts off the voice that is playing, so that the meeting lines do not have to compete with
    // it.
    AI_EvalFunc_SNDVoiceStop_C();
    LevelFlagsG_fn_SetFlag(object, 7, 1);
    // Events 7 and 8 share this stamp, so setting either one restarts the wait of the other.
    S280::mf_FollowTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000280_fn_OnSetEvent08(OBJ_tdst_GameObject *object) {
    LevelFlagsG_fn_SetFlag(object, 8, 1);
    S280::mf_FollowTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000280_fn_OnSetEvent09(OBJ_tdst_GameObject *) {
    Talise_fn_OrderTeleportTo(Companion280(), Place280(21));
}

// Sets up a delayed voice stop: the bit wakes the per-frame function, which cuts the voice 1 s
// after this stamp. The stamp is separate from the one of events 7 and 8.
void LevelEvent_8A000280_fn_OnSetEvent10(OBJ_tdst_GameObject *object) {
    LevelFlagsG_fn_SetFlag(object, 10, 1);
    S280::mf_CutTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000280_fn_OnResetEvent11(OBJ_tdst_GameObject *object) {
    // Acts after event 2 or trigger 1 has brought the companion into play, and no longer once
    // event 6 has sent it to its interaction.
    if (Latched280(object, 6) || !(Latched280(object, 2) || Triggered280(object, 1))) return;
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Talise_fn_SetStateWord(companion, 1);
    // Here the y direction counts: a speed of -0.3 makes the companion follow, while 0 or more, or
    // no hero, sends it to place 21.
    if (HeroSpeed280().y < 0.0f)
        Talise_fn_OrderRunToMainActor(companion);
    else
        Talise_fn_OrderWalkTo(companion, Place280(21));
}

// Sends the companion to place 23 on every set, not just the first, because the reset handler
// calls it back to the hero each time. Both stand aside once event 6 is latched.
void LevelEvent_8A000280_fn_OnEverySetEvent14(OBJ_tdst_GameObject *object) {
    if (Latched280(object, 6)) return;
    Talise_fn_ClearOrders(Companion280());
    Talise_fn_OrderWalkTo(Companion280(), Place280(23));
}

void LevelEvent_8A000280_fn_OnResetEvent14(OBJ_tdst_GameObject *object) {
    if (Latched280(object, 6)) return;
    Talise_fn_ClearOrders(Companion280());
    Talise_fn_OrderRunToMainActor(Companion280());
}

// Columns are the event number, the set handler, the every-set handler and the reset handler.
// Events 12 and 13 have no row, but other functions read their latch bits, so their numbers must
// stay in use.
constexpr LevelEvent_tdst_Event k280Events[] = {
    {0, LevelEvent_8A000280_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_8A000280_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_8A000280_fn_OnSetEvent02, nullptr, LevelEvent_8A000280_fn_OnResetEvent02},
    {3, LevelEvent_8A000280_fn_OnSetEvent03, nullptr, nullptr},
    {4, LevelEvent_8A000280_fn_OnSetEvent04, nullptr, nullptr},
    {5, LevelEvent_8A000280_fn_OnSetEvent05, nullptr, nullptr},
    {6, LevelEvent_8A000280_fn_OnSetEvent06, nullptr, nullptr},
    {7, LevelEvent_8A000280_fn_OnSetEvent07, nullptr, nullptr},
    {8, LevelEvent_8A000280_fn_OnSetEvent08, nullptr, nullptr},
    {9, LevelEvent_8A000280_fn_OnSetEvent09, nullptr, nullptr},
    {10, LevelEvent_8A000280_fn_OnSetEvent10, nullptr, nullptr},
    {11, nullptr, nullptr, LevelEvent_8A000280_fn_OnResetEvent11},
    {14, nullptr, LevelEvent_8A000280_fn_OnEverySetEvent14, LevelEvent_8A000280_fn_OnResetEvent14},
};
// Bit 6 has no work of its own; bit 5 of the meeting word comes last.
constexpr LevelEvent_tdst_PerFrame k280PerFrame[] = {{6, nullptr, false},
                                                     {7, LevelEvent_8A000280_fn_UpdateEvent07, false},
                                                     {8, LevelEvent_8A000280_fn_UpdateEvent08, false},
                                                     {10, LevelEvent_8A000280_fn_UpdateEvent10, false},
                                                     {k280MeetingBit, LevelEvent_8A000280_fn_UpdateState05, false,
                                                      L280::mi_MeetingWord}};
// The place slots that Place280 reads; its callers pass the layout slot number, not an index.
constexpr int32_t k280Reserved[] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
constexpr LevelEvent_tdeStep k280Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// Connects each word to its setter. The events raise bits 7, 8 and 10 with LevelFlagsG, the setter
// of the active word, and these are the bits the per-frame rows watch; the meeting row names its
// own word. 15 set events cover 0 to 14 and 7 triggers cover 0 to 6, including numbers without a
// handler. The pending slot and the resume function serve the return to a saved game.
const LevelEvent_tdst_Member LevelEvent_8A000280_Member = {
    .psz_Name = "LevelEvent_8A000280",
    .st_Layout = S280::Info(),
    .ul_MessageKey = LevelEvent_8A000280_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A000280_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A000280_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000280_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000280_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A000280_C_SaveKey,
    .i_Base = 6100,
    .i_SetCount = 15,
    .i_TriggerCount = 7,
    .st_SetWord = {L280::mi_SetWord, LevelFlagsH_fn_SetFlag},
    .st_LatchWord = {L280::mi_LatchWord, Script201_fn_SetFlagBit},
    .st_TriggerWord = {L280::mi_TriggerWord, Script177_fn_SetFlagBit},
    .st_ActiveWord = {L280::mi_ActiveWord, LevelFlagsG_fn_SetFlag},
    .pfn_LatchTest = fno_TestStateBitE,
    .i_HeroSlot = L280::mo_Hero,
    .i_CompanionSlot = L280::mo_Companion,
    .st_SaveMap = LevelEvent_8A000280_SaveMap,
    .pi_Reserved = k280Reserved,
    .i_Reserved = int32_t(std::size(k280Reserved)),
    .pst_PerFrame = k280PerFrame,
    .i_PerFrame = int32_t(std::size(k280PerFrame)),
    .pe_Steps = k280Steps,
    .i_Steps = int32_t(std::size(k280Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_8A000280_fn_SetEvent,
    .pfn_Trigger = LevelEvent_8A000280_fn_TriggerEvent,
    .pfn_Save = LevelEvent_8A000280_fn_SaveState,
    .pfn_Restore = LevelEvent_8A000280_fn_RestoreState,
    .b_RefreshCompanion = false,
    .i_PendingSlot = L280::mi_PendingStart,
    .pfn_Resume = LevelEvent_8A000280_fn_ResumeAfterLoad,
};

void LevelEvent_8A000280_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // The handlers in the table call Self() without a scope of their own and depend on this one.
    S280::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000280_Member, object, n, on, k280Events, int32_t(std::size(k280Events)));
}

void LevelEvent_8A000280_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place280(19));
    Say280(companion, k280BankA, 4, 1.0f);
    // The state word stays 0 from here; trigger 2 sets it back to 1.
    Talise_fn_SetStateWord(companion, 0);
}

void LevelEvent_8A000280_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    Talise_fn_SetStateWord(Companion280(), 1);
    Say280(Hero280(), k280BankA, 5, 5.0f);
}

// The meeting.
void LevelEvent_8A000280_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion280();
    // With event 7 already latched there is no wait of 6.5 s: the companion goes on to place 22
    // and the lines are requested now. The meeting bit is not raised on this path.
    if (Latched280(object, 7)) {
        Talise_fn_OrderWalkTo(companion, Place280(22));
        // Event 12 holds back the hero's line but not the companion's.
        MeetingLines280(object, 0.7f, !Latched280(object, 12));
        return;
    }
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place280(18));
    Script186_fn_SetFlagBit(object, k280MeetingBit, 1);
    S280::mf_MeetingTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

// Numbers 0, 3, 4 and 6 have no work here. Each handler opens its own scope, which also lets the
// resume function call the one for trigger 5 directly.
void LevelEvent_8A000280_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    switch (n) {
    case 1: LevelEvent_8A000280_fn_OnTriggerEvent01(object); break;
    case 2: LevelEvent_8A000280_fn_OnTriggerEvent02(object); break;
    case k280MeetingTrigger: LevelEvent_8A000280_fn_OnTriggerEvent05(object); break;
    default: break;
    }
}

// The wait for the meeting restarts until trigger 5 came; 2 s later the lines.
void LevelEvent_8A000280_fn_UpdateEvent07(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    if (!Triggered280(object, k280MeetingTrigger)) {
        // Moving the stamp forward on each run makes the 2 s count from the trigger and not from
        // event 7. If event 7 came at 10 and the trigger at 40, the lines are due at about 42.
        S280::mf_FollowTime(Self()) = AI_EvalFunc_TIMEGet_C();
        return;
    }
    if (!AI_EvalFunc_TIMEElapsed_C(S280::mf_FollowTime(Self()), 2.0f)) return;
    // The hero is allowed to speak here whatever event 12 says. Lines already said are skipped by
    // their progress bits.
    MeetingLines280(object, 0.1f, true);
    Talise_fn_OrderWalkTo(Companion280(), Place280(22));
    // Lowering the bit ends the polling, so lines and walk are requested once for each start.
    LevelFlagsG_fn_SetFlag(object, 7, 0);
}

// Waits 7 s after event 8, then has the camera object speak and moves the companion: a teleport to
// place 13, followed by a walk to place 15. The teleport is ordered first so that the walk begins
// from there.
void LevelEvent_8A000280_fn_UpdateEvent08(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    if (!AI_EvalFunc_TIMEElapsed_C(S280::mf_FollowTime(Self()), 7.0f)) return;
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Say280(LevelEvent_Object(LevelEvent_Object_Camera), k280BankA, 0, 2.0f);
    Talise_fn_OrderTeleportTo(companion, Place280(13));
    Talise_fn_OrderWalkTo(companion, Place280(15));
    LevelFlagsG_fn_SetFlag(object, 8, 0);
}

void LevelEvent_8A000280_fn_UpdateEvent10(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    if (!AI_EvalFunc_TIMEElapsed_C(S280::mf_CutTime(Self()), 1.0f)) return;
    AI_EvalFunc_SNDVoiceStop_C();
    // Without this the voice would be cut again on every later run.
    LevelFlagsG_fn_SetFlag(object, 10, 0);
}

void LevelEvent_8A000280_fn_UpdateState05(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    if (!AI_EvalFunc_TIMEElapsed_C(S280::mf_MeetingTime(Self()), 6.5f) || Latched280(object, 7)) return;
    Say280(Companion280(), k280BankE, 1, 0.1f);
    if (!Latched280(object, 12)) Say280(Hero280(), k280BankE, 2, 0.1f);
    Script186_fn_SetFlagBit(object, k280MeetingBit, 0);
}

void LevelEvent_8A000280_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    // Written in both directions, so an outdated mark is also removed. Event 6 latched with
    // trigger 5 still to come gives 1; once the trigger has come, or before event 6, it gives 0.
    LevelFlagsD_fn_SetFlag(object, k280PendingBit, Latched280(object, 6) && !Triggered280(object, k280MeetingTrigger));
}

// Stages the meeting after a load that fell between event 6 and trigger 5. The companion's orders
// are cleared and it is put at place 20, then the meeting starts as if the trigger had just come.
void LevelEvent_8A000280_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S280::Procedure scope(object);
    if (!Progress280(object, k280PendingBit)) return;
    OBJ_tdst_GameObject *companion = Companion280();
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, Place280(20));
    LevelEvent_8A000280_fn_OnTriggerEvent05(object);
    // The handler was called directly, so the trigger's bit must be set by hand. Without it the
    // per-frame function of event 7 would keep waiting, and the pending mark would be worked out
    // as 1 again.
    Script177_fn_SetFlagBit(object, k280MeetingTrigger, 1);
    // Clearing the mark keeps a second call from teleporting the companion back and restarting the
    // meeting.
    LevelFlagsD_fn_SetFlag(object, k280PendingBit, 0);
}

// Reports whether the meeting is still pending, as exactly 0 or 1, from the mark that
// UpdateSaveFlags last worked out.
void LevelEvent_8A000280_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    S280::Procedure scope(object);
    *out = Progress280(object, k280PendingBit) ? 1 : 0;
}
