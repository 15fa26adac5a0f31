// The companion model's rows in the compiled-function table.
#include <iterator>

#include "ai/AIcompiled.h"
#include "TaliseLayout.h"
#include "logic/companion/Talise.h"

// Each row ties a function key to the C++ function behind it. Talise_C_OrientDriverKey, for
// example, is the key StartOrientBehaviour resolves to put the driver on track 1. A new track
// needs its row here under the same key that its callers resolve.
const AI_tdst_CompiledRow Talise_gast_Rows[] = {
    {Talise_C_ApproachTrackKey, Talise_ApproachTrack},
    {Talise_C_ShortWorkTrackKey, Talise_ShortWorkTrack},
    {Talise_C_MessageTrackKey, Talise_MessageTrack},
    {Talise_C_OrientDriverKey, Talise_OrientDriverTrack},
    {Talise_C_WorkWaitTrackKey, Talise_WorkWaitTrack},
    {Talise_C_ClimbTrackKey, Talise_ClimbTrack},
    {Talise_C_DefeatTrackKey, Talise_DefeatTrack},
    {Talise_C_HeadLookKey, Talise_HeadLookTrack},
    {Talise_C_InitKey, Talise_InitTrack},
    {Talise_C_DeactivationKey, Talise_DeactivationTrack},
    {Talise_C_ActivationKey, Talise_ActivationTrack},
    {Talise_C_MovementKey, Talise_MovementTrack},
    {Talise_C_SupervisionKey, Talise_SupervisionTrack},
    {Talise_C_ArrivalTrackKey, Talise_ArrivalTrack},
    {Talise_C_FallTrackKey, Talise_FallTrack},
    {Talise_C_LandingTrackKey, Talise_LandingTrack},
    {Talise_C_CombatTrackKey, Talise_CombatTrack},
    {Talise_C_SlideStartTrackKey, Talise_SlideStartTrack},
    {Talise_C_SlideTrackKey, Talise_SlideTrack},
    {Talise_C_PointSpecialKey, Talise_PointSpecialTrack},
    {Talise_C_RemarkTriggerKey, Talise_RemarkTriggerTrack},
    {Talise_C_OrientBehaviourKey, Talise_OrientBehaviourTrack},
    {Talise_C_DetachHeldKey, Talise_DetachHeldTrack},
    {Talise_C_AttachHeldKey, Talise_AttachHeldTrack},
};
// Taken from the array itself, so an added row is counted without a second edit.
const int32_t Talise_gi_RowCount = int32_t(std::size(Talise_gast_Rows));

namespace {

// The word count comes from the slot layout, so it follows changes there.
AI_tdst_CompiledList g_list{Talise_gast_Rows, Talise_gi_RowCount, nullptr, SlotsTalise::Info().ul_Words};

} // namespace

// The list has static storage, so its address stays valid after this call returns.
void Talise_RegisterTracks() { AI_RegisterCompiledList(&g_list); }
