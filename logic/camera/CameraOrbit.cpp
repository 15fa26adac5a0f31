// The two behaviour tracks the player steers with the camera stick:
// Camera_State2Track orbits the followed actor at a stick-controlled
// distance (8.0 + DistanceShift, DistanceShift within -7.5..2.0) while no
// zone steers the camera; Camera_RecentreViewTrack (ViewMode 1) keeps the
// camera where it is (or at the actor's head in zones that ask for it) and
// lets the player look around until the hero moves.
#include <algorithm>
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/hero/Vantor.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;

// The enumerators index the key list of g_orbitRefs below, so both must keep the same order. A new
// key goes before kOrbitKeys, which sizes the cache.
enum { kOrbitManager, kOrbitHero, kOrbitGlobalState, kHeroModel, kDispatcher, kBehaviourTrack, kOrbitKeys };
RefCache<kOrbitKeys> g_orbitRefs({{{'(', CAM_Manager_C_ObjectKey},
                         {'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'*', Camera_C_HeroModelKey},
                         {'\'', Camera_C_ZoneDispatcherKey},
                         {'\'', Camera_C_BehaviourModeTrackKey}}});

constexpr float kBaseDistance = 8.0f;

// Inside the dead zone the result is exactly 0, which lets the orbit test OrbitStep against 0 and
// skip the turn.
float OrbitRate(float v) { return CameraModel_Deflected(v) ? CameraModel_Response(v) : 0.0f; }

// Normalises the direction before storing and applying it, so callers may pass one of any length.
// A zero direction leaves both the stored Sight and the camera's rotation as they were.
void ApplySight(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector &direction) {
    const MATH_tdst_Vector sight = CameraModel_Unit(direction), up{0.0f, 0.0f, 1.0f};
    if (sight.x == 0.0f && sight.y == 0.0f && sight.z == 0.0f) return;
    S::Sight(Self()) = sight;
    AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
}

} // namespace

int Camera_State2Track() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_orbitRefs.Refresh();
    int32_t slotted = 0;
    fni_HasActiveZone(camera, &slotted);
    // There is no return here: the dispatcher takes over track 3, but the rest of this pass still
    // places the camera, which is why hasZone is tested again further down.
    if (slotted) {
        S::ViewMode(self) = 0;
        CameraModel_SetTrack(3, g_orbitRefs.Function(kDispatcher));
    }
    OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self));
    AI_tdst_Instance *manager = AI_InstanceOf(g_orbitRefs.Object(kOrbitManager));
    if (!actor || (manager && SlotsCAM_Manager::State(manager) == 4)) return AIModel_C_TrackDone;

    MATH_tdst_Vector p, look;
    fnv_GetReferencePosition(camera, &p, S::FollowedActor(self));
    fnv_GetLookAtPoint(camera, &look, &S::DefaultLookAt(self));
    p = {p.x + look.x, p.y + look.y, p.z + look.z};
    const bool hasZone = AIModel_ResolveRef(S::ActiveZone(self)) != nullptr;
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    // The flag marks a first pass and is consumed here. Without a zone the shift starts at -5.0, a
    // distance of 3.0, and clearing OrbitStep keeps an old turn from being applied to the new
    // orbit.
    if (S::mi_NoZoneFlag(self)) {
        if (!hasZone) S::DistanceShift(self) = -5.0f;
        S::mi_NoZoneFlag(self) = 0;
        S::OrbitStep(self) = 0.0f;
        fn_ResetCameraModel(camera);
    } else {
        const MATH_tdst_Vector stick = CameraModel_Stick(1, S::PlayerIndex(self));
        // Scaling by dt makes the turn depend on elapsed time and not on the number of ticks. The
        // angle is in radians and its sign is opposite to the stick's.
        S::OrbitStep(self) = -(dt * S::OrbitSpeed(self) * OrbitRate(stick.x) * 2.0f);
        const auto *heroModel = Mem_WordTo<AI_tdst_Model>(g_orbitRefs.Value(kHeroModel));
        AI_tdst_Instance *hero = AI_InstanceOf(g_orbitRefs.Object(kOrbitHero));
        // Locking holds only the distance, and only while the followed actor is of the hero model
        // and the hero's behaviour class is 1. The sideways orbit above still works.
        const bool locked = heroModel && AI_EvalFunc_AIModelIs_C(actor, heroModel) && hero &&
                            SlotsVantor::mi_BhvClass(hero) == 1;
        // With dt 0.02 and a response of 1 the shift changes by 0.1 in one pass.
        if (!locked)
            S::DistanceShift(self) = std::clamp(dt * 5.0f * OrbitRate(stick.y) + S::DistanceShift(self), -7.5f, 2.0f);
    }
    // The clamped shift gives distances from 0.5 to 10.0.
    const float d = std::fabs(kBaseDistance + S::DistanceShift(self));
    S::Distance(self) = d;
    MATH_tdst_Vector &work = S::WorkPos(self);
    work.z = hasZone ? p.z : (p.z + d) / 2.0f;
    const MATH_tdst_Vector at = CameraModel_Position(camera);
    // The orbit angle is not stored anywhere: it is read back from where the camera stands now,
    // flattened, turned by OrbitStep and stretched to d. Moving the camera by other means
    // therefore also moves the orbit.
    MATH_tdst_Vector direction{at.x - p.x, at.y - p.y, 0.0f};
    if (S::OrbitStep(self) != 0.0f) direction = CameraModel_TurnZ(direction, S::OrbitStep(self));
    Vec3_SetLength(&direction, &direction, d);
    work.x = p.x + direction.x;
    work.y = p.y + direction.y;
    S::TargetPos(self) = work;
    int32_t done = 0;
    Camera_fn_StepTransition(camera, &done);
    // The sight runs from TargetPos, read again after the transition step, to the orbit centre. It
    // does not use the camera's actual position, which may differ from the target.
    ApplySight(camera, {p.x - S::TargetPos(self).x, p.y - S::TargetPos(self).y, p.z - S::TargetPos(self).z});
    fn_UpdateCameraState(camera, 2);
    return AIModel_C_TrackDone;
}

// Decides first whether the hero has moved, and if so hands control back without touching the
// camera's sight any further. Otherwise it turns the current sight by the stick.
int Camera_RecentreViewTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_orbitRefs.Refresh();
    OBJ_tdst_GameObject *hero = g_orbitRefs.Object(kOrbitHero);
    AI_tdst_Instance *heroVars = AI_InstanceOf(hero);
    const MATH_tdst_Vector heroAt = CameraModel_Position(hero), &start = S::RecentrePos(self);
    // In behaviour 1092 height is ignored and each flat axis may drift by up to 0.25; otherwise
    // the tolerance is 0.1. A sideways shift of 0.2 thus ends the view normally, but not in 1092.
    bool moved = heroVars && SlotsVantor::mi_BhvId(heroVars) == 1092
                     ? std::fabs(heroAt.x - start.x) >= 0.25f || std::fabs(heroAt.y - start.y) >= 0.25f
                     : !AI_EvalFunc_MATHVecNear_C(&heroAt, &start, 0.1f);
    const MATH_tdst_Vector stick = CameraModel_Stick(1, S::PlayerIndex(self));
    // The raw stick value is used here, without the response curve that OrbitRate applies.
    const float sx = CameraModel_Deflected(stick.x) ? -stick.x : 0.0f;
    const float sy0 = CameraModel_Deflected(stick.y) ? stick.y : 0.0f;
    AI_tdst_Instance *zone = AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(self)));

    if (zone && SlotsCamZone::mi_FixedPoint(zone)) {
        // While the stick is idle, the camera turns by the same angle as the actor's sight since
        // the last pass, so the view keeps its bearing relative to the actor.
        const MATH_tdst_Vector &now = S::ActorSight(self);
        if (sx == 0.0f && sy0 == 0.0f && !AIModel_VecEqual(&now, &S::FramingSight(self)))
            ApplySight(camera, CameraModel_TurnZ(S::Sight(self), -CameraModel_AngleZ(now, S::FramingSight(self))));
        // Updated even while the stick is deflected, so a turn the actor makes meanwhile is not
        // applied in one jump once the stick is released.
        S::FramingSight(self) = now;
        const MATH_tdst_Vector head{S::ReferencePos(self).x, S::ReferencePos(self).y, S::ReferencePos(self).z + 1.5f};
        fn_SetPositionAndUpdate(camera, &head);
        int32_t counter = 0;
        if (hero) Vantor_fn_iGetCounter(hero, &counter);
        // In these zones a change of position is not enough: the hero's counter must also differ
        // from the one stored in RecentreCounter.
        moved = moved && counter != S::RecentreCounter(self);
    }

    // The hero is aligned to the camera's sight before the behaviour track is put back on track 2.
    // Returning here keeps this pass from applying any more stick input.
    if (moved) {
        CameraModel_SendRecentreEnded();
        if (hero) {
            int32_t turned = 0;
            MATH_tdst_Vector sight{0.0f, 0.0f, 0.0f};
            AI_EvalFunc_OBJSightGet_C(camera, &sight);
            Vantor_fn_AlignToCameraSight(hero, &turned, &sight);
        }
        S::ViewMode(self) = 0;
        S::Mode(self) = 3;
        S::ModeChanged(self) = 1;
        CameraModel_SetTrack(2, g_orbitRefs.Function(kBehaviourTrack));
        return AIModel_C_TrackDone;
    }

    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    MATH_tdst_Vector d{0.0f, 0.0f, 0.0f};
    AI_EvalFunc_OBJSightGet_C(camera, &d);
    AI_tdst_Instance *state = AI_InstanceOf(g_orbitRefs.Object(kOrbitGlobalState));
    const float sy = state && SlotsGlobalState::mi_LookNotInverted(state) ? sy0 : -sy0;
    if (sx != 0.0f) d = CameraModel_TurnZ(d, dt * sx * 1.25f);
    // The pitch limits come from the zone, so without one the player can only turn sideways.
    if (sy != 0.0f && zone) {
        // The pitch is the angle whose cosine is the sight's horizontal length.
        float pitch = std::acos(std::clamp(std::sqrt(d.x * d.x + d.y * d.y), -1.0f, 1.0f));
        // The arc cosine carries no sign, so d.z supplies it: a sight of (0.8, 0, -0.6) gives 0.64
        // and becomes -0.64, about -37 degrees. With a minimum of -30 a further downward push is
        // then ignored, while an upward one still works. The limit is tested before the step, so a
        // step may end slightly past it.
        if (d.z < 0.0f) pitch = -pitch;
        if ((sy < 0.0f && pitch > SlotsCamZone::mf_LookPitchMin(zone) * VectorOps::kOneDegree) ||
            (sy >= 0.0f && pitch < SlotsCamZone::mf_LookPitchMax(zone) * VectorOps::kOneDegree))
            d.z += dt * sy * 1.25f;
    }
    ApplySight(camera, d);
    return AIModel_C_TrackDone;
}
