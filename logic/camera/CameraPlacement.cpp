/*
 * Finds where the camera should stand around the followed actor and moves it there over a
 * transition. Results pass through slots of the current instance: a probe writes WorkPos and
 * DistanceShift, its callers derive PlacementPoint from WorkPos, and Camera_fn_PlaceForMode blends
 * from StartPos to PlacementPoint. The same blend factor drives sight, up vector and field of
 * view, so the start values and TransitionProgress must be set before the first step. When a ray
 * finds the direct spot blocked, eight directions around the actor are tried in a fixed order.
 */
#include "logic/camera/CameraPlacement.h"

#include <algorithm>
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;

enum { kPlacementHero, kPlacementCombatTrack, kPlacementKeys };
RefCache<kPlacementKeys> g_placementRefs({{{'(', AIModel_C_Key_Hero}, {'\'', Camera_C_CombatTrackKey}}});

constexpr float kPlacementBaseDistance = 8.0f;
// Offsets in radians from the actor's sight. The order is a preference, since the search takes the
// first free entry: the half turn, straight along, the two quarter turns, then the diagonals.
constexpr float kProbeAngles[Camera_C_ProbeDirections] = {3.1415927f, 0.0f,      1.5707964f, 4.712389f,
                                                          3.926991f,  0.785398f, 2.356194f,  5.497787f};

// The null check matters: without it, an unresolved combat track would match an empty track slot
// and read as combat.
bool InCombat() {
    AI_tdst_Function *combat = g_placementRefs.Function(kPlacementCombatTrack);
    return combat && Self()->apst_TrackFunction[2] == combat;
}

OBJ_tdst_GameObject *ZoneObject() { return AIModel_ResolveRef(S::ActiveZone(Self())); }
AI_tdst_Instance *PlacementZoneVars() { return AI_InstanceOf(ZoneObject()); }

// Without a hero the result is 0, which matches none of the states 1091 to 1093 compared below.
int32_t PlacementHeroState() {
    AI_tdst_Instance *hero = AI_InstanceOf(g_placementRefs.Object(kPlacementHero));
    return hero ? SlotsVantor::mi_BhvId(hero) : 0;
}

MATH_tdst_Vector PlacementScaled(const MATH_tdst_Vector &v, float length) {
    MATH_tdst_Vector out;
    Vec3_SetLength(&out, &v, length);
    return out;
}

// The followed actor's reference position plus the combat vector (combat) or the look-at point.
MATH_tdst_Vector LookTarget(OBJ_tdst_GameObject *camera, bool combat) {
    MATH_tdst_Vector reference, offset;
    fnv_GetReferencePosition(camera, &reference, S::FollowedActor(Self()));
    if (combat)
        offset = S::mv_CombatOffset(Self());
    else
        fnv_GetLookAtPoint(camera, &offset, &S::DefaultLookAt(Self()));
    return VectorOps::Add(reference, offset);
}

float PlacementZShift(OBJ_tdst_GameObject *camera, float z, bool combat) {
    float shift = 0.0f;
    fnf_ComputeZShift(camera, &shift, z, combat ? 1 : 0);
    return shift;
}

// A ray from `from` toward `to` that starts `clearance` out and stops as short; 1 on a hit (hit words recorded).
int32_t RayBetween(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector &from, const MATH_tdst_Vector &to,
                   float clearance, int32_t index, int32_t flags) {
    const MATH_tdst_Vector v = VectorOps::Sub(to, from), step = PlacementScaled(v, clearance);
    // The vector loses the same step the origin gained, so the ray still ends at `to`: over a
    // length of 10 with clearance 1 it starts 1 out and runs 9.
    const MATH_tdst_Vector origin = VectorOps::Add(from, step), vector = VectorOps::Sub(v, step);
    int32_t hit = 0;
    Camera_fn_RayTestCached(camera, &hit, index, &origin, &vector, -1, 0, 0, flags);
    return hit;
}

MATH_tdst_Vector Blend(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b, float t) {
    MATH_tdst_Vector out;
    AI_EvalFunc_MATHVecBlend_C(&a, &b, t, &out);
    return out;
}

} // namespace

// Picks a distance from the zone's range, keeps the camera's present side of the actor unless the
// zone fixes the yaw, and searches for another direction only if a ray to that point hits. Without
// a zone nothing is written.
void CameraModel_PlaceOnZoneTrajectory(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self(), *zone = PlacementZoneVars();
    OBJ_tdst_GameObject *zoneObject = ZoneObject();
    if (!zone) return;
    const float top = Z::mf_RangeTop(zone), bottom = Z::mf_RangeBottom(zone);
    const MATH_tdst_Vector t = LookTarget(camera, false);
    // The range limits are shifts relative to 8.0, not distances. Without a zone direction the
    // middle is taken: a range of -4 to 2 gives -1, so a distance of 7.
    if (Z::UseZoneDirection(zone) != 0.0f) {
        S::DistanceShift(self) = Z::mf_FixedDistance(zone);
        int32_t clamped = 0;
        Camera_fn_ClampDistanceShift(camera, &clamped, bottom, top - 0.2f);
    } else {
        S::DistanceShift(self) = (bottom + top) / 2.0f;
    }
    const bool zoneYaw = Z::mf_FixedYaw(zone) > 0.0f;
    const float length = kPlacementBaseDistance + S::DistanceShift(self);
    MATH_tdst_Vector point = zoneYaw ? VectorOps::Add(t, CameraModel_ZoneDirection(zoneObject, S::DistanceShift(self)))
                                     : VectorOps::Add(t, {0.0f, length, 0.0f});
    S::Distance(self) = VectorOps::FlatDistance(t, point);
    // The point along +y served only to measure the distance. It is replaced by one at that
    // distance in the camera's current flat direction from the target.
    if (!zoneYaw) {
        MATH_tdst_Vector toCamera = VectorOps::Sub(CameraModel_Position(camera), t);
        toCamera.z = 0.0f;
        point = VectorOps::Add(t, PlacementScaled(toCamera, S::Distance(self)));
    }
    // WorkPos is stored before the z shift and PlacementPoint after it, so the fallback below can
    // start from the unshifted height.
    S::WorkPos(self) = point;
    fnf_GetCameraParamA(zoneObject, &S::TargetFov(self));
    point.z += PlacementZShift(camera, point.z, false);
    S::PlacementPoint(self) = point;
    if (!RayBetween(camera, t, point, 0.0f, -1, 0x6F)) return;
    int32_t slot = 0, free = 0;
    for (; slot < Camera_C_ProbeDirections && !free; ++slot) Camera_fn_ProbeDirection(camera, &free, slot, 0, 1);
    // The loop increments once more after a success, so a free slot 0 leaves slot at 1. If none is
    // free, the stored value is Camera_C_ProbeDirections, which a later probe rejects as out of
    // range.
    S::PlacementSlot(self) = free ? slot - 1 : Camera_C_ProbeDirections;
    // A failed probe leaves WorkPos alone, so if every direction is blocked this falls back to the
    // original point.
    MATH_tdst_Vector at = S::WorkPos(self);
    at.z += PlacementZShift(camera, at.z, false);
    S::PlacementPoint(self) = at;
}

// Takes only the direction and height from WorkPos. The distance comes from the current
// DistanceShift, and the result goes to the caller without changing any placement slot here.
void Camera_fn_ComputeDesiredPosition(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out) {
    S::Procedure scope(camera);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self();
    const bool combat = InCombat();
    const MATH_tdst_Vector t = LookTarget(camera, combat);
    MATH_tdst_Vector d = VectorOps::Sub(S::WorkPos(self), t);
    // Height is set aside so that only the flat part is scaled: an offset of (3, 4, 2) at distance
    // 10 becomes (6, 8, 2).
    const float height = d.z;
    d.z = 0.0f;
    d = PlacementScaled(d, kPlacementBaseDistance + S::DistanceShift(self));
    d.z = height;
    d = CameraModel_TurnZ(d, -S::OrbitStep(self));
    *out = VectorOps::Add(t, d);
    out->z += PlacementZShift(camera, out->z, combat);
}

namespace {

// A probe of one direction; a lenient probe takes the direction even when an
// obstacle leaves no room, the camera then pulled in before it.
void Probe(OBJ_tdst_GameObject *camera, int32_t *free, int32_t direction, int32_t bCombat, int32_t bUpdate,
           bool lenient) {
    S::Procedure scope(camera);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self(), *zone = PlacementZoneVars();
    *free = 0;
    if (direction < 0 || direction >= Camera_C_ProbeDirections) return;
    // Kept so that a blocked direction can put the shift back; otherwise each failed try would
    // change the distance the next one starts from.
    const float old = S::DistanceShift(self);
    const MATH_tdst_Vector t = LookTarget(camera, bCombat != 0);
    const float bottom = bCombat ? S::CombatTrajMin(self) : (zone ? Z::mf_RangeBottom(zone) : 0.0f);
    // Combat starts from its minimum distance, while other probes keep the current shift and only
    // raise it to the zone's bottom.
    if (bUpdate) S::DistanceShift(self) = bCombat ? bottom : std::max(old, bottom);

    MATH_tdst_Vector sight{0.0f, 1.0f, 0.0f};
    if (OBJ_tdst_GameObject *actor = AIModel_ResolveRef(S::FollowedActor(self))) AI_EvalFunc_OBJSightGet_C(actor, &sight);
    const float a = CameraModel_AngleZ({0.0f, kPlacementBaseDistance, 0.0f}, sight);
    // The offset's sign depends on the side of +y the actor faces, so the sideways entries swap:
    // with offset 1.57, a = 1 gives -0.57 and a = -1 gives 0.57.
    const float angle = a < 0.0f ? kProbeAngles[direction] + a : a - kProbeAngles[direction];
    auto pointAt = [&](float shift) {
        return VectorOps::Add(t, CameraModel_TurnZ({0.0f, kPlacementBaseDistance + shift, 0.0f}, angle));
    };
    MATH_tdst_Vector p = pointAt(S::DistanceShift(self));
    p.z += PlacementZShift(camera, p.z, bCombat != 0);

    // The ray starts further out in state 1091, so obstacles within 1.0 of the look target do not
    // count there.
    const float clearance = PlacementHeroState() == 1091 ? 1.0f : 0.1f;
    if (RayBetween(camera, t, p, clearance, -1, 0)) {
        MATH_tdst_Vector hitPoint;
        AI_EvalFunc_COLRayHitPointGet_C(camera, &hitPoint);
        const float h = VectorOps::FlatDistance(t, hitPoint);
        // The wall must lie beyond the minimum distance plus the collision radius. With bottom -4
        // and radius 0.5 a hit at 4.5 is refused, while one at 6 gives a shift of -2.5, which puts
        // the camera at 5.5, one radius short of the wall.
        if (!lenient && kPlacementBaseDistance + bottom + S::CollisionRadius(self) >= h) {
            if (bUpdate) S::DistanceShift(self) = old;
            return;
        }
        if (bUpdate) {
            S::DistanceShift(self) = h - S::CollisionRadius(self) - kPlacementBaseDistance;
            p = pointAt(S::DistanceShift(self));
        }
    }
    // With bUpdate 0 the probe only answers whether the direction is usable; DistanceShift and
    // WorkPos keep their values.
    if (bUpdate) S::WorkPos(self) = p;
    *free = 1;
}

} // namespace

void Camera_fn_ProbeDirection(OBJ_tdst_GameObject *camera, int32_t *free, int32_t direction, int32_t bCombat,
                              int32_t bUpdate) {
    Probe(camera, free, direction, bCombat, bUpdate, false);
}

// Here a wall never refuses the direction, so ok stays 0 only for a slot out of range. The shift
// may end below the minimum: a hit at 1 with radius 0.5 gives -7.5.
void Camera_fn_ProbeDirectionLenient(OBJ_tdst_GameObject *camera, int32_t *ok, int32_t slot, int32_t bCombat,
                                     int32_t bStore) {
    Probe(camera, ok, slot, bCombat, bStore, true);
}

// Aims for a point 1.5 above the reference position, looking along the hero's sight. Without a
// zone, out stays 0, although PlacementPoint and, if there is a hero, DestSight have already been
// written.
void Camera_fn_PrepareCloseView(OBJ_tdst_GameObject *camera, int32_t *out) {
    S::Procedure scope(camera);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *hero = g_placementRefs.Object(kPlacementHero);
    *out = 0;
    S::PlacementPoint(self) = VectorOps::Add(S::ReferencePos(self), {0.0f, 0.0f, 1.5f});
    if (hero) AI_EvalFunc_OBJSightGet_C(hero, &S::DestSight(self));
    OBJ_tdst_GameObject *zone = ZoneObject();
    if (!zone) return;
    fnf_GetCameraParamA(zone, &S::TargetFov(self));
    const int32_t state = PlacementHeroState();
    const MATH_tdst_Vector &sight = S::DestSight(self);
    if (state == 1091 || state == 1092 || state == 1093) {
        const float pull = state == 1091 ? 0.5f : 0.25f;
        S::PlacementPoint(self) = VectorOps::Sub(S::PlacementPoint(self), {sight.x * pull, sight.y * pull, sight.z * pull});
    } else {
        // Outside the three states the point moves back by 0.75 only when something lies within
        // 0.75 ahead of it, which keeps the view out of a wall the hero is facing.
        const MATH_tdst_Vector v{sight.x * 0.75f, sight.y * 0.75f, sight.z * 0.75f};
        if (RayBetween(camera, S::PlacementPoint(self), VectorOps::Add(S::PlacementPoint(self), v), 0.0f, -1, 0x6F))
            S::PlacementPoint(self) = VectorOps::Sub(S::PlacementPoint(self), v);
    }
    // Between nearly opposite sights a blend has no clear side to turn through and can come close
    // to a zero vector. Turning the start by 0.45 radians settles the side.
    const float turn = CameraModel_AngleZ(S::TransitionStartSight(self), S::DestSight(self));
    if (AI_EvalFunc_MATHFloatNear_C(std::fabs(turn), 3.1415927f, 0.45f))
        S::TransitionStartSight(self) = CameraModel_TurnZ(S::TransitionStartSight(self), 0.45f);
    *out = 1;
}

// One step of a transition: advances the progress, refreshes the destination as the mode requires,
// then applies position, sight, banking and field of view from the same factor.
void Camera_fn_PlaceForMode(OBJ_tdst_GameObject *camera, int32_t *done, float speed) {
    S::Procedure scope(camera);
    g_placementRefs.Refresh();
    AI_tdst_Instance *self = Self(), *zone = PlacementZoneVars();
    OBJ_tdst_GameObject *zoneObject = ZoneObject();
    float dt = 0.0f;
    fnf_GetTimeScale(camera, &dt);
    // This is a reference, so the advance is stored for the next step, while c below is a copy
    // that a wall can force to 1 without changing the stored progress. At speed 1 and dt 0.02 each
    // step adds 0.04, so a full glide takes 25 steps.
    float &progress = S::TransitionProgress(self);
    progress = std::min(progress + 2.0f * dt * speed, 1.0f);
    float c = progress;
    const int32_t mode = S::Mode(self);
    int32_t type = 0;
    if (zoneObject) fni_GetCameraParamB(zoneObject, &type);
    const bool freecam = type == CamZone_C_TypeFreecam;

    // The target position.
    if (mode == 0 || mode == 4) {
        if (zone && Z::mi_FixedPoint(zone)) {
            int32_t ready = 0;
            Camera_fn_PrepareCloseView(camera, &ready);
        }
    } else if ((mode == 3 || mode == 16) && freecam) {
        AI_tdst_Instance *hero = AI_InstanceOf(g_placementRefs.Object(kPlacementHero));
        const bool heroMoves = hero && SlotsVantor::mf_MoveInput(hero) != 0.0f;
        if (heroMoves || Z::mi_FixedPoint(zone)) {
            int32_t free = 0;
            // Probing the chosen slot again lets the destination follow the actor. If the slot is
            // blocked or out of range, WorkPos keeps its last value and the camera heads there.
            Camera_fn_ProbeDirection(camera, &free, S::PlacementSlot(self), 0, 1);
            MATH_tdst_Vector at = S::WorkPos(self);
            at.z += PlacementZShift(camera, at.z, false);
            S::PlacementPoint(self) = at;
        }
    } else if (mode == 2) {
        // Recomputed on each step, so the destination moves with the actor during the glide.
        CameraModel_PlaceOnZoneTrajectory(camera);
    } else if (mode == 8) {
        S::PlacementPoint(self).z = LookTarget(camera, false).z;
    }

    // A wall between the camera and its destination ends the glide at once.
    if (S::mi_CollisionOff(self) == 0 && c < 1.0f &&
        RayBetween(camera, CameraModel_Position(camera), S::PlacementPoint(self), 0.0f, 13, 0x6F))
        c = 1.0f;

    // The position is always computed from the fixed StartPos and not from the previous step, so a
    // destination that moves does not make errors add up.
    const MATH_tdst_Vector at = Blend(S::StartPos(self), S::PlacementPoint(self), c);
    fn_SetPositionAndUpdate(camera, &at);

    const MATH_tdst_Vector head = VectorOps::Add(S::ReferencePos(self), {0.0f, 0.0f, 1.5f});
    const float fromHead = Vec3_Distance(&at, &head);
    // Modes 0 and 4 approach the head and modes 1 and 3 leave it, so the 0.75 test is reversed
    // between them. Past 0.9 the call is made whatever the distance.
    if ((mode == 0 || mode == 4) && (fromHead < 0.75f || c > 0.9f)) fn_UpdateFollowedActor(camera, 0);
    if ((mode == 1 || mode == 3) && (fromHead >= 0.75f || c > 0.9f)) fn_UpdateFollowedActor(camera, 1);

    MATH_tdst_Vector sight;
    if (freecam && (mode == 2 || mode == 3 || mode == 8 || mode == 14)) {
        MATH_tdst_Vector offset, turned;
        fnv_GetCameraOffset(zoneObject, &offset);
        turned = offset;
        if (Z::mi_TurnWithActor(zone))
            AI_EvalFunc_MATHVecTransform_C(AIModel_ResolveRef(S::FollowedActor(self)), &offset, &turned);
        MATH_tdst_Vector direction = VectorOps::Sub(VectorOps::Add(S::ReferencePos(self), turned), at);
        float blend = 0.0f;
        fnf_GetCameraBlend(zoneObject, &blend, -1.0f, 1);
        // Added before normalising, so its effect shrinks with distance: 1.0 raises a level sight
        // by about 11 degrees at distance 5, but by under 6 at distance 10.
        direction.z += blend;
        S::DestSight(self) = CameraModel_Unit(direction);
        // Modes 8 and 14 take the new sight at once; only 2 and 3 ease into it from the starting
        // sight.
        sight = mode == 2 || mode == 3 ? Blend(S::TransitionStartSight(self), S::DestSight(self), c) : S::DestSight(self);
    } else if (mode == 9) {
        const MATH_tdst_Vector look = VectorOps::Sub(VectorOps::Add(S::ReferencePos(self), {0.0f, 0.0f, 0.75f}), at);
        // The sideways angle grows with the transition: a LookAside.z of 30 gives 15 degrees at c
        // = 0.5.
        sight = CameraModel_TurnZ(look, S::LookAside(self).z * VectorOps::kOneDegree * c);
    } else {
        sight = Blend(S::TransitionStartSight(self), S::DestSight(self), c);
    }

    MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    if ((mode == 10 || mode == 11) && !VectorOps::IsZero(S::TargetUp(self))) up = Blend(S::StartUp(self), S::TargetUp(self), c);
    sight = CameraModel_Unit(sight);
    const MATH_tdst_Vector worldUp{0.0f, 0.0f, 1.0f};
    // A zero sight has no direction to rotate to, so the previous rotation and the stored Sight
    // are kept.
    if (!VectorOps::IsZero(sight)) {
        AI_EvalFunc_OBJRotationSet_C(camera, &sight, &worldUp);
        S::Sight(self) = sight;
    }
    // Must follow the rotation above, because the up vector is transformed by the camera's axes as
    // they are now.
    if (S::UpInCameraAxes(self)) {
        MATH_tdst_Vector local = up;
        AI_EvalFunc_MATHVecTransform_C(camera, &local, &up);
    }
    AI_EvalFunc_OBJBankingSet_C(camera, &up);

    // The transition reports done only when c is exactly 1.0, which holds because both the cap on
    // progress and the wall case assign that very value.
    AI_EvalFunc_VIEWFovSet_C(0, S::StartFov(self) + (S::TargetFov(self) - S::StartFov(self)) * c);
    *done = c == 1.0f;
}
