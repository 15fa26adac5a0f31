/*
 * Sets an object up for showing a curve and picks what runs next from a flag in its data. With the
 * flag set, track 4 is given to the drawing row, found through the reference cache; without it,
 * the set-up row just clears the track it runs on. The drawing row finishes at once.
 */
#include "logic/objects/CurveDisplay.h"

#include <iterator>

#include "CurveDisplayLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"

namespace {

RefCache<1> g_curveDisplayRefs(std::array<AIModel_tdst_Key, 1>{{{'\'', CurveDisplay_C_DrawKey}}});
constexpr int32_t kCurveTrack = 4, kCurveByte = 255;

} // namespace

int CurveDisplay_SetUpTrack() {
    if (!SlotsCurveDisplay::Fits(Self())) return AIModel_C_TrackDone;
    g_curveDisplayRefs.Refresh();
    AI_EvalFunc_AIByteSet_C(AI_gpst_CurrentGameObject, kCurveByte);
    // The cache must be refreshed before this point, since the drawing row is looked up in it as
    // entry 0.
    if (SlotsCurveDisplay::mi_ShowCurve(Self()))
        AI_EvalFunc_AITrackChange_C(kCurveTrack, g_curveDisplayRefs.Function(0));
    else
        AI_EvalFunc_AITrackCurClear_C();
    return AIModel_C_TrackDone;
}

// The samples it would draw go to drawing calls that draw nothing.
int CurveDisplay_DrawTrack() { return AIModel_C_TrackDone; }

namespace {

const AI_tdst_CompiledRow kCurveDisplayRows[] = {
    {CurveDisplay_C_SetUpKey, CurveDisplay_SetUpTrack},
    {CurveDisplay_C_DrawKey, CurveDisplay_DrawTrack},
};
AI_tdst_CompiledList g_curveDisplayList{kCurveDisplayRows, int32_t(std::size(kCurveDisplayRows)), nullptr,
                                        SlotsCurveDisplay::Info().ul_Words};

} // namespace

void CurveDisplay_RegisterTracks() { AI_RegisterCompiledList(&g_curveDisplayList); }
