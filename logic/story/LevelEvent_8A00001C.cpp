/*
 * Runs a scripted companion scene as small procedures that a shared level-event driver picks by
 * number. Set, reset and trigger procedures give the companion orders, request voice lines and
 * start clocks; the per-frame procedures of events 3, 4 and 7 watch those clocks and switch their
 * own active bit off when their step is done. What has already happened is kept in bit words on
 * the model instance, and the procedures read these to decide whether a step still applies. The
 * helpers reach the instance through Self(), so they need the Procedure scope that the entry
 * procedures open.
 */
#include "logic/story/LevelEvent_8A00001C.h"

#include <iterator>

#include "LevelEvent_8A00001CLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AImaths.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using S01C = SlotsLevelEvent_8A00001C;
using L01C = LevelEvent_8A00001CLayout;

// These numbers belong to two different words: the placed bit is a bit of the trigger word, the
// other three are bits of the progress word. Progress bit 1 is therefore something else, the mark
// that event 3's repeat has run, and progress bit 0 marks that the first remark interval has been
// chosen.
constexpr int32_t k01CPlacedBit = 1, k01CResumeBit = 2, k01CApproachBit = 3, k01CInteractionBit = 4;
constexpr int32_t k01CRemarkBit = 6;
constexpr int32_t k01CKeyApproach = 3501, k01CKeyPlace = 3502, k01CKeyEvent12 = 3503;

// Resolves the stored reference anew on each call, so no object pointer is kept from one frame to
// the next.
OBJ_tdst_GameObject *Companion01C() { return AIModel_ResolveRef(S01C::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero01C() { return AIModel_ResolveRef(S01C::mo_Hero(Self())); }
// Takes the layout's slot number, not an array index, and subtracts the start of the array. Were
// the array to start at slot 14, slot 16 would read element 2.
uint32_t Place01C(int32_t slot) { return S01C::ao_Places(Self(), slot - L01C::ao_Places); }
// The flag tests answer through an out parameter. It starts at 0, so a test that writes nothing
// reads as a clear bit.
bool Test01C(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
bool Progress01C(OBJ_tdst_GameObject *object, int32_t n) { return Test01C(fni_TestStateBitD, object, n); }
// Reads the word that LevelFlagsA_fn_SetFlag writes, as paired in the member record below; setter
// and test have to name the same word.
bool Triggered01C(OBJ_tdst_GameObject *object, int32_t n) { return Test01C(LevelFlagsE_fn_bIsFlagSet, object, n); }
bool Latched01C(OBJ_tdst_GameObject *object, int32_t n) { return Test01C(LevelFlagsB_fn_bIsFlagSet, object, n); }
// The object registered under the key, 0 for none.
uint32_t Keyed01C(int32_t key) {
    // Stays 0 when there is no registry object, which gives the caller the same answer as a key
    // without an object.
    uint32_t target = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &target, key);
    // The reference itself is returned, since the orders take references; resolving it here only
    // proves that it still leads to an object.
    return AIModel_ResolveRef(target) ? target : 0;
}
void Say01C(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// Earlier orders are dropped first, so the teleport does not queue behind a walk that no longer
// matters.
void Teleport01C(OBJ_tdst_GameObject *companion, uint32_t target) {
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, target);
}
// Placed at keyed object 3502: the step of event 5 and of the resume.
bool PlaceAtKeyed01C(OBJ_tdst_GameObject *object) {
    // A missing object ends the step before anything has changed. The callers then leave their own
    // bits alone, so a later call can try again.
    const uint32_t spot = Keyed01C(k01CKeyPlace);
    if (!spot) return false;
    Teleport01C(Companion01C(), spot);
    // This is also trigger 1's own bit, and trigger 1 walks the companion to the same keyed
    // object. Either way of getting there therefore stops event 5 and keeps a save from recording
    // a resume.
    LevelFlagsA_fn_SetFlag(object, k01CPlacedBit, 1);
    return true;
}

void LevelEvent_8A00001C_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *camera = LevelEvent_Object(LevelEvent_Object_Camera);
    Say01C(camera, 350101, 0, 0.1f);
    Say01C(camera, 350101, 1, 0.1f);
}

void LevelEvent_8A00001C_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place01C(15));
    Say01C(Hero01C(), 350102, 1, 1.0f);
    Say01C(companion, 350102, 2, 2.0f);
    Say01C(companion, 350102, 3, 1.0f);
    Say01C(Hero01C(), 350102, 4, 1.0f);
}

void LevelEvent_8A00001C_fn_OnSetEvent03(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    const float r = AI_EvalFunc_MATHRandFloat_C(0.0f, 1.0f);
    Say01C(Hero01C(), 350103, r >= 0.5f ? 1 : 0, 0.5f);
    Say01C(companion, 350103, 2, 1.0f);
    Teleport01C(companion, Place01C(16));
    Talise_fn_SetStateWord(companion, 0);
}

// Sets after the first (the latch bit is set after the first one's procedures).
void LevelEvent_8A00001C_fn_OnRepeatSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion01C();
    // Four gates: event 3 has been through its first set, there is a companion, this step has not
    // run before, and trigger 4 has moved the companion to place 17. For example, the first set
    // stops at the latch, a second set after trigger 4 runs, and a third stops at progress bit 1.
    if (!Latched01C(object, 3) || !companion || Progress01C(object, 1) || !Triggered01C(object, 4)) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_SetStateWord(companion, 0);
    Talise_fn_OrderWalkTo(companion, Place01C(16));
    Script186_fn_SetFlagBit(object, 1, 1);
    Say01C(Hero01C(), 350103, 3, 2.5f);
    // Hands over to UpdateEvent03, which sets the state word back to 1 after 7 s.
    LevelFlagsH_fn_SetFlag(object, 3, 1);
    // The same field times event 3, event 4 and the remarks, so a start made for one of them moves
    // the start for the others too.
    S01C::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A00001C_fn_OnSetEvent04(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    Teleport01C(companion, Place01C(16));
    Talise_fn_SetStateWord(companion, 0);
    Say01C(Hero01C(), 350104, 0, 4.0f);
    Say01C(Hero01C(), 350104, 2, 2.0f);
    // From here UpdateEvent04 takes over: it walks the companion on from place 16 to place 17 and
    // gives the state word back after 10 s.
    LevelFlagsH_fn_SetFlag(object, 4, 1);
    S01C::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A00001C_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object) {
    // Applies only between the start of the approach, made by UpdateEvent07, and the placing at
    // object 3502. Sets that come earlier or later do nothing, which is why this can run on each
    // set.
    if (!Progress01C(object, k01CApproachBit) || Triggered01C(object, k01CPlacedBit)) return;
    if (!PlaceAtKeyed01C(object)) return;
    Script186_fn_SetFlagBit(object, k01CApproachBit, 1);
    Script186_fn_SetFlagBit(object, k01CInteractionBit, 1);
    // Stops UpdateEvent07, which would otherwise order its own interaction 16 s after the approach
    // began and pull the companion away from the new place.
    LevelFlagsH_fn_SetFlag(object, 7, 0);
}

void LevelEvent_8A00001C_fn_OnSetEvent06(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    // Starts at 0 so that the exchange is skipped if no counter is delivered. A count of 1 is
    // still silent, 2 starts the exchange; the run to the main actor follows in both cases.
    int32_t counter = 0;
    Talise_fn_GetCounter(companion, &counter);
    if (counter > 1) {
        Say01C(companion, 350105, 0, 0.1f);
        Say01C(Hero01C(), 350105, 1, 0.1f);
        Say01C(companion, 350105, 2, 0.1f);
    }
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderRunToMainActor(companion);
}

void LevelEvent_8A00001C_fn_OnResetEvent06(OBJ_tdst_GameObject *object) {
    // Zeroed so that without a hero the speed counts as 0 and the companion runs to the main
    // actor.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = Hero01C()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    // Once the approach has begun its orders must stand, so leaving event 6 no longer redirects
    // the companion.
    if (Progress01C(object, k01CApproachBit)) return;
    OBJ_tdst_GameObject *companion = Companion01C();
    Talise_fn_ClearOrders(companion);
    // True for a negative y speed: -2 sends the companion walking to place 17, while 0 or 3 makes
    // it run to the main actor.
    if (-speed.y > 0.0f)
        Talise_fn_OrderWalkTo(companion, Place01C(17));
    else
        Talise_fn_OrderRunToMainActor(companion);
}

// Only arms UpdateEvent07; the scene itself waits there for triggers 0 and 7.
void LevelEvent_8A00001C_fn_OnSetEvent07(OBJ_tdst_GameObject *object) { LevelFlagsH_fn_SetFlag(object, 7, 1); }

void LevelEvent_8A00001C_fn_OnSetEvent08(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    Teleport01C(companion, Place01C(14));
    Talise_fn_SetStateWord(companion, 0);
}

void LevelEvent_8A00001C_fn_OnSetEvent09(OBJ_tdst_GameObject *) { Say01C(Hero01C(), 350100, 0, 0.6f); }
void LevelEvent_8A00001C_fn_OnSetEvent10(OBJ_tdst_GameObject *) { Say01C(Hero01C(), 350100, 1, 0.6f); }

void LevelEvent_8A00001C_fn_OnSetEvent11(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    // Cleared before the latch test, so the remarks stop even when event 3 has already come and
    // the exchange below is left out.
    Script177_fn_SetFlagBit(object, k01CRemarkBit, 0);
    if (Latched01C(object, 3)) return;
    Say01C(Hero01C(), 350106, 0, 0.1f);
    Say01C(companion, 350106, 1, 2.0f);
    Say01C(companion, 350106, 2, 0.1f);
    Say01C(Hero01C(), 350106, 3, 0.4f);
}

void LevelEvent_8A00001C_fn_OnSetEvent12(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion01C();
    if (!companion) return;
    const uint32_t target = Keyed01C(k01CKeyEvent12);
    // Without the keyed object the companion keeps its present orders and no notification goes
    // out.
    if (!target) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_RequestInteraction(companion, target);
    LevelEvent_Notify(AIModel_ResolveRef(S01C::mo_Notified(Self())), object);
}

// The columns are the event number, the first set, every set and the reset. The second procedure
// also sees the first set, so event 3's has to test the latch itself. Event 2 has no row because
// its set bit alone matters: it silences the remarks.
constexpr LevelEvent_tdst_Event k01CEvents[] = {
    {0, LevelEvent_8A00001C_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_8A00001C_fn_OnSetEvent01, nullptr, nullptr},
    {3, LevelEvent_8A00001C_fn_OnSetEvent03, LevelEvent_8A00001C_fn_OnRepeatSetEvent03, nullptr},
    {4, LevelEvent_8A00001C_fn_OnSetEvent04, nullptr, nullptr},
    {5, nullptr, LevelEvent_8A00001C_fn_OnEverySetEvent05, nullptr},
    {6, LevelEvent_8A00001C_fn_OnSetEvent06, nullptr, LevelEvent_8A00001C_fn_OnResetEvent06},
    {7, LevelEvent_8A00001C_fn_OnSetEvent07, nullptr, nullptr},
    {8, LevelEvent_8A00001C_fn_OnSetEvent08, nullptr, nullptr},
    {9, LevelEvent_8A00001C_fn_OnSetEvent09, nullptr, nullptr},
    {10, LevelEvent_8A00001C_fn_OnSetEvent10, nullptr, nullptr},
    {11, LevelEvent_8A00001C_fn_OnSetEvent11, nullptr, nullptr},
    {12, LevelEvent_8A00001C_fn_OnSetEvent12, nullptr, nullptr},
};
// Bits 13 and 14 have no work; the remarks' bit lies in the remark word.
constexpr LevelEvent_tdst_PerFrame k01CPerFrame[] = {{3, LevelEvent_8A00001C_fn_UpdateEvent03, false},
                                                     {4, LevelEvent_8A00001C_fn_UpdateEvent04, false},
                                                     {7, LevelEvent_8A00001C_fn_UpdateEvent07, false},
                                                     {13, nullptr, false},
                                                     {14, nullptr, false},
                                                     {k01CRemarkBit, LevelEvent_8A00001C_fn_UpdateState06, false,
                                                      L01C::mi_RemarkWord}};
// The set word has no row here, so what must outlive a save has to be in the latch, active,
// remark, trigger or progress word. The two clock fields use the timer kind instead of the plain
// integer kind.
constexpr LevelEvent_tdst_SaveRow k01CSaveRows[] = {
    {0, L01C::mi_LatchWord, LevelEvent_Save_Int},  {1, L01C::mi_FollowWord, LevelEvent_Save_Int},
    {2, L01C::mi_RemarkWord, LevelEvent_Save_Int}, {3, L01C::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L01C::mi_Progress, LevelEvent_Save_Int},   {5, L01C::mf_Timer, LevelEvent_Save_Timer},
    {6, L01C::mf_ApproachTime, LevelEvent_Save_Timer}};
// The same five slots that the procedures pass to Place01C.
constexpr int32_t k01CReserved[] = {14, 15, 16, 17, 18};
constexpr LevelEvent_tdeStep k01CSteps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// Joins the tables and procedures to the shared driver. The counts are one past the highest
// number, so 13 covers events 0 to 12 and 8 covers triggers 0 to 7. Each word is listed with the
// setter that writes it, and these pairs differ between level events, so they cannot be copied
// from one to another.
const LevelEvent_tdst_Member LevelEvent_8A00001C_Member = {
    .psz_Name = "LevelEvent_8A00001C",
    .st_Layout = S01C::Info(),
    .ul_MessageKey = LevelEvent_8A00001C_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A00001C_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A00001C_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A00001C_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A00001C_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A00001C_C_SaveKey,
    .i_Base = 3500,
    .i_SetCount = 13,
    .i_TriggerCount = 8,
    .st_SetWord = {L01C::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {L01C::mi_LatchWord, LevelFlagsD_fn_SetFlag},
    .st_TriggerWord = {L01C::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {L01C::mi_FollowWord, LevelFlagsH_fn_SetFlag},
    .pfn_LatchTest = LevelFlagsB_fn_bIsFlagSet,
    .i_HeroSlot = L01C::mo_Hero,
    .i_CompanionSlot = L01C::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L01C::mi_OwnerKey, k01CSaveRows),
    .pi_Reserved = k01CReserved,
    .i_Reserved = int32_t(std::size(k01CReserved)),
    .pst_PerFrame = k01CPerFrame,
    .i_PerFrame = int32_t(std::size(k01CPerFrame)),
    .pe_Steps = k01CSteps,
    .i_Steps = int32_t(std::size(k01CSteps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_8A00001C_fn_SetEvent,
    .pfn_Trigger = LevelEvent_8A00001C_fn_TriggerEvent,
    .pfn_Save = LevelEvent_8A00001C_fn_SaveState,
    .pfn_Restore = LevelEvent_8A00001C_fn_RestoreState,
    .b_RefreshCompanion = true,
    .i_PendingSlot = L01C::mi_Pending,
    .pfn_Resume = LevelEvent_8A00001C_fn_ResumeAfterLoad,
};

// The scope must be open before the table runs, because the handlers call Self() without opening
// one of their own.
void LevelEvent_8A00001C_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S01C::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A00001C_Member, object, n, on, k01CEvents, int32_t(std::size(k01CEvents)));
}

// The trigger's bit is set after this runs: a clear bit means the first time.
void LevelEvent_8A00001C_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S01C::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion01C();
    switch (n) {
    case 1:
        // The lookup is made only with a companion present; a missing companion and a missing
        // object both end as 0 and give no order.
        if (const uint32_t spot = companion ? Keyed01C(k01CKeyPlace) : 0) {
            Talise_fn_ClearOrders(companion);
            Talise_fn_OrderWalkTo(companion, spot);
        }
        break;
    case 2:
        if (!companion || Triggered01C(object, 2)) return;
        Say01C(companion, 350105, 9, 1.0f);
        Say01C(Hero01C(), 350105, 11, 3.0f);
        LevelEvent_Notify(AIModel_ResolveRef(S01C::mo_Notified2(Self())), object);
        break;
    case 3:
        if (companion) Say01C(companion, 350105, 12, 5.0f);
        break;
    case 4:
        // The bit of this trigger is what later lets a repeated event 3 walk the companion back to
        // place 16.
        if (companion) Teleport01C(companion, Place01C(17));
        break;
    case 6:
        // Switches on UpdateState06 through the remark word; the clock started next is the one its
        // first 13 s are counted from.
        Script177_fn_SetFlagBit(object, k01CRemarkBit, 1);
        S01C::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C();
        break;
    default: break;
    }
}

void LevelEvent_8A00001C_fn_UpdateEvent03(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion01C();
    // While the companion is absent the active bit stays set, so the state word is still given
    // back on the first later frame that finds one.
    if (!companion || !AI_EvalFunc_TIMEElapsed_C(S01C::mf_Timer(Self()), 7.0f)) return;
    Talise_fn_SetStateWord(companion, 1);
    LevelFlagsH_fn_SetFlag(object, 3, 0);
}

// The walk is ordered every frame without a test of the companion.
void LevelEvent_8A00001C_fn_UpdateEvent04(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    Talise_fn_OrderWalkTo(Companion01C(), Place01C(17));
    // With event 4 set at 100 s, the walk is ordered again on each frame until 110 s, when the
    // state word returns to 1 and the bit goes off.
    if (!AI_EvalFunc_TIMEElapsed_C(S01C::mf_Timer(Self()), 10.0f)) return;
    Talise_fn_SetStateWord(Companion01C(), 1);
    LevelFlagsH_fn_SetFlag(object, 4, 0);
}

// The approach (while event 7 is set), then the interaction 16 s later.
void LevelEvent_8A00001C_fn_UpdateEvent07(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    int32_t set = 0;
    LevelFlagsC_fn_bIsFlagSet(object, &set, 7);
    OBJ_tdst_GameObject *companion = Companion01C();
    // The approach bit set at the end of this block keeps the exchange from being spoken again on
    // the next frame.
    if (set && Triggered01C(object, 0) && Triggered01C(object, 7) && !Progress01C(object, k01CApproachBit)) {
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, Place01C(18));
        Say01C(Hero01C(), 350105, 3, 2.0f);
        Say01C(companion, 350105, 6, 0.5f);
        Say01C(Hero01C(), 350105, 4, 0.5f);
        Say01C(companion, 350105, 7, 0.5f);
        Say01C(Hero01C(), 350105, 5, 0.5f);
        Say01C(companion, 350105, 8, 0.5f);
        S01C::mf_ApproachTime(Self()) = AI_EvalFunc_TIMEGet_C();
        Script186_fn_SetFlagBit(object, k01CApproachBit, 1);
    }
    // This half tests neither the set bit nor the triggers, so a reset of event 7 does not call
    // off an approach that has begun; clearing the active bit does.
    if (!Progress01C(object, k01CApproachBit) || !AI_EvalFunc_TIMEElapsed_C(S01C::mf_ApproachTime(Self()), 16.0f))
        return;
    const uint32_t target = Keyed01C(k01CKeyApproach);
    // Bit 7 is still on here, so the lookup is repeated each frame until the object is registered.
    if (!target) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_RequestInteraction(companion, target);
    Script186_fn_SetFlagBit(object, k01CInteractionBit, 1);
    LevelFlagsH_fn_SetFlag(object, 7, 0);
}

// The hero's remarks: the first 13 s after trigger 6, then every 5-15 s.
void LevelEvent_8A00001C_fn_UpdateState06(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    // Progress bit 0 makes the 13 s apply once; later intervals come from the draw at the end.
    if (!Progress01C(object, 0)) {
        S01C::mf_RemarkInterval(self) = 13.0f;
        Script186_fn_SetFlagBit(object, 0, 1);
    }
    if (!AI_EvalFunc_TIMEElapsed_C(S01C::mf_Timer(self), S01C::mf_RemarkInterval(self))) return;
    int32_t paused = 0;
    LevelFlagsC_fn_bIsFlagSet(object, &paused, 2);
    // A remark that falls due during the pause is dropped, not kept: the clock restarts below
    // whether or not a line was spoken.
    if (!paused && !Latched01C(object, 11)) {
        // The line for each unit of the draw 0-9.
        static constexpr int32_t kLines[] = {1, 6, 5, 7, 5, 7, 8, 7, 5};
        const float x = AI_EvalFunc_MATHRandFloat_C(0.0f, 9.0f);
        S01C::mf_LastDraw(self) = x;
        int32_t unit = 0;
        while (unit < 8 && !(x < float(unit + 1))) ++unit;
        Say01C(Hero01C(), 350102, kLines[unit], 0.1f);
    }
    S01C::mf_Timer(self) = AI_EvalFunc_TIMEGet_C();
    S01C::mf_RemarkInterval(self) = AI_EvalFunc_MATHRandFloat_C(5.0f, 15.0f);
}

void LevelEvent_8A00001C_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    if (!Companion01C() || !Progress01C(object, k01CResumeBit)) return;
    // If object 3502 is not registered yet, the resume bit stays set and a later call can still
    // take the resume.
    if (!PlaceAtKeyed01C(object)) return;
    Script186_fn_SetFlagBit(object, k01CApproachBit, 1);
    Script186_fn_SetFlagBit(object, k01CResumeBit, 0);
}

void LevelEvent_8A00001C_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    S01C::Procedure scope(object);
    *out = Progress01C(object, k01CResumeBit) ? 1 : 0;
}

void LevelEvent_8A00001C_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    S01C::Procedure scope(object);
    // Written afresh for each save, so an old answer does not linger: approach set and placed
    // clear gives 1, approach and placed both set gives 0.
    Script186_fn_SetFlagBit(object, k01CResumeBit,
                            Progress01C(object, k01CApproachBit) && !Triggered01C(object, k01CPlacedBit));
}

// The resume bit is part of the progress word, which is itself a saved row, so it has to be
// brought up to date before that row is written. That is why the update is handed to the save
// helper.
void LevelEvent_8A00001C_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_8A00001C_Member, object, LevelEvent_8A00001C_fn_UpdateSaveFlags);
}

void LevelEvent_8A00001C_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_8A00001C_Member, object);
}

// Reports itself done with or without a Global object, so the track does not wait for one.
int LevelEvent_3200E5C5_Track() {
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global)) Global::fn_UpdateFlagMask(global, 1, 0);
    return AIModel_C_TrackDone;
}
