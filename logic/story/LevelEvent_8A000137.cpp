/*
 * Guides the companion and the spoken hints of one level section by event and trigger number. Set
 * and reset procedures order walks or teleports and arm bits of the active word; the per-frame
 * procedures then wait for a delay, for the hero to be hittable, or both, and clear their bit when
 * finished. The instance's own words hold the progress of this scene, while bits of the Global
 * object and counters of the GlobalState object outlast it and keep lines from being repeated.
 * Events 1, 2, 4 and 6 and trigger 0 also close earlier steps, so their latch and trigger bits are
 * read in many places.
 */
#include "logic/story/LevelEvent_8A000137.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_8A000137Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIsound.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using S137 = SlotsLevelEvent_8A000137;
using L137 = LevelEvent_8A000137Layout;

OBJ_tdst_GameObject *Companion137() { return AIModel_ResolveRef(S137::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero137() { return AIModel_ResolveRef(S137::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera137() { return LevelEvent_Object(LevelEvent_Object_Camera); }
// Takes the layout's slot number and turns it into an index into the places array, so callers can
// name slots 11 to 18 directly.
uint32_t Place137(int32_t slot) { return S137::ao_Places(Self(), slot - L137::ao_Places); }
bool Test137(LevelFlags_tdpfn_Test test, OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    test(object, &on, n);
    return on != 0;
}
// Here LevelFlagsC reads the trigger word, paired with fn_SetStateBit in the member record. In
// level event 8A00001C the same test reads the set word, so the helpers of the two are not
// interchangeable.
bool Triggered137(OBJ_tdst_GameObject *object, int32_t n) { return Test137(LevelFlagsC_fn_bIsFlagSet, object, n); }
bool Latched137(OBJ_tdst_GameObject *object, int32_t n) { return Test137(LevelFlagsB_fn_bIsFlagSet, object, n); }
bool Progress137(OBJ_tdst_GameObject *object, int32_t n) { return Test137(fni_TestStateBitD, object, n); }
void Active137(OBJ_tdst_GameObject *object, int32_t n, int32_t on) { LevelFlagsH_fn_SetFlag(object, n, on); }
// An absent hero reads as not hittable, which makes the lines that depend on it wait.
bool Hittable137() {
    int32_t on = 0;
    if (OBJ_tdst_GameObject *hero = Hero137()) Vantor_fn_bIsHittable(hero, &on);
    return on != 0;
}
// A global bit of the Global object; an absent object reads as set.
bool GlobalBit137(int32_t n) {
    // Starting at 1 keeps a once-per-game line silent when there is no object in which to record
    // that it was spoken.
    int32_t on = 1;
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global))
        Global::fni_TestGlobalStateBit(global, &on, n);
    return on != 0;
}
void SetGlobalBit137(int32_t n) {
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global)) Global::fn_SetGlobalStateBit(global, n, 1);
}
// Gives null both for a missing object and for an instance that does not fit the slot layout.
// After a non-null result the callers can use the SlotsGlobalState fields directly.
AI_tdst_Instance *State137() {
    AI_tdst_Instance *state = AI_InstanceOf(LevelEvent_Object(LevelEvent_Object_GlobalState));
    return state && SlotsGlobalState::Fits(state) ? state : nullptr;
}
// Clears the order list first, so the walk replaces earlier orders instead of following them.
void WalkTo137(OBJ_tdst_GameObject *companion, int32_t slot) {
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderWalkTo(companion, Place137(slot));
}
void TeleportTo137(OBJ_tdst_GameObject *companion, int32_t slot) {
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, Place137(slot));
}
// The narrator's line tied to a global bit, once per game.
void NarrateOnce137(int32_t bit, int32_t bank, int32_t line, float delay) {
    // The bit is set as soon as the line has been requested, not when it has been heard, so a
    // second call in the meantime stays silent.
    if (GlobalBit137(bit)) return;
    LevelEvent_Say(Camera137(), bank, line, delay);
    SetGlobalBit137(bit);
}

void LevelEvent_8A000137_fn_OnSetEvent00(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    WalkTo137(companion, 11);
    Talise_fn_SetStateWord(companion, 0);
    Active137(object, 0, 1);
    // Starts the half second after which UpdateEvent00 sends the companion on from place 11 to
    // place 12. Event 11 uses the same field.
    S137::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000137_fn_OnEverySetEvent01(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion137();
    // Runs on every set and calls the companion back to place 11 until trigger 0 has come.
    if (!companion || Triggered137(object, 0)) return;
    WalkTo137(companion, 11);
    Talise_fn_SetStateWord(companion, 0);
}

// The late walk, armed only while trigger 0 has not come.
void LevelEvent_8A000137_fn_OnResetEvent01(OBJ_tdst_GameObject *object) {
    // Event 2 also rules the late walk out, since it has already put the companion at place 14.
    if (Triggered137(object, 0) || Latched137(object, 2)) return;
    Active137(object, 1, 1);
    // Each reset that gets this far starts the 5 s again, so the walk is counted from the latest
    // one.
    S137::mf_LateWalkTime(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000137_fn_OnSetEvent02(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    TeleportTo137(companion, 14);
    Talise_fn_SetStateWord(companion, 0);
    // Trigger 3 stops at a progress of 3 or more, so this ends its prompts even if none or just
    // one was spoken.
    if (AI_tdst_Instance *state = State137()) SlotsGlobalState::mi_PromptProgress(state) = 3;
}

// The common step of events 3 and 4, which differ in line and delay. The walk is ordered in any
// case; if a voice is already playing the remark is dropped and not caught up later.
void WalkAndRemark137(int32_t line, float delay) {
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    WalkTo137(companion, 16);
    if (AI_EvalFunc_SNDVoiceIdle_C()) LevelEvent_Say(Hero137(), 110201, line, delay);
}

void LevelEvent_8A000137_fn_OnSetEvent03(OBJ_tdst_GameObject *) { WalkAndRemark137(0, 1.0f); }

void LevelEvent_8A000137_fn_OnRepeatSetEvent03(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion137();
    // Works from the second set of event 3 until event 4 has latched, and puts the companion
    // straight at the place that the first set had it walk to.
    if (companion && Latched137(object, 3) && !Latched137(object, 4)) TeleportTo137(companion, 16);
}

void LevelEvent_8A000137_fn_OnSetEvent04(OBJ_tdst_GameObject *) { WalkAndRemark137(1, 2.0f); }

void LevelEvent_8A000137_fn_OnEverySetEvent05(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion137();
    // Event 6 starts from the same place 17 and walks on, so after it this teleport would undo
    // that walk.
    if (companion && !Latched137(object, 6)) TeleportTo137(companion, 17);
}

void LevelEvent_8A000137_fn_OnSetEvent06(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    TeleportTo137(companion, 17);
    // Ordered directly, because WalkTo137 would clear the order list and with it the teleport just
    // given, if that is still pending.
    Talise_fn_OrderWalkTo(companion, Place137(18));
    LevelEvent_Say(Hero137(), 110204, 1, 1.5f);
    Active137(object, 6, 1);
}

// Only arms UpdateEvent07, which holds its two lines back until the hero is hittable.
void LevelEvent_8A000137_fn_OnSetEvent07(OBJ_tdst_GameObject *object) { Active137(object, 7, 1); }

// Serves events 8 and 9 alike; the table names it twice.
void LevelEvent_8A000137_fn_OnSetEvent08(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *companion = Companion137()) TeleportTo137(companion, 15);
}

void LevelEvent_8A000137_fn_OnSetEvent11(OBJ_tdst_GameObject *object) {
    Active137(object, 11, 1);
    S137::mf_Timer(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_8A000137_fn_OnSetEvent12(OBJ_tdst_GameObject *) {
    AI_tdst_Instance *state = State137();
    if (state && SlotsGlobalState::mi_IntroCounter(state) == 0) LevelEvent_Say(Hero137(), 450101, 0, 0.1f);
}

// The later sets of event 3 run after its first set's procedure, which the
// latch bit tells apart: the first set sees it still clear.
constexpr LevelEvent_tdst_Event k137Events[] = {
    {0, LevelEvent_8A000137_fn_OnSetEvent00, nullptr, nullptr},
    {1, nullptr, LevelEvent_8A000137_fn_OnEverySetEvent01, LevelEvent_8A000137_fn_OnResetEvent01},
    {2, LevelEvent_8A000137_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_8A000137_fn_OnSetEvent03, LevelEvent_8A000137_fn_OnRepeatSetEvent03, nullptr},
    {4, LevelEvent_8A000137_fn_OnSetEvent04, nullptr, nullptr},
    {5, nullptr, LevelEvent_8A000137_fn_OnEverySetEvent05, nullptr},
    {6, LevelEvent_8A000137_fn_OnSetEvent06, nullptr, nullptr},
    {7, LevelEvent_8A000137_fn_OnSetEvent07, nullptr, nullptr},
    {8, LevelEvent_8A000137_fn_OnSetEvent08, nullptr, nullptr},
    {9, LevelEvent_8A000137_fn_OnSetEvent08, nullptr, nullptr},
    {11, LevelEvent_8A000137_fn_OnSetEvent11, nullptr, nullptr},
    {12, LevelEvent_8A000137_fn_OnSetEvent12, nullptr, nullptr},
};
// A row is run by its bit in the active word, which the set and reset procedures switch on through
// Active137. Event 3 has a row without a procedure.
constexpr LevelEvent_tdst_PerFrame k137PerFrame[] = {{0, LevelEvent_8A000137_fn_UpdateEvent00, false},
                                                     {1, LevelEvent_8A000137_fn_UpdateEvent01, false},
                                                     {3, nullptr, false},
                                                     {6, LevelEvent_8A000137_fn_UpdateEvent06, true},
                                                     {7, LevelEvent_8A000137_fn_UpdateEvent07, true},
                                                     {11, LevelEvent_8A000137_fn_UpdateEvent11, true}};
// Saves the instance's own words and clocks; the global bits and the GlobalState counters belong
// to other objects and have no row here. The set word has none either.
constexpr LevelEvent_tdst_SaveRow k137SaveRows[] = {
    {0, L137::mi_LatchWord, LevelEvent_Save_Int}, {1, L137::mi_ActiveWord, LevelEvent_Save_Int},
    {2, L137::mi_TriggerWord, LevelEvent_Save_Int}, {3, L137::mi_Progress, LevelEvent_Save_Int},
    {4, L137::mf_Timer, LevelEvent_Save_Timer},    {5, L137::mf_LateWalkTime, LevelEvent_Save_Timer}};
// Covers the places used above, slots 11 to 18, and two slots beyond them.
constexpr int32_t k137Reserved[] = {11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
constexpr LevelEvent_tdeStep k137Steps[] = {LevelEvent_Step_StateNumber, LevelEvent_Step_Actors,
                                            LevelEvent_Step_Watcher,     LevelEvent_Step_Listener,
                                            LevelEvent_Step_Restore};

// The companion's carried objects hidden once the state is back.
void Activated137(OBJ_tdst_GameObject *object) {
    // This is called on its own and not from SetEvent, so it has to open the scope that
    // Companion137 needs.
    S137::Procedure scope(object);
    if (OBJ_tdst_GameObject *companion = Companion137()) Talise_fn_ShowGearEntries(companion, 0);
}

} // namespace

// Describes this level event to the shared driver: 13 events, 0 to 12, and 5 triggers, 0 to 4. The
// word and setter pairs must match the tests in the helpers at the top; changing a setter here
// without its test would make the procedures read the wrong word.
const LevelEvent_tdst_Member LevelEvent_8A000137_Member = {
    .psz_Name = "LevelEvent_8A000137",
    .st_Layout = S137::Info(),
    .ul_MessageKey = LevelEvent_8A000137_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A000137_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A000137_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000137_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000137_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A000137_C_SaveKey,
    .i_Base = 1100,
    .i_SetCount = 13,
    .i_TriggerCount = 5,
    .st_SetWord = {L137::mi_SetWord, Script177_fn_SetFlagBit},
    .st_LatchWord = {L137::mi_LatchWord, LevelFlagsD_fn_SetFlag},
    .st_TriggerWord = {L137::mi_TriggerWord, fn_SetStateBit},
    .st_ActiveWord = {L137::mi_ActiveWord, LevelFlagsH_fn_SetFlag},
    .pfn_LatchTest = LevelFlagsB_fn_bIsFlagSet,
    .i_HeroSlot = L137::mo_Hero,
    .i_CompanionSlot = L137::mo_Companion,
    .st_SaveMap = LevelEvent_Map(L137::mi_OwnerKey, k137SaveRows),
    .pi_Reserved = k137Reserved,
    .i_Reserved = int32_t(std::size(k137Reserved)),
    .pst_PerFrame = k137PerFrame,
    .i_PerFrame = int32_t(std::size(k137PerFrame)),
    .pe_Steps = k137Steps,
    .i_Steps = int32_t(std::size(k137Steps)),
    .i_StateNumber = 3,
    .pfn_SetEvent = LevelEvent_8A000137_fn_SetEvent,
    .pfn_Trigger = LevelEvent_8A000137_fn_TriggerEvent,
    .pfn_Save = LevelEvent_8A000137_fn_SaveState,
    .pfn_Restore = LevelEvent_8A000137_fn_RestoreState,
    .b_RefreshCompanion = true,
    .pfn_Activated = Activated137,
};

void LevelEvent_8A000137_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S137::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000137_Member, object, n, on, k137Events, int32_t(std::size(k137Events)));
}

void LevelEvent_8A000137_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S137::Procedure scope(object);
    switch (n) {
    case 1: {
        OBJ_tdst_GameObject *companion = Companion137();
        if (!companion) break;
        // Spoken whether or not event 2 has come. The teleport after it is held back once event 2
        // has latched, so the companion is not taken away from place 14.
        NarrateOnce137(14, 110101, 14, 1.5f);
        if (!Latched137(object, 2)) TeleportTo137(companion, 13);
        break;
    }
    case 2: NarrateOnce137(8, 110202, 0, 1.0f); break;
    case 3: {
        AI_tdst_Instance *state = State137();
        if (!state) break;
        // A reference into the GlobalState instance, so the assignments below are kept there and
        // are seen by event 2 and by later runs.
        int32_t &progress = SlotsGlobalState::mi_PromptProgress(state);
        const int32_t prompt = SlotsGlobalState::mi_PromptSwitch(state);
        if (progress >= 3) break;
        if (prompt == -1 && progress == 0) {
            LevelEvent_Say(Hero137(), 110101, 8, 0.1f);
            progress = 1;
        } else if ((prompt == -1 || prompt == 0) && progress == 1) {
            LevelEvent_Say(Hero137(), 110101, 9, 0.1f);
            progress = 2;
        }
        break;
    }
    case 4: {
        AI_tdst_Instance *state = State137();
        const int32_t counter = state ? SlotsGlobalState::mi_IntroCounter(state) : -1;
        if (counter == 0 || counter == 1) LevelEvent_Say(Hero137(), 450101, 1 + counter, 0.1f);
        break;
    }
    default: break;
    }
}

void LevelEvent_8A000137_fn_UpdateEvent00(OBJ_tdst_GameObject *object) {
    S137::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    // Trigger 0 or event 2 makes the walk pointless, so the row switches itself off without giving
    // an order.
    if (Triggered137(object, 0) || Latched137(object, 2)) {
        Active137(object, 0, 0);
        return;
    }
    // With event 0 set at 20 s, the walk to place 12 is given from 20.5 s on. If event 1 has
    // latched by then, this walk is left out, and event 1's own late walk leads to the same place.
    if (!AI_EvalFunc_TIMEElapsed_C(S137::mf_Timer(Self()), 0.5f) || Progress137(object, 0) || Latched137(object, 1))
        return;
    WalkTo137(companion, 12);
    Talise_fn_SetStateWord(companion, 0);
    Script186_fn_SetFlagBit(object, 0, 1);
    Active137(object, 0, 0);
}

void LevelEvent_8A000137_fn_UpdateEvent01(OBJ_tdst_GameObject *object) {
    S137::Procedure scope(object);
    OBJ_tdst_GameObject *companion = Companion137();
    if (!companion) return;
    // Tested before the clock, so trigger 0 cancels the late walk even when the 5 s are already
    // over.
    if (Triggered137(object, 0)) {
        Active137(object, 1, 0);
        return;
    }
    if (!AI_EvalFunc_TIMEElapsed_C(S137::mf_LateWalkTime(Self()), 5.0f)) return;
    WalkTo137(companion, 12);
    Active137(object, 1, 0);
}

void LevelEvent_8A000137_fn_UpdateEvent06(OBJ_tdst_GameObject *object) {
    S137::Procedure scope(object);
    // Waits for the hero to be hittable before the line is requested, so the global bit is not
    // used up too early. NarrateOnce137 finds bit 5 clear, as it was just tested here.
    if (GlobalBit137(5) || !Hittable137()) return;
    NarrateOnce137(5, 110204, 0, 3.5f);
    Active137(object, 6, 0);
}

void LevelEvent_8A000137_fn_UpdateEvent07(OBJ_tdst_GameObject *object) {
    S137::Procedure scope(object);
    if (!Hittable137()) return;
    // Both lines are requested in the same frame and set apart by their delays of 10 and 13 s;
    // clearing the bit afterwards keeps the next frame from asking for them again.
    LevelEvent_Say(Hero137(), 110205, 0, 10.0f);
    LevelEvent_Say(Hero137(), 110205, 1, 13.0f);
    Active137(object, 7, 0);
}

void LevelEvent_8A000137_fn_UpdateEvent11(OBJ_tdst_GameObject *object) {
    S137::Procedure scope(object);
    const float timer = S137::mf_Timer(Self());
    if (!GlobalBit137(10) && Hittable137()) {
        NarrateOnce137(10, 110203, 0, 1.0f);
    } else if (AI_EvalFunc_TIMEElapsed_C(timer, 33.0f) && !Progress137(object, 2) && GlobalBit137(10)) {
        if (!Hittable137()) return;
        LevelEvent_Say(Hero137(), 110203, 1, 1.0f);
        Script186_fn_SetFlagBit(object, 2, 1);
    } else if (AI_EvalFunc_TIMEElapsed_C(timer, 41.0f)) {
        // The last line is optional: a hero who is not hittable at this moment misses it, and the
        // row ends all the same.
        if (Hittable137()) LevelEvent_Say(Hero137(), 110203, 2, 1.0f);
        Active137(object, 11, 0);
    }
}

// Needs no update step before saving, as its progress bits are written at the moment they change.
void LevelEvent_8A000137_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_8A000137_Member, object);
}

void LevelEvent_8A000137_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_8A000137_Member, object);
}
