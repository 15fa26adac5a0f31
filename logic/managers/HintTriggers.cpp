/*
 * Drives level triggers that ask the hint manager for text hints. On each run of a main track,
 * HintTrigger_RunPlain takes one row of the table, clears its counter, makes its request and then
 * applies its exit, in that order, because several exits read flags or timers that the request has
 * just set. An exit may hand the object to the re-arm track, which waits for the arming word set
 * by the message track, resets the per-visit words and switches back to the main track. The
 * object's variable block holds the state these tracks share; the table itself is constant.
 */
#include "logic/managers/HintTriggers.h"

#include <array>
#include <iterator>
#include <utility>

#include "GlobalStateLayout.h"
#include "HintManagerLayout.h"
#include "HintTriggerLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIobjmove.h"
#include "base/memory/address32.h"
#include "logic/managers/HintConditions.h"
#include "logic/managers/HintManager.h"
#include "logic/managers/HintShared.h"
#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

namespace hint_triggers {

using HTS = SlotsHintTrigger;
using HMS = SlotsHintManager;

// Call Refresh before Function(0), as both users do. The entry is the re-arm track itself, needed
// to switch to it and to recognise a trigger whose main track wrongly names it.
RefCache<1> g_rearm(std::array<AIModel_tdst_Key, 1>{{{'\'', HintTrigger_C_RearmTrackKey}}});
// Target for HintTrigger_ManagerWord when there is no usable manager. It is shared and set to 0 on
// each such call, so a value written through it does not reach the next caller.
int32_t g_managerScratch = 0;

// The rows test this only for zero or nonzero, while ActionState below is also compared with 1 and
// 2.
int32_t Engage() { return Hint_Condition(fni_GetMainActorEngageState); }
int32_t ActionState() { return Hint_Condition(fni_GetMainActorActionState); }
bool Mode8() { return Hint_Condition(fni_IsMainActorInMode8) != 0; }
bool Mode9State1091() { return Hint_Condition(fni_IsMainActorInMode9State1091) != 0; }
// Gives 0 when there is no hero. Callers test for greater than 0, so a missing hero falls on the
// same side as a sight pointing along negative x.
float HeroSightX() {
    MATH_tdst_Vector sight{};
    if (OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero)) AI_EvalFunc_OBJSightGet_C(hero, &sight);
    return sight.x;
}
// The -1 for a missing hero cannot equal the action number 379 that Request465e looks for.
int32_t HeroAction() {
    OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero);
    return hero ? AI_EvalFunc_ACTCurrentActionGet_C(hero) : -1;
}
// Starts the member's timer (words 3, 19) on its first frame.
void StartTimer(AI_tdst_Instance *self) {
    // The started word is the guard: without it the time would be taken anew on each frame and no
    // delay would ever run out. The re-arm track sets it back to 0, so the next visit gets a fresh
    // timer.
    if (HTS::mi_Started(self)) return;
    HTS::mf_Timer19(self) = HintTrigger_Now();
    HTS::mi_Started(self) = 1;
}
// Means something only after the timer has been started. Before that the stored time is 0.0 from
// the re-arm track, and the result would measure from game time zero.
bool Since(AI_tdst_Instance *self, float seconds) { return HintTrigger_bElapsed(HTS::mf_Timer19(self), seconds); }

// The rows' own requests.
void Request463e(AI_tdst_Instance *self) {
    // Here the started word is a latch and not a timer: it records that entry 28 has been the
    // manager's last request. From then on entry 29 is asked for whenever action 42 is running and
    // 29 is available; in any other frame the request falls back to 28.
    if (HintTrigger_ManagerLastRequest() == 28) HTS::mi_Started(self) = 1;
    if (HTS::mi_Started(self) && Hint_Condition(fni_IsMainActorInAction42) && HintTrigger_bAvailable(29))
        HintTrigger_Request(self, 29, 1);
    else
        HintTrigger_Request(self, 28, 0);
}
void Request4657(AI_tdst_Instance *self) {
    // Entry 31 gates the whole choice, so entries 8 and 9 are not requested either once 31 is
    // unavailable. Camera hint 1 gives entry 8 with text pair 1, 2 gives entry 9 with pair 2, and
    // any other value gives 31 with pair 0.
    if (!HintTrigger_bAvailable(31)) return;
    switch (Hint_CameraHint()) {
    case 1: HintTrigger_Request(self, 8, 1); break;
    case 2: HintTrigger_Request(self, 9, 2); break;
    default: HintTrigger_Request(self, 31, 0); break;
    }
}
void Request465e(AI_tdst_Instance *self) {
    if (!Hint_Condition(fni_IsMainActorHealthFullOrNone)) HintTrigger_Request(self, 10, 0);
    // Action 379 lasts more than one frame in general, so the started word limits the decrement to
    // one per visit. Exit465e reads the same word later in the same run.
    if (HeroAction() == 379 && !HTS::mi_Started(self)) {
        if (int32_t *counter = Hint_Counter(10)) --*counter;
        HTS::mi_Started(self) = 1;
    }
}
void Request46c8(AI_tdst_Instance *self) { HintTrigger_Request(self, 50, 0); }
void Request47b6(AI_tdst_Instance *self) { HintTrigger_Request(self, 74, 0); }
void Request47d9(AI_tdst_Instance *self) {
    if (Engage() == 0) return;
    // A sight x of 0.4 asks for entry 58 with the second text pair; 0 or -0.4 asks for 57 with the
    // first.
    if (HeroSightX() > 0.0f)
        HintTrigger_Request(self, 58, 1);
    else
        HintTrigger_Request(self, 57, 0);
}
void Request05b2(AI_tdst_Instance *self) {
    const bool near = Hint_Condition(fni_IsListObjectNearMainActor) != 0;
    // Entry 1 goes first and needs the sword not drawn. Entry 47 is tried when any part of that
    // test fails, so it also serves a hero with the sword drawn, but both need a listed object
    // nearby.
    if (HintTrigger_bAvailable(1) && !Hint_Condition(fni_IsMainActorSwordDrawn) && near)
        HintTrigger_Request(self, 1, 0);
    else if (HintTrigger_bAvailable(47) && near)
        HintTrigger_Request(self, 47, 1);
}
void Request05b6(AI_tdst_Instance *self) {
    StartTimer(self);
    // The request is made only inside the window: nothing at 0.3 seconds, entry 70 at 3 seconds,
    // nothing at 9. The row's exit is None, so the track keeps running after the window and the
    // started word keeps the window from opening again.
    if (Since(self, 0.5f) && !Since(self, 8.0f)) HintTrigger_Request(self, 70, 0);
}
void Request05b8(AI_tdst_Instance *self) {
    StartTimer(self);
    // Two windows follow each other on one timer: at 5 seconds entry 65 is requested, at 12
    // seconds entry 66, and after 16 nothing, which is when Exit05b8 ends the track.
    if (!Since(self, 8.0f))
        HintTrigger_Request(self, 65, 0);
    else if (!Since(self, 16.0f))
        HintTrigger_Request(self, 66, 1);
}
void Request06f3(AI_tdst_Instance *self) {
    // The timer does not start until counter 27 is positive. If the counter drops back to 0 later,
    // requests pause but the time keeps running, so the window from 7 to 17 seconds is not
    // extended.
    if (Hint_CounterValue(27) <= 0) return;
    StartTimer(self);
    if (Since(self, 7.0f) && !Since(self, 17.0f)) HintTrigger_Request(self, 27, 0);
}

// The rows' own exits.
// After the template's exit: leaving in the frame of the action still ends the track.
void Exit465e(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    HintTrigger_TemplateExit(trigger);
    // The started word is set by Request465e earlier in the same run, so the track ends in the
    // very frame in which the counter was lowered.
    if (HTS::mi_Started(self)) HintTrigger_End();
}
void Exit46c8(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    // Once entry 50 was the last request, the trigger is disarmed before the switch. The re-arm
    // track then waits for another message 110, whereas an ordinary exit leaves the trigger armed
    // and ready for the next visit.
    if (HintTrigger_ManagerLastRequest() == 50) {
        HTS::mi_Armed(self) = 0;
        HintTrigger_Rearm();
        return;
    }
    HintTrigger_TemplateExit(trigger);
}
void Exit47b6(OBJ_tdst_GameObject *trigger, AI_tdst_Instance *self) {
    const bool dive = Hint_Condition(fni_IsMainActorInMode25State2501) != 0;
    // Whichever comes first, the dive or leaving the volume, fixes the outcome, because the
    // started word blocks a second choice. If both hold in the same frame the dive wins.
    if ((!HintTrigger_bInside(trigger) || dive) && !HTS::mi_Started(self)) {
        HTS::mf_Timer19(self) = HintTrigger_Now();
        HTS::mi_Started(self) = 1;
        (dive ? HTS::mi_Flag5(self) : HTS::mi_Flag7(self)) = 1;
    }
    // The exit comes 1.5 seconds after the event: a hero who leaves at 10.0 causes the re-arm at
    // about 11.5, even if he has come back by then. After a dive the track ends instead and does
    // not re-arm.
    if (HTS::mi_Flag7(self) && Since(self, 1.5f)) {
        HTS::mi_Flag7(self) = 0;
        HintTrigger_Rearm();
    } else if (HTS::mi_Flag5(self) && Since(self, 1.5f)) {
        HTS::mi_Flag5(self) = 0;
        HintTrigger_End();
    }
}
void Exit05b8(OBJ_tdst_GameObject *, AI_tdst_Instance *self) {
    // Needs no test of the started word, since Request05b8 starts the timer on its first run and
    // the engine calls the request before the exit.
    if (Since(self, 16.0f)) HintTrigger_End();
}
void Exit06f3(OBJ_tdst_GameObject *, AI_tdst_Instance *self) {
    // The started word must be tested here: while counter 27 is not positive no timer has been
    // started, and the stored 0.0 would make the 17 seconds appear long past.
    if (HTS::mi_Started(self) && Since(self, 17.0f)) HintTrigger_End();
}

using E = HintTrigger_tden_Exit;
constexpr E kTemplate = HintTrigger_Exit_Template, kStay = HintTrigger_Exit_StayWhile,
            kLeave = HintTrigger_Exit_LeaveUnless, kEndOut = HintTrigger_Exit_EndOutside,
            kEndWhen = HintTrigger_Exit_EndWhen, kOwn = HintTrigger_Exit_Own, kNone = HintTrigger_Exit_None;

// clang-format off
const HintTrigger_tdst_Plain kPlain[] = {
    {0x0b00463e, 28, nullptr, kTemplate, nullptr, -1, Request463e, nullptr},
    {0x0b004649, 30, nullptr, kStay, [] { return ActionState() != 0; }, -1, nullptr, nullptr},
    {0x0b004657, 31, nullptr, kTemplate, nullptr, -1, Request4657, nullptr},
    {0x0b004659, 32, [] { return !Hint_Condition(fni_IsMainActorSwordDrawn); }, kStay,
     [] { return Hint_Condition(fni_IsMainActorInMode9State1093) != 0; }, -1, nullptr, nullptr},
    {0x0b00465e, 10, nullptr, kOwn, nullptr, -1, Request465e, Exit465e},
    {0x0b004670, 36, [] { return Engage() == 0; }, kTemplate, nullptr, 0, nullptr, nullptr},
    {0x0b004675, 37, [] { return Engage() != 0 || Mode8(); }, kTemplate, nullptr, 0, nullptr, nullptr},
    {0x0b00467a, 38, [] { return Mode8(); }, kStay, [] { return Mode8(); }, 0, nullptr, nullptr},
    {0x0b00467d, 39, [] { return Engage() != 0; }, kTemplate, nullptr, 0, nullptr, nullptr},
    {0x0b004685, 40, [] { return Engage() != 0; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b00468c, 41, [] { return !Mode9State1091(); }, kTemplate, nullptr, 6, nullptr, nullptr},
    {0x0b00468f, 42, [] { return Mode9State1091(); }, kTemplate, nullptr, 6, nullptr, nullptr},
    {0x0b004690, 43, [] { return Mode9State1091(); }, kTemplate, nullptr, 6, nullptr, nullptr},
    {0x0b00469a, 44, nullptr, kStay, [] { return ActionState() == 2; }, -1, nullptr, nullptr},
    {0x0b00469b, 45, [] { return ActionState() != 0; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b00469c, 46, nullptr, kStay, [] { return ActionState() == 1; }, -1, nullptr, nullptr},
    {0x0b0046c8, 50, nullptr, kOwn, nullptr, -1, Request46c8, Exit46c8},
    {0x0b0046ca, 51, [] { return Mode8() || Engage() != 0; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b00478b, 52, [] { return Mode9State1091(); }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b004794, 53, nullptr, kStay, [] { return ActionState() == 1; }, -1, nullptr, nullptr},
    {0x0b004796, 54, [] { return Engage() == 0; }, kLeave, [] { return Engage() == 0; }, -1, nullptr, nullptr},
    {0x0b0047a8, 55, nullptr, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b0047b6, 74, nullptr, kOwn, nullptr, -1, Request47b6, Exit47b6},
    {0x0b0047ca, 60, [] { return Engage() != 0; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b0047cf, 59, nullptr, kStay, [] { return ActionState() != 0; }, -1, nullptr, nullptr},
    {0x0b0047d4, 56, [] { return Engage() == 0; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x0b0047d9, 57, nullptr, kTemplate, nullptr, -1, Request47d9, nullptr},
    {0x0b0047e1, 61, nullptr, kStay, [] { return ActionState() != 0; }, -1, nullptr, nullptr},
    {0x8a000368, 72, nullptr, kEndWhen, [] { return Hint_Condition(fni_IsMainActorInAction382Or383) != 0; }, -1,
     nullptr, nullptr},
    {0x8a0003b8, 87, [] { return Engage() != 0; }, kStay, [] { return Engage() != 0; }, -1, nullptr, nullptr},
    {0x8a0005b2, 1, nullptr, kTemplate, nullptr, -1, Request05b2, nullptr},
    {0x8a0003ba, 86, nullptr, kStay, [] { return Hint_Condition(fni_IsMainActorInState1501) != 0; }, -1, nullptr,
     nullptr},
    {0x8a0005b3, 88, [] { return Engage() == 0; }, kLeave, [] { return Engage() == 0; }, -1, nullptr, nullptr},
    {0x8a0005b4, 90, [] { return Hint_Condition(fni_IsMainActorInState1501) != 0; }, kLeave,
     [] { return Hint_Condition(fni_IsMainActorInState1501) != 0; }, -1, nullptr, nullptr},
    {0x8a0005b5, 89, [] { return Hint_Condition(fni_IsMainActorInMode9State1092) != 0; }, kLeave,
     [] { return Hint_Condition(fni_IsMainActorInMode9State1092) != 0; }, -1, nullptr, nullptr},
    {0x8a0005b6, 70, nullptr, kNone, nullptr, -1, Request05b6, nullptr},
    {0x8a0005b8, 65, nullptr, kOwn, nullptr, -1, Request05b8, Exit05b8},
    {0x8a0018b6, 57, [] { return Engage() != 0 && HeroSightX() <= 0.0f; }, kTemplate, nullptr, -1, nullptr, nullptr},
    {0x8a0006d4, 48, nullptr, kEndOut, nullptr, -1, nullptr, nullptr},
    {0x8a0006f3, 27, nullptr, kOwn, nullptr, -1, Request06f3, Exit06f3},
    {0x8a001875, 73, nullptr, kStay, [] { return ActionState() != 2; }, -1, nullptr, nullptr},
};
// clang-format on
static_assert(std::size(kPlain) == 41);

} // namespace hint_triggers

// A const array at namespace scope has internal linkage, so other files reach the table and its
// length through these two names.
const HintTrigger_tdst_Plain *const HintTrigger_gast_Plain = hint_triggers::kPlain;
const int32_t HintTrigger_gi_Plain = int32_t(std::size(hint_triggers::kPlain));

bool HintTrigger_bInside(OBJ_tdst_GameObject *trigger) {
    OBJ_tdst_GameObject *hero = Hint_Object(Hint_Object_Hero);
    // Without a hero this is false, so exits that test the volume treat him as outside and leave
    // the main track.
    return hero && AI_EvalFunc_COLBVTest_C(trigger, hero) != 0;
}

bool HintTrigger_bAvailable(int32_t entry) {
    // Starting from 0 makes the entry unavailable if the call leaves the value unwritten.
    int32_t out = 0;
    fni_IsSlotAvailable(Hint_Object(Hint_Object_Manager), &out, entry);
    return out != 0;
}

void HintTrigger_Request(AI_tdst_Instance *self, int32_t entry, int32_t pair) {
    // Each text pair takes two words, hence the doubled index: pair 0 starts at the first text
    // word, pair 2 at the fifth.
    fn_TryAcquireManagerSlot(Hint_Object(Hint_Object_Manager), entry, Hint_Text(&SlotsHintTrigger::mt_Text(self, 2 * pair)));
}

void HintTrigger_Rearm() {
    hint_triggers::g_rearm.Refresh();
    // This switches the object's track but does not return from the calling C++ function, which
    // still runs to its end. Callers that must do nothing more need their own return, as in
    // Exit46c8.
    AI_EvalFunc_AITrackCurChange_C(hint_triggers::g_rearm.Function(0));
}

void HintTrigger_End() { AI_EvalFunc_AITrackCurClear_C(); }

void HintTrigger_TemplateExit(OBJ_tdst_GameObject *trigger) {
    if (!HintTrigger_bInside(trigger)) HintTrigger_Rearm();
}

int32_t &HintTrigger_ManagerWord(uint32_t word) {
    AI_tdst_Instance *manager = Hint_Instance(Hint_Object_Manager);
    // Both a missing manager and one whose block does not fit the layout lead to the scratch word,
    // so callers can read and write without a check: they read 0 and their write has no effect on
    // any manager.
    if (!manager || !SlotsHintManager::Fits(manager)) {
        hint_triggers::g_managerScratch = 0;
        return hint_triggers::g_managerScratch;
    }
    return SlotsHintManager::i32(manager, word);
}

int32_t HintTrigger_ManagerLastRequest() {
    AI_tdst_Instance *manager = Hint_Instance(Hint_Object_Manager);
    return manager && SlotsHintManager::Fits(manager) ? SlotsHintManager::mi_LastRequested(manager) : Hint_C_None;
}

float HintTrigger_Now() { return AI_EvalFunc_TIMEGet_C(); }
bool HintTrigger_bElapsed(float since, float seconds) { return AI_EvalFunc_TIMEElapsed_C(since, seconds) != 0; }

int HintTrigger_MessageTrack() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsHintTrigger::Fits(self)) return AIModel_C_TrackDone;
    // The queue is emptied on each run, and messages with other ids are dropped. The loop ends
    // only because fetching a message also takes it off the queue. Several arming messages count
    // as one.
    while (AI_EvalFunc_MSGCount_C(trigger) > 0)
        if (AI_EvalFunc_MSGGetLast_C(trigger)->i_Id == HintTrigger_C_RearmMessage) SlotsHintTrigger::mi_Armed(self) = 1;
    return AIModel_C_TrackDone;
}

int HintTrigger_RearmTrack() {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsHintTrigger::Fits(self)) return AIModel_C_TrackDone;
    // The armed word is tested but not cleared here, so one message 110 serves repeated visits
    // until Exit46c8 or other code clears it. With the inside-only word at 0 the switch is made
    // wherever the hero is.
    if (!SlotsHintTrigger::mi_Armed(self)) return AIModel_C_TrackDone;
    if (SlotsHintTrigger::mi_InsideOnly(self) && !HintTrigger_bInside(trigger)) return AIModel_C_TrackDone;
    // Word 9 must name a script function other than this track: a trigger
    // without one stays here rather than running whatever the word names.
    hint_triggers::g_rearm.Refresh();
    const uint32_t word = SlotsHintTrigger::mo_MainTrack(self);
    AI_tdst_Function *main = word ? Mem_WordTo<AI_tdst_Function>(word) : nullptr;
    // A function counts as runnable if it has native code or script nodes; one with neither has
    // nothing to run.
    if (!main || main == hint_triggers::g_rearm.Function(0) || (!main->pfn_Native && !main->pst_Nodes)) {
        AIModel_Trace("HintTrigger: word 9 names no main track");
        return AIModel_C_TrackDone;
    }
    // The reset comes only after all tests have passed and just before the switch, so the main
    // track begins each visit with unset latches and no running timer.
    SlotsHintTrigger::mi_Started(self) = SlotsHintTrigger::mi_Flag5(self) = SlotsHintTrigger::mi_Flag7(self) = SlotsHintTrigger::mi_Flag8(self) = 0;
    SlotsHintTrigger::mf_Timer19(self) = 0.0f;
    AI_EvalFunc_AITrackCurChange_C(main);
    return AIModel_C_TrackDone;
}

// Runs one frame of a row and must be called with the trigger as the current object.
int HintTrigger_RunPlain(const HintTrigger_tdst_Plain &row) {
    OBJ_tdst_GameObject *trigger = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!SlotsHintTrigger::Fits(self)) return AIModel_C_TrackDone;
    // Clearing nothing for rows with -1 depends on Hint_Counter giving null for that index.
    if (int32_t *counter = Hint_Counter(row.i_ClearedCounter)) *counter = 0;
    // A row with its own request function is asked nothing else: its condition and entry number
    // are not read here.
    if (row.pfn_Request)
        row.pfn_Request(self);
    else if (!row.pfn_Condition || row.pfn_Condition())
        HintTrigger_Request(self, row.i_Entry, 0);
    // The rule and the row's own exit are called without a null test, so a row with StayWhile,
    // LeaveUnless or EndWhen must supply a rule, and one with Own must supply an exit function.
    switch (row.e_Exit) {
    case HintTrigger_Exit_Template: HintTrigger_TemplateExit(trigger); break;
    case HintTrigger_Exit_StayWhile:
        // While the rule holds the hero may walk out of the volume and the track still goes on,
        // together with its requests.
        if (!row.pfn_Rule()) HintTrigger_TemplateExit(trigger);
        break;
    case HintTrigger_Exit_LeaveUnless:
        // Entry 54, for example, leaves as soon as the engage state is no longer 0, even with the
        // hero still inside.
        if (!row.pfn_Rule() || !HintTrigger_bInside(trigger)) HintTrigger_Rearm();
        break;
    case HintTrigger_Exit_EndOutside:
        if (!HintTrigger_bInside(trigger)) HintTrigger_End();
        break;
    case HintTrigger_Exit_EndWhen:
        // The volume is tested first, so a hero who is outside while the rule holds causes a
        // re-arm and not an end.
        if (!HintTrigger_bInside(trigger))
            HintTrigger_Rearm();
        else if (row.pfn_Rule())
            HintTrigger_End();
        break;
    case HintTrigger_Exit_Own: row.pfn_Exit(trigger, self); break;
    case HintTrigger_Exit_None: break;
    }
    return AIModel_C_TrackDone;
}

namespace hint_triggers {

// Compiled tracks are plain functions without arguments, so each row needs a function of its own;
// the template parameter fixes its index at compile time.
template <size_t I> int PlainTrack() { return HintTrigger_RunPlain(kPlain[I]); }

// Builds the key table from the rows: 41 plain members plus the message and re-arm tracks make 43
// entries. A row added to kPlain is picked up here by itself, but the asserted count must be
// raised with it.
template <size_t... I> std::array<AI_tdst_CompiledRow, sizeof...(I) + 2> PlainRows(std::index_sequence<I...>) {
    return {{{HintTrigger_C_MessageTrackKey, HintTrigger_MessageTrack},
             {HintTrigger_C_RearmTrackKey, HintTrigger_RearmTrack},
             {kPlain[I].ul_Key, PlainTrack<I>}...}};
}

const auto kTriggerRows = PlainRows(std::make_index_sequence<std::size(kPlain)>());
// The list holds a pointer into kTriggerRows, so that array must live as long as the list; both
// have static storage.
AI_tdst_CompiledList g_triggerList{kTriggerRows.data(), int32_t(kTriggerRows.size()), nullptr,
                                   SlotsHintTrigger::Info().ul_Words};

} // namespace hint_triggers

void HintTriggers_RegisterTracks() { AI_RegisterCompiledList(&hint_triggers::g_triggerList); }
