// The soldier's wounds, weapon glow, flash, sway, dust, hit particles and
// effect objects. A wound channel's word keeps its phase in bits 0-2 and
// its mark (bit 0x10) with the other high bits through every phase change.
#include "logic/combat/VellManVisuals.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "VellManLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/ai_messages.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIanimation.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIhierarchy.h"
#include "ai/builtins/AImodifier_builtins.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImodifiers.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjflags.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsector.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/Slots.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "sdk/MATHs/MATHvector.h"

namespace {

using S = SlotsVellMan;

// Channel i works on modifier key 2 + i and material layer 2 + i. The six channels thus take keys
// 2 to 7 and stay clear of the stance marks on keys 9 and 10 of the same pelvis.
constexpr int32_t kChannels = 6, kFirstWoundKey = 2, kFirstWoundLayer = 2, kVisualsMaterial = 0;
constexpr int32_t kPhaseBits = 7, kMark = 0x10;
// The values must fit in the three bits of kPhaseBits. A channel runs from start to done in this
// order and goes back to idle only through Enemy_fn_ClearFinishedWounds.
enum Phase : int32_t { kIdle, kVisualsStart, kRise, kFall, kOff, kVisualsDone };
constexpr float kRiseTime = 0.3f, kFallTime = 0.75f;
constexpr int32_t kGlowValue = 10, kStrengthValue = 0;

constexpr int32_t kWeapons = 3, kGlowTrails = 0, kFullLayer = 255;
constexpr float kGlowFade = 0.2f, kLayerSpan = 128.0f;

constexpr int32_t kFlashEffect = 17, kFlashStrength = 5;
// Both "no flash" and the end of one are told by a progress of 0.5, which lies well beyond the
// 0.15 s that rise and fall take together.
constexpr float kFlashCone = 0.707107f, kNoFlash = 0.5f, kFlashRise = 0.1f, kFlashFall = 0.05f;

constexpr int32_t kSwayEntry = 64, kAltMark = 9, kMark2 = 10;
constexpr float kSwayLimit = 0.25f, kSwayStep = 0.22f;

constexpr int32_t kGroundReports = 64, kFootstep = 0;
constexpr int32_t kVisualsEffectShapes[] = {1, 2};
constexpr int32_t kVisualsEffectParticles = 3, kPlacedMessage = 110;
constexpr int32_t kOwnParticles = 0x2000000, kParticlesOff = 0x40000, kParticleSpread = 32;
constexpr int32_t kParticleValues[] = {1, 33, 34};

// These index the key array below and must keep its order.
enum { kVisualsKeyGlobal, kVisualsKeyCamera, kKeyHitA, kKeyHitB, kKeyHitOne };
RefCache<5> g_visualsRefs(std::array<AIModel_tdst_Key, 5>{{{'(', AIModel_C_Key_Global},
                                                   {'(', AIModel_C_Key_Camera},
                                                   {'(', 0x2e004ed2},
                                                   {'(', 0x2e004edb},
                                                   {'(', 0x33000baa}}});

OBJ_tdst_GameObject *VisualsKnown(int row) {
    g_visualsRefs.Refresh();
    return g_visualsRefs.Object(row);
}

OBJ_tdst_GameObject *VisualsPelvis() { return AIModel_ResolveRef(S::mo_Pelvis(Self())); }

// Only the low three bits change: the word 0x12 set to phase 3 becomes 0x13, so the mark stays.
void SetPhase(int32_t &word, int32_t phase) { word = (word & ~kPhaseBits) | phase; }

void SetGlow(OBJ_tdst_GameObject *pelvis, int32_t key, float glow, float strength) {
    AI_EvalFunc_MDFType23ParamSet_C(pelvis, key, kGlowValue, glow);
    AI_EvalFunc_MDFType23ParamSet_C(pelvis, key, kStrengthValue, strength);
}

// The pelvis the wound procedures work on; a missing one is traced.
OBJ_tdst_GameObject *WoundPelvis() {
    OBJ_tdst_GameObject *pelvis = VisualsPelvis();
    if (!pelvis) AIModel_Trace("Graphic object (Pelvis) is invalid");
    return pelvis;
}

// One channel's frame; a phase that finishes hands over to the next within the frame.
void StepChannel(OBJ_tdst_GameObject *pelvis, AI_tdst_Instance *self, int32_t i, float now) {
    int32_t &word = S::mi_WoundChannel(self, i);
    float &stamp = S::mf_WoundPhaseTime(self, i);
    const int32_t key = kFirstWoundKey + i;
    // An opened wound carries the mark and glows at 0.6 with strength 2.5; an unmarked channel
    // only reaches 0.3 and 2.0.
    const bool strong = word & kMark;
    const float peakGlow = strong ? 0.6f : 0.3f, peak = strong ? 2.5f : 2.0f;
    if ((word & kPhaseBits) == kVisualsStart) {
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, key, 1);
        stamp = now;
        SetPhase(word, kRise);
    }
    if ((word & kPhaseBits) == kRise) {
        const float g = std::min((now - stamp) / kRiseTime, 1.0f);
        // The glow climbs twice as fast as the strength. For a marked channel, 0.15 s in, g is
        // 0.5: the glow is already at its 0.6 while the strength is at 1.25 of 2.5.
        SetGlow(pelvis, key, std::min(2.0f * g, 1.0f) * peakGlow, g * peak);
        if (g < 1.0f) return;
        // The stamp is renewed before the phase changes, because the fall below runs in this same
        // call and measures its time from it.
        stamp = now;
        SetPhase(word, kFall);
    }
    if ((word & kPhaseBits) == kFall) {
        // The factor starts at 0.75, not 1, and loses 1 per 0.75 s, so it reaches 0 after 0.5625
        // s. A marked channel therefore drops from 2.5 to 1.875 as the fall begins, while the glow
        // holds its peak throughout.
        const float h = std::max(0.75f - (now - stamp) / kFallTime, 0.0f);
        SetGlow(pelvis, key, peakGlow, h * peak);
        if (h > 0.0f) return;
        stamp = now;
        SetPhase(word, kOff);
    }
    if ((word & kPhaseBits) == kOff) {
        // The key is switched off and both values zeroed, so the next start doesn't light up with
        // leftovers in the frame that enables the key.
        AI_EvalFunc_MDFType23KeyEnable_C(pelvis, key, 0);
        SetGlow(pelvis, key, 0.0f, 0.0f);
        SetPhase(word, kVisualsDone);
    }
}

bool GlowActs() { return S::mi_WeaponGlowEnabled(Self()) != 0; }

void SetFlashValue(int32_t number, float value) { AI_EvalFunc_GFXPostFXSet_C(kFlashEffect, 1, number, value); }

// One emitter instance a metre above the soldier, its axes and direction turned by the action.
void AddHitInstance(OBJ_tdst_GameObject *generator, int32_t action) {
    if (!generator) return;
    AI_tdst_Instance *self = Self();
    // The caller must already run in the soldier's context, since position and facing come from
    // Self().
    const MATH_tdst_Vector at{S::mv_Position(self).x, S::mv_Position(self).y, S::mv_Position(self).z + 1.0f};
    MATH_tdst_Vector first = S::mv_Facing(self), second{0.0f, 0.0f, 1.0f}, direction = first;
    // Action 23 keeps everything along the facing. 24, 124 and 125 turn both axes and the
    // direction; 28 turns only the axes, so its particles still fly along the facing. Any other
    // action keeps the axes and flies along the push direction.
    switch (action) {
    case 23: break;
    case 24:
    case 124:
    case 125:
        direction = VectorOps::Scale(direction, -1.0f);
        [[fallthrough]];
    case 28:
        first = VectorOps::Scale(first, -1.0f);
        second = VectorOps::Scale(second, -1.0f);
        break;
    default: direction = S::mv_PushDirection(self); break;
    }
    AI_EvalFunc_GFXParticleAddInstance_C(generator, &at, &first, &second, &direction, nullptr);
}

// The effect object's shapes shown and its particles let go again at the position.
void BringBack(OBJ_tdst_GameObject *effect, const MATH_tdst_Vector &at) {
    // Reuses an effect object that already exists: its particle setup is kept and only the off bit
    // is cleared. Entries it doesn't have are skipped.
    Enemy_PlaceAt(effect, at);
    for (int32_t entry : kVisualsEffectShapes)
        if (OBJ_tdst_GameObject *shape = AI_EvalFunc_FindEntry_C(effect, entry)) AI_EvalFunc_OBJHiddenSet_C(shape, 0);
    if (OBJ_tdst_GameObject *particles = AI_EvalFunc_FindEntry_C(effect, kVisualsEffectParticles))
        AI_EvalFunc_GFXParticleFlagsSetMask_C(particles, 0, kParticlesOff);
}

// The first placing: the duplicate's particles get a generator of their own following the second shape.
void SetUpParticles(OBJ_tdst_GameObject *effect, AI_tdst_Instance *self) {
    OBJ_tdst_GameObject *particles = AI_EvalFunc_FindEntry_C(effect, kVisualsEffectParticles);
    if (!particles) {
        AIModel_Trace("AI Error: The effect object has no particle entry");
        return;
    }
    // Has to come first: the flags and values set below would otherwise go to a generator shared
    // with the source object.
    AI_EvalFunc_GFXParticleMakeUnique_C(particles);
    AI_EvalFunc_GFXParticleFlagsSetMask_C(particles, kOwnParticles, 0);
    AI_EvalFunc_GFXParticleParamSet_C(particles, kParticleSpread, 2.0f);
    AI_EvalFunc_GFXParticleRefObjectSet_C(particles, AIModel_ResolveRef(S::mo_SecondShape(self)));
    // The three slots go to parameters 1, 33 and 34 in that order.
    for (int32_t i = 0; i < 3; ++i)
        AI_EvalFunc_GFXParticleParamSet_C(particles, kParticleValues[i], S::af_EffectParticleValues(self, i));
}

} // namespace

// Moves the object and its collision zone offset to the same point. A null object is ignored, so
// callers may pass a reference that didn't resolve.
void Enemy_PlaceAt(OBJ_tdst_GameObject *object, const MATH_tdst_Vector &position) {
    if (!object) return;
    AI_EvalFunc_OBJPosSet_C(object, &position);
    AI_EvalFunc_COLZoneOffsetSet_C(object, &position);
}

void Enemy_fn_RequestWound(OBJ_tdst_GameObject *soldier) {
    // The scope must stand before the first Self(), which from then on answers for this soldier
    // and not for the caller's.
    S::Procedure scope(soldier);
    // A latch that the next Enemy_fn_OpenWound uses up; several requests before it still open one
    // wound.
    S::mi_WoundRequest(Self()) = 1;
}

void Enemy_fn_OpenWound(OBJ_tdst_GameObject *soldier, int32_t type) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Without a request nothing happens, so opening a wound takes both calls, the request first.
    if (!S::mi_WoundsEnabled(self) || !S::mi_WoundRequest(self)) return;
    // The order in each list is the order of preference. A first wound of type 1 takes channel 4,
    // the next one channel 0, then 1, 2 and 3; after that the list is used up and no further layer
    // appears.
    static constexpr std::array<int32_t, 5> kFront{4, 0, 1, 2, 3}, kBack{5, 0, 1, 2, 3};
    static constexpr std::array<int32_t, 4> kBody{0, 1, 4, 5}, kSide{2, 3, 4, 5};
    const int32_t *list = nullptr;
    size_t count = 0;
    switch (type) {
    case 1:
        list = kFront.data();
        count = kFront.size();
        break;
    case 2:
        list = kBack.data();
        count = kBack.size();
        break;
    case 3:
    case 4:
    case 5:
        list = kBody.data();
        count = kBody.size();
        break;
    case 6:
        list = kSide.data();
        count = kSide.size();
        break;
    // An unknown type leaves the count at 0: no channel is marked, but the glow below still starts
    // and the request is still used up.
    default: break;
    }
    for (size_t n = 0; n < count; ++n) {
        int32_t &word = S::mi_WoundChannel(self, list[n]);
        if (word & kMark) continue;
        if (OBJ_tdst_GameObject *pelvis = VisualsPelvis())
            AI_EvalFunc_MATLayerActiveSet_C(pelvis, kVisualsMaterial, kFirstWoundLayer + list[n], 1);
        // The mark is set even when no pelvis was found to show the layer, so the channel counts
        // as taken from then on.
        word |= kMark;
        break;
    }
    // All six channels start over, not just the new one, including any in the middle of a phase.
    // The marks survive, so earlier wounds glow strongly again and untouched channels weakly.
    for (int32_t i = 0; i < kChannels; ++i) SetPhase(S::mi_WoundChannel(self, i), kVisualsStart);
    S::mi_WoundRequest(self) = 0;
}

void Enemy_fn_UpdateWounds(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_WoundsEnabled(self)) return;
    OBJ_tdst_GameObject *pelvis = WoundPelvis();
    // Without a pelvis no channel moves on; the phases stay where they are until one is found.
    if (!pelvis) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t i = 0; i < kChannels; ++i) StepChannel(pelvis, self, i, now);
}

void Enemy_fn_ResetPelvisChannels(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // A missing pelvis is traced only for a soldier that has wounds enabled. The phases are ended
    // in either case, and only the glow values need the object.
    OBJ_tdst_GameObject *pelvis = S::mi_WoundsEnabled(self) ? WoundPelvis() : VisualsPelvis();
    for (int32_t i = 0; i < kChannels; ++i) {
        int32_t &word = S::mi_WoundChannel(self, i);
        const int32_t phase = word & kPhaseBits;
        // Idle and finished channels are left alone, so an idle one isn't turned into a finished
        // one.
        if (phase == kIdle || phase == kVisualsDone) continue;
        SetPhase(word, kVisualsDone);
        if (pelvis) SetGlow(pelvis, kFirstWoundKey + i, 0.0f, 0.0f);
    }
}

void Enemy_fn_ClearFinishedWounds(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_WoundsEnabled(self)) return;
    for (int32_t i = 0; i < kChannels; ++i) {
        int32_t &word = S::mi_WoundChannel(self, i);
        // Only finished channels go back to idle; one still rising or falling keeps its phase, and
        // the mark stays in every case.
        if ((word & kPhaseBits) == kVisualsDone) SetPhase(word, kIdle);
    }
}

void Enemy_fn_UpdateStanceMarks(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *pelvis = VisualsPelvis();
    if (!S::mi_MarksEnabled(self) || !pelvis) return;
    // Reduced to 0 or 1, so that 1 - alt is its exact opposite and one of the two marks is on at a
    // time.
    const int32_t alt = S::mi_AltStance(self) ? 1 : 0;
    AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kAltMark, alt);
    AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kMark2, 1 - alt);
}

void Enemy_fn_HideStanceMarks(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    OBJ_tdst_GameObject *pelvis = VisualsPelvis();
    if (!S::mi_MarksEnabled(Self()) || !pelvis) return;
    AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kAltMark, 0);
    AI_EvalFunc_MDFType23KeyEnable_C(pelvis, kMark2, 0);
}

void Enemy_fn_ResetSliceGlow(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (OBJ_tdst_GameObject *beam = AIModel_ResolveRef(S::mo_SliceBeam(self))) {
        // Key 0 is zeroed before all keys are switched off. The beam time below is cleared even
        // when there is no beam.
        SetGlow(beam, 0, 0.0f, 0.0f);
        AI_EvalFunc_MDFType23KeyEnable_C(beam, AI_C_Type23EveryKey, 0);
    }
    S::mf_SliceBeamTime(self) = 0.0f;
}

void Enemy_fn_UpdateWeaponGlow(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!GlowActs() || S::mi_WeaponGlowBlocked(self)) return;
    const float now = AI_EvalFunc_TIMEGet_C();
    for (int32_t w = 0; w < kWeapons; ++w) {
        OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(S::mo_Weapon(self, w));
        if (!weapon) continue;
        int32_t &mode = S::mi_WeaponGlowMode(self, w);
        const float t = now - S::mf_WeaponGlowTime(self, w);
        // During the 0.2 s fade, mode 1 takes the layer from 128 down to 0 and mode 2 from 0 up to
        // 128. At 0.05 s, c is 0.25, which gives 96 for mode 1 and 32 for mode 2.
        if (t < kGlowFade) {
            const float c = std::clamp(t / kGlowFade, 0.0f, 1.0f);
            if (mode == 1) AI_EvalFunc_MATLayerBitsSet_C(weapon, kVisualsMaterial, 0, int32_t(kLayerSpan - c * kLayerSpan));
            if (mode == 2) AI_EvalFunc_MATLayerBitsSet_C(weapon, kVisualsMaterial, 0, int32_t(c * kLayerSpan));
        } else if (mode == 2) {
            // Going to 0 makes this a single step, with the trails switched on once. Mode 1 has no
            // such end and stays until another mode is set.
            mode = 0;
            AI_EvalFunc_MDFType9Enable_C(weapon, kGlowTrails, 1);
        }
    }
}

void Enemy_fn_SetWeaponGlowMode(OBJ_tdst_GameObject *soldier, int32_t weapon, int32_t mode) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!GlowActs() || !S::mi_WeaponGlowReady(self) || weapon < 0 || weapon >= kWeapons) return;
    int32_t &current = S::mi_WeaponGlowMode(self, weapon);
    // Asking for the mode already running must not restart its fade, so the time stamp is left
    // alone.
    if (mode == current) return;
    OBJ_tdst_GameObject *object = AIModel_ResolveRef(S::mo_Weapon(self, weapon));
    // Mode 1 takes the trails away at once, without waiting for its fade; they return when mode 2
    // finishes.
    if (mode == 1 && object) {
        AI_EvalFunc_MDFType9Enable_C(object, kGlowTrails, 0);
        AI_EvalFunc_MATLayerBitsSet_C(object, kVisualsMaterial, 0, 0);
    } else if (mode == 2 && current == 1 && object) {
        AI_EvalFunc_MATLayerBitsSet_C(object, kVisualsMaterial, 0, kFullLayer);
    }
    // From 0 to 2 the old time is kept. If it is at least 0.2 s old, the next update skips the
    // fade, enables the trails and returns the mode to 0. Every other change starts a new fade.
    if (!(mode == 2 && current == 0)) S::mf_WeaponGlowTime(self, weapon) = AI_EvalFunc_TIMEGet_C();
    current = mode;
}

void Enemy_fn_ResetWeaponGlow(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!GlowActs()) return;
    for (int32_t w = 0; w < kWeapons; ++w) {
        if (OBJ_tdst_GameObject *weapon = AIModel_ResolveRef(S::mo_Weapon(self, w))) {
            AI_EvalFunc_MATLayerBitsSet_C(weapon, kVisualsMaterial, 0, kFullLayer);
            AI_EvalFunc_MDFType9Enable_C(weapon, kGlowTrails, 1);
        }
        // Set for missing weapons too and without a new time stamp, so an old stamp lets the next
        // update settle the mode to 0 without fading.
        S::mi_WeaponGlowMode(self, w) = 2;
    }
}

void Enemy_fn_StartFlash(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_FlashEnabled(self)) return;
    OBJ_tdst_GameObject *pelvis = VisualsPelvis();
    MATH_tdst_Vector seen{};
    // The pelvis is the point tested for sight; the soldier's own position stands in when there is
    // none.
    AI_EvalFunc_OBJPosGet_C(pelvis ? pelvis : soldier, &seen);
    OBJ_tdst_GameObject *camera = VisualsKnown(kVisualsKeyCamera);
    if (!camera || AI_EvalFunc_OBJInSightCone_C(camera, &seen, kFlashCone, 1e30f, 1) <= 0.0f) {
        // With no camera, or the point out of its sight, progress is put at the end value, so the
        // next update ends the effect instead of running it.
        S::mf_FlashProgress(self) = kNoFlash;
        return;
    }
    const MATH_tdst_Vector point = S::mv_FlashScreenPoint(self);
    // Each pair is a parameter number and its value. The point is shifted to be measured from the
    // middle: 0.75 across and 0.5 down become 0.25 and 0.
    const float values[][2] = {{0, 10.0f}, {1, 0.0f}, {2, 0.0f}, {3, point.x - 0.5f}, {4, point.y - 0.5f},
                               {5, 0.0f},  {6, 0.3f}, {7, 1.0f}, {9, 255.0f}};
    for (const auto &v : values) SetFlashValue(int32_t(v[0]), v[1]);
    S::mf_FlashProgress(self) = 0.0f;
}

void Enemy_fn_UpdateFlash(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_FlashEnabled(self)) return;
    float &progress = S::mf_FlashProgress(self);
    if (progress >= kNoFlash) {
        Enemy_fn_EndFlash(soldier);
        return;
    }
    progress += AI_EvalFunc_TIMEGetDt_C();
    // The strength goes to -0.5 over 0.1 s and back to 0 over the next 0.05 s. A progress of 0.05
    // gives -0.25 on the way out, and 0.125 gives -0.25 on the way back.
    if (progress < kFlashRise)
        SetFlashValue(kFlashStrength, progress / kFlashRise * -0.5f);
    else if (progress < kFlashRise + kFlashFall)
        SetFlashValue(kFlashStrength, (1.0f - (progress - kFlashRise) / kFlashFall) * -0.5f);
    else
        Enemy_fn_EndFlash(soldier);
}

void Enemy_fn_EndFlash(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_EvalFunc_GFXPostFXSet_C(kFlashEffect, 0, 0, 0.0f);
    // Keeps progress at the end value, so an update that follows comes straight back here.
    // Enemy_fn_StartFlash alone sets it to 0 and lets a flash run.
    S::mf_FlashProgress(Self()) = kNoFlash;
}

void Enemy_fn_Sway(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    if (!S::mi_MarksEnabled(self) || !S::mi_AltStance(self)) return;
    OBJ_tdst_GameObject *entry = AI_EvalFunc_FindEntry_C(soldier, kSwayEntry);
    if (!entry) return;
    float &offset = S::mf_SwayOffset(self), &speed = S::mf_SwaySpeed(self);
    // The step per call is capped at 0.22 either way, so one long frame can't carry the sway
    // across its whole range.
    float step = std::clamp(speed * 1000.0f * AI_EvalFunc_TIMEGetDt_C(), -kSwayStep, kSwayStep);
    // A step past the limit is cut to the distance left, in the direction of the speed. At an
    // offset of 0.125 a step of 0.2 would reach 0.325, so it becomes 0.125 and the offset lands on
    // 0.25.
    if (std::fabs(step + offset) > kSwayLimit) step = std::copysign(kSwayLimit - std::fabs(offset), speed);
    offset = std::clamp(offset + step, -kSwayLimit, kSwayLimit);
    MATH_tdst_Vector move{offset, 0.0f, 0.0f};
    AI_EvalFunc_OBJTranslateLocal_C(entry, &move);
    // The exact comparison relies on the clamp above, which returns the limit itself; reaching it
    // turns the sway round for the next call.
    if (offset == -kSwayLimit || offset == kSwayLimit) speed = -speed;
}

void Enemy_fn_RaiseDust(OBJ_tdst_GameObject *soldier, float strength, float radius) {
    S::Procedure scope(soldier);
    // The surface comes from the ground report, so a soldier without one raises nothing; a surface
    // of 0 or below is skipped as well.
    if (!AI_EvalFunc_COLReportExists_C(soldier, kGroundReports)) return;
    const int32_t surface = AI_EvalFunc_COLReportSurfaceTypeGet_C(soldier, kGroundReports);
    if (surface <= 0) return;
    OBJ_tdst_GameObject *global = VisualsKnown(kVisualsKeyGlobal);
    const MATH_tdst_Vector at = S::mv_Position(Self()), down{0.0f, 0.0f, -1.0f};
    Global::fn_GenerateFootStepParticles(global, kFootstep, surface, &at, &down);
    // Extra bursts besides the one at the feet: none below 2, two below 5, four below 8, six from
    // there on. The spread grows in steps as well, so a strength of 6 with radius 2 scatters four
    // bursts within 1.2 along x and y.
    const int32_t bursts = strength < 2.0f ? 0 : strength < 5.0f ? 2 : strength < 8.0f ? 4 : 6;
    const float reach = strength < 5.0f ? 0.4f : strength < 8.0f ? 0.6f : 0.8f;
    for (int32_t i = 0; i < bursts; ++i) {
        const float d = reach * radius;
        const float x = at.x + AI_EvalFunc_MATHRandFloat_C(-d, d), y = at.y + AI_EvalFunc_MATHRandFloat_C(-d, d);
        // The height isn't scattered, so on a slope the bursts still start at the soldier's own
        // height.
        const MATH_tdst_Vector near{x, y, at.z};
        Global::fn_GenerateFootStepParticles(global, kFootstep, surface, &near, &down);
    }
}

void Enemy_fn_SpawnHitParticles(OBJ_tdst_GameObject *soldier, int32_t action) {
    S::Procedure scope(soldier);
    // Both generators get the same position and axes for the action; one that can't be found is
    // skipped without affecting the other.
    AddHitInstance(VisualsKnown(kKeyHitA), action);
    AddHitInstance(VisualsKnown(kKeyHitB), action);
}

void Enemy_fn_SpawnHitParticle(OBJ_tdst_GameObject *soldier, int32_t action) {
    S::Procedure scope(soldier);
    AddHitInstance(VisualsKnown(kKeyHitOne), action);
}

void Enemy_fn_PlaceEffectObjects(OBJ_tdst_GameObject *soldier) {
    S::Procedure scope(soldier);
    AI_tdst_Instance *self = Self();
    // Active flag and time are set even if there turns out to be neither an effect object nor a
    // source.
    S::mi_EffectActive(self) = 1;
    S::mf_EffectTime(self) = AI_EvalFunc_TIMEGet_C();
    const MATH_tdst_Vector at = S::mv_Position(self);
    OBJ_tdst_GameObject *source = AIModel_ResolveRef(S::mo_EffectSource(self));
    OBJ_tdst_GameObject *effect = AIModel_ResolveRef(S::mo_EffectObject(self));
    // An effect object from an earlier call is moved and shown again. Only the first call
    // duplicates the source, and only the duplicate goes through the particle setup, so that runs
    // once per object.
    if (effect) {
        BringBack(effect, at);
    } else if (source) {
        effect = AI_EvalFunc_OBJDuplicate_C(source, &at, soldier);
        S::mo_EffectObject(self) = AIModel_Ref(effect);
        if (effect) SetUpParticles(effect, self);
    }
    // Independent of the effect object above. It is placed before the message goes out, so the
    // receiver already stands at the new position when it reads it.
    if (OBJ_tdst_GameObject *follow = AIModel_ResolveRef(S::mo_FollowObject(self))) {
        Enemy_PlaceAt(follow, at);
        AI_EvalFunc_MSGSendSimple_C(follow, kPlacedMessage, 0);
    }
}
