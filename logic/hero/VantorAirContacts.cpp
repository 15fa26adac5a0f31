// What the airborne behaviours meet on the way down: a beam or balance line
// at the feet, which the hero lands on and walks (one orientation step onto
// its snap point), and the actors of two models, which push him off.
#include <array>
#include <cmath>

#include "ai/AItime.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIdynamics.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/hero/VantorEffects.h"
#include "logic/hero/VantorIdle.h"
#include "logic/hero/VantorLines.h"
#include "logic/hero/VantorOrient.h"
#include "logic/hero/VantorProbes.h"
#include "logic/hero/VantorRows.h"
#include "logic/hero/VantorShared.h"
#include "logic/shared/AIModel.h"

using namespace Vantor;

namespace {

// Both procedures work on the hero's block through their own S::Procedure scope and answer through
// out, which is 0 until the contact has been acted on. The beam landing rewrites the behaviour
// words and starts an orientation that leads to the balance walk track. The push only changes the
// hero's dynamics and leaves his behaviour alone.
constexpr uint32_t kLandingLines = 0x1000a, kBalanceWalkTrack = Vantor_C_BalanceWalkKey;
constexpr int32_t kAirborneMode = 4, kBalanceMode = 8, kBalanceState = 1081, kBodyZones = 19;

enum Ref { R_BalanceWalk, R_ActorA, R_ActorB, R_Count };
RefCache<R_Count> g_refs(
    std::array<AIModel_tdst_Key, R_Count>{{{'\'', kBalanceWalkTrack}, {'*', 0x08001415}, {'*', 0x0a000691}}});

// False for a missing object and also for a model reference that does not resolve, so a map
// without one of the models just never matches it.
bool AirContactsIsModel(OBJ_tdst_GameObject *object, int ref) {
    const auto *model = Mem_WordTo<AI_tdst_Model>(g_refs.Value(ref));
    return object && model && AI_EvalFunc_AIModelIs_C(object, model);
}

} // namespace

void Vantor_fn_bLandOnBeam(OBJ_tdst_GameObject *hero, int32_t *out) {
    S::Procedure scope(hero);
    g_refs.Refresh();
    AI_tdst_Instance *self = Self();
    *out = 0;
    const MATH_tdst_Vector centre{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_COLLineEvtTestLocal_C(hero, 0, &centre, 0.3f);
    if (AI_EvalFunc_COLLineEvtCountGet_C(0) == 0) return;
    const MATH_tdst_Vector position = Position(hero);
    // Of the lines found within 0.3, only one that passes the kLandingLines filter counts; a
    // negative index means none did, and the hero keeps falling.
    const int32_t line = AI_EvalFunc_COLLineEvtNearestGet_C(0, &position, 1, int32_t(kLandingLines));
    if (line < 0) return;
    MATH_tdst_Vector snap, up;
    AI_EvalFunc_COLLineEvtSnap_C(0, line, &snap);
    AI_EvalFunc_COLLineEvtUpGet_C(0, line, &up);
    S::f_IdleTime(self) = AI_EvalFunc_TIMEGet_C();
    S::i_MoveValue912(self) = 0.0f;
    // Has to be tested before the mode is overwritten below: only a hero arriving from the air
    // gets the ground query and the dust.
    if (S::i_BehaviourMode(self) == kAirborneMode) {
        // For an upright line the query starts 0.5 - 0.2 = 0.3 above the snap point.
        const MATH_tdst_Vector below = Plus(Plus(snap, C_Up, 0.5f), up, -0.2f);
        Vantor_fn_QueryDownward(hero, &below, 0);
        // The dust gets the fall height, for example 12 - 9.5 = 2.5, or 0 when no apex was
        // recorded and the start height means nothing.
        Vantor_fn_LandingDust(hero, &snap, S::b_FallStarted(self) ? S::f_FallStartZ(self) - position.z : 0.0f);
    }
    S::i_BehaviourMode(self) = kBalanceMode;
    S::i_BehaviourState(self) = kBalanceState;
    AI_EvalFunc_COLZoneActiveMaskSetMask_C(hero, kBodyZones, 0);
    // The sign of the stick angle picks the landing action; an angle of exactly 0 takes 197.
    const int32_t action = S::f_StickAngle(self) > 0.0f ? 198 : 197;
    S::i_LandingMove(self) = action;
    S::i_OrientStep(self) = 0;
    // One step in total, so the hero goes straight to the snap point, facing against the line's up
    // vector.
    S::i_OrientStepCount(self) = 1;
    const MATH_tdst_Vector facing{-up.x, -up.y, -up.z};
    Vantor_fn_TransitionToBhv_OrientToObject(hero, 0, &snap, &facing, &C_Up, 0.2f, action, 0,
                                             g_refs.Value(R_BalanceWalk), action);
    Vantor_fn_StartOrientToTarget(hero, 0, 0);
    Vantor_fn_PlayRandomReactionTimed(hero, 4, 1, 1.0f);
    *out = 1;
}

void Vantor_fn_bPushOffTouchedActors(OBJ_tdst_GameObject *hero, int32_t *out, int32_t reportFlags) {
    S::Procedure scope(hero);
    g_refs.Refresh();
    *out = 0;
    AIModel_LocalArray objects(5);
    // The limit of 5 matches the size of the local array and has to change with it.
    const int32_t count = AI_EvalFunc_COLReportObjectsGet_C(hero, objects.Elements(), 5, reportFlags);
    for (int32_t i = 0; i < count; ++i) {
        OBJ_tdst_GameObject *actor = AIModel_ResolveRef(objects.Elements()[i]);
        const bool first = AirContactsIsModel(actor, R_ActorA);
        if (!first && !AirContactsIsModel(actor, R_ActorB)) continue;
        MATH_tdst_Vector axis;
        if (first)
            AI_EvalFunc_OBJAxisGetC_C(actor, &axis); // the second axis
        else
            AI_EvalFunc_OBJSightGet_C(actor, &axis);
        const MATH_tdst_Vector at = Position(actor), hero_at = Position(hero);
        const MATH_tdst_Vector rel = Minus(hero_at, at);
        const float norm = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
        // Projects the hero onto the actor's axis, which need not have length 1. With axis (0, 2,
        // 0) and rel (1, 3, 0), t = 6 / 4 = 1.5, the nearest point is 3 along y and the push is
        // (1, 0, 0). A zero axis gives the actor's own position.
        const float t = norm > 0.0f ? (rel.x * axis.x + rel.y * axis.y + rel.z * axis.z) / norm : 0.0f;
        const MATH_tdst_Vector nearest = Plus(at, axis, t);
        MATH_tdst_Vector push{hero_at.x - nearest.x, hero_at.y - nearest.y, 0.0f};
        float length = std::hypot(push.x, push.y);
        // A hero exactly on the axis has no direction away from it, so his own sight is used
        // instead.
        if (length == 0.0f) {
            AI_EvalFunc_OBJSightGet_C(hero, &push);
            length = std::sqrt(push.x * push.x + push.y * push.y + push.z * push.z);
        }
        if (length == 0.0f) continue;
        MATH_tdst_Vector speed;
        AI_EvalFunc_DYNSpeedGet_C(hero, &speed);
        // Dividing by the length makes the added speed 2 whatever the distance: a push of (3, 4,
        // 0) adds (1.2, 1.6, 0).
        speed = Plus(speed, push, 2.0f / length);
        AI_EvalFunc_DYNSpeedSet_C(hero, &speed);
        const MATH_tdst_Vector friction{0.3f, 0.3f, 0.0f};
        AI_EvalFunc_DYNForcesVec2Set_C(hero, &friction);
        *out = 1;
        // Stops at the first actor that pushed, so two touching actors cannot add up their speeds
        // in one call.
        return;
    }
}
