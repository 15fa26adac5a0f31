/*
 * Runs a long companion scene: dialogue, walks, teleports and uses of registered objects, started
 * by set and reset messages and by triggers. DispatchSetEvent picks handlers from k4B4Events and
 * DispatchTriggerEvent from its own table. The handlers decide by bits of the trigger, latch and
 * progress words, where progress marks steps already done. Event 24 and triggers 11, 14 and 16
 * also stamp one shared timer and raise a bit, and a per-frame procedure finishes the step later
 * and drops the bit. Saving adds two resume bits that ResumeAfterLoad uses up.
 */
#include "logic/story/LevelEvent_640014B4.h"

#include <iterator>

#include "LevelEvent_640014B4Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIdynamics.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"
#include "logic/story/StoryScripts.h"

namespace {

using S4B4 = SlotsLevelEvent_640014B4;
using L4B4 = LevelEvent_640014B4Layout;

// These two bits lie in the same progress word as the once-only marks, so no step may use 12 or 13
// with Done4B4. UpdateSaveFlags writes them and ResumeAfterLoad clears them.
constexpr int32_t k4B4ResumeFirst = 12, k4B4ResumeThird = 13;

OBJ_tdst_GameObject *C4B4() { return AIModel_ResolveRef(S4B4::mo_Companion(Self())); }
OBJ_tdst_GameObject *H4B4() { return AIModel_ResolveRef(S4B4::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera4B4() { return LevelEvent_Object(LevelEvent_Object_Camera); }
// Takes a slot number of the layout, not an index, and subtracts the array's first slot to get the
// entry. The callers pass 13 to 25.
uint32_t Place4B4(int32_t slot) { return S4B4::ao_Places(Self(), slot - L4B4::ao_Places); }
// The result starts at 0, so a test that writes nothing counts as off.
bool Test4B4(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// Reads the trigger word. The shared bit functions do not belong to one word across events:
// fni_TestStateBitA tests the latches in LevelEvent_64000B25 but the set bits here, so pick these
// wrappers by word and not by function name.
bool Trig4B4(OBJ_tdst_GameObject *object, int32_t n) { return Test4B4(LevelFlagsC_fn_bIsFlagSet, object, n); }
bool Latch4B4(OBJ_tdst_GameObject *object, int32_t n) { return Test4B4(LevelFlagsB_fn_bIsFlagSet, object, n); }
bool Prog4B4(OBJ_tdst_GameObject *object, int32_t n) { return Test4B4(fno_TestStateBitC, object, n); }
bool Set4B4(OBJ_tdst_GameObject *object, int32_t n) { return Test4B4(fni_TestStateBitA, object, n); }
// Sets a progress bit that Prog4B4 reads. The numbers are not event numbers: event 3 marks bit 2
// and event 4 marks bit 3. The progress word is saved, so a finished step stays finished after a
// reload.
void Done4B4(OBJ_tdst_GameObject *object, int32_t n) { LevelFlagsG_fn_SetFlag(object, n, 1); }
void Say4B4(OBJ_tdst_GameObject *speaker, int32_t bank, int32_t line, float delay) {
    LevelEvent_Say(speaker, bank, line, delay);
}
// The object registered under the key with the object registry, or 0.
uint32_t Keyed4B4(int32_t key) {
    uint32_t value = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &value, key);
    // Hands back the reference and not the object, because the orders take a reference. A
    // registered value that no longer resolves becomes 0, which leaves callers a single test.
    return AIModel_ResolveRef(value) ? value : 0;
}
void Walk4B4(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderWalkTo(c, target);
}
void Teleport4B4(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderTeleportTo(c, target);
}
void Interact4B4(OBJ_tdst_GameObject *c, uint32_t target) {
    Talise_fn_ClearOrders(c);
    Talise_fn_RequestInteraction(c, target);
}
void Notify4B4(uint32_t receiver, OBJ_tdst_GameObject *object) {
    LevelEvent_Notify(AIModel_ResolveRef(receiver), object);
}
// Without a hero the speed is zero, so the direction tests in events 14 and 26 fall through to
// their run order.
MATH_tdst_Vector HeroSpeed4B4() {
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = H4B4()) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    return speed;
}
// Seconds since the time stamp.
float Since4B4() { return AI_EvalFunc_TIMEGet_C() - S4B4::mf_Timer(Self()); }
// There is only one timer. Event 24 and triggers 11, 14 and 16 all stamp it, so starting one of
// these steps restarts the count of another that is still running.
void Stamp4B4() { S4B4::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C(); }

} // namespace

// Set events: each does nothing without the companion, but event 8.

void LevelEvent_640014B4_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
    Talise_fn_SetStateWord(c, 0);
    Say4B4(c, 510201, 0, 0.1f);
    Say4B4(H4B4(), 510201, 1, 0.1f);
}

void LevelEvent_640014B4_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    // The companion says nothing in this event, but her state word changes, so the camera's lines
    // depend on her too.
    if (!c) return;
    Say4B4(Camera4B4(), 510202, 0, 0.1f);
    Say4B4(Camera4B4(), 510202, 1, 5.0f);
    Say4B4(Camera4B4(), 510202, 2, 0.1f);
    Talise_fn_SetStateWord(c, 1);
}

// Listed in the every-set column despite its name, so progress bit 0 is what keeps the lines from
// repeating. It waits for trigger 0 and is dropped for good once trigger 2 has come.
void LevelEvent_640014B4_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 0) || Trig4B4(object, 2) || Prog4B4(object, 0)) return;
    Say4B4(c, 510202, 3, 0.1f);
    Say4B4(H4B4(), 510202, 4, 0.1f);
    Done4B4(object, 0);
}

// Same pattern as event 2, with trigger 17 as a further stop.
void LevelEvent_640014B4_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 0) || Trig4B4(object, 2) || Trig4B4(object, 17) || Prog4B4(object, 2)) return;
    Say4B4(c, 510202, 5, 0.1f);
    Done4B4(object, 2);
}

void LevelEvent_640014B4_fn_OnSetEvent04(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 0) || Trig4B4(object, 2) || Trig4B4(object, 4) || Prog4B4(object, 3)) return;
    Say4B4(c, 510202, 7, 0.1f);
    Done4B4(object, 3);
}

// Needs no progress bit, since it stands in the first-set column.
void LevelEvent_640014B4_fn_OnSetEvent06(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Trig4B4(object, 2) || !Trig4B4(object, 0)) return;
    Say4B4(c, 510202, 11, 3.0f);
    Say4B4(H4B4(), 510202, 12, 0.1f);
    Walk4B4(c, Place4B4(14));
}

void LevelEvent_640014B4_fn_OnEverySetEvent07(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 3) || Prog4B4(object, 4)) return;
    // The object is looked up before anything is said. While key 5108 has no object, bit 4 stays
    // off and the next set tries again.
    const uint32_t keyed = Keyed4B4(5108);
    if (!keyed) return;
    Say4B4(c, 510202, 15, 0.1f);
    Interact4B4(c, keyed);
    Notify4B4(S4B4::mo_Event07Receiver(Self()), object);
    Done4B4(object, 4);
}

// The first keyed interaction; it needs no companion to be tested.
void LevelEvent_640014B4_fn_OnSetEvent08(OBJ_tdst_GameObject *object) {
    if (Prog4B4(object, 14) || !Trig4B4(object, 2) || !Trig4B4(object, 0)) return;
    const uint32_t keyed = Keyed4B4(5103);
    if (!keyed) return;
    OBJ_tdst_GameObject *c = C4B4();
    Say4B4(c, 510202, 6, 0.1f);
    Say4B4(H4B4(), 510202, 13, 6.5f);
    Interact4B4(c, keyed);
    Done4B4(object, 14);
}

void LevelEvent_640014B4_fn_OnSetEvent09(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    OBJ_tdst_GameObject *h = H4B4();
    Say4B4(c, 510301, 2, 1.0f);
    Say4B4(h, 510301, 3, 0.5f);
    Say4B4(c, 510301, 4, 0.5f);
    Say4B4(h, 510301, 5, 0.5f);
    Say4B4(c, 510301, 6, 0.5f);
    Say4B4(h, 510301, 7, 1.0f);
}

void LevelEvent_640014B4_fn_OnSetEvent10(OBJ_tdst_GameObject *) {
    if (C4B4()) Say4B4(H4B4(), 510301, 1, 2.0f);
}

void LevelEvent_640014B4_fn_OnSetEvent11(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510202, 27, 1.5f);
    Say4B4(c, 510202, 32, 2.0f);
    Say4B4(H4B4(), 510202, 33, 0.1f);
}

// Waits until event 11 has been latched. As an every-set handler it can be asked several times
// before that, and bit 16 ends it after the one line.
void LevelEvent_640014B4_fn_OnSetEvent12(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Prog4B4(object, 16) || !Latch4B4(object, 11)) return;
    Say4B4(c, 510202, 31, 0.1f);
    Done4B4(object, 16);
}

void LevelEvent_640014B4_fn_OnResetEvent14(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Talise_fn_ClearOrders(c);
    // True while the hero moves towards negative x: a speed of -2 gives 2 and sends her to the
    // place in slot 16. A hero standing still or moving the other way makes her run to the main
    // actor instead.
    if (-HeroSpeed4B4().x > 0.0f)
        Talise_fn_OrderWalkTo(c, Place4B4(16));
    else
        Talise_fn_OrderRunToMainActor(c);
}

// Counterpart of trigger 1. Each checks that the other has already come, so the one that arrives
// second plays the exchange, and bit 15 stops a repeat.
void LevelEvent_640014B4_fn_OnSetEvent15(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 1) || Prog4B4(object, 15)) return;
    Say4B4(H4B4(), 510401, 2, 0.1f);
    Say4B4(c, 510401, 3, 0.1f);
    if (const uint32_t keyed = Keyed4B4(5111)) {
        Interact4B4(c, keyed);
        // Marked only when the object was found, so a missing object leaves trigger 1 able to try
        // again.
        Done4B4(object, 15);
    }
}

void LevelEvent_640014B4_fn_OnSetEvent17(OBJ_tdst_GameObject *) {
    if (C4B4()) Say4B4(H4B4(), 510401, 12, 0.1f);
}

// Runs on the reset, not on a set, and only after trigger 13. Bit 8 keeps later resets silent.
void LevelEvent_640014B4_fn_OnResetEvent18(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Prog4B4(object, 8) || !Trig4B4(object, 13)) return;
    Say4B4(c, 510401, 13, 1.5f);
    Done4B4(object, 8);
}

void LevelEvent_640014B4_fn_OnSetEvent19(OBJ_tdst_GameObject *object) {
    if (C4B4() && !Trig4B4(object, 13)) Say4B4(H4B4(), 510401, 14, 0.1f);
}

// The hero's line is unconditional, while the companion's answer is dropped once trigger 13 has
// come.
void LevelEvent_640014B4_fn_OnSetEvent20(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(H4B4(), 510401, 10, 0.1f);
    if (!Trig4B4(object, 13)) Say4B4(c, 510401, 11, 0.1f);
}

void LevelEvent_640014B4_fn_OnSetEvent21(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510501, 0, 0.1f);
    Say4B4(H4B4(), 510501, 1, 0.1f);
    Talise_fn_SetStateWord2(c, 0);
}

void LevelEvent_640014B4_fn_OnSetEvent22(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    // Set before the lookup, so the word goes back from event 21's 0 to 1 even when key 5114 has
    // no object and the rest is skipped.
    Talise_fn_SetStateWord2(c, 1);
    const uint32_t keyed = Keyed4B4(5114);
    if (!keyed) return;
    Say4B4(H4B4(), 510501, 2, 1.0f);
    Say4B4(c, 510501, 3, 2.0f);
    Interact4B4(c, keyed);
    Notify4B4(S4B4::mo_Event22Receiver(Self()), object);
}

void LevelEvent_640014B4_fn_OnSetEvent24(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Teleport4B4(c, Place4B4(22));
    Say4B4(c, 510502, 0, 0.1f);
    Say4B4(H4B4(), 510502, 1, 0.1f);
    Notify4B4(S4B4::mo_Event24Receiver(Self()), object);
    // Stamp and bit 24 together hand the scene to UpdateEvent24, which goes on 4 s later. The bit
    // lies in a word of its own, not in the active word.
    Stamp4B4();
    Script186_fn_SetFlagBit(object, 24, 1);
}

void LevelEvent_640014B4_fn_OnResetEvent26(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    // Only between trigger 13 and the first set of event 22. After that the reset leaves her
    // current orders alone.
    if (!c || !Trig4B4(object, 13) || Latch4B4(object, 22)) return;
    // A hero moving towards positive y sends her to the place in slot 25; zero or negative y makes
    // her run to him.
    if (HeroSpeed4B4().y > 0.0f) {
        Talise_fn_OrderWalkTo(c, Place4B4(25));
        return;
    }
    Talise_fn_ClearOrders(c);
    Talise_fn_OrderRunToMainActor(c);
}

namespace {

// The columns are first set, every set and reset. Events 2, 3, 4, 8 and 12 are every-set handlers
// although their names read like first-set ones. Events 5, 13, 16, 23, 25, 27, 28 and 29 have no
// row, yet event 16 still matters, because UpdateState11 reads its set bit.
constexpr LevelEvent_tdst_Event k4B4Events[] = {
    {0, LevelEvent_640014B4_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_640014B4_fn_OnSetEvent01, nullptr, nullptr},
    {2, nullptr, LevelEvent_640014B4_fn_OnSetEvent02, nullptr},
    {3, nullptr, LevelEvent_640014B4_fn_OnSetEvent03, nullptr},
    {4, nullptr, LevelEvent_640014B4_fn_OnSetEvent04, nullptr},
    {6, LevelEvent_640014B4_fn_OnSetEvent06, nullptr, nullptr},
    {7, nullptr, LevelEvent_640014B4_fn_OnEverySetEvent07, nullptr},
    {8, nullptr, LevelEvent_640014B4_fn_OnSetEvent08, nullptr},
    {9, LevelEvent_640014B4_fn_OnSetEvent09, nullptr, nullptr},
    {10, LevelEvent_640014B4_fn_OnSetEvent10, nullptr, nullptr},
    {11, LevelEvent_640014B4_fn_OnSetEvent11, nullptr, nullptr},
    {12, nullptr, LevelEvent_640014B4_fn_OnSetEvent12, nullptr},
    {14, nullptr, nullptr, LevelEvent_640014B4_fn_OnResetEvent14},
    {15, LevelEvent_640014B4_fn_OnSetEvent15, nullptr, nullptr},
    {17, LevelEvent_640014B4_fn_OnSetEvent17, nullptr, nullptr},
    {18, nullptr, nullptr, LevelEvent_640014B4_fn_OnResetEvent18},
    {19, LevelEvent_640014B4_fn_OnSetEvent19, nullptr, nullptr},
    {20, LevelEvent_640014B4_fn_OnSetEvent20, nullptr, nullptr},
    {21, LevelEvent_640014B4_fn_OnSetEvent21, nullptr, nullptr},
    {22, LevelEvent_640014B4_fn_OnSetEvent22, nullptr, nullptr},
    {24, LevelEvent_640014B4_fn_OnSetEvent24, nullptr, nullptr},
    {26, nullptr, nullptr, LevelEvent_640014B4_fn_OnResetEvent26},
};
// Event 24's procedure (slot 4) first, then 11, 14 and 16 of the active word.
constexpr LevelEvent_tdst_PerFrame k4B4PerFrame[] = {
    {24, LevelEvent_640014B4_fn_UpdateEvent24, false, L4B4::mi_Event24Word},
    {11, LevelEvent_640014B4_fn_UpdateState11, false},
    {14, LevelEvent_640014B4_fn_UpdateState14, false},
    {16, LevelEvent_640014B4_fn_UpdateState16, false}};
// The event 24 word, the active word and the timer are saved together, so a step cut off by a save
// can go on from the same elapsed time. The set word has no row.
constexpr LevelEvent_tdst_SaveRow k4B4SaveRows[] = {
    {0, L4B4::mi_LatchWord, LevelEvent_Save_Int},    {1, L4B4::mi_Event24Word, LevelEvent_Save_Int},
    {2, L4B4::mi_ActiveWord, LevelEvent_Save_Int},   {3, L4B4::mi_TriggerWord, LevelEvent_Save_Int},
    {4, L4B4::mi_Progress, LevelEvent_Save_Int},     {5, L4B4::mf_Timer, LevelEvent_Save_Timer}};
constexpr int32_t k4B4Reserved[] = {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                    28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
constexpr LevelEvent_tdeStep k4B4Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// The setters here must match the wrappers above: fn_SetStateBit writes the trigger word that
// Trig4B4 reads, and LevelFlagsD_fn_SetFlag the latch word that Latch4B4 reads. ResumeAfterLoad
// uses fn_SetStateBit directly on the strength of this pairing.
const LevelEvent_tdst_Member LevelEvent_640014B4_Member = {
    .psz_Name = "LevelEvent_640014B4",
    .st_Layout = S4B4::Info(),
    .ul_MessageKey = LevelEvent_640014B4_C_MessageKey,
    .ul_DispatchKey = LevelEvent_640014B4_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_640014B4_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_640014B4_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_640014B4_C_ActivateKey,
    .ul_SaveKey = LevelEvent_640014B4_C_SaveKey,
    .i_Base = 5100,
    .i_SetCount = 30,
    .i_TriggerCount = 19,
    .st_SetWord = {L4B4::mi_SetWord, Script177_fn_SetFlagBit},
    .st_LatchWord = {L4B4::mi_LatchWord, LevelFlagsD_fn_SetFlag},
    .st_TriggerWord = {L4B4::mi_TriggerWord, fn_SetStateBit},
    .st_ActiveWord = {L4B4::mi_ActiveWord, LevelFlagsH_fn_SetFlag},
    .pfn_LatchTest = LevelFlagsB_fn_bIsFlagSet,
    .i_HeroSlot = L4B4::mo_Hero,
    .i_CompanionSlot = L4B4::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L4B4::mi_OwnerKey, k4B4SaveRows),
    .pi_Reserved = k4B4Reserved,
    .i_Reserved = int32_t(std::size(k4B4Reserved)),
    .pst_PerFrame = k4B4PerFrame,
    .i_PerFrame = int32_t(std::size(k4B4PerFrame)),
    .pe_Steps = k4B4Steps,
    .i_Steps = int32_t(std::size(k4B4Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_640014B4_fn_DispatchSetEvent,
    .pfn_Trigger = LevelEvent_640014B4_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_640014B4_fn_SaveState,
    .pfn_Restore = LevelEvent_640014B4_fn_LoadState,
    .b_RefreshCompanion = true,
    .i_PendingSlot = L4B4::mi_PendingResume,
    .pfn_Resume = LevelEvent_640014B4_fn_ResumeAfterLoad,
};

// The handlers find the companion, the hero and the places through Self(), so the scope has to be
// open before LevelEvent_RunSetEvent calls them.
void LevelEvent_640014B4_fn_DispatchSetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S4B4::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_640014B4_Member, object, n, on, k4B4Events, int32_t(std::size(k4B4Events)));
}

// Triggers: each does nothing without the companion, but trigger 5.

void LevelEvent_640014B4_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Prog4B4(object, 15) || !Latch4B4(object, 15)) return;
    Say4B4(H4B4(), 510401, 2, 3.5f);
    Say4B4(c, 510401, 3, 0.1f);
    if (const uint32_t keyed = Keyed4B4(5111)) {
        Interact4B4(c, keyed);
        Done4B4(object, 15);
    }
}

// Unlike event 8 this asks only for trigger 0, and it returns before any line when key 5103 has no
// object, which leaves bit 14 open for event 8.
void LevelEvent_640014B4_fn_OnTriggerEvent02(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !Trig4B4(object, 0) || Prog4B4(object, 14)) return;
    const uint32_t keyed = Keyed4B4(5103);
    if (!keyed) return;
    Say4B4(c, 510202, 6, 0.1f);
    Say4B4(H4B4(), 510202, 13, 6.5f);
    Interact4B4(c, keyed);
    Done4B4(object, 14);
}

void LevelEvent_640014B4_fn_OnTriggerEvent03(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510202, 14, 0.1f);
    // ResumeAfterLoad teleports her to this same place when it makes up for a trigger 3 that had
    // not come.
    Walk4B4(c, Place4B4(13));
}

// Tests its own trigger bit to play the line once. That works only if the bit is set after the
// handler has run; set earlier, it would keep the line from ever playing. Triggers 5, 6, 9, 10, 16
// and 18 depend on the same order.
void LevelEvent_640014B4_fn_OnTriggerEvent04(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (c && !Trig4B4(object, 4)) Say4B4(c, 510202, 10, 5.0f);
}

void LevelEvent_640014B4_fn_OnTriggerEvent05(OBJ_tdst_GameObject *object) {
    if (!Trig4B4(object, 5)) Say4B4(H4B4(), 510202, 22, 2.5f);
}

// A repeat skips the teleport and the line but still puts the second state word to 0.
void LevelEvent_640014B4_fn_OnTriggerEvent06(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    if (!Trig4B4(object, 6)) {
        Teleport4B4(c, Place4B4(15));
        Say4B4(c, 510301, 8, 12.0f);
    }
    Talise_fn_SetStateWord2(c, 0);
}

void LevelEvent_640014B4_fn_OnTriggerEvent08(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510202, 16, 2.5f);
    Say4B4(H4B4(), 510202, 22, 0.1f);
    Walk4B4(c, Place4B4(13));
}

// Any of triggers 5, 7 and 9 already being on makes this exchange out of date, so it is left out.
void LevelEvent_640014B4_fn_OnTriggerEvent09(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Trig4B4(object, 5) || Trig4B4(object, 7) || Trig4B4(object, 9)) return;
    Say4B4(c, 510202, 18, 1.0f);
    Say4B4(H4B4(), 510202, 19, 0.1f);
}

void LevelEvent_640014B4_fn_OnTriggerEvent10(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Trig4B4(object, 10)) return;
    Say4B4(c, 510203, 0, 5.0f);
    Walk4B4(c, Place4B4(16));
    Talise_fn_SetStateWord2(c, 0);
}

void LevelEvent_640014B4_fn_OnTriggerEvent11(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510401, 4, 1.0f);
    const uint32_t keyed = Keyed4B4(5112);
    // Without an object under key 5112 the line has been said, but no walk, stamp or active bit
    // follows, and UpdateState11 does not start.
    if (!keyed) return;
    Walk4B4(c, keyed);
    Stamp4B4();
    LevelFlagsH_fn_SetFlag(object, 11, 1);
}

void LevelEvent_640014B4_fn_OnTriggerEvent12(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C4B4()) Walk4B4(c, Place4B4(17));
}

void LevelEvent_640014B4_fn_OnTriggerEvent13(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    Say4B4(c, 510401, 9, 7.5f);
    Walk4B4(c, Place4B4(18));
}

void LevelEvent_640014B4_fn_OnTriggerEvent14(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    // The teleport happens even if key 5115 has no object. The walk and the active bit need the
    // object, because UpdateState14 later has her use it.
    Teleport4B4(c, Place4B4(19));
    const uint32_t keyed = Keyed4B4(5115);
    if (!keyed) return;
    Walk4B4(c, keyed);
    Say4B4(c, 510501, 4, 3.0f);
    Stamp4B4();
    LevelFlagsH_fn_SetFlag(object, 14, 1);
}

void LevelEvent_640014B4_fn_OnTriggerEvent15(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *c = C4B4()) Walk4B4(c, Place4B4(20));
}

void LevelEvent_640014B4_fn_OnTriggerEvent16(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Trig4B4(object, 16)) return;
    Teleport4B4(c, Place4B4(23));
    Say4B4(H4B4(), 510502, 3, 2.0f);
    Say4B4(c, 510502, 4, 0.1f);
    Say4B4(H4B4(), 510502, 5, 0.1f);
    // Starts the 3 s that UpdateState16 waits before it walks her on.
    Stamp4B4();
    LevelFlagsH_fn_SetFlag(object, 16, 1);
    Notify4B4(S4B4::mo_Trigger16Receiver(Self()), object);
}

void LevelEvent_640014B4_fn_OnTriggerEvent18(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Trig4B4(object, 18) || Trig4B4(object, 5)) return;
    Say4B4(c, 510202, 20, 1.5f);
    Say4B4(H4B4(), 510202, 21, 0.1f);
}

void LevelEvent_640014B4_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    using Trigger = void (*)(OBJ_tdst_GameObject *);
    // Triggers 0, 7 and 17 run nothing.
    static constexpr Trigger kTriggers[19] = {
        nullptr,
        LevelEvent_640014B4_fn_OnTriggerEvent01,
        LevelEvent_640014B4_fn_OnTriggerEvent02,
        LevelEvent_640014B4_fn_OnTriggerEvent03,
        LevelEvent_640014B4_fn_OnTriggerEvent04,
        LevelEvent_640014B4_fn_OnTriggerEvent05,
        LevelEvent_640014B4_fn_OnTriggerEvent06,
        nullptr,
        LevelEvent_640014B4_fn_OnTriggerEvent08,
        LevelEvent_640014B4_fn_OnTriggerEvent09,
        LevelEvent_640014B4_fn_OnTriggerEvent10,
        LevelEvent_640014B4_fn_OnTriggerEvent11,
        LevelEvent_640014B4_fn_OnTriggerEvent12,
        LevelEvent_640014B4_fn_OnTriggerEvent13,
        LevelEvent_640014B4_fn_OnTriggerEvent14,
        LevelEvent_640014B4_fn_OnTriggerEvent15,
        LevelEvent_640014B4_fn_OnTriggerEvent16,
        nullptr,
        LevelEvent_640014B4_fn_OnTriggerEvent18,
    };
    // The bounds test comes first, so the table is not read outside 0 to 18: 19 stops at the
    // range, 7 at its null entry.
    if (n < 0 || n >= int32_t(std::size(kTriggers)) || !kTriggers[n]) return;
    S4B4::Procedure scope(object);
    kTriggers[n](object);
}

// Per-frame procedures.

void LevelEvent_640014B4_fn_UpdateState11(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    if (Set4B4(object, 16)) {
        if (const uint32_t keyed = Keyed4B4(5112)) {
            Interact4B4(c, keyed);
            LevelFlagsH_fn_SetFlag(object, 11, 0);
            Say4B4(H4B4(), 510401, 5, 0.1f);
            Notify4B4(S4B4::mo_State11Receiver(Self()), object);
        }
        // Leaves whether or not the object was found. If it was not, bit 11 stays on, so the next
        // frame looks again while the reminders below are held back.
        return;
    }
    const float t = Since4B4();
    if (t >= 0.0f && !Prog4B4(object, 6)) {
        Say4B4(H4B4(), 510401, 6, 0.1f);
        Done4B4(object, 6);
    }
    if (t >= 15.0f && !Prog4B4(object, 7)) {
        Say4B4(c, 510401, 7, 0.1f);
        Say4B4(c, 510401, 6, 0.1f);
        Done4B4(object, 7);
    }
}

void LevelEvent_640014B4_fn_UpdateState14(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c) return;
    const float t = Since4B4();
    // Bit 9 is needed because this procedure keeps running for 2 s more, until the interaction at
    // 6.5 s.
    if (t >= 4.5f && !Prog4B4(object, 9)) {
        Say4B4(H4B4(), 510501, 5, 0.1f);
        Done4B4(object, 9);
    }
    if (t < 6.5f) return;
    // A missing object leaves bit 14 on, so the request is tried again every frame until one is
    // registered.
    if (const uint32_t keyed = Keyed4B4(5115)) {
        Interact4B4(c, keyed);
        LevelFlagsH_fn_SetFlag(object, 14, 0);
    }
}

// Needs no progress mark, since dropping the active bit in the same call ends it after one walk.
void LevelEvent_640014B4_fn_UpdateState16(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || Since4B4() < 3.0f) return;
    Walk4B4(c, Place4B4(24));
    LevelFlagsH_fn_SetFlag(object, 16, 0);
}

// The second half of event 24. Clearing bit 24 afterwards stops it from giving the walk and the
// line again on the next frame.
void LevelEvent_640014B4_fn_UpdateEvent24(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    if (!c || !AI_EvalFunc_TIMEElapsed_C(S4B4::mf_Timer(Self()), 4.0f)) return;
    Walk4B4(c, Place4B4(21));
    Say4B4(H4B4(), 510502, 2, 1.5f);
    Script186_fn_SetFlagBit(object, 24, 0);
}

// Saved state and the resume after a reload.

// A pending resume is a step begun and not finished: the first keyed
// interaction done before trigger 3 came, the third before trigger 11.
void LevelEvent_640014B4_fn_UpdateSaveFlags(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    LevelFlagsG_fn_SetFlag(object, k4B4ResumeFirst, Prog4B4(object, 14) && !Trig4B4(object, 3));
    LevelFlagsG_fn_SetFlag(object, k4B4ResumeThird, Prog4B4(object, 15) && !Trig4B4(object, 11));
}

void LevelEvent_640014B4_fn_ResumeAfterLoad(OBJ_tdst_GameObject *object) {
    S4B4::Procedure scope(object);
    OBJ_tdst_GameObject *c = C4B4();
    // At most one resume is done per call, and the first keyed interaction goes before the third.
    if (Prog4B4(object, k4B4ResumeFirst)) {
        Teleport4B4(c, Place4B4(13));
        // Sets the bit of trigger 3 without running its handler: she already stands where that
        // handler would send her, and its line is not said.
        fn_SetStateBit(object, 3, 1);
        LevelFlagsG_fn_SetFlag(object, k4B4ResumeFirst, 0);
    } else if (Prog4B4(object, k4B4ResumeThird)) {
        Teleport4B4(c, Place4B4(17));
        // This handler is run in full, because its stamp and active bit are what start
        // UpdateState11. Its trigger bit follows afterwards.
        LevelEvent_640014B4_fn_OnTriggerEvent11(object);
        fn_SetStateBit(object, 11, 1);
        LevelFlagsG_fn_SetFlag(object, k4B4ResumeThird, 0);
    }
}

// Reports 1 while either resume is still pending, and 0 again once ResumeAfterLoad has cleared the
// bit.
void LevelEvent_640014B4_fn_bQueryListenerFlag(OBJ_tdst_GameObject *object, int32_t *out) {
    S4B4::Procedure scope(object);
    *out = Prog4B4(object, k4B4ResumeFirst) || Prog4B4(object, k4B4ResumeThird) ? 1 : 0;
}

// Passes UpdateSaveFlags along so that the resume bits are worked out anew at each save from the
// current triggers and progress.
void LevelEvent_640014B4_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_640014B4_Member, object, LevelEvent_640014B4_fn_UpdateSaveFlags);
}

void LevelEvent_640014B4_fn_LoadState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_640014B4_Member, object);
}
