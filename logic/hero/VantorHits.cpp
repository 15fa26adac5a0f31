/*
 * Applies the common part of a hit on the hero and supplies the turning and direction helpers
 * around it. TakeHit works on the instance the caller passes in: it switches the weapons off,
 * emits the hurt particles at the body, lowers the hit points, rumbles the pad and restarts the
 * fall record. It does not choose the hurt or death action, so callers test the hit points
 * afterwards. The death pose must be stored before the call, because TakeHit reads it when it
 * orients the particles.
 */
#include "logic/hero/VantorHits.h"

#include <array>
#include <cmath>

#include "ai/builtins/AIparticles.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"
#include "logic/story/TimedEvents.h"

using namespace Vantor;

namespace {

constexpr uint32_t kHurtParticles = 0x33000baa;
constexpr int32_t kFatalPose = 407;
constexpr float kParticleLift = 0.4f;

enum HitsRef { R_Feedback, R_Particles, R_HitsCount };
RefCache<R_HitsCount> g_hitsRefs(std::array<AIModel_tdst_Key, R_HitsCount>{
    {{'(', AIModel_C_Key_FeedbackRelay}, {'(', kHurtParticles}}});

} // namespace

namespace Vantor {

void WeaponsOff(OBJ_tdst_GameObject *hero) {
    Vantor_fn_SetWeaponActivation(hero, -1, 0);
    Vantor_fn_SetWeaponModifiers(hero, -1, 0);
}

void Rumble(int32_t kind, float duration, float a, float b) {
    g_hitsRefs.Refresh();
    if (OBJ_tdst_GameObject *relay = g_hitsRefs.Object(R_Feedback)) LevelEvent_fn_PushTimedEvent(relay, kind, duration, a, b);
}

void TakeHit(OBJ_tdst_GameObject *hero, AI_tdst_Instance *self, float damage, int32_t hitAction) {
    g_hitsRefs.Refresh();
    WeaponsOff(hero);
    // The particles' axes by the side the blow came from: the hero's first
    // axis and sight, swapped and signed for the sides and the back.
    const MATH_tdst_Vector first = FirstAxis(hero), sight = Sight(hero);
    MATH_tdst_Vector up{0.0f, 0.0f, 0.0f};
    MATH_tdst_Vector a{0.0f, 0.0f, 0.0f}, b{0.0f, 0.0f, 0.0f};
    const int32_t action = hitAction & 0x7FFFFFFF;
    // With pose 407 stored, or a hit action outside the four cases, all three axes stay zero and
    // the particles go out without an orientation.
    if (S::mi_DeathPoseAction(self) != kFatalPose) {
        switch (action) {
        case 409: a = first, b = sight; break;
        case 411: a = sight, b = Plus({0, 0, 0}, first, -1.0f); break;
        case 413: a = Plus({0, 0, 0}, sight, -1.0f), b = first; break;
        case 415: a = Plus({0, 0, 0}, first, -1.0f), b = Plus({0, 0, 0}, sight, -1.0f); break;
        default: break;
        }
        if (!AI_EvalFunc_MATHVecIsNull_C(&a)) up = C_Up;
    }
    OBJ_tdst_GameObject *body = AIModel_ResolveRef(S::mo_Body(self));
    if (OBJ_tdst_GameObject *particles = g_hitsRefs.Object(R_Particles); particles && body) {
        const MATH_tdst_Vector at = Plus(Position(body), C_Up, kParticleLift);
        AI_EvalFunc_GFXParticleAddInstance_C(particles, &at, &a, &b, &up, nullptr);
    }
    // Halves round up: 10 points less 2.5 damage leave 8, less 2.6 leave 7. Damage of half a point
    // or less therefore costs nothing.
    if (!S::mb_Invulnerable(self))
        S::mi_Health(self) = int32_t(std::lround(std::fmax(0.0f, float(S::mi_Health(self)) - damage)));
    Rumble(2, 0.2f, 60.0f, 40.0f);
    S::mv_FallStartPos(self) = Position(hero);
    S::mb_FallStarted(self) = 1;
    S::mf_FallStartHeight(self) = S::mv_FallStartPos(self).z;
}

MATH_tdst_Vector FirstAxis(OBJ_tdst_GameObject *object) {
    MATH_tdst_Vector a;
    AI_EvalFunc_OBJAxisGetB_C(object, &a);
    return a;
}

void Face(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector &direction) {
    if (AI_EvalFunc_MATHVecIsNull_C(&direction)) return;
    AI_EvalFunc_OBJRotationSet_C(hero, &direction, &C_Up);
}

MATH_tdst_Vector FlatDirection(const MATH_tdst_Vector &from, const MATH_tdst_Vector &to,
                               const MATH_tdst_Vector &fallback) {
    MATH_tdst_Vector d{to.x - from.x, to.y - from.y, 0.0f};
    // Tested before normalizing, since a zero vector has no direction. From (1, 2, 5) to (4, 6, 0)
    // the result is (0.6, 0.8, 0); the heights play no part.
    if (d.x == 0.0f && d.y == 0.0f) return fallback;
    AI_EvalFunc_MATHVecHorizNormalize_C(&d);
    return d;
}

} // namespace Vantor
