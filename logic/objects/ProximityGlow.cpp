/*
 * Fades one material layer by the distance to main actor 1, using three track functions that hand
 * over to one another. Init gives the object its own material and goes to Hidden, which waits
 * until the actor is near and the hero's value matches the slot key, then turns the layer on and
 * goes to Glow. Glow sets the level anew in each run and returns to Hidden once the actor is too
 * far away or gone.
 */
#include "logic/objects/ProximityGlow.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "IO_ProximityGlowLayout.h"
#include "ai/AIcompiled.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "logic/hero/Vantor.h"
#include "logic/shared/VectorOps.h"

namespace proximity_glow {

using S = SlotsIO_ProximityGlow;

enum { kGlowRow, kHiddenRow, kKeys };
RefCache<kKeys> g_glowRefs(std::array<AIModel_tdst_Key, kKeys>{
    {{'\'', IO_ProximityGlow_C_GlowRow}, {'\'', IO_ProximityGlow_C_HiddenRow}}});

constexpr int32_t kMaterial = 1, kLayer = 0, kFullLevel = 255;
// These are the squares of 2 and 10, so the distance needs no square root.
constexpr float kNearSq = 4.0f, kFarSq = 100.0f;

OBJ_tdst_GameObject *GlowMe() { return AI_gpst_CurrentGameObject; }

// The squared distance to main actor 1, or -1 without one.
float DistanceSq() {
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(1);
    if (!actor)
        return -1.0f;
    const MATH_tdst_Vector d = VectorOps::Sub(VectorOps::PositionOf(actor), VectorOps::PositionOf(GlowMe()));
    return VectorOps::Dot(d, d);
}

int Init() {
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_glowRefs.Refresh();
    AI_EvalFunc_MATMakeUnique_C(GlowMe());
    AI_EvalFunc_AITrackCurChange_C(g_glowRefs.Function(kHiddenRow));
    return AIModel_C_TrackDone;
}

int Hidden() {
    OBJ_tdst_GameObject *glow = GlowMe();
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_glowRefs.Refresh();
    if (!AI_EvalFunc_AIEvery11Frames_C(glow))
        return AIModel_C_TrackDone;
    const float d = DistanceSq();
    // At exactly 100 neither track hands over: Hidden needs less to start and Glow needs more to
    // stop, so the limit itself causes no flicker.
    if (d < 0.0f || d >= kFarSq)
        return AIModel_C_TrackDone;
    int32_t value = 0;
    Vantor_fn_GetWord463(AIModel_ResolveRef(1), &value);
    // The key is checked only on the way in; Glow goes on if the hero's value changes while he is
    // near.
    if (value != S::mi_GlowKey(Self()))
        return AIModel_C_TrackDone;
    AI_EvalFunc_MATLayerActiveSet_C(glow, kMaterial, kLayer, 1);
    AI_EvalFunc_MATLayerBitsSet_C(glow, kMaterial, kLayer, 0);
    AI_EvalFunc_AITrackCurChange_C(g_glowRefs.Function(kGlowRow));
    return AIModel_C_TrackDone;
}

int Glow() {
    OBJ_tdst_GameObject *glow = GlowMe();
    if (!S::Fits(Self()))
        return AIModel_C_TrackDone;
    g_glowRefs.Refresh();
    const float d = DistanceSq();
    if (d < 0.0f || d > kFarSq) {
        AI_EvalFunc_MATLayerActiveSet_C(glow, kMaterial, kLayer, 0);
        AI_EvalFunc_AITrackCurChange_C(g_glowRefs.Function(kHiddenRow));
        return AIModel_C_TrackDone;
    }
    const float near = std::clamp(d, kNearSq, kFarSq);
    // A squared distance of 52 gives (52 - 4) / 96 = 0.5, so 127.5, cut to 127. The clamp above
    // keeps the result within 0 to 255.
    const float level = (1.0f - (near - kNearSq) / (kFarSq - kNearSq)) * float(kFullLevel);
    AI_EvalFunc_MATLayerBitsSet_C(glow, kMaterial, kLayer, int32_t(level));
    return AIModel_C_TrackDone;
}

const AI_tdst_CompiledRow kRows[] = {
    {IO_ProximityGlow_C_GlowRow, ::IO_ProximityGlow_GlowTrack},
    {IO_ProximityGlow_C_InitRow, ::IO_ProximityGlow_InitTrack},
    {IO_ProximityGlow_C_HiddenRow, ::IO_ProximityGlow_HiddenTrack},
};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace proximity_glow

// The model keeps its code in a namespace of its own; its entry points forward.
int IO_ProximityGlow_GlowTrack() { return proximity_glow::Glow(); }
int IO_ProximityGlow_InitTrack() { return proximity_glow::Init(); }
int IO_ProximityGlow_HiddenTrack() { return proximity_glow::Hidden(); }
void IO_ProximityGlow_RegisterTracks() { AI_RegisterCompiledList(&proximity_glow::g_list); }
