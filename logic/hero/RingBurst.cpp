// The ring burst: the template ring (0x0e00101a) and four copies of it made
// at the burst 5 cm up, each with its own material, and the halo
// (0x0e00101b), all at layer value 220. Each ring starts 0.07 s after the
// next (the template last, at 0.35 s), shrinks from 35 over 0.595 s and
// fades over its last 0.175 s. The screen effect's strength follows the
// table of windows below, later lines winning where windows overlap; the
// window bounds and divisors are the single-precision values the effect
// was tuned with. The teardown stops at the first removal that stops the
// running script (the burst naming itself), skipping the rest.
#include "logic/hero/RingBurst.h"

#include "RingBurstLayout.h"

#include <array>
#include <cmath>
#include <iterator>

#include "ai/AIcompiled.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "engine/OBJects/OBJmessages.h"
#include "engine/OBJects/OBJorient.h"
#include "engine/OBJects/OBJstruct.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using S = SlotsRingBurst;

constexpr uint32_t kTemplate = 0x0e00101a, kHalo = 0x0e00101b;
constexpr int32_t kEffect = 17, kOn = 1, kOff = 0, kStrengthParameter = 5, kLayerValue = 220, kZone = 3;
constexpr int32_t kHurtFlags = 0x200002, kHurt = 1;
// The times fit together: kFadeFrom + kFade equals kRingLife (0.49 + 0.175 = 0.665), and the last
// ring to start, at 0.35, ends at 1.015, just before kBurstEnd. Moving one of them means checking
// the others.
constexpr float kLift = 0.05f, kRingScale = 35.0f, kShrink = 0.595f, kFadeFrom = 0.49f, kFade = 0.175f,
                kRingLife = 0.665f, kBurstEnd = 1.05f, kEffectEnd = 0.735f;

// The order must match the key list of g_burstRefs below, since these values index it.
enum Ref { R_Template, R_Halo, R_Animate, R_Teardown, R_Count };
RefCache<R_Count> g_burstRefs(std::array<AIModel_tdst_Key, R_Count>{
    {{'(', kTemplate}, {'(', kHalo}, {'\'', RingBurst_C_AnimateKey}, {'\'', RingBurst_C_TeardownKey}}});

// The rings' words, their start-scale words and their start times.
struct Ring {
    // Accessors into the instance's variables. The object word holds a reference, not a pointer,
    // so it is resolved again at each run.
    uint32_t &(*object)(const AI_tdst_Instance *);
    float &(*scale)(const AI_tdst_Instance *);
    float start;
};
const Ring kRings[] = {{S::mo_Ring1, S::mf_Ring1Scale, 0.35f},
                       {S::mo_Ring2, S::mf_Ring2Scale, 0.28f},
                       {S::mo_Ring3, S::mf_Ring3Scale, 0.21f},
                       {S::mo_Ring4, S::mf_Ring4Scale, 0.14f},
                       {S::mo_Ring5, S::mf_Ring5Scale, 0.07f}};

// A window of the strength line: value = peak x (rising ? (t - from) / divisor : 1 - (t - from) / divisor).
struct Window {
    float from, to, divisor, peak;
    bool rising;
};
// Both bounds are exclusive, so at exactly 0.112 no line applies and the parameter is not written.
// Each divisor is its window's length. At t = 0.35 the third line gives -0.4 x 0.098 / 0.252...
// before the fifth line's value replaces it.
const Window kStrength[] = {{0.0f, 0.112f, 0.111999996f, -0.6f, true},
                            {0.112f, 0.168f, 0.056f, -0.6f, false},
                            {0.168f, 0.42000002f, 0.25200003f, -0.4f, true},
                            {0.42000002f, 0.49f, 0.06999999f, -0.4f, false},
                            {0.322f, 0.70000005f, 0.37800005f, -0.2f, true},
                            {0.70000005f, 0.735f, 0.034999967f, -0.2f, false}};

// A null object is skipped here and in the two helpers below, so a missing template, copy or halo
// does not stop the rest of the burst.
void Scale(OBJ_tdst_GameObject *object, float scale) {
    if (!object) return;
    const MATH_tdst_Vector s{scale, scale, scale};
    OBJ_SetScale(object, &s);
}

void Layer(OBJ_tdst_GameObject *object, int32_t value) {
    if (object) AI_EvalFunc_MATLayerBitsSet_C(object, 0, 0, value);
}

void Show(OBJ_tdst_GameObject *object) {
    if (object) AI_EvalFunc_OBJHiddenSet_C(object, 0);
}

const AI_tdst_CompiledRow kRows[] = {{RingBurst_C_StartKey, RingBurst_trk_Start},
                                      {RingBurst_C_AnimateKey, RingBurst_trk_Animate},
                                      {RingBurst_C_TeardownKey, PostFx_bhv_Teardown}};
AI_tdst_CompiledList g_list{kRows, int32_t(std::size(kRows)), nullptr, S::Info().ul_Words};

} // namespace

int RingBurst_trk_Start() {
    OBJ_tdst_GameObject *burst = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_burstRefs.Refresh();
    // A burst without the generated flag clears its track and goes no further, leaving the
    // template and the halo untouched.
    if (!(burst->ul_IdentityFlags & OBJ_C_IdentityFlag_Generated)) {
        AI_EvalFunc_AITrackCurClear_C();
        return AIModel_C_TrackDone;
    }
    const MATH_tdst_Vector at = VectorOps::AddScaled(VectorOps::PositionOf(burst), {0.0f, 0.0f, 1.0f}, kLift);
    OBJ_tdst_GameObject *ring = g_burstRefs.Object(R_Template), *halo = g_burstRefs.Object(R_Halo);
    S::mo_Ring1(self) = AIModel_Ref(ring);
    for (const Ring &r : kRings) {
        // The accessor's address identifies the template's entry, whose word was filled just
        // above; without this skip a fifth copy would overwrite it.
        if (r.object == S::mo_Ring1) continue;
        OBJ_tdst_GameObject *copy = ring ? AI_EvalFunc_OBJDuplicate_C(ring, &at, burst) : nullptr;
        r.object(self) = AIModel_Ref(copy);
        // The rings fade at different times, so each copy needs a material of its own; on a shared
        // one, each ring's layer value would overwrite the others'.
        if (copy) AI_EvalFunc_MATMakeUnique_C(copy);
    }
    // The copies are placed as they are made; the template and the halo already exist and have to
    // be moved.
    for (OBJ_tdst_GameObject *moved : {halo, ring})
        if (moved) AI_EvalFunc_OBJPosSet_C(moved, &at);
    // This also restores what an earlier burst left on the template: layer value 0 and the hidden
    // flag.
    for (const Ring &r : kRings) {
        OBJ_tdst_GameObject *each = AIModel_ResolveRef(r.object(self));
        Layer(each, kLayerValue);
        Scale(each, r.scale(self));
        Show(each);
    }
    Layer(halo, kLayerValue);
    Scale(halo, S::mf_HaloScale(self));
    Show(halo);

    AI_EvalFunc_VIEWPosToScreen_C(0, &at, &S::mv_ScreenPos(self));
    const MATH_tdst_Vector &screen = S::mv_ScreenPos(self);
    // Parameters 3 and 4 are the burst's offset from 0.5 on the screen, so a screen x of 0.75
    // gives 0.25. Parameter 5, the strength, starts at zero and is driven by the animation track.
    const std::pair<int32_t, float> parameters[] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, screen.x - 0.5f},
                                                    {4, screen.y - 0.5f}, {5, 0.0f}, {6, 0.3f}, {7, 1.0f},
                                                    {9, 255.0f}};
    for (const auto &[number, value] : parameters) AI_EvalFunc_GFXPostFXSet_C(kEffect, kOn, number, value);
    const float size = S::mf_HaloScale(self);
    // The zone takes the halo's scale as its size on all three axes.
    const MATH_tdst_Vector zone{size, size, size};
    AI_EvalFunc_COLZoneSizeSet_C(burst, kZone, &zone);
    AI_tdst_Message hurt{};
    hurt.st_Sender = Ref32::Of(burst);
    hurt.i_Int1 = kHurtFlags;
    hurt.i_Id = kHurt;
    AI_EvalFunc_MSGSendAll_C(&hurt);
    AI_EvalFunc_AITrackCurChange_C(g_burstRefs.Function(R_Animate));
    return AIModel_C_TrackDone;
}

int RingBurst_trk_Animate() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_burstRefs.Refresh();
    // Read once, so the effect and all rings use the same time within a run. The start track does
    // not set this variable: the count goes on from the value the instance holds.
    const float t = S::mf_Elapsed(self);
    for (const Window &w : kStrength)
        if (t > w.from && t < w.to) {
            const float f = (t - w.from) / w.divisor;
            AI_EvalFunc_GFXPostFXSet_C(kEffect, kOn, kStrengthParameter, w.peak * (w.rising ? f : 1.0f - f));
        }
    if (t > kEffectEnd) AI_EvalFunc_GFXPostFXSet_C(kEffect, kOff, kStrengthParameter, 0.0f);
    for (const Ring &r : kRings) {
        OBJ_tdst_GameObject *ring = AIModel_ResolveRef(r.object(self));
        // Negative until the ring's start time, when neither branch below applies and the ring
        // keeps the scale and layer value the start track gave it.
        const float age = t - r.start;
        if (age > 0.0f && age < kRingLife) {
            // At t = 0.4 the template's age is 0.05, giving a scale of about 32.1, while the fifth
            // ring's age is 0.33, giving about 15.6. Past kShrink the last scale stays.
            if (age < kShrink) Scale(ring, (1.0f - age / kShrink) * kRingScale);
            // Shrinking and fading overlap between ages 0.49 and 0.595. At age 0.5775 the fade is
            // half done and the layer value is 110.
            if (age > kFadeFrom)
                Layer(ring, int32_t(std::lround((1.0f - (age - kFadeFrom) / kFade) * kLayerValue)));
        } else if (age >= kRingLife) {
            // A frame seldom falls exactly on the fade's end: the last faded value may be 6, say,
            // at age 0.66, so the zero is set explicitly.
            Layer(ring, 0);
        }
    }
    // The clock advances after the drawing, so the end test below sees the time of the next run.
    S::mf_Elapsed(self) = t + AI_EvalFunc_TIMEGetDt_C();
    if (S::mf_Elapsed(self) > kBurstEnd) AI_EvalFunc_AITrackCurChange_C(g_burstRefs.Function(R_Teardown));
    return AIModel_C_TrackDone;
}

int PostFx_bhv_Teardown() {
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_burstRefs.Refresh();
    // The template is found by key and serves later bursts, so it is hidden, not destroyed; the
    // loop below leaves it out for the same reason.
    if (OBJ_tdst_GameObject *shown = AIModel_ResolveRef(S::mo_Ring1(self))) AI_EvalFunc_OBJHiddenSet_C(shown, 1);
    for (uint32_t &(*copy)(const AI_tdst_Instance *) : {S::mo_Ring2, S::mo_Ring3, S::mo_Ring4, S::mo_Ring5}) {
        const int32_t code = OBJ_Destroy_C(AIModel_ResolveRef(copy(self)));
        if (code != AIModel_C_TrackDone) return code;
    }
    if (OBJ_tdst_GameObject *halo = g_burstRefs.Object(R_Halo)) AI_EvalFunc_OBJHiddenSet_C(halo, 1);
    // The burst goes last, because its variables hold the references to the copies.
    return OBJ_Destroy_C(AI_gpst_CurrentGameObject);
}

void RingBurst_RegisterTracks() {
    static bool registered = false;
    if (registered) return;
    // Later calls return early, so the list is registered only once.
    registered = true;
    AI_RegisterCompiledList(&g_list);
}
