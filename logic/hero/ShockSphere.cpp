// The expanding sphere effect: a small object of its own model whose block
// (ShockSphere.layout) the waiting track and the expansion share. The wait
// tests mf_FxTrigger every frame; the start places the object 1 mm above
// the main actor at scale 0.001, grey 150, with screen effect 18 (a tint)
// and 17 (a radial blur) on. The expansion's first half grows the sphere to
// 8 while the blur's centre value grows; the second half grows it to 12
// while the alpha falls from 150 to 0; a frame past one second still
// applies the second half, then puts everything away.
#include "logic/hero/ShockSphere.h"

#include "ShockSphereLayout.h"

#include <array>
#include <cmath>
#include <iterator>

#include "ai/AIcompiled.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjmove.h"
#include "engine/OBJects/OBJorient.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsShockSphere;

// Two behaviours hand one track back and forth, and the instance block carries the effect's state
// from frame to frame. The wait fills the start time, scale, grey and blur words before it
// switches tracks; the expansion then derives each frame from the elapsed time and writes the
// words again before applying them. Registration makes both reachable by key.
constexpr int32_t kBlur = 17, kTint = 18, kOn = 1, kOff = 0, kGrey = 150, kSubMaterial = 0;
// kHalf is both the border between the two phases and the divisor that brings each phase's time to
// 0..1, so the halves have to stay equally long.
constexpr float kStartScale = 0.001f, kLift = 0.001f, kHalf = 0.5f, kEnd = 1.0f;

enum Ref { R_MainActor, R_Expand, R_Wait, R_Count };
// The keys stand in the order of Ref, because the enumerators index this cache; a new entry has to
// go into both at the same place.
RefCache<R_Count> g_sphereRefs(std::array<AIModel_tdst_Key, R_Count>{
    {{'(', AIModel_C_Key_Hero}, {'\'', ShockSphere_C_ExpandKey}, {'\'', ShockSphere_C_WaitKey}}});

void Scale(OBJ_tdst_GameObject *object, float scale) {
    const MATH_tdst_Vector s{scale, scale, scale};
    OBJ_SetScaleAndUpdate(object, &s);
}

// The one grey value fills all four channels, so lowering it for the fade darkens the sphere as
// well as making its alpha smaller.
void Colour(OBJ_tdst_GameObject *object, int32_t grey) {
    AI_EvalFunc_MATColorSet_C(object, AI_EvalFunc_RGBAPack_C(grey, grey, grey, grey), kSubMaterial);
}

// Sends the block's three words to the blur, so a caller has to store the frame's values first.
void Blur(AI_tdst_Instance *self) {
    AI_EvalFunc_GFXPostFXSet_C(kBlur, kOn, 5, S::mf_FxParam5(self));
    AI_EvalFunc_GFXPostFXSet_C(kBlur, kOn, 6, S::mf_FxParam6(self));
    AI_EvalFunc_GFXPostFXSet_C(kBlur, kOn, 7, S::mf_FxParam7(self));
}

const AI_tdst_CompiledRow kRows[] = {{ShockSphere_C_WaitKey, ShockSphere_bhv_Wait},
                                      {ShockSphere_C_ExpandKey, ShockSphere_bhv_Expand}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace

int ShockSphere_bhv_Wait() {
    OBJ_tdst_GameObject *sphere = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    // The block's size is checked before any word is touched, since every S:: accessor reads into
    // it.
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_sphereRefs.Refresh();
    if (S::mf_FxTrigger(self) == 0.0f) return AIModel_C_TrackDone;
    S::mf_FxScale(self) = kStartScale;
    S::mi_FxAlpha(self) = kGrey;
    // Both times start equal, so the elapsed time begins at 0 and then grows only by the frame
    // steps the expansion adds.
    S::mf_FxStartTime(self) = S::mf_FxTime(self) = AI_EvalFunc_TIMEGet_C();
    const float tint[] = {0.75f, 1.08f, 1.0f, 245.0f};
    for (int32_t n = 0; n < int32_t(std::size(tint)); ++n) AI_EvalFunc_GFXPostFXSet_C(kTint, kOn, n, tint[n]);
    // These are the first half's values at progress 0 (0.999 * 0 + 0.001 = 0.001), so the handover
    // shows no jump.
    S::mf_FxParam5(self) = 1.0f;
    S::mf_FxParam6(self) = 0.5f;
    S::mf_FxParam7(self) = 0.001f;
    AI_EvalFunc_GFXPostFXSet_C(kBlur, kOn, 0, 10.0f);
    for (int32_t n = 1; n <= 4; ++n) AI_EvalFunc_GFXPostFXSet_C(kBlur, kOn, n, 0.0f);
    Blur(self);
    Scale(sphere, S::mf_FxScale(self));
    // Without a main actor the effect still runs, at the place where the sphere already is.
    if (OBJ_tdst_GameObject *actor = g_sphereRefs.Object(R_MainActor)) {
        const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(actor), {0.0f, 0.0f, 1.0f}, kLift);
        AI_EvalFunc_OBJPosSet_C(sphere, &at);
    }
    Colour(sphere, S::mi_FxAlpha(self));
    AI_EvalFunc_AITrackCurChange_C(g_sphereRefs.Function(R_Expand));
    return AIModel_C_TrackDone;
}

int ShockSphere_bhv_Expand() {
    OBJ_tdst_GameObject *sphere = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_sphereRefs.Refresh();
    // Cleared on every frame of the expansion, so a trigger set meanwhile is dropped and cannot
    // restart the effect once the wait returns.
    S::mf_FxTrigger(self) = 0.0f;
    S::mf_FxTime(self) += AI_EvalFunc_TIMEGetDt_C();
    const float e = S::mf_FxTime(self) - S::mf_FxStartTime(self);
    if (e <= kHalf) {
        // The square root makes the growth fast at first: at e = 0.125, s = sqrt(0.25) = 0.5 and
        // the scale is about 4; at e = 0.5 it reaches 8, where the second half takes over.
        const float s = std::sqrt(e / kHalf);
        S::mf_FxProgress(self) = s;
        S::mf_FxScale(self) = 7.999f * s + 0.001f;
        S::mf_FxParam5(self) = 1.0f;
        S::mf_FxParam6(self) = 0.5f;
        S::mf_FxParam7(self) = 0.999f * s + 0.001f;
    } else {
        const float s = std::sqrt((e - kHalf) / kHalf);
        S::mf_FxProgress(self) = s;
        S::mf_FxScale(self) = 4.0f * s + 8.0f;
        // The fade is linear in time while scale and blur follow the root: at e = 0.75 the grey is
        // 150 - 75 = 75, but s is already about 0.71 and the scale about 10.8.
        S::mi_FxAlpha(self) = int32_t(std::lround(kGrey - kGrey * (e - kHalf) / kHalf));
        Colour(sphere, S::mi_FxAlpha(self));
        S::mf_FxParam5(self) = 1.0f - 0.999f * s;
        S::mf_FxParam6(self) = 0.5f;
        S::mf_FxParam7(self) = 1.0f;
    }
    Scale(sphere, S::mf_FxScale(self));
    Blur(self);
    // The colour is left as it is here, because the next start sets grey 150 again.
    if (e > kEnd) {
        Scale(sphere, kStartScale);
        const MATH_tdst_Vector away{0.0f, 0.0f, kLift};
        AI_EvalFunc_OBJPosSet_C(sphere, &away);
        AI_EvalFunc_GFXPostFXSet_C(kTint, kOff, 0, 0.0f);
        AI_EvalFunc_GFXPostFXSet_C(kBlur, kOff, 0, 0.0f);
        AI_EvalFunc_AITrackCurChange_C(g_sphereRefs.Function(R_Wait));
    }
    return AIModel_C_TrackDone;
}

void ShockSphere_RegisterTracks() {
    // The flag lets repeated calls pass without handing the same list over twice.
    static bool registered = false;
    if (registered) return;
    registered = true;
    AI_RegisterCompiledList(&g_list);
}
