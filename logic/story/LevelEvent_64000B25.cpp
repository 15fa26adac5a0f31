/*
 * Plays hero and narrator lines for a prompt with two events and two triggers, and describes the
 * prompt to the shared level-event model. Set messages enter through SetEvent, which hands
 * kB25Events to LevelEvent_RunSetEvent, while triggers go straight to one of two handlers. Which
 * line is said depends on GlobalState's choice word, read when the message arrives, and on one
 * global flag. The helpers take no object and read Self(), so the entry points that lead to them
 * open a Procedure scope first.
 */
#include "logic/story/LevelEvent_64000B25.h"

#include <iterator>

#include "GlobalStateLayout.h"
#include "LevelEvent_64000B25Layout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using SB25 = SlotsLevelEvent_64000B25;
using LB25 = LevelEvent_64000B25Layout;

OBJ_tdst_GameObject *HeroB25() { return AIModel_ResolveRef(SB25::mo_Hero(Self())); }
// GlobalState word 59, -1 without the object.
int32_t PromptChoiceB25() {
    OBJ_tdst_GameObject *state = LevelEvent_Object(LevelEvent_Object_GlobalState);
    AI_tdst_Instance *block = state ? AI_InstanceOf(state) : nullptr;
    // The block must fit the layout before its slot is read. The -1 equals neither choice tested
    // below, so without a usable GlobalState event 1 and trigger 1 stay silent.
    return block && SlotsGlobalState::Fits(block) ? SlotsGlobalState::mi_PromptChoice(block) : -1;
}

void LevelEvent_64000B25_fn_OnSetEvent00(OBJ_tdst_GameObject *) {
    LevelEvent_Say(HeroB25(), 140102, 0, 0.1f);
    LevelEvent_Say(HeroB25(), 140102, 1, 2.0f);
}

void LevelEvent_64000B25_fn_OnSetEvent01(OBJ_tdst_GameObject *) {
    if (PromptChoiceB25() == 0) LevelEvent_Say(HeroB25(), 450101, 0, 0.1f);
}

// Without the Global object nothing is said, as the line could not be marked as played. The mark
// is a global flag and not a bit of this event's own words, so it holds whatever those words
// contain.
void LevelEvent_64000B25_fn_OnTriggerEvent00(OBJ_tdst_GameObject *) {
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    if (!global) return;
    int32_t on = 0;
    Global::fni_TestGlobalStateBit(global, &on, LevelEvent_64000B25_C_NarratorFlag);
    if (on) return;
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 140101, 0, 0.1f);
    Global::fn_SetGlobalStateBit(global, LevelEvent_64000B25_C_NarratorFlag, 1);
}

void LevelEvent_64000B25_fn_OnTriggerEvent01(OBJ_tdst_GameObject *) {
    const int32_t choice = PromptChoiceB25();
    if (choice == 0 || choice == 1) LevelEvent_Say(HeroB25(), 450101, 1 + choice, 0.1f);
}

// The handler columns are first set, every set and reset. Both events fill only the first.
constexpr LevelEvent_tdst_Event kB25Events[] = {{0, LevelEvent_64000B25_fn_OnSetEvent00, nullptr, nullptr},
                                                {1, LevelEvent_64000B25_fn_OnSetEvent01, nullptr, nullptr}};
// The set word has no row, so only the latches and the triggers go through the save map.
constexpr LevelEvent_tdst_SaveRow kB25SaveRows[] = {{0, LB25::mi_LatchWord, LevelEvent_Save_Int},
                                                    {1, LB25::mi_TriggerWord, LevelEvent_Save_Int}};
constexpr LevelEvent_tdeStep kB25Steps[] = {LevelEvent_Step_StateNumber, LevelEvent_Step_Actors,
                                            LevelEvent_Step_Watcher,     LevelEvent_Step_Listener,
                                            LevelEvent_Step_GlobalFlag,  LevelEvent_Step_Restore};

} // namespace

// Each word is paired with the function that writes its bits, and the latch test must read the
// word that the latch setter writes. Change one only together with the other.
const LevelEvent_tdst_Member LevelEvent_64000B25_Member = {
    .psz_Name = "LevelEvent_64000B25",
    .st_Layout = SB25::Info(),
    .ul_MessageKey = LevelEvent_64000B25_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_64000B25_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_64000B25_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_64000B25_C_ActivateKey,
    .ul_SaveKey = LevelEvent_64000B25_C_SaveKey,
    .i_Base = 1400,
    .i_SetCount = 2,
    .i_TriggerCount = 2,
    .st_SetWord = {LB25::mi_SetWord, fn_SetStateBit},
    .st_LatchWord = {LB25::mi_LatchWord, Script177_fn_SetFlagBit},
    .st_TriggerWord = {LB25::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = fni_TestStateBitA,
    .i_HeroSlot = LB25::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_Map(LB25::mi_OwnerKey, kB25SaveRows),
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = kB25Steps,
    .i_Steps = int32_t(std::size(kB25Steps)),
    .i_StateNumber = 6,
    .pfn_SetEvent = LevelEvent_64000B25_fn_SetEvent,
    .pfn_Trigger = LevelEvent_64000B25_fn_TriggerEvent,
    .pfn_Save = LevelEvent_64000B25_fn_SaveState,
    .pfn_Restore = LevelEvent_64000B25_fn_RestoreState,
};

void LevelEvent_64000B25_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on) {
    SB25::Procedure scope(object);
    LevelEvent_RunSetEvent(LevelEvent_64000B25_Member, object, n, on, kB25Events, int32_t(std::size(kB25Events)));
}

// An n other than 0 or 1 runs nothing.
void LevelEvent_64000B25_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    SB25::Procedure scope(object);
    if (n == 0) LevelEvent_64000B25_fn_OnTriggerEvent00(object);
    if (n == 1) LevelEvent_64000B25_fn_OnTriggerEvent01(object);
}

void LevelEvent_64000B25_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_64000B25_Member, object);
}

void LevelEvent_64000B25_fn_RestoreState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_64000B25_Member, object);
}
