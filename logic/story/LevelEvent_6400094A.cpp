/*
 * Speaks narration directly from messages, with no per-frame work. A set event goes through the
 * event table, where only event 1 has a handler, while a trigger is checked against its own bit in
 * the trigger word before it speaks. The member table hands these functions, the flag words and
 * the save rows to the shared level-event model.
 */
#include "logic/story/LevelEvent_6400094A.h"

#include <iterator>

#include "LevelEvent_6400094ALayout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"

namespace {

using S94A = SlotsLevelEvent_6400094A;
using L94A = LevelEvent_6400094ALayout;

OBJ_tdst_GameObject *Hero94A() { return AIModel_ResolveRef(S94A::mo_Hero(Self())); }
// Starts at 0, so the trigger counts as new unless the flag test reports its bit set.
bool Triggered94A(OBJ_tdst_GameObject *object, int32_t n) {
    int32_t on = 0;
    LevelFlagsC_fn_bIsFlagSet(object, &on, n);
    return on != 0;
}

void LevelEvent_6400094A_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 620201, 0, 3.0f);
}

// The handler stands in the first-set column; the empty columns are for every set and for reset.
constexpr LevelEvent_tdst_Event k94AEvents[] = {{1, LevelEvent_6400094A_fn_OnSetEvent01, nullptr, nullptr}};
// The latch word is saved so that event 1's first set still counts as past after a reload.
constexpr LevelEvent_tdst_SaveRow k94ASaveRows[] = {{0, L94A::mi_LatchWord, LevelEvent_Save_Int},
                                                    {1, L94A::mi_Traced, LevelEvent_Save_Int},
                                                    {2, L94A::mf_Timer, LevelEvent_Save_Timer}};
constexpr LevelEvent_tdeStep k94ASteps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// The active word of -1 with no setter goes with the null per-frame table: nothing here is armed
// for later.
const LevelEvent_tdst_Member LevelEvent_6400094A_Member = {
    .psz_Name = "LevelEvent_6400094A",
    .st_Layout = S94A::Info(),
    .ul_MessageKey = LevelEvent_6400094A_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_6400094A_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_6400094A_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_6400094A_C_ActivateKey,
    .ul_SaveKey = LevelEvent_6400094A_C_SaveKey,
    .i_Base = 6200,
    .i_SetCount = 5,
    .i_TriggerCount = 2,
    .st_SetWord = {L94A::mi_SetWord, Script177_fn_SetFlagBit},
    .st_LatchWord = {L94A::mi_LatchWord, Script186_fn_SetFlagBit},
    .st_TriggerWord = {L94A::mi_TriggerWord, fn_SetStateBit},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = fni_TestStateBitD,
    .i_HeroSlot = L94A::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_Map(L94A::mi_OwnerKey, k94ASaveRows),
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k94ASteps,
    .i_Steps = int32_t(std::size(k94ASteps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_6400094A_fn_SetEvent,
    .pfn_Trigger = LevelEvent_6400094A_fn_TriggerEvent,
    .pfn_Save = LevelEvent_6400094A_fn_SaveState,
    .pfn_Restore = LevelEvent_6400094A_fn_RestoreState,
    .b_AnyId = true,
    .b_NoReset = true,
};

void LevelEvent_6400094A_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S94A::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_6400094A_Member, object, n, on, k94AEvents, int32_t(std::size(k94AEvents)));
}

// The trigger word is set after this: clear means the first trigger of that number.
void LevelEvent_6400094A_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S94A::Procedure scope(object);
    // The first trigger 0 finds bit 0 clear and speaks; the next one finds it set and returns.
    // Numbers other than 0 and 1 pass both tests below without a line.
    if (Triggered94A(object, n)) return;
    if (n == 0) LevelEvent_Say(Hero94A(), 620102, 0, 1.0f);
    if (n == 1) LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 620101, 0, 0.0f);
}

void LevelEvent_6400094A_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_6400094A_Member, object);
}

void LevelEvent_6400094A_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_6400094A_Member, object);
}

// Reports itself done at once and touches no state.
int LevelEvent_6400094A_TraceTrack() { return AIModel_C_TrackDone; }
