/*
 * Speaks the introduction lines, choosing them by a counter that lives in the GlobalState object.
 * A set event enters through SetEvent, which opens the instance scope and lets the shared runner
 * pick a handler from the event table. Event 0 advances the counter; events 1 to 4 only read it,
 * so they can speak only between its first and second count.
 */
#include "logic/story/LevelEvent_8A000480.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_8A000480Layout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"

namespace {

using S480 = SlotsLevelEvent_8A000480;
using L480 = LevelEvent_8A000480Layout;

// Reads the slot through Self(), so it needs the scope that SetEvent opens; the handlers open none
// themselves.
OBJ_tdst_GameObject *Speaker480() { return AIModel_ResolveRef(S480::mo_Speaker(Self())); }

// GlobalState word 59; null without the object.
int32_t *IntroCounter480() {
    // The block must also fit the GlobalState layout before a reference into it is handed out;
    // callers take null as a reason to do nothing.
    AI_tdst_Instance *state = AI_InstanceOf(LevelEvent_Object(LevelEvent_Object_GlobalState));
    return state && SlotsGlobalState::Fits(state) ? &SlotsGlobalState::mi_IntroCounter(state) : nullptr;
}

// The line, said only while the introduction counter is 0.
void SayAfterIntro480(int32_t line, float delay) {
    const int32_t *counter = IntroCounter480();
    if (counter && *counter == 0) LevelEvent_Say(Speaker480(), LevelEvent_8A000480_C_Bank, line, delay);
}

// Events 5 and 6 have no row although the member counts seven, so they have no handler here.
constexpr LevelEvent_tdst_Event k480Events[] = {
    {0, LevelEvent_8A000480_fn_OnSetEvent00, nullptr, nullptr},
    {1, LevelEvent_8A000480_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_8A000480_fn_OnSetEvent02, nullptr, nullptr},
    {3, LevelEvent_8A000480_fn_OnSetEvent03, nullptr, nullptr},
    {4, LevelEvent_8A000480_fn_OnSetEvent04, nullptr, nullptr},
};
constexpr LevelEvent_tdeStep k480Steps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher};

} // namespace

// The set and latch words carry no bit setters because b_Arrays marks them as integer arrays. The
// speaker's slot doubles as the hero slot, so the actors step has a place to put the hero. With no
// save map or callbacks, the step list has no restore step.
const LevelEvent_tdst_Member LevelEvent_8A000480_Member = {
    .psz_Name = "LevelEvent_8A000480",
    .st_Layout = S480::Info(),
    .ul_MessageKey = LevelEvent_8A000480_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_8A000480_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000480_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000480_C_ActivateKey,
    .ul_SaveKey = 0,
    .i_Base = 4000,
    .i_SetCount = 7,
    .i_TriggerCount = 0,
    .st_SetWord = {L480::ai_Set, nullptr},
    .st_LatchWord = {L480::ai_Latch, nullptr},
    .st_TriggerWord = {-1, nullptr},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = nullptr,
    .i_HeroSlot = L480::mo_Speaker,
    .i_CompanionSlot = -1,
    .st_SaveMap = {-1, nullptr, 0},
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k480Steps,
    .i_Steps = int32_t(std::size(k480Steps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_8A000480_fn_SetEvent,
    .pfn_Trigger = nullptr,
    .pfn_Save = nullptr,
    .pfn_Restore = nullptr,
    .b_Arrays = true,
};

void LevelEvent_8A000480_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S480::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000480_Member, object, n, on, k480Events, int32_t(std::size(k480Events)));
}

void LevelEvent_8A000480_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    int32_t *counter = IntroCounter480();
    if (!counter) return;
    const int32_t was = (*counter)++;
    if (was == -1) LevelEvent_Say(Speaker480(), LevelEvent_8A000480_C_Bank, 0, 0.7f);
    if (was == 0) LevelEvent_Say(Speaker480(), LevelEvent_8A000480_C_Bank, 6, 3.0f);
}

void LevelEvent_8A000480_fn_OnSetEvent01(OBJ_tdst_GameObject *) { SayAfterIntro480(1, 0.1f); }
void LevelEvent_8A000480_fn_OnSetEvent02(OBJ_tdst_GameObject *) { SayAfterIntro480(8, 0.1f); }
void LevelEvent_8A000480_fn_OnSetEvent03(OBJ_tdst_GameObject *) { SayAfterIntro480(2, 0.1f); }
void LevelEvent_8A000480_fn_OnSetEvent04(OBJ_tdst_GameObject *) { SayAfterIntro480(3, 1.0f); }
