/*
 * Runs a pad-driven preview that puts the companion at one of several spots and plays what belongs
 * there. The start track stores the hero and companion references and places the companion; the
 * frame track relies on them, hides other objects, moves the main actor onto the companion and
 * reads the buttons. The chosen spot lives in the instance's variables, so it carries over from
 * one frame to the next.
 */
#include "logic/story/CompanionSpotPreview.h"

#include <array>
#include <iterator>

#include "CompanionSpotPreviewLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/companion/Talise.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using SPreview = SlotsCompanionSpotPreview;

constexpr int32_t kPreviewPad = 0, kPreviewMessage = 2;
constexpr int32_t kFirstInteractionSpot = 3, kInteractionSpots = 4;
// The order must match the keys below, and the hidden entries must stay adjacent because the frame
// track loops from the first to the last.
enum { kPreviewHero, kHiddenA, kHiddenB, kHiddenC, kHiddenD, kPreviewKeys };
RefCache<kPreviewKeys> g_previewRefs(std::array<AIModel_tdst_Key, kPreviewKeys>{{{'(', AIModel_C_Key_Hero},
                                                                                {'(', 0x130033fd},
                                                                                {'(', 0x057cc800},
                                                                                {'(', 0x3f000e2f},
                                                                                {'(', 0x2e010f40}}});

OBJ_tdst_GameObject *PreviewCompanion() { return AIModel_ResolveRef(SPreview::mo_Companion(Self())); }

void PlaceAtSpot(int32_t spot) {
    OBJ_tdst_GameObject *companion = PreviewCompanion();
    if (!companion) return;
    Talise_fn_ClearOrders(companion);
    Talise_fn_ResetMoveState(companion);
    // Old orders and movement state are cleared first, so the teleport is given to a companion
    // with nothing pending. Index 0 of the spot table picks the place to start from; index 1, used
    // when playing, the place to walk to.
    Talise_fn_OrderTeleportTo(companion, SPreview::ao_Spots(Self(), 0, spot));
    const MATH_tdst_Vector sight{1.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightSet_C(companion, &sight);
}

void PlaySpot(int32_t spot) {
    PlaceAtSpot(spot);
    // Spots 3 to 6 map to interactions 0 to 3. Spot 5 requests interaction 2, while spot 2 gives
    // -1 and spot 7 gives 4, so both walk instead.
    const int32_t interaction = spot - kFirstInteractionSpot;
    if (interaction >= 0 && interaction < kInteractionSpots)
        Talise_fn_RequestInteraction(PreviewCompanion(), SPreview::ao_Interactions(Self(), interaction));
    else
        Talise_fn_OrderWalkTo(PreviewCompanion(), SPreview::ao_Spots(Self(), 1, spot));
}

// The current spot, held to 0-8 (the data could hold anything).
int32_t CurrentSpot() {
    int32_t &spot = SPreview::mi_Spot(Self());
    // An outside value goes back to 0, not to the nearest end, and the correction is written into
    // the variable block through the reference.
    if (spot < 0 || spot >= CompanionSpotPreview_C_Spots) spot = 0;
    return spot;
}

bool Pressed(int32_t button) { return AI_EvalFunc_INOButtonPressed_C(kPreviewPad, button) != 0; }

} // namespace

int CompanionSpotPreview_StartTrack() {
    AI_tdst_Instance *self = Self();
    if (!SPreview::Fits(self)) return AIModel_C_TrackDone;
    SPreview::mo_Hero(self) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(0));
    SPreview::mo_Companion(self) = AIModel_Ref(AI_EvalFunc_AIGlobalGet_C(1));
    // The companion reference must be stored before this, since the placing reads it back from the
    // block.
    PlaceAtSpot(CurrentSpot());
    return AIModel_C_TrackDone;
}

int CompanionSpotPreview_FrameTrack() {
    AI_tdst_Instance *self = Self();
    // The fit is tested first, so the enable word is read only from a block that holds it.
    if (!SPreview::Fits(self) || !SPreview::mi_Enable(self)) return AIModel_C_TrackDone;
    g_previewRefs.Refresh();
    OBJ_tdst_GameObject *me = AI_gpst_CurrentGameObject;
    OBJ_tdst_GameObject *hero = AIModel_ResolveRef(SPreview::mo_Hero(self));
    if (hero) AI_EvalFunc_OBJHiddenSet_C(hero, 1);
    for (int key = kHiddenA; key <= kHiddenD; ++key)
        if (OBJ_tdst_GameObject *object = g_previewRefs.Object(key)) AI_EvalFunc_OBJHiddenSet_C(object, 1);
    // The main actor takes the companion's position and sight before the buttons are read, so a
    // teleport ordered below cannot show in this run's placement.
    if (OBJ_tdst_GameObject *companion = PreviewCompanion())
        if (OBJ_tdst_GameObject *mainActor = g_previewRefs.Object(kPreviewHero)) {
            MATH_tdst_Vector position{}, sight{};
            AI_EvalFunc_OBJPosGet_C(companion, &position);
            AI_EvalFunc_OBJSightGet_C(companion, &sight);
            Vantor_fn_ApplyPlacement(mainActor, &position, &sight);
        }
    const MATH_tdst_Vector zero{};
    if (hero) AI_EvalFunc_MSGSendFull_C(hero, kPreviewMessage, me, me, &zero, &zero, 0.0f, 0.0f, 0, 0);
    const int32_t spot = CurrentSpot();
    // One button acts per run, with 0 ahead of 2, then 1, then 3.
    if (Pressed(0)) {
        PlaySpot(spot);
    } else if (Pressed(2)) {
        // The remainder wraps the last spot round to the first: 8 becomes 0.
        SPreview::mi_Spot(self) = (spot + 1) % CompanionSpotPreview_C_Spots;
        PlaceAtSpot(SPreview::mi_Spot(self));
    } else if (Pressed(1)) {
        PlaceAtSpot(spot);
    } else if (Pressed(3)) {
        // Adding the spot count before taking one away keeps the value from going negative, as C++
        // would give -1 % 9 as -1. From spot 0 this yields 8.
        SPreview::mi_Spot(self) = (spot + CompanionSpotPreview_C_Spots - 1) % CompanionSpotPreview_C_Spots;
        PlaceAtSpot(SPreview::mi_Spot(self));
    }
    return AIModel_C_TrackDone;
}

namespace {

const AI_tdst_CompiledRow kPreviewRows[] = {{CompanionSpotPreview_C_FrameKey, CompanionSpotPreview_FrameTrack},
                                            {CompanionSpotPreview_C_StartKey, CompanionSpotPreview_StartTrack}};
// The layout's word count goes along with the rows, taken from the same layout the tracks check
// against.
AI_tdst_CompiledList g_previewList{kPreviewRows, int32_t(std::size(kPreviewRows)), nullptr,
                                   SPreview::Info().ul_Words};

} // namespace

void CompanionSpotPreview_RegisterTracks() { AI_RegisterCompiledList(&g_previewList); }
