/*
 * Directs the companion and the spoken lines of a scene through six set events, one acting trigger
 * and two timed waits. Events 0, 1, 4 and 5 act at once, while 2 and 3 raise their bit in the
 * active word and stamp a start time; the per-frame functions finish them and drop the bit. Both
 * waits share the one slot mf_WaitStart, so setting either event restarts the time for both.
 * Trigger 0 has no action of its own but changes how event 2's wait ends.
 */
#include "logic/story/LevelEvent_64000AFB.h"

#include <iterator>

#include "LevelEvent_64000AFBLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "logic/companion/Talise.h"
#include "logic/objects/IOListManager.h"
#include "logic/shared/AIModel.h"

namespace {

using SAFB = SlotsLevelEvent_64000AFB;
using LAFB = LevelEvent_64000AFBLayout;

// Indices into ao_Spots: events 0 and 4 and trigger 1 teleport to A, event 2 teleports to B and
// its wait ends with a walk to the third.
enum : int32_t { kAFBSpotA = 0, kAFBSpotB = 1, kAFBWalkSpot = 2 };
constexpr int32_t kAFBInteractionKey = 0;

OBJ_tdst_GameObject *CompanionAFB() { return AIModel_ResolveRef(SAFB::mo_Companion(Self())); }
// Needs a companion that has already been resolved; each caller tests for null first.
void TeleportAFB(OBJ_tdst_GameObject *companion, int32_t spot) {
    Talise_fn_ClearOrders(companion);
    Talise_fn_OrderTeleportTo(companion, SAFB::ao_Spots(Self(), spot));
}
void PutAwayAFB(OBJ_tdst_GameObject *companion) {
    Talise_fn_ShowGearEntries(companion, 0);
    Talise_fn_ShowWeaponEntry(companion, 1);
}

void LevelEvent_64000AFB_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *companion = CompanionAFB()) {
        TeleportAFB(companion, kAFBSpotA);
        Talise_fn_SetStateWord(companion, 0);
    }
}

// The gear change comes before the target lookup, so it happens even when no target is found. The
// interaction and the hero's three lines come only with a target that resolves.
void LevelEvent_64000AFB_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *companion = CompanionAFB();
    if (!companion) return;
    PutAwayAFB(companion);
    // Stays 0 when there is no registry, and that 0 then goes through the same resolve test as a
    // looked-up value.
    uint32_t target = 0;
    if (OBJ_tdst_GameObject *registry = LevelEvent_Object(LevelEvent_Object_Registry))
        IOListManager::fni_GetKeyedValue(registry, &target, kAFBInteractionKey);
    if (!AIModel_ResolveRef(target)) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_RequestInteraction(companion, target);
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(SAFB::mo_Hero(Self()));
    LevelEvent_Say(hero, 810201, 0, 0.1f);
    LevelEvent_Say(hero, 810201, 1, 3.0f);
    LevelEvent_Say(hero, 810201, 2, 1.0f);
}

// Without a companion this returns before arming, so no wait starts and its narrator line is not
// said.
void LevelEvent_64000AFB_fn_OnSetEvent02(OBJ_tdst_GameObject *object) {
    OBJ_tdst_GameObject *companion = CompanionAFB();
    if (!companion) return;
    TeleportAFB(companion, kAFBSpotB);
    PutAwayAFB(companion);
    Script177_fn_SetFlagBit(object, 2, 1);
    SAFB::mf_WaitStart(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_64000AFB_fn_OnSetEvent03(OBJ_tdst_GameObject *object) {
    // Arms without asking for the companion, since only the narrator speaks at the end. If event 2
    // was set at 10 s and this runs at 12 s, event 2's wait ends near 15.5 s instead of 13.5 s,
    // and this one near 17.5 s.
    Script177_fn_SetFlagBit(object, 3, 1);
    SAFB::mf_WaitStart(Self()) = AI_EvalFunc_TIMEGet_C();
}

void LevelEvent_64000AFB_fn_OnSetEvent04(OBJ_tdst_GameObject *) {
    if (OBJ_tdst_GameObject *companion = CompanionAFB()) TeleportAFB(companion, kAFBSpotA);
}

void LevelEvent_64000AFB_fn_OnSetEvent05(OBJ_tdst_GameObject *) { LevelEvent_Say(CompanionAFB(), 810202, 0, 0.1f); }

constexpr LevelEvent_tdst_Event kAFBEvents[] = {
    {0, LevelEvent_64000AFB_fn_OnSetEvent00, nullptr, nullptr}, {1, LevelEvent_64000AFB_fn_OnSetEvent01, nullptr, nullptr},
    {2, LevelEvent_64000AFB_fn_OnSetEvent02, nullptr, nullptr}, {3, LevelEvent_64000AFB_fn_OnSetEvent03, nullptr, nullptr},
    {4, LevelEvent_64000AFB_fn_OnSetEvent04, nullptr, nullptr}, {5, LevelEvent_64000AFB_fn_OnSetEvent05, nullptr, nullptr},
};
// The first number is the active-word bit each function clears when its wait is over.
constexpr LevelEvent_tdst_PerFrame kAFBPerFrame[] = {{2, LevelEvent_64000AFB_fn_UpdateEvent02, false},
                                                     {3, LevelEvent_64000AFB_fn_UpdateEvent03, false}};
// The wait's start is saved relative to now, as every member's timer is.
constexpr LevelEvent_tdst_SaveRow kAFBSaveRows[] = {
    {0, LAFB::mi_SetWord, LevelEvent_Save_Int},     {1, LAFB::mi_LatchWord, LevelEvent_Save_Int},
    {2, LAFB::mi_ActiveWord, LevelEvent_Save_Int},  {3, LAFB::mf_WaitStart, LevelEvent_Save_Timer},
    {4, LAFB::mi_TriggerWord, LevelEvent_Save_Int}};
constexpr int32_t kAFBReserved[] = {7, 8, 9, 10, 11};
constexpr LevelEvent_tdeStep kAFBSteps[] = {LevelEvent_Step_Actors, LevelEvent_Step_Watcher, LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag, LevelEvent_Step_Restore};

} // namespace

// The counts exceed the handlers: ten set events are declared but only 0 to 5 have rows, and of
// the five triggers only 1 acts in TriggerEvent.
const LevelEvent_tdst_Member LevelEvent_64000AFB_Member = {
    .psz_Name = "LevelEvent_64000AFB",
    .st_Layout = SAFB::Info(),
    .ul_MessageKey = LevelEvent_64000AFB_C_MessageKey,
    .ul_DispatchKey = LevelEvent_64000AFB_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_64000AFB_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_64000AFB_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_64000AFB_C_ActivateKey,
    .ul_SaveKey = 0,
    .i_Base = 0,
    .i_SetCount = 10,
    .i_TriggerCount = 5,
    .st_SetWord = {LAFB::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {LAFB::mi_LatchWord, LevelFlagsH_fn_SetFlag},
    .st_TriggerWord = {LAFB::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {LAFB::mi_ActiveWord, Script177_fn_SetFlagBit},
    .pfn_LatchTest = fno_TestStateBitB,
    .i_HeroSlot = LAFB::mo_Hero,
    .i_CompanionSlot = LAFB::mo_Companion,
    .st_SaveMap = LevelEvent_Map(LAFB::mi_OwnerKey, kAFBSaveRows),
    .pi_Reserved = kAFBReserved,
    .i_Reserved = int32_t(std::size(kAFBReserved)),
    .pst_PerFrame = kAFBPerFrame,
    .i_PerFrame = int32_t(std::size(kAFBPerFrame)),
    .pe_Steps = kAFBSteps,
    .i_Steps = int32_t(std::size(kAFBSteps)),
    .i_StateNumber = 0,
    .pfn_SetEvent = LevelEvent_64000AFB_fn_SetEvent,
    .pfn_Trigger = LevelEvent_64000AFB_fn_TriggerEvent,
    .pfn_Save = LevelEvent_64000AFB_fn_SaveState,
    .pfn_Restore = LevelEvent_64000AFB_fn_RestoreState,
    .b_RefreshCompanion = true,
};

void LevelEvent_64000AFB_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    SAFB::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_64000AFB_Member, object, n, on, kAFBEvents, int32_t(std::size(kAFBEvents)));
}

void LevelEvent_64000AFB_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    SAFB::Procedure scope(object);
    // Trigger 0 is ignored here too; its bit in the trigger word is what UpdateEvent02 reads.
    if (n != 1) return;
    if (OBJ_tdst_GameObject *companion = CompanionAFB()) TeleportAFB(companion, kAFBSpotA);
}

// 3.5 s after event 2: unless trigger 0 came, the narrator and her walk on.
void LevelEvent_64000AFB_fn_UpdateEvent02(OBJ_tdst_GameObject *object) {
    SAFB::Procedure scope(object);
    OBJ_tdst_GameObject *companion = CompanionAFB();
    // If the companion does not resolve, the bit stays up and the wait goes on, even past 3.5 s,
    // until she does.
    if (!companion || !AI_EvalFunc_TIMEElapsed_C(SAFB::mf_WaitStart(Self()), 3.5f)) return;
    int32_t stopped = 0;
    LevelFlagsE_fn_bIsFlagSet(object, &stopped, 0);
    if (!stopped) {
        LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 810102, 0, 2.3f);
        Talise_fn_ClearOrders(companion);
        Talise_fn_OrderWalkTo(companion, SAFB::ao_Spots(Self(), kAFBWalkSpot));
    }
    // Outside the test on purpose of ending the wait either way: after trigger 0 the bit drops
    // with nothing said and no walk ordered.
    Script177_fn_SetFlagBit(object, 2, 0);
}

// Keeps returning until 5.5 s have passed since the shared start time, then speaks once, because
// clearing bit 3 ends the wait.
void LevelEvent_64000AFB_fn_UpdateEvent03(OBJ_tdst_GameObject *object) {
    SAFB::Procedure scope(object);
    if (!AI_EvalFunc_TIMEElapsed_C(SAFB::mf_WaitStart(Self()), 5.5f)) return;
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 810101, 0, 0.1f);
    Script177_fn_SetFlagBit(object, 3, 0);
}

void LevelEvent_64000AFB_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_64000AFB_Member, object);
}

// The member table's save rows include the active word and the start time, so a wait that was
// running can go on after a restore.
void LevelEvent_64000AFB_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_64000AFB_Member, object);
}
