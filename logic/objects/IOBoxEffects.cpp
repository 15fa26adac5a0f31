// The push box's effects: the shared dust emitter behind a moving box (its
// own copy of the effect object on surfaces of bit 0x10), both stopped, the
// first landing's particles and the actors pushed away from under a falling
// box.
#include "logic/objects/IOBox.h"

#include <cmath>

#include "IO_BoxLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaterials.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/combat/ActorManager.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/Global.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

namespace {

using S = SlotsIO_Box;

// Indices into g_boxEffectsRefs, so their order must match the key list below. kBoxEffectsKeys
// comes last because it is the table's size.
enum { kDust, kEffectSource, kLandingSource, kBoxEffectsHero, kActors, kGlobal, kBoxEffectsKeys };
RefCache<kBoxEffectsKeys> g_boxEffectsRefs({{{'(', IO_Box_C_DustEmitterKey},
                         {'(', IO_Box_C_EffectSourceKey},
                         {'(', 0x33000d47},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_ActorManager},
                         {'(', AIModel_C_Key_Global}}});

constexpr int32_t kEmitting = 64, kStopped = 0x40000; // particle flags
constexpr int32_t kBoxEffectsGround = 64, kSoftSurface = 0x10, kBodyZone = 0;
constexpr float kCopyLift = 0.5f, kDustLift = 0.1f, kDustWidth = 0.4f, kDustRate = 0.1f, kDiagonal = 0.7071f;
constexpr float kLandingLift = 0.25f, kLandingScale = 2.0f, kLandingSpread = 1.2f;
constexpr int32_t kLandingPuffs = 4, kLandingKind = 1;
constexpr float kRepulseRadius = 1.3f, kRepulseStrength = 0.1f, kRepulseLimit = 100.0f, kRepulseLow = -3.0f,
                kRepulseHigh = 3.0f;
const MATH_tdst_Vector kUp{0.0f, 0.0f, 1.0f};

// Starting passes kEmitting with kStopped as the second mask. Stopping passes kStopped with an
// empty second mask, so kEmitting is not named on the way out. A null emitter is ignored, which
// lets callers hand over a reference that did not resolve.
void BoxEffectsEmit(OBJ_tdst_GameObject *emitter, bool on) {
    if (emitter) AI_EvalFunc_GFXParticleFlagsSetMask_C(emitter, on ? kEmitting : kStopped, on ? kStopped : 0);
}

// Stops both emitters because UpdateDust may have started either, depending on the ground. It
// reads Self() and the reference table, so the caller must already have opened its Procedure scope
// and refreshed the table.
void Stop() {
    BoxEffectsEmit(g_boxEffectsRefs.Object(kDust), false);
    BoxEffectsEmit(AIModel_ResolveRef(S::mo_EffectCopy(Self())), false);
}

// The bottom of a physics box's body (detection zone 0 lowered by its radius), else its position.
MATH_tdst_Vector Base(OBJ_tdst_GameObject *box) {
    if (!S::mi_PhysicsBox(Self())) return VectorOps::PositionOf(box);
    MATH_tdst_Vector centre{};
    AI_EvalFunc_COLZoneCenterGet_C(box, kBodyZone, &centre);
    // A centre at height 1.0 with a radius of 0.6 gives a base at 0.4.
    centre.z -= AI_EvalFunc_COLZoneRadiusGet_C(box, kBodyZone);
    return centre;
}

bool SoftGround(OBJ_tdst_GameObject *box) {
    return (AI_EvalFunc_COLReportSurfaceFlagsGet_C(box, kBoxEffectsGround) & kSoftSurface) != 0;
}

} // namespace

// Runs at most once per box: a stored reference ends it early. If the source is missing or the
// duplication fails, nothing is stored, so a later call tries again.
void IO_Box_MakeEffectCopy(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxEffectsRefs.Refresh();
    if (S::mo_EffectCopy(Self())) return;
    OBJ_tdst_GameObject *source = g_boxEffectsRefs.Object(kEffectSource);
    if (!source) return;
    const MATH_tdst_Vector at = VectorOps::PositionOf(box);
    OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, box);
    if (!copy) return;
    AI_EvalFunc_GFXParticleMakeUnique_C(copy); // its particles are its own
    AI_EvalFunc_OBJWorldReset_C(copy);
    // The copy starts silent; UpdateDust turns it on when the box moves over soft ground.
    BoxEffectsEmit(copy, false);
    S::mo_EffectCopy(Self()) = AIModel_Ref(copy);
}

// Works from the movement since mv_LastPosition, which it reads but does not update. With no
// ground report or no horizontal movement it stops both emitters. Otherwise it places one emitter
// at the trailing face, chosen by the surface.
void IO_Box_fn_UpdateDust(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxEffectsRefs.Refresh();
    AI_tdst_Instance *self = Self();
    if (!AI_EvalFunc_COLReportExists_C(box, kBoxEffectsGround)) return Stop();
    MATH_tdst_Vector base = Base(box);
    const MATH_tdst_Vector at = VectorOps::PositionOf(box), &last = S::mv_LastPosition(self);
    MATH_tdst_Vector moved{at.x - last.x, at.y - last.y, 0.0f};
    // Must come before the normalisation, since a zero vector has no direction. Height is already
    // dropped, so a purely vertical move counts as standing still.
    if (moved.x == 0.0f && moved.y == 0.0f) return Stop();
    AI_EvalFunc_MATHVecSetNorm_C(&moved, 1.0f);
    // The absolute cosine between the motion and the direction to the hero. It stays 0 without a
    // hero, which reads as a hero standing beside the motion.
    float across = 0.0f;
    if (OBJ_tdst_GameObject *hero = g_boxEffectsRefs.Object(kBoxEffectsHero)) {
        const MATH_tdst_Vector h = VectorOps::PositionOf(hero);
        MATH_tdst_Vector toHero{h.x - base.x, h.y - base.y, 0.0f};
        if (toHero.x != 0.0f || toHero.y != 0.0f) AI_EvalFunc_MATHVecSetNorm_C(&toHero, 1.0f);
        across = std::fabs(moved.x * toHero.x + moved.y * toHero.y);
    }
    // The lengths along and across the motion: the held side is the one the hero pushes on.
    const float a = S::mf_EventObject_Length_A(self), b = S::mf_EventObject_Length_B(self);
    // An exact comparison, so the held length must be a copy of A's value to count as A; any other
    // value is taken as B.
    const bool heldA = S::mf_HeldLength(self) == a;
    // Above cos 45° the hero stands in line with the motion, so the held side lies across it and
    // the other length runs along it. With A = 2, B = 1, A held and the hero straight behind,
    // along is 1 and width is 2.
    const float along = across > kDiagonal ? (heldA ? b : a) : (heldA ? a : b);
    const float width = along == a ? b : a;
    // moved has unit length here, so half the length along the motion leads from the centre back
    // to the trailing face.
    base = {base.x - moved.x * along * 0.5f, base.y - moved.y * along * 0.5f, base.z};
    if (SoftGround(box)) {
        OBJ_tdst_GameObject *copy = AIModel_ResolveRef(S::mo_EffectCopy(self));
        // Without a copy, soft ground gets no dust; the shared emitter is not used instead.
        if (!copy) return;
        base.z += kCopyLift;
        BoxEffectsEmit(copy, true);
        AI_EvalFunc_OBJPosSet_C(copy, &base);
        return;
    }
    OBJ_tdst_GameObject *dust = g_boxEffectsRefs.Object(kDust);
    if (!dust) return;
    base.z += kDustLift;
    BoxEffectsEmit(dust, true);
    // The width across the motion scales the emitter: a 2 m side gives 0.8.
    AI_EvalFunc_GFXParticleParamSet_C(dust, 1, width * kDustWidth);
    AI_EvalFunc_GFXParticleParamSet_C(dust, 2, kDustRate);
    AI_EvalFunc_OBJPosSet_C(dust, &base);
    AI_EvalFunc_OBJRotationSet_C(dust, &moved, &kUp);
}

void IO_Box_StopEffects(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxEffectsRefs.Refresh();
    Stop();
}

// Needs a physics box whose zone 0 is active, because the base is measured from that zone. Soft
// ground gets one enlarged duplicate of the landing source, other ground gets four scattered
// puffs.
void IO_Box_LandingEffects(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxEffectsRefs.Refresh();
    if (!S::mi_PhysicsBox(Self()) || !(AI_EvalFunc_COLZoneActiveMaskGet_C(box) & (1 << kBodyZone))) return;
    const MATH_tdst_Vector base = Base(box);
    if (SoftGround(box)) {
        const MATH_tdst_Vector at{base.x, base.y, base.z + kLandingLift};
        if (OBJ_tdst_GameObject *source = g_boxEffectsRefs.Object(kLandingSource))
            if (OBJ_tdst_GameObject *copy = AI_EvalFunc_OBJDuplicate_C(source, &at, box))
                LevelScript_fn_ScaleVectorArray(copy, kLandingScale);
        return;
    }
    const int32_t surface = AI_EvalFunc_COLReportSurfaceIdGet_C(box, kBoxEffectsGround);
    const MATH_tdst_Vector down{0.0f, 0.0f, -1.0f};
    for (int32_t i = 0; i < kLandingPuffs; ++i) {
        // Each puff lands at random in a square reaching 1.2 m from the base on both axes, at base
        // height.
        const MATH_tdst_Vector at{base.x + AI_EvalFunc_MATHRandFloat_C(-kLandingSpread, kLandingSpread),
                                  base.y + AI_EvalFunc_MATHRandFloat_C(-kLandingSpread, kLandingSpread), base.z};
        Global::fn_GenerateFootStepParticles(g_boxEffectsRefs.Object(kGlobal), kLandingKind, surface, &at, &down);
    }
}

// Centred on the box's position rather than its base, with a radius of 1.3 and height limits of -3
// and 3.
void IO_Box_RepulseActors(OBJ_tdst_GameObject *box) {
    S::Procedure scope(box);
    g_boxEffectsRefs.Refresh();
    const MATH_tdst_Vector at = VectorOps::PositionOf(box);
    fn_Repulse_At(g_boxEffectsRefs.Object(kActors), g_boxEffectsRefs.Object(kBoxEffectsHero), &at, kRepulseRadius, kRepulseStrength, kRepulseLimit,
                  kRepulseLow, kRepulseHigh);
}
