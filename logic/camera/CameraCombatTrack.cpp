// The combat track of the main camera (Camera_CombatTrack) with its zone
// following and wall probes.
#include <cmath>

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "GlobalStateLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIcollision.h"
#include "ai/builtins/AIinstance_builtins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIview.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using V = MATH_tdst_Vector;

// The order must match the initialisers of g_combatTrackRefs, since each enumerator is used as an
// index into that table. kCombatTrackKeys comes last and so gives the table's size.
enum { kCombatTrackHero, kCombatTrackGlobalState, kModeTrack, kCombatTrackTransitionTrack, kCombatTrackKeys };
// Camera_CombatTrack refreshes this table before any helper reads from it. The two '(' entries are
// read through Object() and the two '\'' entries through Function().
RefCache<kCombatTrackKeys> g_combatTrackRefs({{{'(', AIModel_C_Key_Hero},
                         {'(', AIModel_C_Key_GlobalState},
                         {'\'', Camera_C_BehaviourModeTrackKey},
                         {'\'', Camera_C_ZoneTransitionTrackKey}}});

// The orbit distance is this base plus DistanceShift, so a shift of -3 puts the camera 5 from the
// reference. Code that changes one of the two has to keep the other in step.
constexpr float kCombatTrackBaseDistance = 8.0f;
constexpr float kZoomSpeed = 5.0f, kBlockedDelay = 0.75f, kStickHold = 7.0f;
// kReturnMode is written to Mode when a blocked view is handed over. kZoneCut is the zone mode
// that ends the combat track and picks the transition track in Leave.
constexpr int32_t kReturnMode = 6, kZoneCut = 2;

V CombatTrackAdd(const V &a, const V &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V CombatTrackSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The second vector is an offset from the start point, not an end point, so callers subtract the
// origin first. The rays cast in the running track each pass their own index (0, 1 to 4 and 12),
// while the first frame passes -1.
bool CombatTrackRay(OBJ_tdst_GameObject *camera, int32_t index, const V &from, const V &along, int32_t flags) {
    int32_t hit = 0;
    Camera_fn_RayTestCached(camera, &hit, index, &from, &along, -1, 0, 0, flags);
    return hit != 0;
}

// Can be null, so callers test the result before they read a hero slot.
AI_tdst_Instance *HeroVars() { return AI_InstanceOf(g_combatTrackRefs.Object(kCombatTrackHero)); }

// Returns a correction to add to the height passed in, not a new height.
float ZShift(OBJ_tdst_GameObject *camera, float z) {
    float lift = 0.0f;
    fnf_ComputeZShift(camera, &lift, z, 1);
    return lift;
}

// Yields 0 when no active zone resolves, which differs from kZoneCut, so a missing zone does not
// count as a cut.
int32_t ActiveZoneMode() {
    int32_t mode = 0;
    if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(Self()))) fni_GetCameraParamB(zone, &mode);
    return mode;
}

// WorkPos moved to R + the horizontal part of v at the length, the height
// given; with no horizontal part (the camera straight above R) WorkPos keeps
// its place: there is no side to take.
void PlaceAroundReference(const V &r, const V &v, float length, float z) {
    V flat{v.x, v.y, 0.0f};
    if (Vec3_IsNull(&flat)) return;
    // With r = (10, 0, 2), v = (3, 4, 9) and length 10, the flat part becomes (6, 8, 0) and
    // WorkPos lands at x 16, y 8, at the height given.
    Vec3_SetLength(&flat, &flat, length);
    S::WorkPos(Self()) = {r.x + flat.x, r.y + flat.y, z};
}

// The sight toward the look-at point, lowered or raised by the combat blend, blended into Sight and applied.
void AimAtLookPoint(OBJ_tdst_GameObject *camera, const V &look) {
    AI_tdst_Instance *self = Self();
    V d = CombatTrackSub(CombatTrackSub(look, CameraModel_Position(camera)), S::mv_CombatOffset(self));
    float blend = 0.0f;
    const V toCamera{};
    Camera_fn_GetCombatBlend(camera, &blend, &toCamera);
    d.z += blend;
    // With the camera exactly on the aim point there is no direction to normalise, so the previous
    // DesiredSight stays in use.
    if (!Vec3_IsNull(&d)) S::DesiredSight(self) = CameraModel_Unit(d);
    V sight;
    // The weight is three times SightBlend, capped at 1: a SightBlend of 0.2 gives 0.6, and from
    // one third upward the weight is full.
    AI_EvalFunc_MATHVecBlend_C(&S::Sight(self), &S::DesiredSight(self), std::fmin(3.0f * S::SightBlend(self), 1.0f),
                               &sight);
    S::Sight(self) = sight;
    const V up{0.0f, 0.0f, 1.0f};
    if (!Vec3_IsNull(&sight)) AI_EvalFunc_OBJRotationSet_C(camera, &sight, &up);
}

// Places the camera at once, without a glide. It probes the directions in turn until one is
// accepted, takes the place from WorkPos, corrects its height, pulls it in front of any wall and
// then aims at the reference. Clearing ZoneEntry at the end sends the next run down the normal
// path.
void PlaceFirstFrame(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *self = Self();
    fn_ResetCameraModel(camera);
    const V r = CameraModel_CombatReference(camera);
    int32_t ok = 0;
    for (int32_t i = 0; i < Camera_C_ProbeDirections && !ok; ++i) Camera_fn_ProbeDirection(camera, &ok, i, 1, 1);
    V p = S::WorkPos(self);
    p.z += ZShift(camera, p.z);
    if (CombatTrackRay(camera, -1, r, CombatTrackSub(p, r), 0x61)) {
        V hit{};
        AI_EvalFunc_COLRayHitPointGet_C(camera, &hit);
        V d;
        const V along = CombatTrackSub(p, r);
        // Stops one collision radius short of the wall: a hit 6 away with a radius of 0.5 puts the
        // camera 5.5 from the reference along the same line.
        Vec3_SetLength(&d, &along, Vec3_Distance(&r, &hit) - S::CollisionRadius(self));
        p = CombatTrackAdd(r, d);
    }
    fn_SetPositionAndUpdate(camera, &p);
    S::Distance(self) = std::hypot(p.x - r.x, p.y - r.y);
    S::LookAtPoint(self) = {};
    AimAtLookPoint(camera, r);
    S::CombatParamsChanged(self) = 0;
    S::ZoneEntry(self) = 0;
    CameraModel_RestartTrack();
}

// The order of the tests matters. Hero modes 20 and 21 end the track even during an insert, while
// the other reasons wait until InsertKind is 0. Without a hero the track also ends, and the
// short-circuit on hero keeps the weapon test from reading a null instance.
bool ShouldLeave(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *self = Self(), *hero = HeroVars();
    const int32_t heroMode = hero ? SlotsVantor::mi_BhvClass(hero) : 0;
    if (heroMode == 20 || heroMode == 21) return true;
    if (S::InsertKind(self) != 0) return false;
    int32_t targets = 0;
    Camera_fn_HasTargets(camera, &targets);
    AI_tdst_Instance *zone = AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(self)));
    return !hero || SlotsVantor::mb_WeaponDrawn(hero) == 0 || targets == 0 ||
           (S::ZoneChanged(self) && zone && Z::mi_EndsCombat(zone) != 0) || (zone && ActiveZoneMode() == kZoneCut);
}

// Resets the combat state and the time scale before choosing where to go, so the next track does
// not inherit a manual orbit or a slowed clock. A zone in cut mode starts the transition track;
// otherwise fn_UpdateCameraState takes over.
void Leave(OBJ_tdst_GameObject *camera) {
    AI_tdst_Instance *self = Self();
    S::CombatExitCleared(self) = 0;
    S::ManualOrbit(self) = 0;
    S::AppliedCameraState(self) = 0;
    fn_SetCameraTimeScale(camera, 1.0f, 0);
    S::InsertRefused(self) = 0;
    S::CombatParamsChanged(self) = 0;
    if (AIModel_ResolveRef(S::ActiveZone(self)) && ActiveZoneMode() == kZoneCut)
        CameraModel_SetTrack(2, g_combatTrackRefs.Function(kCombatTrackTransitionTrack));
    else
        fn_UpdateCameraState(camera, 2);
}

// The blocked-view hand-over, or the distance renewed from the combat range.
void CheckViewOrRenew(OBJ_tdst_GameObject *camera, const V &r, const V &c0, const V &cam) {
    AI_tdst_Instance *self = Self();
    // New combat parameters wait while the player is orbiting by hand: the flag stays set, and the
    // distance is renewed once ManualOrbit has dropped. Until then the view check runs instead.
    if (S::CombatParamsChanged(self) == 0 || S::ManualOrbit(self)) {
        // The ray starts 1 above the reference but keeps the reference-to-camera vector, so it
        // runs parallel to the line of sight and ends 1 above the camera.
        if (!CombatTrackRay(camera, 12, CombatTrackAdd(r, {0.0f, 0.0f, 1.0f}), CombatTrackSub(c0, r), 0x29)) {
            // Zero means the view is not blocked. A single clear frame therefore restarts the
            // whole delay.
            S::BlockedSince(self) = 0.0f;
            return;
        }
        if (S::BlockedSince(self) == 0.0f) S::BlockedSince(self) = AI_EvalFunc_TIMEGet_C();
        // The hand-over also needs the camera stick at rest, so the view is not taken from a
        // player who is already steering out of the obstruction.
        if (AI_EvalFunc_TIMEElapsed_C(S::BlockedSince(self), kBlockedDelay) && !CameraModel_Deflected(cam.x) &&
            !CameraModel_Deflected(cam.y)) {
            S::InsertFov(self) = AI_EvalFunc_VIEWFovGet_C(0);
            Camera_fn_ComputeReturnPlacement(camera, 0);
            // Mode and ModeChanged are set before the track is switched. This function returns
            // nothing, so the rest of Camera_CombatTrack still runs in this frame.
            S::Mode(self) = kReturnMode;
            S::ModeChanged(self) = 1;
            CameraModel_SetTrack(2, g_combatTrackRefs.Function(kModeTrack));
        }
        return;
    }
    if (S::KeepShift(self)) {
        CameraModel_ClampCombatShift(camera);
    } else {
        // Takes the middle of the range: a minimum of -4 and a maximum of 2 give a shift of -1,
        // and so a distance of 7.
        S::DistanceShift(self) = S::CombatTrajMin(self) + (S::CombatTrajMax(self) - S::CombatTrajMin(self)) / 2.0f;
        fn_StoreInitialPosition(camera, 0.0f);
    }
    S::LookAtPoint(self) = r;
    S::Distance(self) = std::fabs(kCombatTrackBaseDistance + S::DistanceShift(self));
    // The side is taken from the camera's present position rather than from WorkPos, so the
    // renewal changes the distance but not the direction from which the hero is seen.
    PlaceAroundReference(r, CombatTrackSub(c0, r), S::Distance(self), r.z);
    V target = S::WorkPos(self);
    target.z += ZShift(camera, target.z);
    // The height correction goes into TargetPos alone. Written back to WorkPos, it would be added
    // again in the next frame.
    S::TargetPos(self) = target;
    S::DesiredSight(self) = S::Sight(self);
    S::CombatParamsChanged(self) = 0;
}

// Below the combat range: with the movement stick take the real distance,
// otherwise back off by 0.15 while there is room behind.
void CorrectTooClose(OBJ_tdst_GameObject *camera, const V &r, const V &c0, const V &move) {
    AI_tdst_Instance *self = Self();
    if (!(S::DistanceShift(self) < S::CombatTrajMin(self))) return;
    if (CameraModel_Deflected(move.x) || CameraModel_Deflected(move.y)) {
        // Distance and DistanceShift are changed together: a measured distance of 5 gives a shift
        // of -3. The hero's own movement can then open the gap without the camera pushing back.
        S::Distance(self) = Vec3_Distance(&r, &c0);
        S::DistanceShift(self) = S::Distance(self) - kCombatTrackBaseDistance;
        return;
    }
    if (AI_EvalFunc_COLReportExists_C(camera, 128)) return;
    V sight{};
    AI_EvalFunc_OBJSightGet_C(camera, &sight);
    V back{-sight.x, -sight.y, 0.0f};
    // The probe covers the missing range plus the collision radius. With a minimum of -2, a shift
    // of -3.5 and a radius of 0.5, it reaches 2 behind the camera.
    if (!Vec3_IsNull(&back))
        Vec3_SetLength(&back, &back, S::CombatTrajMin(self) - S::DistanceShift(self) + S::CollisionRadius(self));
    if (CombatTrackRay(camera, 0, c0, back, 0x40)) return;
    // This is a fixed step for each frame, so a gap of 1.5 closes in about ten frames if nothing
    // blocks the way.
    S::Distance(self) += 0.15f;
    S::DistanceShift(self) = S::Distance(self) - kCombatTrackBaseDistance;
}

void SteerByStick(OBJ_tdst_GameObject *camera, const V &r, const V &c0, const V &cam, const V &move) {
    AI_tdst_Instance *self = Self();
    if (CameraModel_Deflected(cam.x) || CameraModel_Deflected(cam.y)) {
        // The flag outlasts the input: it drops once kStickHold has passed since the last
        // deflection. Meanwhile the track keeps coming here instead of to the automatic framing,
        // even with the stick at rest.
        S::ManualOrbit(self) = 1;
        S::StickTime(self) = AI_EvalFunc_TIMEGet_C();
    } else if (AI_EvalFunc_TIMEElapsed_C(S::StickTime(self), kStickHold)) {
        S::ManualOrbit(self) = 0;
    }
    float realdt = 0.0f;
    fnf_GetTimeScale(camera, &realdt);
    const float top = CameraModel_CombatShiftTop(camera), bottom = S::CombatTrajMin(self);
    S::Distance(self) = kCombatTrackBaseDistance + S::DistanceShift(self);
    if (CameraModel_Deflected(cam.y)) {
        const float d = realdt * kZoomSpeed * CameraModel_Response(cam.y);
        S::DistanceShift(self) += d;
        // The distance follows the shift strictly inside the range. At either end the shift is
        // clamped first and the distance is then set from the bound, so an overshoot is not kept
        // in it.
        if (S::DistanceShift(self) > bottom && S::DistanceShift(self) < top) S::Distance(self) += d;
        CameraModel_ClampCombatShift(camera);
        if (S::DistanceShift(self) == bottom) S::Distance(self) = kCombatTrackBaseDistance + bottom;
        if (S::DistanceShift(self) == top) S::Distance(self) = kCombatTrackBaseDistance + top;
    }
    // Has to run before the placement below, because it can change the Distance that the placement
    // uses.
    CorrectTooClose(camera, r, c0, move);
    PlaceAroundReference(r, CombatTrackSub(S::WorkPos(self), r), S::Distance(self), S::LookAtPoint(self).z);
    if (CameraModel_Deflected(cam.x)) {
        AI_tdst_Instance *gs = AI_InstanceOf(g_combatTrackRefs.Object(kCombatTrackGlobalState));
        const float x = gs && SlotsGlobalState::mi_InvertCameraX(gs) ? -cam.x : cam.x;
        S::OrbitStep(self) = realdt * S::OrbitSpeed(self) * CameraModel_Response(x) * 2.0f;
        // Turns the offset from the reference, not the world position, so the camera circles the
        // hero instead of the world origin.
        S::WorkPos(self) = CombatTrackAdd(r, CameraModel_TurnZ(CombatTrackSub(S::WorkPos(self), r), -S::OrbitStep(self)));
    }
    V target = S::WorkPos(self);
    target.z += ZShift(camera, target.z);
    S::TargetPos(self) = target;
}

bool ZoneHolds(uint32_t zone) { return Camera_ZoneHoldsActor(zone, S::FollowedActor(Self())) != 0; }

// ZoneSlotsChanged is left alone while a slot is still filled, so the remaining zones are still
// noticed.
void ClearSlotsChangedWhenEmpty(OBJ_tdst_GameObject *camera) {
    int32_t count = 0;
    Camera_fn_CountZoneSlots(camera, &count);
    if (count == 0) S::ZoneSlotsChanged(Self()) = 0;
}

} // namespace

// While the active zone still holds the followed actor, a zone has to beat its priority to replace
// it; otherwise the choice is open. A candidate that equals the previous zone and no longer holds
// the actor is refused, and the active zone is removed from the slots instead.
void Camera_fn_CheckZoneChange(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const uint32_t active = S::ActiveZone(self);
    uint32_t candidate = 0;
    if (OBJ_tdst_GameObject *zone = AIModel_ResolveRef(active); zone && ZoneHolds(active)) {
        int32_t priority = 0;
        CamZone_fn_GetPriority(zone, &priority);
        Camera_fn_FindHigherPriorityZone(camera, &candidate, priority);
    } else {
        Camera_fn_ChooseZone(camera, &candidate);
    }
    OBJ_tdst_GameObject *next = AIModel_ResolveRef(candidate);
    if (!next) return;
    if (next == AIModel_ResolveRef(S::PreviousZone(self)) && !ZoneHolds(candidate)) {
        Camera_fn_RemoveZone(camera, S::ActiveZone(self), 0);
        ClearSlotsChangedWhenEmpty(camera);
        return;
    }
    AI_tdst_Instance *nextVars = AI_InstanceOf(next);
    // A zone without combat parameters is not taken, and the present zone stays active.
    if (!nextVars || Z::mi_HasCombatParams(nextVars) == 0) return;
    // Saved before the switch, because the old zone could not be read from ActiveZone afterwards.
    S::PreviousZone(self) = S::ActiveZone(self);
    Camera_fn_SetActiveZone(camera, candidate);
    S::ZoneChanged(self) = 1;
    Camera_fn_RemoveZone(camera, S::ActiveZone(self), 0);
    ClearSlotsChangedWhenEmpty(camera);
    Camera_fn_PruneZoneSlots(camera);
}

// Casts four level rays along the world axes from 2 above the reference and stores a 0 or 1 for
// each side. Their length is the shortest combat distance, so a minimum shift of -3 makes them 5
// long.
void Camera_fn_ProbeWalls(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V from = CombatTrackAdd(S::ReferencePos(self), {0.0f, 0.0f, 2.0f});
    const float l = S::CombatTrajMin(self) + kCombatTrackBaseDistance;
    S::WallPosX(self) = CombatTrackRay(camera, 3, from, {l, 0.0f, 0.0f}, 0x6F) ? 1 : 0;
    S::WallNegY(self) = CombatTrackRay(camera, 2, from, {0.0f, -l, 0.0f}, 0x6F) ? 1 : 0;
    S::WallNegX(self) = CombatTrackRay(camera, 4, from, {-l, 0.0f, 0.0f}, 0x6F) ? 1 : 0;
    S::WallPosY(self) = CombatTrackRay(camera, 1, from, {0.0f, l, 0.0f}, 0x6F) ? 1 : 0;
}

// Runs once a frame, and the order carries meaning: first-frame placement, the leave test, zone
// and wall checks, inserts, and then the normal orbit. The first-frame, leave and insert branches
// return early, so the sticks and the transition step are not handled in those frames.
int Camera_CombatTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    g_combatTrackRefs.Refresh();
    S::CombatCameraActive(self) = 1;
    if (S::ZoneEntry(self) == 1) {
        PlaceFirstFrame(camera);
        return AIModel_C_TrackDone;
    }
    if (ShouldLeave(camera)) {
        Leave(camera);
        return AIModel_C_TrackDone;
    }
    int32_t hasZone = 0;
    fni_HasActiveZone(camera, &hasZone);
    if (hasZone) Camera_fn_CheckZoneChange(camera);
    Camera_fn_ProbeWalls(camera);

    int32_t ended = 0;
    Camera_fn_UpdateInsert(camera, &ended);
    if (ended) {
        CameraModel_RestartTrack();
        return AIModel_C_TrackDone;
    }
    // A running insert owns the camera, so its position and sight are applied directly. A refused
    // insert falls through to the normal orbit.
    if (S::InsertKind(self) != 0 && S::InsertRefused(self) == 0) {
        const V up{0.0f, 0.0f, 1.0f};
        fn_SetPositionAndUpdate(camera, &S::InsertPos(self));
        AI_EvalFunc_OBJRotationSet_C(camera, &S::InsertSight(self), &up);
        // Keeps Sight equal to what is shown, so the blend after the insert starts from the
        // insert's direction instead of jumping from an old one.
        S::Sight(self) = S::InsertSight(self);
        return AIModel_C_TrackDone;
    }

    Camera_fn_UpdateFov(camera);
    const V cam = CameraModel_Stick(1, S::PlayerIndex(self)), move = CameraModel_Stick(0, S::PlayerIndex(self));
    const V r = CameraModel_CombatReference(camera);
    AI_tdst_Instance *hero = HeroVars();
    const int32_t heroState = hero ? SlotsVantor::mi_BhvId(hero) : 0;
    const bool holdHeight = heroState == 1042 || (heroState >= 1601 && heroState <= 1603) ||
                            (heroState >= 2201 && heroState <= 2203);
    // In the listed hero states the look height is kept while x and y still follow, so the hero's
    // vertical motion does not pull the view up and down.
    S::LookAtPoint(self) = {r.x, r.y, holdHeight ? S::LookAtPoint(self).z : r.z};
    const V c0 = CameraModel_Position(camera);

    CheckViewOrRenew(camera, r, c0, cam);

    if (!CameraModel_Deflected(cam.x) && !CameraModel_Deflected(cam.y) && S::ManualOrbit(self) == 0) {
        CorrectTooClose(camera, r, c0, move);
        S::ManualOrbit(self) = 0;
        PlaceAroundReference(r, CombatTrackSub(S::WorkPos(self), r), S::Distance(self), S::LookAtPoint(self).z);
        Camera_fn_AutoFrame(camera);
    } else {
        SteerByStick(camera, r, c0, cam, move);
    }

    // Returns the camera to where it stood before the steering, so the transition step starts from
    // there even if a call above has moved it.
    AI_EvalFunc_OBJPosSet_C(camera, &c0);
    int32_t done = 0;
    // Not the straight Camera_fn_StepTransition: while its transition runs, the framing swings the work point round
    // the hero faster than the camera glides, and a straight glide from where the transition began cuts across the
    // circle; in a fight it passes about 1.3 m from the hero, filling the view with him. The glide swings round him.
    CameraModel_StepTransitionAbout(camera, &r, &done);
    S::LastPos(self) = CameraModel_Position(camera);
    // Aimed after the step, because the sight is measured from the camera's new position.
    AimAtLookPoint(camera, S::LookAtPoint(self));
    return AIModel_C_TrackDone;
}
