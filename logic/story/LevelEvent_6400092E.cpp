/*
 * Runs a tutorial point whose lines are armed by events and spoken later. Setting event 0 or 1
 * leads through the event table to a handler that only raises a bit in the active word; the
 * per-frame functions wait for their condition, speak and drop that bit. Triggers act at once. Two
 * bits on the Global object keep narrator lines from repeating. Event, trigger and per-frame
 * functions open a Procedure scope before any slot is read through Self().
 */
#include "logic/story/LevelEvent_6400092E.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_6400092ELayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using S92E = SlotsLevelEvent_6400092E;
using L92E = LevelEvent_6400092ELayout;

// Each bit is set right after the narrator line it guards: 6 for trigger 0, 7 for the second line
// of event 1.
constexpr int32_t k92EFirstFlag = 6, k92ESecondFlag = 7;

OBJ_tdst_GameObject *Hero92E() { return AIModel_ResolveRef(S92E::mo_Hero(Self())); }
OBJ_tdst_GameObject *Camera92E() { return LevelEvent_Object(LevelEvent_Object_Camera); }
bool Hittable92E() {
    // Starts at 0, so a hero that does not resolve counts as not hittable and event 0's line keeps
    // waiting.
    int32_t on = 0;
    if (OBJ_tdst_GameObject *hero = Hero92E()) Vantor_fn_bIsHittable(hero, &on);
    return on != 0;
}
// The global flag, read on the Global object; an absent object reads as set.
bool GlobalFlag92E(int32_t n) {
    // With no Global object SetGlobalFlag92E could not record a line as said, so the default of 1
    // keeps the guarded lines silent.
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    int32_t on = 1;
    if (global) Global::fni_TestGlobalStateBit(global, &on, n);
    return on != 0;
}
void SetGlobalFlag92E(int32_t n) {
    if (OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global))
        Global::fn_SetGlobalStateBit(global, n, 1);
}

void LevelEvent_6400092E_fn_OnSetEvent00(OBJ_tdst_GameObject *object) { Script177_fn_SetFlagBit(object, 0, 1); }

// Stamps the start time along with the bit, because UpdateEvent01 measures its 8.5 s from
// mf_FirstSet.
void LevelEvent_6400092E_fn_OnSetEvent01(OBJ_tdst_GameObject *object) {
    Script177_fn_SetFlagBit(object, 1, 1);
    S92E::mf_FirstSet(Self()) = AI_EvalFunc_TIMEGet_C();
}

constexpr LevelEvent_tdst_Event k92EEvents[] = {{0, LevelEvent_6400092E_fn_OnSetEvent00, nullptr, nullptr},
                                                {1, LevelEvent_6400092E_fn_OnSetEvent01, nullptr, nullptr}};
// The hero's line waits while event 0 is reset.
constexpr LevelEvent_tdst_PerFrame k92EPerFrame[] = {{0, LevelEvent_6400092E_fn_UpdateEvent00, true},
                                                     {1, LevelEvent_6400092E_fn_UpdateEvent01, false}};
constexpr LevelEvent_tdst_SaveRow k92ESaveRows[] = {{0, L92E::mi_LatchWord, LevelEvent_Save_Int},
                                                    {1, L92E::mi_TriggerWord, LevelEvent_Save_Int},
                                                    {2, L92E::mi_ActiveWord, LevelEvent_Save_Int}};
// The state-number step goes with i_StateNumber = 4 below; the members here that have 0 there
// leave the step out.
constexpr LevelEvent_tdeStep k92ESteps[] = {LevelEvent_Step_Actors,   LevelEvent_Step_StateNumber,
                                            LevelEvent_Step_Watcher,  LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// Each flag word is paired with the function that writes it, and the pairing differs between
// members: Script177_fn_SetFlagBit writes the active word here but the set word in 6400094A.
const LevelEvent_tdst_Member LevelEvent_6400092E_Member = {
    .psz_Name = "LevelEvent_6400092E",
    .st_Layout = S92E::Info(),
    .ul_MessageKey = LevelEvent_6400092E_C_MessageKey,
    .ul_DispatchKey = LevelEvent_6400092E_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_6400092E_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_6400092E_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_6400092E_C_ActivateKey,
    .ul_SaveKey = LevelEvent_6400092E_C_SaveKey,
    .i_Base = 1200,
    .i_SetCount = 2,
    .i_TriggerCount = 2,
    .st_SetWord = {L92E::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {L92E::mi_LatchWord, Script186_fn_SetFlagBit},
    .st_TriggerWord = {L92E::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {L92E::mi_ActiveWord, Script177_fn_SetFlagBit},
    .pfn_LatchTest = fni_TestStateBitD,
    .i_HeroSlot = L92E::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_Map(L92E::mi_OwnerKey, k92ESaveRows),
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = k92EPerFrame,
    .i_PerFrame = int32_t(std::size(k92EPerFrame)),
    .pe_Steps = k92ESteps,
    .i_Steps = int32_t(std::size(k92ESteps)),
    .i_StateNumber = 4,
    .pfn_SetEvent = LevelEvent_6400092E_fn_SetEvent,
    .pfn_Trigger = LevelEvent_6400092E_fn_TriggerEvent,
    .pfn_Save = LevelEvent_6400092E_fn_SaveState,
    .pfn_Restore = LevelEvent_6400092E_fn_RestoreState,
};

void LevelEvent_6400092E_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S92E::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_6400092E_Member, object, n, on, k92EEvents, int32_t(std::size(k92EEvents)));
}

void LevelEvent_6400092E_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    S92E::Procedure scope(object);
    if (n == 0) {
        int32_t second = 0;
        LevelFlagsE_fn_bIsFlagSet(object, &second, 1);
        // Trigger 0 stays silent once trigger 1 is recorded or global flag 6 is set.
        if (second || GlobalFlag92E(k92EFirstFlag)) return;
        LevelEvent_Say(Camera92E(), 120101, 1, 0.6f);
        SetGlobalFlag92E(k92EFirstFlag);
    } else if (n == 1) {
        AI_tdst_Instance *state = AI_InstanceOf(LevelEvent_Object(LevelEvent_Object_GlobalState));
        if (state && SlotsGlobalState::Fits(state)) SlotsGlobalState::mi_CombatSwitch(state) = 1;
    }
}

// Returns with bit 0 still up until the hero can be hit, then speaks and clears it, so one arming
// gives one line.
void LevelEvent_6400092E_fn_UpdateEvent00(OBJ_tdst_GameObject *object) {
    S92E::Procedure scope(object);
    if (!Hittable92E()) return;
    LevelEvent_Say(Hero92E(), 120101, 0, 1.0f);
    Script177_fn_SetFlagBit(object, 0, 0);
}

// Set at 100 s, this does nothing until about 108.5 s, then tests two independent conditions once.
// The bit is dropped whether or not either line was said, so a missed condition is not retried.
void LevelEvent_6400092E_fn_UpdateEvent01(OBJ_tdst_GameObject *object) {
    S92E::Procedure scope(object);
    if (!AI_EvalFunc_TIMEElapsed_C(S92E::mf_FirstSet(Self()), 8.5f)) return;
    OBJ_tdst_GameObject *hero = Hero92E();
    AI_tdst_Instance *heroBlock = AI_InstanceOf(hero);
    if (heroBlock && SlotsVantor::Fits(heroBlock) &&
        SlotsVantor::i_BehaviourState(heroBlock) == LevelEvent_6400092E_C_HeroState)
        LevelEvent_Say(Camera92E(), 120102, 0, 0.1f);
    // Flag 7 is set only when the line is said; if the hero cannot be hit now, a later arming may
    // still say it.
    if (!GlobalFlag92E(k92ESecondFlag) && Hittable92E()) {
        LevelEvent_Say(Camera92E(), 120102, 1, 5.0f);
        SetGlobalFlag92E(k92ESecondFlag);
    }
    Script177_fn_SetFlagBit(object, 1, 0);
}

void LevelEvent_6400092E_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_6400092E_Member, object);
}

void LevelEvent_6400092E_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_6400092E_Member, object);
}
