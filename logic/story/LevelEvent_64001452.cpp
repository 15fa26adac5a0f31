/*
 * Moves the companion along a timed route and plays the dialogue that goes with it. Set messages
 * pass through SetEvent to the handlers in k1452Events; trigger 1 starts the route, and
 * DispatchEvents carries it on by comparing the clock with the stamped route time. The two parts
 * share mf_RouteTime, mi_RouteRunning and mi_SecondWalk. The helpers work on Self(), so a
 * Procedure scope on the event's object has to be open before they are called.
 */
#include "logic/story/LevelEvent_64001452.h"

#include <iterator>

#include "LevelEvent_64001452Layout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"

namespace {

using S1452 = SlotsLevelEvent_64001452;
using L1452 = LevelEvent_64001452Layout;

// Indices into ao_Places. They do not follow the order of the visits: the start is entry 1, and
// entry 0 is used by event 4 alone.
enum : int32_t { k1452Event4Place = 0, k1452StartPlace = 1, k1452FirstRoutePlace = 2, k1452SecondRoutePlace = 3 };

OBJ_tdst_GameObject *Companion1452() { return AIModel_ResolveRef(S1452::mo_Companion(Self())); }
OBJ_tdst_GameObject *Hero1452() { return AIModel_ResolveRef(S1452::mo_Hero(Self())); }
uint32_t Place1452(int32_t i) { return S1452::ao_Places(Self(), i); }
void Say1452(OBJ_tdst_GameObject *speaker, int32_t line, float delay) {
    LevelEvent_Say(speaker, LevelEvent_64001452_C_Bank, line, delay);
}
// Clears the orders before giving the new one, so that the walk replaces what she was told before.
// DispatchEvents relies on this when it sends her to two places in one call.
void WalkTo1452(int32_t place) {
    Talise_fn_ClearOrders(Companion1452());
    Talise_fn_OrderWalkTo(Companion1452(), Place1452(place));
}

void LevelEvent_64001452_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    WalkTo1452(k1452StartPlace);
    // Event 5 sets this word to 1 again.
    Talise_fn_SetStateWord(Companion1452(), 0);
    Say1452(Hero1452(), 0, 0.1f);
}

void LevelEvent_64001452_fn_OnSetEvent01(OBJ_tdst_GameObject *) { Say1452(Companion1452(), 1, 0.1f); }

// Runs on every set because trigger 0 may come after the first one. Until the request is made,
// each further set tries again.
void LevelEvent_64001452_fn_OnEverySetEvent02(OBJ_tdst_GameObject *) {
    AI_tdst_Instance *self = Self();
    if (!S1452::ai_Trigger(self, 0) || S1452::mi_Requested(self)) return;
    uint32_t target = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &target, LevelEvent_64001452_C_InteractionKey);
    // A key without a live object ends the attempt with mi_Requested still 0, so neither the line
    // nor the request is used up.
    if (!AIModel_ResolveRef(target)) return;
    Talise_fn_RequestInteraction(Companion1452(), target);
    Say1452(Companion1452(), 2, 0.1f);
    S1452::mi_Requested(self) = 1;
}

void LevelEvent_64001452_fn_OnSetEvent04(OBJ_tdst_GameObject *) { WalkTo1452(k1452Event4Place); }

void LevelEvent_64001452_fn_OnSetEvent05(OBJ_tdst_GameObject *) { Talise_fn_SetStateWord(Companion1452(), 1); }

// Event 2 stands in the every-set column, the others in the first-set column. Event 3 is counted
// in i_SetCount but has no row, so it has no handler.
constexpr LevelEvent_tdst_Event k1452Events[] = {
    {0, LevelEvent_64001452_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_64001452_fn_OnSetEvent01, nullptr, nullptr},
    {2, nullptr, LevelEvent_64001452_fn_OnEverySetEvent02, nullptr},
    {4, LevelEvent_64001452_fn_OnSetEvent04, nullptr, nullptr},
    {5, LevelEvent_64001452_fn_OnSetEvent05, nullptr, nullptr},
};
constexpr int32_t k1452Reserved[] = {52, 53, 54, 55, 56, 57};
constexpr LevelEvent_tdeStep k1452Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                             LevelEvent_Step_GlobalFlag};

} // namespace

// With b_Arrays the word fields name the first slot of an array with one entry per event, which is
// why they carry no bit setters. The save key, save map, save and restore functions are all left
// empty together, and k1452Steps accordingly has no restore step.
const LevelEvent_tdst_Member LevelEvent_64001452_Member = {
    .psz_Name = "LevelEvent_64001452",
    .st_Layout = S1452::Info(),
    .ul_MessageKey = LevelEvent_64001452_C_MessageKey,
    .ul_DispatchKey = LevelEvent_64001452_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_64001452_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_64001452_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_64001452_C_ActivateKey,
    .ul_SaveKey = 0,
    .i_Base = 2600,
    .i_SetCount = 6,
    .i_TriggerCount = 6,
    .st_SetWord = {L1452::ai_Set, nullptr},
    .st_LatchWord = {L1452::ai_Latch, nullptr},
    .st_TriggerWord = {L1452::ai_Trigger, nullptr},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = nullptr,
    .i_HeroSlot = L1452::mo_Hero,
    .i_CompanionSlot = L1452::mo_Companion,
    .st_SaveMap = {-1, nullptr, 0},
    .pi_Reserved = k1452Reserved,
    .i_Reserved = int32_t(std::size(k1452Reserved)),
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k1452Steps,
    .i_Steps = int32_t(std::size(k1452Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_64001452_fn_SetEvent,
    .pfn_Trigger = LevelEvent_64001452_fn_TriggerEvent,
    .pfn_Save = nullptr,
    .pfn_Restore = nullptr,
    .pfn_Dispatch = LevelEvent_64001452_fn_DispatchEvents,
    .b_Arrays = true,
};

void LevelEvent_64001452_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S1452::Procedure scope(object);
    // The stamp is taken before LevelEvent_RunSetEvent, while the latch still tells whether the
    // event is new. For event 2 that means testing slot 45 and writing slot 17. The number indexes
    // the arrays directly, so it must be a valid event number.
    if (!S1452::ai_Latch(Self(), n)) S1452::af_FirstTime(Self(), n) = AI_EvalFunc_TIMEGet_C();
    LevelEvent_RunSetEvent(LevelEvent_64001452_Member, object, n, on, k1452Events, int32_t(std::size(k1452Events)));
}

// Opens its own scope because TriggerEvent calls it without one. The stamp taken here is the zero
// point for both later walks.
void LevelEvent_64001452_fn_OnTriggerEvent01(OBJ_tdst_GameObject *object) {
    S1452::Procedure scope(object);
    WalkTo1452(k1452FirstRoutePlace);
    S1452::mf_RouteTime(Self()) = AI_EvalFunc_TIMEGet_C();
    Say1452(Companion1452(), 3, 3.0f);
    Say1452(Hero1452(), 4, 0.1f);
    Say1452(Companion1452(), 5, 0.1f);
    Say1452(Hero1452(), 6, 5.0f);
    Say1452(Companion1452(), 7, 0.1f);
    S1452::mi_RouteRunning(Self()) = 1;
}

void LevelEvent_64001452_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    if (n == 1) LevelEvent_64001452_fn_OnTriggerEvent01(object);
}

// The route of trigger 1: the second walk after 3 s, back to the start after 15 s.
void LevelEvent_64001452_fn_DispatchEvents(OBJ_tdst_GameObject *object) {
    S1452::Procedure scope(object);
    AI_tdst_Instance *self = Self();
    if (!S1452::mi_RouteRunning(self)) return;
    // The mi_SecondWalk mark keeps this walk from being ordered again on each call between 3 and
    // 15 s.
    if (AI_EvalFunc_TIMEElapsed_C(S1452::mf_RouteTime(self), 3.0f) && !S1452::mi_SecondWalk(self)) {
        WalkTo1452(k1452SecondRoutePlace);
        S1452::mi_SecondWalk(self) = 1;
    }
    // Counted from the trigger and not from the second walk, so it comes about 12 s after that
    // one. If a single call finds both times passed, both walks are ordered and the later one, to
    // the start, stands.
    if (AI_EvalFunc_TIMEElapsed_C(S1452::mf_RouteTime(self), 15.0f)) {
        WalkTo1452(k1452StartPlace);
        S1452::mi_RouteRunning(self) = 0;
    }
}
