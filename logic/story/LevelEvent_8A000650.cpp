/*
 * Calls the companion back to the hero when trigger 0 fires. The member table describes the slots,
 * the activation steps and the callbacks to the shared level-event code, which reaches the handler
 * through TriggerEvent. The handler works on the companion slot of its own instance, which the
 * shared code keeps filled.
 */
#include "logic/story/LevelEvent_8A000650.h"

#include <iterator>

#include "LevelEvent_8A000650Layout.h"
#include "logic/companion/Talise.h"
#include "logic/shared/AIModel.h"

namespace {

using S8A000650 = SlotsLevelEvent_8A000650;
using L8A000650 = LevelEvent_8A000650Layout;

constexpr LevelEvent_tdeStep k8A000650Steps[] = {LevelEvent_Step_GlobalFlag, LevelEvent_Step_StateNumber,
                                                 LevelEvent_Step_Actors, LevelEvent_Step_Listener,
                                                 LevelEvent_Step_Restore};

} // namespace

// With no set events, the set and latch words are absent and pfn_SetEvent is null; the trigger
// word is the only flag word. LevelFlagsA_fn_SetFlag writes word 0, so mi_TriggerWord must stay at
// that slot.
const LevelEvent_tdst_Member LevelEvent_8A000650_Member = {
    .psz_Name = "LevelEvent_8A000650",
    .st_Layout = S8A000650::Info(),
    .ul_MessageKey = LevelEvent_8A000650_C_MessageKey,
    .ul_DispatchKey = 0,
    .ul_DeactivateKey = LevelEvent_8A000650_C_DeactivateKey,
    .ul_DefaultKey = LevelEvent_8A000650_C_DefaultKey,
    .ul_ActivateKey = LevelEvent_8A000650_C_ActivateKey,
    .ul_SaveKey = LevelEvent_8A000650_C_SaveKey,
    .i_Base = 1500,
    .i_SetCount = 0,
    .i_TriggerCount = 5,
    .st_SetWord = {-1, nullptr},
    .st_LatchWord = {-1, nullptr},
    .st_TriggerWord = {L8A000650::mi_TriggerWord, LevelFlagsA_fn_SetFlag},
    .st_ActiveWord = {-1, nullptr},
    .pfn_LatchTest = nullptr,
    .i_HeroSlot = L8A000650::mo_Hero,
    .i_CompanionSlot = L8A000650::mo_Companion,
    .st_SaveMap = LevelEvent_8A000650_SaveMap,
    .pi_Reserved = nullptr,
    .i_Reserved = 0,
    .pst_PerFrame = nullptr,
    .i_PerFrame = 0,
    .pe_Steps = k8A000650Steps,
    .i_Steps = int32_t(std::size(k8A000650Steps)),
    .i_StateNumber = 7,
    .pfn_SetEvent = nullptr,
    .pfn_Trigger = LevelEvent_8A000650_fn_TriggerEvent,
    .pfn_Save = LevelEvent_8A000650_fn_SaveState,
    .pfn_Restore = LevelEvent_8A000650_fn_RestoreState,
    .b_RefreshCompanion = true,
};

void LevelEvent_8A000650_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object) {
    S8A000650::Procedure scope(object);
    if (OBJ_tdst_GameObject *companion = AIModel_ResolveRef(S8A000650::mo_Companion(Self()))) {
        // The old orders are cleared first; clearing after the run order would take the new order
        // away with them. With an empty companion slot nothing is ordered.
        Talise_fn_ClearOrders(companion);
        Talise_fn_SetStateWord(companion, 1);
        Talise_fn_OrderRunToMainActor(companion);
    }
}

void LevelEvent_8A000650_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n) {
    // Triggers 1 to 4 need no branch, as they have no action beyond their bits.
    if (n == 0) LevelEvent_8A000650_fn_OnTriggerEvent00(object);
}
