// The hero's visual effects and effect sounds: the second weapon's glow that
// follows a timer, six body layers (marks on the body) whose levels rise and
// fall, the highlight layer, a short pulse on one object's layer, the body
// modifier value that fades out, the particles of water, dust, landings and
// the second weapon, the box's push sounds and the drinking start. Layer
// levels are 0..255; a layer's switch is only changed where the procedure
// says so.
#include "logic/hero/VantorEffects.h"

#include <cmath>
#include <iterator>

#include "ai/AItime.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIsound.h"
#include "logic/hero/VantorGrabs.h"
#include "logic/hero/VantorShared.h"
#include "logic/objects/IOBox.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/WellKnown.h"
#include "sound/sound_interface.h"

using namespace Vantor;

namespace {

// Drives the hero's glow, body layers, pulse, fades, particles and a few sounds from state kept in
// the hero's AI instance. Setters write a timer, level or state there; the update procedures step
// it by the frame time and pass the result to materials, modifiers or emitters. A procedure opens
// an S::Procedure scope on the hero before it reads that state through Self(). Fixed objects come
// from one shared reference table through Keyed, the others from references stored in the
// instance, and both kinds are tested for null before use.
constexpr uint32_t kGlowObject = 0x2e010f40, kHighlightObject = 0x13006dd8, kDustEmitter = 0x8700536e;
constexpr uint32_t kItemEmitters[4] = {0x2e010525, 0x2e01051b, 0x2e010528, 0x2e01051c};
constexpr uint32_t kSplashObject = 0x33000d47, kMarkedEmitter = 0x2e010ecf, kDrinkEmitter = 0x2e005825;
constexpr uint32_t kDrinkSound = 0xf00701b7;
constexpr int32_t kLayers = 6, kFirstBodyMaterial = 12;
// Pairs of material and layer, in the order Vantor_fn_SetGlowLevel hands them to Layer: layers 0
// and 1 of materials 0 and 1.
constexpr int32_t kGlowLayers[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
constexpr float kGlowRate = 10.0f, kFadeRate = 1000.0f, kBodyFadeRate = 2.0f;
// The two interval values work with kEmitPeriod in EmissionDue: the gap between emissions starts
// at 0.2 s and nears 0.2 + 0.8 = 1.0 s as the ten seconds run out.
constexpr float kPulseHold = 0.5f, kEmitPeriod = 10.0f, kFirstInterval = 0.2f, kIntervalGrowth = 0.8f;
constexpr int32_t kWaterActions[] = {42, 469, 474, 460, 60};
constexpr int32_t kParamHeight = 23, kParamSize = 1;
constexpr float kWaterSize = 0.1f, kDustSize = 0.2f, kDrinkHeight = 0.65f;
constexpr int32_t kGroundFilter = 0x40, kSplashSurface = 0x10, kMarkedFlag = 4;
constexpr int32_t kFootstep = 0, kSplash = 2, kModifierType = 23, kModifierValue = 10;
constexpr int32_t kBoxKind = 1, kSoundGroup = 2, kSoundStopped = -2, kDrinkState = 6;
// kItemPoint is in the second item's own space and has to go through MATHPointToGlobal before it
// can place anything.
constexpr MATH_tdst_Vector kItemPoint{-0.022f, -0.088f, 0.1f}, kZero{0.0f, 0.0f, 0.0f};
constexpr MATH_tdst_Vector kDown{0.0f, 0.0f, -1.0f};
// Slots within the instance, not object references. They are read through S::ref on each call, so
// a changed reference is picked up the next time.
constexpr uint32_t kFadeSlots[4] = {VantorLayout::mo_Body, VantorLayout::mo_Bone21, VantorLayout::mo_Bone16,
                                    VantorLayout::mo_Bone17};

// The objects the effects reach, resolved once per reference generation.
enum {
    // The rows index g_effectsRefs, so their order must match its key list exactly. The item
    // emitters take rows 3 to 6, which is why the splash row is set to kItemRow0 + 4 = 7;
    // kEffectKeys then comes out as 12, the size of the table.
    kGlowRow,
    kHighlightRow,
    kDustRow,
    kItemRow0,
    kSplashRow = kItemRow0 + 4,
    kMarkedRow,
    kDrinkRow,
    kGlobalRow,
    kDrinkSoundRow,
    kEffectKeys
};
// A new entry needs its row in the enum at the same position, or every later row reads its
// neighbour's object. The last entry is a sound key and is read with Value instead of Object.
RefCache<kEffectKeys> g_effectsRefs(std::array<AIModel_tdst_Key, kEffectKeys>{{{'(', kGlowObject},
                                                                       {'(', kHighlightObject},
                                                                       {'(', kDustEmitter},
                                                                       {'(', kItemEmitters[0]},
                                                                       {'(', kItemEmitters[1]},
                                                                       {'(', kItemEmitters[2]},
                                                                       {'(', kItemEmitters[3]},
                                                                       {'(', kSplashObject},
                                                                       {'(', kMarkedEmitter},
                                                                       {'(', kDrinkEmitter},
                                                                       {'(', AIModel_C_Key_Global},
                                                                       {'/', kDrinkSound}}});

// Refreshes the table before the lookup so that the row belongs to the current reference
// generation. The result can be null.
OBJ_tdst_GameObject *Keyed(int row) {
    g_effectsRefs.Refresh();
    return g_effectsRefs.Object(row);
}

// Writes the level first and then the switch. A negative show leaves the switch as it is, 0 turns
// the layer off and 1 turns it on; a null object is ignored.
void Layer(OBJ_tdst_GameObject *object, int32_t material, int32_t layer, int32_t level, int32_t show) {
    if (!object) return;
    AI_EvalFunc_MATLayerBitsSet_C(object, material, layer, level);
    if (show >= 0) AI_EvalFunc_MATLayerActiveSet_C(object, material, layer, show);
}

// Body layer i is layer 0 of material 12 + i on the body object. The stored float level is cut to
// a whole number, so 0.9 is shown as 0 although the level is not yet zero.
void BodyLayer(AI_tdst_Instance *self, int32_t i, int32_t show) {
    Layer(AIModel_ResolveRef(S::o_Body(self)), kFirstBodyMaterial + i, 0, int32_t(S::af_LayerLevels(self, i)), show);
}

// The emissions of a window of ten seconds from start, each 0.2 s plus 0.08 s
// for every second since the start after the last.
bool EmissionDue(float start, float &last) {
    const float now = AI_EvalFunc_TIMEGet_C();
    if (AI_EvalFunc_TIMEElapsed_C(start, kEmitPeriod)) return false;
    const float k = (now - start) / kEmitPeriod;
    if (!AI_EvalFunc_TIMEElapsed_C(last, kIntervalGrowth * k + kFirstInterval)) return false;
    last = now;
    return true;
}

void Emit(OBJ_tdst_GameObject *emitter, OBJ_tdst_GameObject *source) {
    if (!emitter || !source) return;
    const MATH_tdst_Vector at = Position(source);
    AI_EvalFunc_GFXParticleAddInstance_C(emitter, &at, &kZero, &kZero, &kZero, nullptr);
}

OBJ_tdst_GameObject *EffectsRef(uint32_t word) { return AIModel_ResolveRef(word); }

// The landing particle table: none below 2 m, then 2, 4 or 6 extra
// footstep particles spread within 0.4, 0.6 or 0.8 of the point.
struct Spread {
    int32_t count;
    float radius;
};
// Each limit belongs to the higher step: a drop of exactly 2.0 gives two particles, and exactly
// 5.0 gives four.
Spread LandingSpread(float drop) {
    if (drop < 2.0f) return {0, 0.0f};
    if (drop < 5.0f) return {2, 0.4f};
    if (drop < 8.0f) return {4, 0.6f};
    return {6, 0.8f};
}

// Footstep particles of the kind for the surface at each spread point; the
// marked emitter, when given, adds one instance half a metre below each.
void LandingParticles(OBJ_tdst_GameObject *global, int32_t surface, const MATH_tdst_Vector &point, float drop,
                      OBJ_tdst_GameObject *marked) {
    const Spread spread = LandingSpread(drop);
    for (int32_t i = 0; i < spread.count; ++i) {
        // x and y are drawn separately, so the points fill a square around the landing point
        // rather than a circle. The height stays that of the landing point.
        const MATH_tdst_Vector at{point.x + AI_EvalFunc_MATHRandFloat_C(-spread.radius, spread.radius),
                                  point.y + AI_EvalFunc_MATHRandFloat_C(-spread.radius, spread.radius), point.z};
        Global::fn_GenerateFootStepParticles(global, kFootstep, surface, &at, &kDown);
        if (marked) {
            const MATH_tdst_Vector below{at.x, at.y, at.z - 0.5f};
            AI_EvalFunc_GFXParticleAddInstance_C(marked, &below, &kZero, &kZero, &kZero, nullptr);
        }
    }
}

} // namespace

// Only shows a level above zero; storing it in f_GlowLevel is left to the caller. Zero is
// different: it clears the stored level and the timer as well and switches the four layers off, so
// Vantor_fn_UpdateGlow has nothing left to do. The enable flag is not tested here.
void Vantor_fn_SetGlowLevel(OBJ_tdst_GameObject *hero, float level) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    const float scaled = level * 255.0f;
    const bool off = scaled == 0.0f;
    if (off) S::f_GlowLevel(self) = S::f_GlowTimer(self) = 0.0f;
    OBJ_tdst_GameObject *glow = Keyed(kGlowRow);
    for (const auto &l : kGlowLayers) Layer(glow, l[0], l[1], int32_t(scaled), off ? 0 : 1);
}

void Vantor_fn_UpdateGlow(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // With timer and level both at zero the glow is at rest, and the layers are not touched again
    // until the timer is raised.
    if (!S::b_GlowEnabled(self) || (S::f_GlowTimer(self) <= 0.0f && S::f_GlowLevel(self) <= 0.0f)) return;
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    // The share of the way to go this frame, held to 0..1 so that a long frame lands on the target
    // instead of passing it. From 0.1 s upwards the level jumps straight to the timer's value.
    const float t = std::fmin(1.0f, std::fmax(0.0f, dt * kGlowRate));
    // The remaining seconds serve directly as the target level. With the timer at 1, the level at
    // 0 and a frame of 0.02 s, t is 0.2, the level becomes 0.2 and the timer then drops to 0.98.
    S::f_GlowLevel(self) = AI_EvalFunc_MATHLerp_C(S::f_GlowLevel(self), S::f_GlowTimer(self), t);
    Vantor_fn_SetGlowLevel(hero, S::f_GlowLevel(self));
    // Lowered after the level has used it, so even a timer shorter than one frame still lifts the
    // glow once.
    S::f_GlowTimer(self) = std::fmax(0.0f, S::f_GlowTimer(self) - dt);
}

// Only ever lengthens the timer: a request shorter than what remains is dropped, as is any request
// while the glow is disabled.
void Vantor_fn_RaiseGlowTimer(OBJ_tdst_GameObject *hero, float seconds) {
    S::Procedure scope(hero);
    if (S::b_GlowEnabled(Self()) && S::f_GlowTimer(Self()) < seconds) S::f_GlowTimer(Self()) = seconds;
}

// Disabling goes through level 0, which also clears the timer, so a later enable starts dark
// instead of resuming the old glow.
void Vantor_fn_EnableGlow(OBJ_tdst_GameObject *hero, int32_t on) {
    S::Procedure scope(hero);
    S::b_GlowEnabled(Self()) = on;
    if (!on) Vantor_fn_SetGlowLevel(hero, 0.0f);
}

// Draws a separate step for each of the six layers and keeps the result within 0..255, so 230 plus
// a step of 60 ends at 255.
void Vantor_fn_RandomizeLayerLevels(OBJ_tdst_GameObject *hero, int32_t up) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kLayers; ++i) {
        const float step = up ? AI_EvalFunc_MATHRandFloat_C(0.0f, 70.0f) : AI_EvalFunc_MATHRandFloat_C(-50.0f, 0.0f);
        float &level = S::af_LayerLevels(self, i);
        level = std::fmin(255.0f, std::fmax(0.0f, level + step));
        // A level above zero switches its layer on. At zero the switch is left as it was, so a
        // layer that was on stays on at level 0 until Vantor_fn_ClearLayerLevels turns it off.
        BodyLayer(self, i, level != 0.0f ? 1 : -1);
    }
}

void Vantor_fn_LowerLayerLevel(OBJ_tdst_GameObject *hero, int32_t index, float amount) {
    S::Procedure scope(hero);
    // The index selects both a stored level and a body material, so one outside 0..5 is traced and
    // dropped before either is touched.
    if (index < 0 || index >= kLayers) {
        AIModel_Trace("Vantor->fn_LowerLayerLevel : no such layer");
        return;
    }
    AI_tdst_Instance *self = Self();
    S::af_LayerLevels(self, index) = std::fmax(0.0f, S::af_LayerLevels(self, index) - amount);
    BodyLayer(self, index, -1);
}

void Vantor_fn_ClearLayerLevels(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    for (int32_t i = 0; i < kLayers; ++i) {
        S::af_LayerLevels(self, i) = 0.0f;
        BodyLayer(self, i, 0);
    }
}

// The result is set to 0 before the loop, so it is defined in either case. The comparison is
// strict: a level of exactly 50 does not count.
void Vantor_fn_bAnyLayerAbove50(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    *out = 0;
    for (int32_t i = 0; i < kLayers; ++i)
        if (S::af_LayerLevels(Self(), i) > 50.0f) *out = 1;
}

// Moves between the states: 0 is off, 1 is entered on switching on, 3 on switching off, and a
// highlight in state 2 is left there by a repeated on.
void Vantor_fn_SetHighlight(OBJ_tdst_GameObject *hero, int32_t on, float duration) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // Stored before any of the early returns, so a call that changes no state still replaces the
    // duration.
    S::f_HighlightDuration(self) = duration;
    if (!on) {
        // A highlight already at 0 stays there; otherwise an off request would start a fall with
        // nothing lit.
        if (S::i_HighlightState(self) != 0) S::i_HighlightState(self) = 3;
        return;
    }
    if (S::i_HighlightState(self) == 2) return;
    if (OBJ_tdst_GameObject *highlight = Keyed(kHighlightRow)) AI_EvalFunc_MATLayerActiveSet_C(highlight, 0, 0, 1);
    S::i_HighlightState(self) = 1;
    // The start time is taken only for a positive duration. A repeated on in state 2 has returned
    // by now, so it changes the duration but keeps the old start time.
    if (duration > 0.0f) S::f_HighlightTime(self) = AI_EvalFunc_TIMEGet_C();
}

// Goes straight to state 0 with level and switch off, without passing through state 3 as an off
// request to Vantor_fn_SetHighlight does.
void Vantor_fn_HighlightOff(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    Layer(Keyed(kHighlightRow), 0, 0, 0, 0);
    S::i_HighlightValue(self) = 0;
    S::f_HighlightDuration(self) = 0.0f;
    S::i_HighlightState(self) = 0;
    S::f_HighlightTime(self) = AI_EvalFunc_TIMEGet_C();
}

// Runs one pulse through its states: 1 rises for up to a second, 2 holds for half a second, 3
// falls for a second, and 0 rests. A pulse from level 0 takes about 2.5 s. The state advances even
// when the pulse object is missing; only the drawing is skipped.
void Vantor_fn_UpdateLayerPulse(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *object = EffectsRef(S::o_PulseObject(self));
    float &level = S::f_PulseLevel(self);
    const float dt = AI_EvalFunc_TIMEGetDt_C();
    switch (S::i_PulseState(self)) {
    case 1:
        level += dt;
        if (level >= 1.0f) {
            S::i_PulseState(self) = 2;
            level = 1.0f;
            // The hold is measured from the frame that reaches full level, so the stamp must be
            // taken together with the change to state 2.
            S::f_PulseHoldTime(self) = AI_EvalFunc_TIMEGet_C();
        }
        Layer(object, 1, 0, int32_t(level * 255.0f), 1);
        break;
    case 2:
        if (AI_EvalFunc_TIMEElapsed_C(S::f_PulseHoldTime(self), kPulseHold)) S::i_PulseState(self) = 3;
        break;
    case 3:
        level -= dt;
        if (level <= 0.0f) {
            S::i_PulseState(self) = 0;
            level = 0.0f;
            if (object) AI_EvalFunc_MATLayerActiveSet_C(object, 1, 0, 0);
        }
        // The switch is passed as -1 because the end of the fall has just turned it off; passing 1
        // here would light the layer again.
        Layer(object, 1, 0, int32_t(level * 255.0f), -1);
        break;
    default:
        break;
    }
}

void Vantor_fn_EmitItemParticles(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    OBJ_tdst_GameObject *item = EffectsRef(S::o_SecondItem(Self()));
    if (!item) return;
    MATH_tdst_Vector point;
    AI_EvalFunc_MATHPointToGlobal_C(item, &kItemPoint, &point);
    for (int row = kItemRow0; row < kItemRow0 + 4; ++row)
        if (OBJ_tdst_GameObject *emitter = Keyed(row)) AI_EvalFunc_OBJPosSet_C(emitter, &point);
    // A second pass, so all the emitters already stand at the item's point when the first instance
    // is added.
    for (int row = kItemRow0; row < kItemRow0 + 4; ++row)
        if (OBJ_tdst_GameObject *emitter = Keyed(row))
            AI_EvalFunc_GFXParticleAddInstance_C(emitter, &point, &kZero, &kZero, &kZero, nullptr);
}

void Vantor_fn_EmitWaterParticles(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // During one of the listed actions in water the start time is moved to now again and again,
    // which holds the gap at its shortest, 0.2 s. Once that ends, the ten seconds run on and the
    // emissions thin out.
    if (S::b_InWater(self))
        for (int32_t action : kWaterActions)
            if (S::i_CurrentAction(self) == action) S::f_WaterEffectStartTime(self) = AI_EvalFunc_TIMEGet_C();
    if (!EmissionDue(S::f_WaterEffectStartTime(self), S::f_WaterEmitTime(self))) return;
    OBJ_tdst_GameObject *emitter = Keyed(kDustRow);
    const int32_t r = AI_EvalFunc_MATHRandInt_C(0, 4);
    // The draw picks one entry from each list, so an emission comes from two places at once: 0
    // gives o_HandA with o_BodyPart3348. Entries 2 and 3 share the same second point.
    const uint32_t first[4] = {S::o_HandA(self), S::o_HandB(self), S::o_BodyPoint2300(self), S::o_BodyPoint3596(self)};
    const uint32_t second[4] = {S::o_BodyPart3348(self), S::o_BodyPart1908(self), S::o_BodyPoint3228(self),
                                S::o_BodyPoint3228(self)};
    // The water and dust effects share this one emitter, so both set height and size before each
    // emission; otherwise water would come out at the dust's 0.2 instead of 0.1.
    if (emitter) {
        AI_EvalFunc_GFXParticleParamSet_C(emitter, kParamHeight, Position(hero).z);
        AI_EvalFunc_GFXParticleParamSet_C(emitter, kParamSize, kWaterSize);
    }
    Emit(emitter, EffectsRef(first[r]));
    Emit(emitter, EffectsRef(second[r]));
}

void Vantor_fn_EmitDustParticles(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    // The water test comes first, so EmissionDue is not called in water and the time of the last
    // dust emission stays unchanged.
    if (S::b_InWater(self) || !EmissionDue(S::f_DustStartTime(self), S::f_DustEmitTime(self))) return;
    OBJ_tdst_GameObject *emitter = Keyed(kDustRow);
    OBJ_tdst_GameObject *foot = EffectsRef(AI_EvalFunc_MATHRandInt_C(0, 2) ? S::o_Foot2(self) : S::o_Foot1(self));
    if (emitter) {
        AI_EvalFunc_GFXParticleParamSet_C(emitter, kParamHeight, Position(hero).z);
        AI_EvalFunc_GFXParticleParamSet_C(emitter, kParamSize, kDustSize);
    }
    Emit(emitter, foot);
}

// Uses the ground surface stored in the instance, where -1 gives no effect. The two base particles
// appear for any drop, and LandingSpread decides on the extra ones. The point is dereferenced and
// must not be null.
void Vantor_fn_LandingDust(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, float drop) {
    S::Procedure scope(hero);
    const int32_t surface = S::i_GroundSurface(Self());
    OBJ_tdst_GameObject *global = Keyed(kGlobalRow);
    if (surface == -1 || !global) return;
    Global::fn_GenerateFootStepParticles(global, kFootstep, surface, point, &kDown);
    Global::fn_GenerateFootStepParticles(global, kSplash, surface, point, &kDown);
    LandingParticles(global, surface, *point, drop, nullptr);
}

// Takes the surface from the hero's current ground collision report and does nothing without one.
// A drop of 6 on marked ground gives one footstep effect at the hero and four around it, each with
// an instance of the marked emitter half a metre below.
void Vantor_fn_LandingEffects(OBJ_tdst_GameObject *hero, float drop) {
    S::Procedure scope(hero);
    if (!AI_EvalFunc_COLReportExists_C(hero, kGroundFilter)) return;
    const MATH_tdst_Vector at = Position(hero);
    // A splash surface gets a copy of the splash object a quarter metre above the hero and nothing
    // else: the return skips the footstep particles even if no copy could be made.
    if (AI_EvalFunc_COLReportSurfaceFlagsGet_C(hero, kGroundFilter) & kSplashSurface) {
        if (OBJ_tdst_GameObject *splash = Keyed(kSplashRow)) {
            const MATH_tdst_Vector above{at.x, at.y, at.z + 0.25f};
            if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(splash, &above, hero))
                AI_EvalFunc_OBJWorldReset_C(copy);
        }
        return;
    }
    const int32_t surface = AI_EvalFunc_COLReportSurfaceByteGet_C(hero, kGroundFilter);
    OBJ_tdst_GameObject *other = AI_EvalFunc_COLReportOtherGet_C(hero, kGroundFilter);
    // The marked emitter is looked up only when the object underfoot carries the flag; null then
    // turns the extra instances off both here and in LandingParticles.
    OBJ_tdst_GameObject *marked = other && AI_EvalFunc_OBJFlagsTest_C(other, kMarkedFlag) ? Keyed(kMarkedRow) : nullptr;
    OBJ_tdst_GameObject *global = Keyed(kGlobalRow);
    if (surface == -1 || !global) return;
    Global::fn_GenerateFootStepParticles(global, kFootstep, surface, &at, &kDown);
    if (marked) {
        const MATH_tdst_Vector below{at.x, at.y, at.z - 0.5f};
        AI_EvalFunc_GFXParticleAddInstance_C(marked, &below, &kZero, &kZero, &kZero, nullptr);
    }
    LandingParticles(global, surface, at, drop, marked);
}

// Takes the value from 1 to 0 in half a second; a frame of 0.1 s brings 1.0 down to 0.8. At rest
// it returns at once, so the modifiers are not written every frame.
void Vantor_fn_FadeBodyEffect(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    float &fade = S::f_BodyFade(self);
    if (fade <= 0.0f) return;
    fade = std::fmax(0.0f, fade - kBodyFadeRate * AI_EvalFunc_TIMEGetDt_C());
    for (uint32_t slot : kFadeSlots) {
        OBJ_tdst_GameObject *object = EffectsRef(S::ref(self, slot));
        if (!object) continue;
        AI_EvalFunc_MDFType23ParamSet_C(object, 0, kModifierValue, fade);
        // The clamp above yields exactly 0, so the comparison holds on the last step. The final
        // argument of MDFEnable is 1 where the effect ends and 0 where LightPowerGlow starts it.
        if (fade == 0.0f) AI_EvalFunc_MDFEnable_C(object, kModifierType, 0, 1);
    }
}

// Has no early return, so it also brings the modifiers to rest when the stored fade is already 0.
void Vantor_fn_ResetBodyEffect(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::f_BodyFade(self) = 0.0f;
    for (uint32_t slot : kFadeSlots) {
        OBJ_tdst_GameObject *object = EffectsRef(S::ref(self, slot));
        if (!object) continue;
        AI_EvalFunc_MDFType23ParamSet_C(object, 0, kModifierValue, 0.0f);
        AI_EvalFunc_MDFEnable_C(object, kModifierType, 0, 1);
    }
}

// Setting the stored fade to 1 is what lets Vantor_fn_FadeBodyEffect run again, and calling this
// during a fade starts it over from full. The fade changes only parameter 10, so the length set
// here stays.
void Vantor::LightPowerGlow(OBJ_tdst_GameObject *hero, float length) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    S::f_BodyFade(self) = 1.0f;
    for (uint32_t slot : kFadeSlots) {
        OBJ_tdst_GameObject *object = EffectsRef(S::ref(self, slot));
        if (!object) continue;
        AI_EvalFunc_MDFEnable_C(object, kModifierType, 0, 0);
        AI_EvalFunc_MDFType23ParamSet_C(object, 0, kModifierValue, 1.0f);
        AI_EvalFunc_MDFType23ParamSet_C(object, 0, 0, length);
    }
}

// Crosses the whole range in about a quarter second: with a frame of 0.02 s the step is 20, and 0
// reaches 255 on the 13th call, where the clamp cuts the last step from 20 to 15.
void Vantor_fn_UpdateFadeLevel(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    float &level = S::f_FadeLevel(self);
    const float target = S::f_FadeTarget(self), step = kFadeRate * AI_EvalFunc_TIMEGetDt_C();
    // Runs to the end of the range, past a target between: the callers use 0 and 255.
    if (target > level)
        level = std::fmin(255.0f, level + step);
    else if (target < level)
        level = std::fmax(0.0f, level - step);
}

// Can be called repeatedly during a push: while the remembered sound plays it returns at once, so
// neither the start sound nor the drag sound is doubled. A sound id of 0 means that the box has
// none.
void Vantor_fn_PlayBoxPushSound(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *box = EffectsRef(S::o_LinkedObject(self));
    if (SNDITF_IsEventPlaying(S::h_PushSound(self)) || S::i_PushPullType(self) != kBoxKind || !box) return;
    int32_t start = 0, loop = 0;
    IO_Box_fn_GetPushStartSound(box, &start);
    if (start) AI_EvalFunc_SNDCall_C(hero, kSoundGroup, uint32_t(start));
    IO_Box_fn_GetPushDragSound(box, &loop);
    // The handle must be kept, since the playing test at the top of the next call depends on it.
    if (loop) S::h_PushSound(self) = AI_EvalFunc_SNDPlayRemember_C(hero, kSoundGroup, uint32_t(loop));
}

// The end sound's handle is not stored. The push handle is overwritten even when the box has no
// end sound, so the next push no longer tests the old one.
void Vantor_fn_PlayBoxStopSound(OBJ_tdst_GameObject *hero) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *box = EffectsRef(S::o_LinkedObject(self));
    if (S::i_PushPullType(self) != kBoxKind || !box) return;
    int32_t end = 0;
    IO_Box_fn_GetReleaseSound(box, &end);
    if (end) AI_EvalFunc_SNDPlayRemember_C(hero, kSoundGroup, uint32_t(end));
    S::h_PushSound(self) = kSoundStopped;
}

// Reports 1 only if health is below its maximum and Vantor_fn_bStartDrinking answers 1. A missing
// emitter or a sound state left alone does not change that answer.
void Vantor_fn_bTryDrink(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    AI_tdst_Instance *self = Self();
    *out = 0;
    if (S::i_Health(self) >= S::i_HealthMax(self)) return;
    int32_t started = 0;
    Vantor_fn_bStartDrinking(hero, &started);
    if (started != 1) return;
    if (OBJ_tdst_GameObject *emitter = Keyed(kDrinkRow))
        AI_EvalFunc_GFXParticleParamSet_C(emitter, kParamHeight, Position(hero).z + kDrinkHeight);
    const int32_t state = AI_EvalFunc_SNDStateGet_C();
    // Value does not refresh the table itself; the Keyed call above has done so, whether or not it
    // found the emitter. In sound states 3 and 4 the current state is kept and the drink still
    // counts as started.
    if (state != 3 && state != 4) AI_EvalFunc_SNDStatePlay_C(kDrinkState, g_effectsRefs.Value(kDrinkSoundRow));
    *out = 1;
}
