/*
 * Guards a narration with a bit kept in the Global object, not in this model's own block. The
 * member table gives the shared level-event code its slots, keys and callbacks. A trigger arrives
 * through the dispatcher, whose handler tests the bit, speaks and then sets it. Save and restore
 * pass the same table back to the shared code, so the table's save rows decide what is stored.
 */
#include "logic/story/LevelEvent_8A0003F5.h"

#include <iterator>

#include "LevelEvent_8A0003F5Layout.h"
#include "ai/AIinterp.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"

namespace {

using S3F5 = SlotsLevelEvent_8A0003F5;
using L3F5 = LevelEvent_8A0003F5Layout;

// It has no set events: a set or reset never reaches this.
void SetEvent3F5(OBJ_tdst_GameObject *, int32_t, int32_t) {}

constexpr LevelEvent_tdst_SaveRow k3F5SaveRows[] = {{0, L3F5::mi_TriggerWord, LevelEvent_Save_Int}};
constexpr LevelEvent_tdeStep k3F5Steps[] = {LevelEvent_Step_StateNumber, LevelEvent_Step_Actors,
                                            LevelEvent_Step_Listener, LevelEvent_Step_Restore};

} // namespace

// LevelFlagsA_fn_SetFlag writes word 0 of the block whatever index stands beside it, so
// mi_TriggerWord must stay at slot 0 for the saved word to be the one the triggers set.
const LevelEvent_tdst_Member LevelEvent_8A0003F5_Member = {
    .psz_Name = "LevelEvent_8A0003F5",
    .st_Layout = S3F5::Info(),
    .ul_MessageKey = LevelEvent_8A0003F5_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_8A0003F5_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A0003F5_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A0003F5_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A0003F5_C_SaveKey,
    .i_Base = 200,
    .i_SetCount = 0,
    .i_TriggerCount = 1,
    .st_SetWord = {-1, nullptr},
    .st_LatchWord = {-1, nullptr},
    .st_TriggerWord = {L3F5::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = nullptr,
    .i_HeroSlot = L3F5::mo_Hero,
    .i_CompanionSlot = -1,
    .st_SaveMap = LevelEvent_Map(L3F5::mi_OwnerKey, k3F5SaveRows),
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k3F5Steps,
    .i_Steps = int32_t(std::size(k3F5Steps)),
    .i_StateNumber = 2,
    .pfn_SetEvent = SetEvent3F5,
    .pfn_Trigger = LevelEvent_8A0003F5_fn_DispatchTriggerEvent,
    .pfn_Save = LevelEvent_8A0003F5_fn_SaveState,
    .pfn_Restore = LevelEvent_8A0003F5_fn_LoadState,
};

void LevelEvent_8A0003F5_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    if (n == 0) LevelEvent_8A0003F5_fn_OnTriggerEvent00(object);
}

void LevelEvent_8A0003F5_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    S3F5::Procedure scope(object);
    OBJ_tdst_GameObject *global = LevelEvent_Object(LevelEvent_Object_Global);
    // Without the Global object the line could not be marked as told, so it is not spoken either.
    if (!global) return;
    int32_t told = 0;
    // The answer is the only memory of the line: the trigger bit in this block is not consulted,
    // so a repeated trigger stays silent just because of the Global bit.
    Global::fni_TestGlobalStateBit(global, &told, LevelEvent_8A0003F5_C_NarrationBit);
    if (told) return;
    LevelEvent_Say(LevelEvent_Object(LevelEvent_Object_Camera), 20101, 2, 1.5f);
    Global::fn_SetGlobalStateBit(global, LevelEvent_8A0003F5_C_NarrationBit, 1);
}

void LevelEvent_8A0003F5_fn_SaveState(OBJ_tdst_GameObject *object) {
    LevelEvent_SaveState(LevelEvent_8A0003F5_Member, object);
}

void LevelEvent_8A0003F5_fn_LoadState(OBJ_tdst_GameObject *object) {
    LevelEvent_RestoreState(LevelEvent_8A0003F5_Member, object);
}
