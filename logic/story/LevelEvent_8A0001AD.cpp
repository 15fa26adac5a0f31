/*
 * Speaks four narration lines through the camera object, at most once per game, and tells the hint
 * manager how the hero was moving when event 4 was reset. Set and reset calls enter through the
 * SetEvent function, which hands the table of handlers to LevelEvent_RunSetEvent. Events 0 to 2
 * speak at once, while event 3 raises a bit that the dispatch function polls until the hero can
 * talk. GlobalState bits 0 to 3 are the shared record of what was said, so they are tested before
 * a line and set after it.
 */
#include "logic/story/LevelEvent_8A0001AD.h"

#include <iterator>

#include "HintManagerLayout.h"
#include "LevelEvent_8A0001ADLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIdynamics.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using S1AD = SlotsLevelEvent_8A0001AD;
using L1AD = LevelEvent_8A0001ADLayout;

// Both are 3 but count in different words: the armed bit belongs to the armed word and is also the
// GlobalState bit of the fourth line, while the event number is looked up among the set events.
constexpr int32_t k1ADArmedBit = 3, k1ADArmedEvent = 3;

// A camera line said at most once per game: global bit n records it.
void SayOnce1AD(int32_t bit, int32_t bank, int32_t line, float delay) {
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    // Without the GlobalState object the line could not be recorded as said, so it is not spoken
    // either.
    if (!global) return;
    int32_t said = 0;
    Global::fni_TestGlobalStateBit(global, &said, bit);
    if (said) return;
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), bank, line, delay);
    Global::fn_SetGlobalStateBit(global, bit, 1);
}

// A row holds the event number, then the handlers for a set, for every set and for a reset. Event
// 4 fills the last column alone, so setting it runs no handler from here.
constexpr LevelEvent_tdst_Event k1ADEvents[] = {
    {0, LevelEvent_8A0001AD_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_8A0001AD_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_8A0001AD_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_8A0001AD_fn_OnSetEvent03, nullptr, nullptr},
    {4, nullptr, nullptr, LevelEvent_8A0001AD_fn_OnResetEvent04},
};
constexpr LevelEvent_tdeStep k1ADSteps[] = {LevelEvent_Step_StateNumber, LevelEvent_Step_Actors,
                                            LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_Restore};

} // namespace

// There are no triggers, hence the -1 slot and the null setter and handler. The active word is the
// armed word, and its setter is the one event 3 uses to raise bit 3. No per-frame rows exist; the
// polling is done by pfn_Dispatch.
const LevelEvent_tdst_Member LevelEvent_8A0001AD_Member = {
    .psz_Name = "LevelEvent_8A0001AD",
    .st_Layout = S1AD::Info(),
    .ul_MessageKey = LevelEvent_8A0001AD_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A0001AD_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A0001AD_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A0001AD_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A0001AD_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A0001AD_C_SaveKey,
    .i_Base = 0,
    .i_SetCount = 5,
    .i_TriggerCount = 0,
    .st_SetWord = {L1AD::mi_SetWord, LevelFlagsA_fn_SetFlag},
    .st_LatchWord = {L1AD::mi_LatchWord, Script177_fn_SetFlagBit},
    .st_TriggerWord = {-1, nullptr},
    .st_ActiveWord = {L1AD::mi_Armed, fn_SetStateBit},
    .pfn_LatchTest = fni_TestStateBitA,
    .i_HeroSlot = L1AD::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_8A0001AD_SaveMap,
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k1ADSteps,
    .i_Steps = int32_t(std::size(k1ADSteps)),
    .i_StateNumber = 1,
    .pfn_SetEvent = LevelEvent_8A0001AD_fn_SetEvent,
    .pfn_Trigger = nullptr,
    .pfn_Save = LevelEvent_8A0001AD_fn_SaveState,
    .pfn_Restore = LevelEvent_8A0001AD_fn_RestoreState,
    .pfn_Dispatch = LevelEvent_8A0001AD_fn_DispatchEvents,
};

void LevelEvent_8A0001AD_fn_OnSetEvent00(OBJ_tdst_GameObject *) { SayOnce1AD(0, 10202, 0, 8.0f); }
void LevelEvent_8A0001AD_fn_OnSetEvent01(OBJ_tdst_GameObject *) { SayOnce1AD(1, 10202, 1, 0.1f); }
void LevelEvent_8A0001AD_fn_OnSetEvent02(OBJ_tdst_GameObject *) { SayOnce1AD(2, 10301, 0, 0.1f); }
// Nothing is spoken here, because the hero may be busy at this moment; the raised bit leaves the
// line to the dispatch function.
void LevelEvent_8A0001AD_fn_OnSetEvent03(OBJ_tdst_GameObject *object) { fn_SetStateBit(object, k1ADArmedBit, 1); }

// Every reset, set before or not: 1 when the hero moved forwards along y.
void LevelEvent_8A0001AD_fn_OnResetEvent04(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *hints = LevelEvent_Object(LevelEvent_Object_HintManager);
    AI_tdst_Instance *block = hints ? AI_InstanceOf(hints) : nullptr;
    // The layout is checked before the write below, since a block of another layout would have a
    // different word in that slot.
    if (!block || !SlotsHintManager::Fits(block)) return;
    // The zero start matters: with no hero to ask, y stays 0 and the flag becomes 1, the same as
    // for a hero standing still. A y of -0.5 gives 0.
    MATH_tdst_Vector speed{};
    if (OBJ_tdst_GameObject *hero = AIModel_ResolveRef(S1AD::mo_Hero(Self()))) AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
    SlotsHintManager::mi_LevelScriptFlag(block) = speed.y >= 0.0f ? 1 : 0;
}

void LevelEvent_8A0001AD_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    // The handlers read slots through Self() without opening a scope of their own, so this one has
    // to stay open while the table runs.
    S1AD::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A0001AD_Member, object, n, on, k1ADEvents, int32_t(std::size(k1ADEvents)));
}

// The armed line, while event 3 stays set, once the hero is free to talk.
void LevelEvent_8A0001AD_fn_DispatchEvents(OBJ_tdst_GameObject *object) {
    S1AD::Procedure scope(object);
    int32_t armed = 0, set = 0;
    LevelFlagsC_fn_bIsFlagSet(object, &armed, k1ADArmedBit);
    LevelFlagsE_fn_bIsFlagSet(object, &set, k1ADArmedEvent);
    if (!armed || !set) return;
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(S1AD::mo_Hero(Self()));
    // Leaving here keeps the armed bit up, so a later dispatch tries again.
    if (!global || !hero) return;
    int32_t said = 0, free = 0;
    Global::fni_TestGlobalStateBit(global, &said, k1ADArmedBit);
    // The hero counts as free to talk while he can be hit.
    Vantor_fn_bIsHittable(hero, &free);
    if (said || !free) return;
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 10301, 1, 2.0f);
    Global::fn_SetGlobalStateBit(global, k1ADArmedBit, 1);
    // Lowering the armed bit ends the polling for this object; the GlobalState bit set just before
    // keeps the other objects of the model silent.
    fn_SetStateBit(object, k1ADArmedBit, 0);
}
