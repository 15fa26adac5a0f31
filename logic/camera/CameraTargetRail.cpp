// The target and rail tracks of the main camera, for the zones that do not
// orbit the hero freely. The target track keeps the camera on the line from
// the zone's target object through the hero, 5 to 15 from the target, and
// walks it there axis by axis with an accelerating, braking step; the rail
// track puts it where the zone's axes lock the hero's position, glides there
// while a transition runs and lets the stick swing it round the hero.
//
// Both start with entry limits and acceleration for 5 s after a zone change
// (ZoneEnterTime2) and take the zone's later ones from then, or at once
// when the camera stands on its goal. A sight that would come out zero (the
// look point on the camera) keeps the previous sight.
#include "logic/camera/CameraTargetRail.h"

#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIactions.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CAM_Manager.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using V = MATH_tdst_Vector;
using namespace VectorOps;

enum { kRailManager, kRailHero, kRailDispatcher, kRailKeys };
RefCache<kRailKeys> g_railRefs({{{'(', CAM_Manager_C_ObjectKey},
                                 {'(', AIModel_C_Key_Hero},
                                 {'\'', Camera_C_ZoneDispatcherKey}}});

constexpr float kEntrySeconds = 5.0f;
constexpr float kNear = 0.001f;
constexpr int32_t kHeroLedgeState = 1042;
constexpr int32_t kHeroActionHang = 21;

float Clamp(float v, float lo, float hi) { return v > hi ? (hi < lo ? lo : hi) : (v < lo ? lo : v); }
bool Same(const V &a, const V &b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
bool Within(const V &a, const V &b, float tolerance) {
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}
V Blend(const V &a, const V &b, float t) {
    V out;
    AI_EvalFunc_MATHVecBlend_C(&a, &b, t, &out);
    return out;
}
float Dt(OBJ_tdst_GameObject *camera) {
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    return dt;
}

// A zone vector turned by the followed actor's rotation when the zone asks (word 114).
V TurnedWithActor(AI_tdst_Instance *zone, OBJ_tdst_GameObject *actor, const V &v) {
    if (!Z::mi_TurnWithActor(zone) || !actor) return v;
    V out = v;
    AI_EvalFunc_MATHVecTransform_C(actor, &v, &out);
    return out;
}

float ZoneSpeed(OBJ_tdst_GameObject *zone, AI_tdst_Instance *self) {
    float speed = 0.0f;
    CamZone_fn_GetSpeed(zone, &speed);
    return speed != 0.0f ? speed : S::DefaultZoneSpeed(self);
}

float LookAtBlendTime(OBJ_tdst_GameObject *zone, AI_tdst_Instance *self) {
    float time = 0.0f;
    CamZone_fn_GetLookAtBlendTime(zone, &time);
    return time != 0.0f ? time : S::DefaultLookAtBlendTime(self);
}

// The share of a look-at offset change blended by now: all of it on the
// zone's first frame (and for a zero blend time).
float LookAtShare(OBJ_tdst_GameObject *zone, AI_tdst_Instance *self) {
    const float time = LookAtBlendTime(zone, self);
    if (S::ZoneEntry(self) || time == 0.0f) return 1.0f;
    return Clamp((AI_EvalFunc_TIMEGet_C() - S::LookAtChangeTime(self)) / time, 0.0f, 1.0f);
}

// The look-at offset blended towards o; a completed change becomes the kept offset.
V BlendLookAtOffset(OBJ_tdst_GameObject *zone, AI_tdst_Instance *self, const V &o) {
    const float share = LookAtShare(zone, self);
    const V blended = Blend(S::LookAtOffset(self), o, share);
    if (!Same(o, S::LookAtOffset(self)) && share == 1.0f) {
        S::LookAtOffset(self) = o;
        S::LookAtChangeTime(self) = 0.0f;
    }
    return blended;
}

// The speed limits and acceleration of this frame, the limits kept in AxisSpeeds.
float ChooseSpeeds(OBJ_tdst_GameObject *zone, AI_tdst_Instance *self, const V &at, const V &goal) {
    const bool near = Within(at, goal, kNear);
    const bool late = AI_EvalFunc_TIMEElapsed_C(S::ZoneEnterTime2(self), kEntrySeconds) != 0;
    V limits{};
    float accel = 0.0f;
    if (near || late) {
        CamZone_fn_GetMaxSpeeds(zone, &limits);
        CamZone_fn_GetAccel(zone, &accel);
    } else {
        CamZone_fn_GetEntryMaxSpeeds(zone, &limits);
        CamZone_fn_GetEntryAccel(zone, &accel);
    }
    // On the goal early: the later speeds from now on.
    if (near && !late) S::ZoneEnterTime2(self) -= kEntrySeconds;
    S::AxisSpeeds(self) = limits;
    return accel;
}

// One axis of the target track's approach: the velocity v (kept, never
// negative) and the step towards the goal across the error e.
float AxisStep(float e, float &v, float aD, float limit, float tolerance, float damp) {
    const float d = std::fabs(e);
    if (d == 0.0f) return 0.0f;
    if (2.0f * (5.0f * aD + v) < d) {
        v = Clamp(v + aD, 0.0f, 0.2f * d);
    } else if (v - 5.0f * aD > d) {
        v -= 0.5f * aD;
    } else if (v != 0.0f) {
        v = std::fabs(v) < tolerance ? 0.0f : v * damp;
    }
    v = Clamp(v, 0.0f, limit);
    return -AI_EvalFunc_MATHSign_C(e) * v;
}

// The target track's move from at to the goal: the dominant axis's step sets how far along the line.
V Approach(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, OBJ_tdst_GameObject *zone, const V &at, const V &goal) {
    const float dt = Dt(camera);
    const float aD = ChooseSpeeds(zone, self, at, goal) * dt;
    const V e = Sub(at, goal), limits = S::AxisSpeeds(self);
    V &v = S::AxisVelocity(self);
    const V step{AxisStep(e.x, v.x, aD, dt * limits.x, 0.001f, 0.8f), AxisStep(e.y, v.y, aD, dt * limits.y, 0.01f, 0.5f),
                 AxisStep(e.z, v.z, aD, dt * limits.z, 0.001f, 0.5f)};
    const float ax = std::fabs(e.x), ay = std::fabs(e.y), az = std::fabs(e.z);
    float f = 1.0f;
    if (ax >= ay && ax >= az) {
        if (e.x != 0.0f) f = std::fabs(step.x / e.x);
    } else if (ay >= ax && ay >= az) {
        if (e.y != 0.0f) f = std::fabs(step.y / e.y);
    } else if (e.z != 0.0f) {
        f = std::fabs(step.z / e.z);
    }
    S::GlideSpeed(self) = dt > 0.0f ? Scale(v, 1.0f / dt) : V{0.0f, 0.0f, 0.0f};
    S::PreviousPosition(self) = at;
    return Blend(at, goal, f);
}

// Turns the camera along the sight, which a zero direction leaves as it was.
void SetSight(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, const V &direction, float up) {
    if (!IsZero(direction)) S::Sight(self) = direction;
    const V u{0.0f, 0.0f, up};
    AI_EvalFunc_OBJRotationSet_C(camera, &S::Sight(self), &u);
}

// The common entry: the dispatcher on track 3, and the zone and actor, null when either is gone.
bool Enter(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *&zone, OBJ_tdst_GameObject *&actor) {
    int32_t slotted = 0;
    fni_HasActiveZone(camera, &slotted);
    if (slotted) CameraModel_SetTrack(3, g_railRefs.Function(kRailDispatcher));
    zone = AIModel_ResolveRef(S::ActiveZone(Self()));
    actor = AIModel_ResolveRef(S::FollowedActor(Self()));
    return zone && AI_InstanceOf(zone) && actor;
}

// The look-at offset of this frame; a change starts its blend, or is taken at once without a zone to blend from.
V NoteLookAtOffset(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self, bool atOnce) {
    V o;
    fnv_GetLookAtPoint(camera, &o, &S::DefaultLookAt(self));
    if (!Same(o, S::LookAtOffset(self))) {
        if (atOnce) S::LookAtOffset(self) = o;
        if (S::LookAtChangeTime(self) == 0.0f) S::LookAtChangeTime(self) = AI_EvalFunc_TIMEGet_C();
    }
    return o;
}

void EndFrame(OBJ_tdst_GameObject *camera, AI_tdst_Instance *self) {
    fn_UpdateCameraState(camera, 2);
    if (S::ZoneEntry(self) == 1) S::ZoneEntry(self) = 0;
}

} // namespace

void Camera_fn_GlideTo(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *target) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V goal = *target;
    if (S::TransitionActive(self) && !Within(S::GlideStartPos(self), goal, 0.0001f)) {
        float accel = 0.0f;
        if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self)))
            CamZone_fn_GetAcceleration(zone, &accel);
        const float dt = Dt(camera);
        S::mf_TransitionSpeed(self) += accel * dt;
        S::GlideProgress(self) += S::mf_TransitionSpeed(self) * dt;
        S::SightBlend(self) = S::GlideProgress(self);
        if (S::GlideProgress(self) <= 1.0f) {
            *out = Blend(S::GlideStartPos(self), goal, S::GlideProgress(self));
            AI_EvalFunc_OBJPosSet_C(camera, out);
            return;
        }
        fn_ResetCameraModel(camera);
    } else if (S::TransitionActive(self)) {
        fn_ResetCameraModel(camera);
    }
    S::SightBlend(self) = 1.0f;
    *out = goal;
    AI_EvalFunc_OBJPosSet_C(camera, out);
}

void Camera_fn_OrbitByStick(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self(), *zone = AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(self)));
    const float sx = CameraModel_Stick(1, S::PlayerIndex(self)).x;
    const float turn = Dt(camera) * S::OrbitSpeed(self) * 50.0f;
    if (sx > 0.5f || sx < -0.5f) {
        float &angle = S::OrbitAngle(self);
        angle += sx > 0.5f ? -turn : turn;
        if (zone) angle = Clamp(angle, Z::mf_OrbitMin(zone), Z::mf_OrbitMax(zone));
    }
    V r;
    fnv_GetReferencePosition(camera, &r, S::FollowedActor(self));
    const V swung = Add(r, CameraModel_TurnZ(Sub(PositionOf(camera), r), S::OrbitAngle(self) * kOneDegree));
    fn_SetPositionAndUpdate(camera, &swung);
}

int Camera_TargetTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject, *zone = nullptr, *actor = nullptr;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_railRefs.Refresh();
    fn_UpdateCameraState(camera, 2);
    if (!Enter(camera, zone, actor)) {
        CameraModel_RestartTrack();
        return AIModel_C_TrackDone;
    }
    AI_tdst_Instance *z = AI_InstanceOf(zone);

    // 2. Field of view and the look-at offset.
    Camera_fn_UpdateFov(camera);
    const V o = NoteLookAtOffset(camera, self, AIModel_ResolveRef(S::PreviousZone(self)) == nullptr);

    // 3. The goal on the line from the target through the hero.
    uint32_t target = 0;
    CamZone_fn_GetTarget(zone, &target);
    V r;
    fnv_GetReferencePosition(camera, &r, S::FollowedActor(self));
    const V c = PositionOf(camera), tp = PositionOf(AIModel_ResolveRef(target));
    const V n = Unit(Flat(Sub(r, tp)));
    const float d = Clamp(FlatDistance(tp, r) + 0.5f, 5.0f, 15.0f);
    V q{tp.x + n.x * d, tp.y + n.y * d, r.z}, offset, goal;
    Camera_fn_GetZoneVector(camera, &offset);
    q = Add(q, offset);
    CamZone_fn_ClampToZone(zone, &goal, &q);

    // 4, 5. The move.
    V next = goal;
    if (S::ZoneEntry(self)) {
        S::PreviousPosition(self) = goal;
        S::AxisVelocity(self) = {0.0f, 0.0f, 0.0f};
    } else if (!Same(c, goal)) {
        next = Approach(camera, self, zone, c, goal);
    }
    AI_EvalFunc_OBJPosSet_C(camera, &next);

    // 6, 7. The look point and the sight.
    const V off = [&] {
        V v;
        fnv_GetCameraOffset(zone, &v);
        return TurnedWithActor(z, actor, v);
    }();
    V look{};
    bool aimed = true;
    int32_t lookAtActor = 0;
    CamZone_fn_bLookAtActor(zone, &lookAtActor);
    if (!lookAtActor) {
        CamZone_fn_GetTargetPosition(zone, &look);
        look = Add(look, off);
    } else {
        const V l = Add(Add(BlendLookAtOffset(zone, self, o), r), off);
        aimed = Distance(l, next) > 0.01f;
        if (aimed) look = Blend(next, l, ZoneSpeed(zone, self));
    }
    if (aimed) SetSight(camera, self, Unit(Sub(look, next)), 2.0f);
    EndFrame(camera, self);
    S::LastPos(self) = PositionOf(camera);
    return AIModel_C_TrackDone;
}

int Camera_RailTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject, *zone = nullptr, *actor = nullptr;
    AI_tdst_Instance *self = Self();
    if (!S::Fits(self)) return AIModel_C_TrackDone;
    g_railRefs.Refresh();
    AI_tdst_Instance *manager = AI_InstanceOf(g_railRefs.Object(kRailManager));
    if (!Enter(camera, zone, actor) || (manager && SlotsCAM_Manager::State(manager) == 4)) {
        CameraModel_RestartTrack();
        return AIModel_C_TrackDone;
    }
    AI_tdst_Instance *z = AI_InstanceOf(zone);
    const float dt = Dt(camera);

    // 2. Stick and zone change.
    const V stick = CameraModel_Stick(1, S::PlayerIndex(self));
    const bool deflected = CameraModel_Deflected(stick.x) || CameraModel_Deflected(stick.y);
    if (!S::ZoneChanged(self)) {
        if (S::StickHeld(self) && !deflected) S::StickHeld(self) = 0;
    } else {
        if (deflected) S::StickHeld(self) = 1;
        if (!S::ZoneEntry(self)) {
            float blend = 0.0f;
            CamZone_fn_GetBlendTime(zone, &blend);
            fn_StoreInitialPosition(camera, blend);
        }
        S::TransitionPending(self) = 0;
        S::RailHeight(self) = 0.0f;
    }

    // 3, 4. Field of view and the look-at offset.
    if (S::ZoneEntry(self)) {
        float fov = 0.0f;
        fnf_GetCameraParamA(zone, &fov);
        AI_EvalFunc_VIEWFovSet_C(0, fov);
    } else {
        Camera_fn_UpdateFov(camera);
    }
    const V o = NoteLookAtOffset(camera, self,
                                 AIModel_ResolveRef(S::PreviousZone(self)) == nullptr || S::ZoneChanged(self));

    // 5, 6. The rail position of the hero, in the box.
    V r, off;
    fnv_GetReferencePosition(camera, &r, S::FollowedActor(self));
    Camera_fn_GetZoneVector(camera, &off);
    AI_tdst_Instance *hero = AI_InstanceOf(g_railRefs.Object(kRailHero));
    V p0 = Add(r, off);
    if (!S::ZoneChanged(self) && hero && SlotsVantor::mi_BhvId(hero) == kHeroLedgeState &&
        AI_EvalFunc_ACTCurrentActionGet_C(g_railRefs.Object(kRailHero)) != kHeroActionHang) {
        if (Z::mi_RailFollowsHeight(z)) S::RailHeight(self) = r.z + off.z;
        p0.z = S::RailHeight(self);
        S::TransitionPending(self) = 1;
    } else {
        S::RailHeight(self) = p0.z;
    }
    V railed, p;
    CamZone_fn_ConstrainPoint(zone, &railed, &p0);
    CamZone_fn_ClampToZone(zone, &p, &railed);

    // 7. The move.
    V next = p;
    if (S::ZoneEntry(self)) {
        S::PreviousPosition(self) = p;
        S::AxisVelocity(self) = {0.0f, 0.0f, 0.0f};
    } else if (!Same(S::LastPos(self), p)) {
        ChooseSpeeds(zone, self, PositionOf(camera), p);
        if (S::TransitionPending(self)) {
            float blend = 0.0f;
            CamZone_fn_GetBlendTime(zone, &blend);
            fn_StoreInitialPosition(camera, blend);
            S::TransitionPending(self) = 0;
        }
        Camera_fn_GlideTo(camera, &next, &p);
        S::PreviousPosition(self) = PositionOf(camera);
    }

    // 8. The place.
    if (!Z::mi_FixedPoint(z)) {
        if (S::ZoneEntry(self)) fn_SetPositionAndUpdate(camera, &p);
        else AI_EvalFunc_OBJPosSet_C(camera, &next);
    } else {
        const V own = PositionOf(zone);
        fn_SetPositionAndUpdate(camera, &own);
    }
    S::LastPos(self) = next;
    if (Z::mi_StickOrbit(z)) Camera_fn_OrbitByStick(camera);

    // 9. The sight.
    const V at = PositionOf(camera), off2 = TurnedWithActor(z, actor, Z::RailLookOffset(z));
    int32_t lookAtActor = 0;
    CamZone_fn_bLookAtActor(zone, &lookAtActor);
    if (!lookAtActor) {
        V l;
        CamZone_fn_GetTargetPosition(zone, &l);
        const V d = Unit(Sub(Add(l, off2), at));
        if (!Within(d, S::Sight(self), 0.01f) && !deflected) {
            if (S::ZoneEntry(self)) {
                S::Sight(self) = d;
            } else {
                float rate = 0.0f;
                CamZone_fn_GetSightSlerpRate(zone, &rate);
                if (rate <= 0.0f) rate = S::DefaultZoneSpeed(self);
                V current, turned;
                AI_EvalFunc_OBJSightGet_C(camera, &current);
                AI_EvalFunc_MATHVecSlerp_C(&current, &d, dt * rate, &turned);
                S::Sight(self) = turned;
            }
        }
        SetSight(camera, self, S::Sight(self), 1.0f);
    } else {
        const V l = Add(Add(BlendLookAtOffset(zone, self, o), r), off2);
        if (!Same(l, at)) {
            const V d = Unit(Sub(l, at));
            if (S::ZoneEntry(self)) {
                S::Sight(self) = d;
            } else {
                float rate = 0.0f;
                CamZone_fn_GetTurnRate(zone, &rate);
                S::Sight(self) = Blend(S::Sight(self), d, Clamp(rate * kOneDegree * dt, 0.0f, 0.75f));
            }
            SetSight(camera, self, S::Sight(self), 1.0f);
        }
    }

    // 10.
    EndFrame(camera, self);
    S::ZoneChanged(self) = 0;
    return AIModel_C_TrackDone;
}
