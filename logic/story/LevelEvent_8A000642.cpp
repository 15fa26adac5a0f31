/*
 * Splits a remark into arming and saying, so that it can wait for the hero. The first set of the
 * event raises the armed bit through the shared runner. The dispatch callback then checks the
 * armed bit, the event bit and the hero in turn, and lowers the armed bit after speaking. Until
 * all three agree, the remark stays pending.
 */
#include "logic/story/LevelEvent_8A000642.h"

#include <iterator>

#include "LevelEvent_8A000642Layout.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"

namespace {

using S8A000642 = SlotsLevelEvent_8A000642;
using L8A000642 = LevelEvent_8A000642Layout;

// Both are bit 0 but of different words: the armed bit is in word 1, the event bit in word 0. Each
// must be used with the setter and tester of its own word.
constexpr int32_t k642ArmedBit = 0, k642RemarkEvent = 0;

constexpr LevelEvent_tdst_Event k8A000642Events[] = {{0, LevelEvent_8A000642_fn_OnSetEvent00, nullptr, nullptr}};
constexpr LevelEvent_tdeStep k8A000642Steps[] = {LevelEvent_Step_StateNumber, LevelEvent_Step_Actors,
                                                 LevelEvent_Step_Watcher, LevelEvent_Step_Restore};

} // namespace

// The save map and callbacks belong to 8A0001AD, so the latch and armed slots must keep the
// positions that map expects.
const LevelEvent_tdst_Member LevelEvent_8A000642_Member = {
    .psz_Name = "LevelEvent_8A000642",
    .st_Layout = S8A000642::Info(),
    .ul_MessageKey = LevelEvent_8A000642_C_MessageKey,
    .ul_DispatchKey = LevelEvent_8A000642_C_DispatchKey,
    .ul_DeactivateKey = LevelEvent_8A000642_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000642_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000642_C_ActivateKey,
    .ul_SaveKey = 0,
    .i_Base = 1300,
    .i_SetCount = 1,
    .i_TriggerCount = 0,
    .st_SetWord = {L8A000642::mi_SetWord, LevelFlagsA_fn_SetFlag},
    .st_LatchWord = {L8A000642::mi_LatchWord, Script177_fn_SetFlagBit},
    .st_TriggerWord = {-1, nullptr},
    .st_ActiveWord = {L8A000642::mi_Armed, fn_SetStateBit},
    .pfn_LatchTest = fni_TestStateBitA,
    .i_HeroSlot = L8A000642::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_8A0001AD_SaveMap,
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k8A000642Steps,
    .i_Steps = int32_t(std::size(k8A000642Steps)),
    .i_StateNumber = 5,
    .pfn_SetEvent = LevelEvent_8A000642_fn_SetEvent,
    .pfn_Trigger = nullptr,
    .pfn_Save = LevelEvent_8A0001AD_fn_SaveState,
    .pfn_Restore = LevelEvent_8A0001AD_fn_RestoreState,
    .pfn_Dispatch = LevelEvent_8A000642_fn_DispatchEvents,
};

// Only arms. The hero may be busy at this moment, so the speaking is left to the dispatch.
void LevelEvent_8A000642_fn_OnSetEvent00(OBJ_tdst_GameObject *object) { fn_SetStateBit(object, k642ArmedBit, 1); }

void LevelEvent_8A000642_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    S8A000642::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_8A000642_Member, object, n, on, k8A000642Events,
                           int32_t(std::size(k8A000642Events)));
}

void LevelEvent_8A000642_fn_DispatchEvents(OBJ_tdst_GameObject *object) {
    S8A000642::Procedure scope(object);
    int32_t armed = 0, set = 0;
    LevelFlagsC_fn_bIsFlagSet(object, &armed, k642ArmedBit);
    LevelFlagsE_fn_bIsFlagSet(object, &set, k642RemarkEvent);
    // Resetting the event holds the remark back without disarming it; setting it again lets the
    // waiting remark through.
    if (!armed || !set) return;
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(S8A000642::mo_Hero(Self()));
    int32_t free = 0;
    if (hero) Vantor_fn_bIsHittable(hero, &free);
    // A missing hero leaves free at 0 and ends here too, with the armed bit untouched, so a later
    // dispatch tries again.
    if (!free) return;
    LevelEvent_Say(hero, LevelEvent_8A000642_C_Bank, 0, 0.1f);
    // Without this the line would be said again on each dispatch that finds the hero free.
    fn_SetStateBit(object, k642ArmedBit, 0);
}
