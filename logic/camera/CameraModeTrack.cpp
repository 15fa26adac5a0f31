// The behaviour-mode track (Camera_BehaviourModeTrack): on entry the
// destination of the new behaviour (Mode), a transition sound and
// post-processing effect 4; then the blend toward it at the mode's speed;
// at its end the mode's closing work hands track 2 on.
#include <cmath>

#include "CAM_ManagerLayout.h"
#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "VantorLayout.h"
#include "ai/AIinterp.h"
#include "ai/AItime.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AIgfxeffects.h"
#include "ai/builtins/AIinput.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjlife.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIsound.h"
#include "ai/builtins/AIview.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraCombat.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraRequests.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/combat/CombatManager.h"
#include "logic/hero/VantorHealth.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/WellKnown.h"

namespace {

using S = SlotsCamera;
using Z = SlotsCamZone;
using V = MATH_tdst_Vector;

// The order must match the rows of the table below, since these names are used as its indices.
// kModeTrackKeys stays last because it is the number of rows.
enum {
    kManager, kModeTrackHero, kModeTrackCombatManager, kRecentreTrack, kFramingTrack, kFollowTrack, kCombatTrack,
    kSoundClose, kSoundFraming, kSoundDefault, kSoundPlace, kModeTrackKeys
};
// Three kinds of row are read in three ways: '(' through Object, ' through Function, and the
// sounds marked '/' through Value. The track refreshes the table once at its start, and the
// helpers rely on that.
RefCache<kModeTrackKeys> g_modeTrackRefs({{{'(', AIModel_C_Key_CameraManager},
                         {'(', AIModel_C_Key_Hero},
                         {'(', Camera_C_CombatManagerKey},
                         {'\'', Camera_C_RecentreViewTrackKey},
                         {'\'', Camera_C_FramingTrackKey},
                         {'\'', Camera_C_FollowTrackKey},
                         {'\'', Camera_C_CombatTrackKey},
                         {'/', 0xf006002f},
                         {'/', 0xf006002d},
                         {'/', 0xf006002e},
                         {'/', 0xf0060030}}});

// Two values tell apart the ways of having no slot. kNoSlot means no search was made yet;
// kNoSlotFound, one past the last direction, means a search failed, so PlaceInSlot does not start
// another one.
constexpr int32_t kNoMode = -1, kNoSlot = -1, kNoSlotFound = Camera_C_ProbeDirections;
constexpr int32_t kZoneCut = 2, kZoneFreecam = CamZone_C_TypeFreecam, kSkipBlendAction = 59;
constexpr int32_t kEffect = 4, kSoundGroup = 2;
// The guard is an angle in radians, about 26 degrees. It is both the width of the window around
// half a turn and the amount by which the start is turned.
constexpr float kFlipGuard = 0.45f, kPi = 3.141593f;

V ModeTrackAdd(const V &a, const V &b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V ModeTrackSub(const V &a, const V &b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The reference is resolved anew on each call and can give null, so the helpers below accept a
// null zone.
OBJ_tdst_GameObject *ActiveZone() { return AIModel_ResolveRef(S::ActiveZone(Self())); }

// A null zone gives mode 0, so callers can compare the result without testing the zone first.
int32_t ZoneMode(OBJ_tdst_GameObject *zone) {
    int32_t mode = 0;
    if (zone) fni_GetCameraParamB(zone, &mode);
    return mode;
}

// A null zone gives a field of view of 0.
float ZoneFov(OBJ_tdst_GameObject *zone) {
    float fov = 0.0f;
    if (zone) fnf_GetCameraParamA(zone, &fov);
    return fov;
}

int32_t ModeTrackHeroMode() {
    AI_tdst_Instance *hero = AI_InstanceOf(g_modeTrackRefs.Object(kModeTrackHero));
    return hero ? SlotsVantor::mi_BhvClass(hero) : 0;
}

V CameraSight(OBJ_tdst_GameObject *camera) {
    V sight{};
    AI_EvalFunc_OBJSightGet_C(camera, &sight);
    return sight;
}

// The zone's look offset, turned with the followed actor when the zone asks.
V ZoneLookOffset(OBJ_tdst_GameObject *zone) {
    V offset{};
    if (!zone) return offset;
    fnv_GetCameraOffset(zone, &offset);
    AI_tdst_Instance *vars = AI_InstanceOf(zone);
    if (vars && Z::mi_TurnWithActor(vars)) {
        // The transform writes to a second vector, so its input stays whole while it runs.
        V turned = offset;
        AI_EvalFunc_MATHVecTransform_C(AIModel_ResolveRef(S::FollowedActor(Self())), &offset, &turned);
        offset = turned;
    }
    return offset;
}

void SetDestSight(const V &direction) {
    // A null direction cannot be normalised; the destination sight then keeps its last value.
    if (!Vec3_IsNull(&direction)) S::DestSight(Self()) = CameraModel_Unit(direction);
}

// Start and destination sights half a turn apart: the start turns by 0.45 first.
void GuardFlip() {
    AI_tdst_Instance *self = Self();
    const float a = std::fabs(CameraModel_AngleZ(S::TransitionStartSight(self), S::DestSight(self)));
    // Halfway between two opposite sights their mix is null and gives no direction, which is why
    // the start is moved off the line. An angle of 3.0 is 0.14 from half a turn and is corrected;
    // one of 2.6 is 0.54 away and is left alone.
    if (std::fabs(a - kPi) < kFlipGuard)
        S::TransitionStartSight(self) = CameraModel_TurnZ(S::TransitionStartSight(self), kFlipGuard);
}

// The zone's sight from the placement point, then Sight taken as the destination sight.
void AimFromPlacement(OBJ_tdst_GameObject *zone) {
    AI_tdst_Instance *self = Self();
    // PlacementPoint must already hold the new position, because the sight is measured from it to
    // the reference position plus the zone's look offset.
    V d = ModeTrackSub(ModeTrackAdd(S::ReferencePos(self), ZoneLookOffset(zone)), S::PlacementPoint(self));
    float blend = 0.0f;
    fnf_GetCameraBlend(zone, &blend, S::DistanceShift(self), 1);
    // The zone's blend value goes to the height alone, so it tilts the sight without turning it
    // sideways.
    d.z += blend;
    SetDestSight(d);
    GuardFlip();
    S::Sight(self) = S::DestSight(self);
}

// Progress is set to its end value, so the camera takes the destination without a visible blend.
// This has to come after the track has reset the progress to 0 on entry.
void SkipBlendOnAction() {
    if (S::ActorAction(Self()) == kSkipBlendAction) S::TransitionProgress(Self()) = 1.0f;
}

// Modes 3, 7, 15 and 16: a placement slot around the actor.
void PlaceInSlot(OBJ_tdst_GameObject *camera, int32_t mode, OBJ_tdst_GameObject *zone) {
    AI_tdst_Instance *self = Self();
    int32_t ok = 0;
    // A slot is searched for once per mode. Close puts PlacementSlot back to kNoSlot, which allows
    // the next mode to search again.
    if (S::PlacementSlot(self) == kNoSlot) {
        int32_t slot = 0;
        if (mode == 3 || mode == 16) {
            // Modes 3 and 16 take the first direction that passes, not the nearest one.
            for (; slot < Camera_C_ProbeDirections && !ok; ++slot) Camera_fn_ProbeDirection(camera, &ok, slot, 0, 1);
            // The loop steps slot once more after a success. If direction 2 passes, slot leaves
            // the loop as 3 and the subtraction brings it back to 2.
            slot = ok ? slot - 1 : kNoSlotFound;
        } else {
            Camera_fn_ChooseBestSlot(camera, &slot, 0, 0);
        }
        S::PlacementSlot(self) = slot;
    } else {
        // The slot is already chosen, but it is probed again because the probe fills WorkPos,
        // which the placement below reads.
        Camera_fn_ProbeDirection(camera, &ok, S::PlacementSlot(self), 0, 1);
    }
    Camera_PlaceAtWorkPos(camera, zone);
    if (S::PlayModeSound(self)) {
        const float moved = Vec3_Distance(&S::StartPos(self), &S::PlacementPoint(self));
        const bool asked = AI_EvalFunc_INOButtonPressed_C(0, 10) && moved > 0.1f;
        // The sound is kept for a move longer than 1.0, or for a shorter one above 0.1 while the
        // button is pressed. A move of 0.5 therefore sounds with the button and is silent without
        // it. PlayEntrySound reads the flag later in the same run.
        if (moved <= 1.0f && !asked) S::PlayModeSound(self) = 0;
    }
}

// Modes 1, 5, 13 and the zone-cut modes 3 and 11: the fixed camera of a
// zone; false while that zone (for modes 1 and 5 the active zone's
// alternative) does not resolve.
bool PlaceAtZoneCamera(OBJ_tdst_GameObject *camera, int32_t mode, OBJ_tdst_GameObject *active) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = active;
    // Modes 1 and 5 look through the active zone's alternative zone; the other modes use the
    // active zone itself.
    if (mode == 1 || mode == 5) {
        AI_tdst_Instance *vars = AI_InstanceOf(active);
        zone = vars ? AIModel_ResolveRef(Z::mo_AlternativeZone(vars)) : nullptr;
    }
    S::ModeEntryCleared(self) = {};
    AI_tdst_Instance *z = AI_InstanceOf(zone);
    // On false the track leaves ModeChanged set, so the whole entry is tried again on its next
    // run.
    if (!z) return false;
    // Without an axis lock the camera stands at the zone's own position. With one it follows the
    // actor: reference position plus zone vector, first constrained by the zone and then clamped
    // to it.
    if (Z::mi_AxisLock(z) == 0) {
        S::PlacementPoint(self) = CameraModel_Position(zone);
    } else {
        V reference, vector, constrained, clamped;
        fnv_GetReferencePosition(camera, &reference, S::FollowedActor(self));
        Camera_fn_GetZoneVector(camera, &vector);
        const V point = ModeTrackAdd(reference, vector);
        CamZone_fn_ConstrainPoint(zone, &constrained, &point);
        CamZone_fn_ClampToZone(zone, &clamped, &constrained);
        S::PlacementPoint(self) = clamped;
    }
    S::TargetFov(self) = ZoneFov(zone);
    V look;
    // The point to look at is chosen in this order: the zone's target object, then for mode 13 the
    // camera's look-at point, then a fixed height above the reference position.
    if (OBJ_tdst_GameObject *target = AIModel_ResolveRef(Z::mo_Target(z))) {
        V offset{};
        CamZone_fn_GetLookAtOffset(zone, &offset);
        look = ModeTrackAdd(ModeTrackAdd(CameraModel_Position(target), offset), ZoneLookOffset(zone));
    } else if (mode == 13) {
        V lookAt{};
        fnv_GetLookAtPoint(camera, &lookAt, &S::DefaultLookAt(self));
        look = ModeTrackAdd(ModeTrackAdd(S::ReferencePos(self), lookAt), ZoneLookOffset(zone));
    } else {
        // The height is normally 1.45 and drops to 1.0 while the hero's mode is 7.
        look = ModeTrackAdd(S::ReferencePos(self), {0.0f, 0.0f, ModeTrackHeroMode() == 7 ? 1.0f : 1.45f});
    }
    // This needs the PlacementPoint written above, since the sight runs from there to the look
    // point.
    SetDestSight(ModeTrackSub(look, S::PlacementPoint(self)));
    S::Sight(self) = S::DestSight(self);
    SkipBlendOnAction();
    return true;
}

// The destination of the mode; false when it cannot be made this frame.
bool MakeDestination(OBJ_tdst_GameObject *camera, int32_t mode) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = ActiveZone();
    const int32_t zoneMode = ZoneMode(zone);
    // The view's present field of view is read for modes 8, 9, 12 and 14, which make it their
    // target and so blend without a zoom.
    const float fov = AI_EvalFunc_VIEWFovGet_C(0);
    switch (mode) {
    case 0:
    case 4: {
        int32_t ok = 0;
        // The close view can refuse. The false result then keeps the entry pending and leaves the
        // blend unstarted.
        Camera_fn_PrepareCloseView(camera, &ok);
        return ok != 0;
    }
    case 1:
    case 5:
    case 13: return PlaceAtZoneCamera(camera, mode, zone);
    case 2:
        S::ModeEntryCleared(self) = {};
        CameraModel_PlaceOnZoneTrajectory(camera);
        AimFromPlacement(zone);
        SkipBlendOnAction();
        return true;
    case 3:
    case 11:
        // The zone's type decides here: a cut zone gives both modes its fixed camera. Otherwise
        // mode 11 goes onto the zone's trajectory, while mode 3 looks for a slot in a freecam zone
        // and in other zones keeps the destination as it stands.
        if (zoneMode == kZoneCut) {
            return PlaceAtZoneCamera(camera, mode, zone);
        } else if (mode == 11) {
            CameraModel_PlaceOnZoneTrajectory(camera);
            AimFromPlacement(zone);
            SkipBlendOnAction();
        } else if (zoneMode == kZoneFreecam) {
            PlaceInSlot(camera, mode, zone);
        }
        return true;
    case 7:
    case 16:
        if (zoneMode == kZoneFreecam) PlaceInSlot(camera, mode, zone);
        return true;
    case 15: PlaceInSlot(camera, mode, zone); return true;
    case 6:
        S::PlacementPoint(self) = S::ReturnPos(self);
        S::DestSight(self) = S::ReturnSight(self);
        S::TargetFov(self) = S::InsertFov(self);
        // For hero modes 20 and 21 the return is immediate: the progress starts at its end.
        if (ModeTrackHeroMode() == 20 || ModeTrackHeroMode() == 21) S::TransitionProgress(self) = 1.0f;
        return true;
    case 8:
    case 14: S::TargetFov(self) = fov; return true;
    case 9:
        S::CollisionOff(self) = 1;
        // Position and sight are saved for what follows mode 9: Close copies the position into
        // PlacementPoint, and mode 12 takes the sight as its destination.
        S::Mode9Pos(self) = CameraModel_Position(camera);
        S::Mode9Sight(self) = CameraSight(camera);
        S::TargetFov(self) = fov;
        return true;
    case 10: {
        V axis{};
        AI_EvalFunc_OBJAxisGetA_C(camera, &axis);
        S::StartUp(self) = CameraModel_Unit(axis);
        return true;
    }
    case 12:
        S::DestSight(self) = S::Mode9Sight(self);
        S::TargetFov(self) = fov;
        return true;
    default: return true;
    }
}

void PlayEntrySound(OBJ_tdst_GameObject *camera, int32_t mode) {
    AI_tdst_Instance *self = Self();
    // A row of -1 means no sound and is what remains when no case picks one.
    int row = -1;
    switch (mode) {
    case 0: row = kSoundClose; break;
    case 1:
    case 5: row = kSoundFraming; break;
    case 3: row = kSoundPlace; break;
    case 2:
    case 4:
    case 6:
    case 8:
    case 9:
    case 13:
    case 14: row = kSoundDefault; break;
    default:
        // Modes 7, 10, 11, 12, 15 and 16 come here and sound on request. The flag is cleared once
        // used, so one request gives one sound.
        if (S::PlayModeSound(self)) {
            row = kSoundDefault;
            S::PlayModeSound(self) = 0;
        }
    }
    if (row >= 0) AI_EvalFunc_SNDCall_C(camera, kSoundGroup, g_modeTrackRefs.Value(row));
}

float BlendSpeed(int32_t mode) {
    switch (mode) {
    // While time does not run at its normal factor, the return of mode 6 is made at a quarter of
    // its usual speed.
    case 6: return AI_EvalFunc_TIMEFactorGet_C() != 1.0f ? 0.25f : 1.0f;
    case 0:
    case 4:
    case 7:
    case 16: return 2.0f;
    case 8:
    case 14: return 0.75f;
    case 9: return 1.5f;
    case 10:
    case 11:
    case 15: {
        const float duration = S::TransitionDuration(Self());
        // The speed is the inverse of twice the duration: 0.5 gives 1.0 and 2.0 gives 0.25. A
        // duration of 0 would divide by zero, so it takes the fixed speed 2.0.
        return duration == 0.0f ? 2.0f : 1.0f / (2.0f * duration);
    }
    default: return 1.0f;
    }
}

// The closing work once the blend is complete.
void Close(OBJ_tdst_GameObject *camera, int32_t mode) {
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = ActiveZone();
    // Mode is cleared before the switch because case 9 writes a new one. Clearing it afterwards
    // would erase that choice, which is also why the finished mode comes in as a parameter.
    S::Mode(self) = kNoMode;
    S::PlacementSlot(self) = kNoSlot;
    const float fov = AI_EvalFunc_VIEWFovGet_C(0);
    switch (mode) {
    case 0:
    case 4: {
        S::FramingWideFov(self) = fov;
        // The value -1 marks the limit as not yet known; Camera_fn_FindFovLimit works it out only
        // when it finds this mark.
        S::FovLimit(self) = -1.0f;
        int32_t counter = 0;
        if (OBJ_tdst_GameObject *hero = g_modeTrackRefs.Object(kModeTrackHero)) Vantor_fn_iGetCounter(hero, &counter);
        S::RecentreCounter(self) = counter;
        S::FramingSight(self) = S::ActorSight(self);
        CameraModel_SetTrack(2, g_modeTrackRefs.Function(kRecentreTrack));
        break;
    }
    case 1:
    case 5: {
        if (mode == 1) fn_UpdateFollowedActor(camera, 1);
        S::TargetViewTimer(self) = 0.0f;
        S::FramingWideFov(self) = fov;
        S::FramingSight(self) = CameraSight(camera);
        S::FovLimit(self) = -1.0f;
        AI_tdst_Instance *vars = AI_InstanceOf(zone);
        AI_EvalFunc_VIEWFovSet_C(0, ZoneFov(vars ? AIModel_ResolveRef(Z::mo_AlternativeZone(vars)) : nullptr));
        // FramingWideFov and the -1 in FovLimit must be written before this call: the search
        // starts from the first and returns at once without the second.
        Camera_fn_FindFovLimit(camera);
        CameraModel_SetTrack(2, g_modeTrackRefs.Function(kFramingTrack));
        break;
    }
    case 11:
        // Outside a cut zone mode 11 goes straight to the follow track. In a cut zone it falls
        // through and closes like the placement modes below.
        if (ZoneMode(zone) != kZoneCut) {
            S::CollisionOff(self) = 0;
            AI_EvalFunc_VIEWFovSet_C(0, ZoneFov(zone));
            S::LookAtPoint(self) = {};
            S::TargetPos(self) = CameraModel_Position(camera);
            S::Sight(self) = CameraSight(camera);
            CameraModel_SetTrack(2, g_modeTrackRefs.Function(kFollowTrack));
            break;
        }
        [[fallthrough]];
    case 2:
    case 3:
    case 7:
    case 15:
    case 16:
        if (mode == 3) fn_UpdateFollowedActor(camera, 1);
        S::CollisionOff(self) = 0;
        AI_EvalFunc_VIEWFovSet_C(0, ZoneFov(zone));
        S::LookAtPoint(self) = {};
        // The applied state is cleared before the update, so the old state no longer stands as the
        // one in force.
        S::AppliedCameraState(self) = 0;
        // Mode 15 picks the follow track itself, while the others leave the choice of what comes
        // next to fn_UpdateCameraState.
        if (mode == 15) {
            S::ReplaceRequest(self) = 1;
            CameraModel_SetTrack(2, g_modeTrackRefs.Function(kFollowTrack));
        } else {
            fn_UpdateCameraState(camera, 2);
        }
        break;
    case 6:
        fn_SetCameraTimeScale(camera, 1.0f, 0);
        S::ManualOrbit(self) = 0;
        S::CombatCameraActive(self) = 0;
        CameraModel_SetTrack(2, g_modeTrackRefs.Function(kCombatTrack));
        break;
    case 8:
    case 12:
    case 13:
    case 14:
        S::AppliedCameraState(self) = 0;
        fn_UpdateCameraState(camera, 2);
        break;
    case 9:
        // Mode 9 lasts until level event 207 has set this flag through the message track.
        if (S::ActorMovedInPlacement(self)) {
            // Modes 12 and 14 do not write PlacementPoint when they make their destination, so it
            // has to be prepared here.
            S::PlacementPoint(self) = S::Mode9Pos(self);
            S::LookAside(self) = {};
            S::TargetUp(self) = {0.0f, 0.0f, 1.0f};
            // This makes the next run of the track go through the entry again, now for the mode
            // chosen below.
            S::ModeChanged(self) = 1;
            S::CollisionOff(self) = 0;
            S::Mode(self) = ZoneMode(zone) == kZoneCut ? 12 : 14;
        } else {
            // The mode is put back without setting ModeChanged, so the next run carries on with
            // mode 9 and does not repeat its entry, sound or saved position.
            S::Mode(self) = 9;
        }
        break;
    case 10: {
        AI_tdst_Instance *from = AI_InstanceOf(AIModel_ResolveRef(S::SwitchFromZone(self)));
        AI_EvalFunc_CAMCurrentParamSet_C(from && Z::mi_EngineParamFlag(from) ? 0.13964f : 0.0f);
        break;
    }
    default: break;
    }
}

} // namespace

// WorkPos must come from a probe made just before, as in PlaceInSlot. The point is raised by the
// computed shift and stored before AimFromPlacement, which measures the sight from it.
void Camera_PlaceAtWorkPos(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *zone) {
    AI_tdst_Instance *self = Self();
    V point = S::WorkPos(self);
    S::TargetFov(self) = ZoneFov(zone);
    float lift = 0.0f;
    fnf_ComputeZShift(camera, &lift, point.z, 0);
    point.z += lift;
    S::PlacementPoint(self) = point;
    AimFromPlacement(zone);
}

int Camera_BehaviourModeTrack() {
    OBJ_tdst_GameObject *camera = AI_gpst_CurrentGameObject;
    AI_tdst_Instance *self = Self();
    g_modeTrackRefs.Refresh();
    AI_tdst_Instance *manager = AI_InstanceOf(g_modeTrackRefs.Object(kManager));
    // The track waits when the manager's State is 4 and the path's field of view has not been
    // applied yet. A manager that does not resolve does not hold it back.
    const bool pathWaits = manager && SlotsCAM_Manager::State(manager) == 4 && SlotsCAM_Manager::PathFovApplied(manager) == 0;
    if (pathWaits || !ActiveZone()) {
        S::ViewMode(self) = 0;
        // Setting the track's node back to the native position makes the next run begin at the top
        // of this function.
        self->apst_TrackNode[AI_gi_CurrentTrackIndex] = AI_NativePosition();
        return AIModel_C_TrackDone;
    }
    fn_ResetCameraModel(camera);
    Camera_fn_ResetRayCache(camera);
    if (OBJ_tdst_GameObject *combat = g_modeTrackRefs.Object(kModeTrackCombatManager)) {
        int32_t flag = 0;
        OBJ_tdst_GameObject *owner = nullptr;
        CombatManager_fn_GetOwnerFlag(combat, &flag);
        CombatManager_fn_GetOwner(combat, &owner);
        // The slow motion is stopped when the combat manager's owner flag is set and the owner is
        // this object; one owned by another object is left running.
        if (flag && owner == AI_EvalFunc_OBJMe_C()) Camera_fn_StopSlowMotion(camera);
    }

    // The mode is read once and passed along, because Close clears the slot while the finished
    // mode is still needed.
    const int32_t mode = S::Mode(self);
    if (S::ModeChanged(self)) {
        // The entry order matters. Progress and start values are taken before MakeDestination,
        // which may set the progress to 1 to skip the blend and may turn the start sight away from
        // half a turn.
        S::TransitionProgress(self) = 0.0f;
        S::StartPos(self) = CameraModel_Position(camera);
        S::TransitionStartSight(self) = CameraSight(camera);
        S::StartFov(self) = AI_EvalFunc_VIEWFovGet_C(0);
        // Modes 10, 11 and 15 get the effect only when it was requested; the other modes switch it
        // on at each entry.
        if (mode != 10 && mode != 11 && mode != 15) {
            S::UpInCameraAxes(self) = 1;
            AI_EvalFunc_GFXPostFXSet_C(kEffect, 1, 0, 0.0f);
        } else if (S::EffectRequested(self)) {
            AI_EvalFunc_GFXPostFXSet_C(kEffect, 1, 0, 0.0f);
        }
        // ModeChanged is still set on this way out, so the next run captures the start again and
        // makes another attempt.
        if (!MakeDestination(camera, mode)) {
            self->apst_TrackNode[AI_gi_CurrentTrackIndex] = AI_NativePosition();
            return AIModel_C_TrackDone;
        }
        PlayEntrySound(camera, mode);
        S::ModeChanged(self) = 0;
    }

    int32_t done = 0;
    Camera_fn_PlaceForMode(camera, &done, BlendSpeed(mode));
    // Until the blend reports its end, the following runs skip the entry and come back to the
    // placement above.
    if (!done) return AIModel_C_TrackDone;
    // The effect is switched off for each mode, including those that did not switch it on.
    AI_EvalFunc_GFXPostFXSet_C(kEffect, 0, 0, 0.0f);
    Close(camera, mode);
    return AIModel_C_TrackDone;
}

void Camera_fn_FindFovLimit(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    // A limit already worked out is kept. The search turns the real camera and changes the real
    // view, so it should not run each frame.
    if (S::FovLimit(self) != -1.0f) return;
    // The present sight is kept because the camera is turned for the measurement and turned back
    // at the end.
    const V up{0.0f, 0.0f, 1.0f}, kept = CameraSight(camera);
    const V look = ModeTrackSub(ModeTrackAdd(S::ReferencePos(self), {0.0f, 0.0f, 1.45f}), CameraModel_Position(camera));
    if (!Vec3_IsNull(&look)) AI_EvalFunc_OBJRotationSet_C(camera, &look, &up);
    // The camera aims 1.45 above the reference position, and the search watches a point 0.4 higher
    // to see when narrowing the view pushes it to the screen's edge.
    const V top = ModeTrackAdd(S::ReferencePos(self), {0.0f, 0.0f, 1.85f});
    // Never below one step: a field of view of 0 projects nothing.
    float f = S::FramingWideFov(self) + 0.05f;
    // The small tolerance absorbs the rounding of repeated 0.05 steps, so that a value meant to be
    // 0.1 still gets its turn. The narrowest view tried that way is about 0.05.
    while (f >= 0.1f - 1e-4f) {
        f -= 0.05f;
        AI_EvalFunc_VIEWFovSet_C(0, f);
        V screen{};
        AI_EvalFunc_VIEWPosToScreen_C(0, &top, &screen);
        // The search ends at the first view that brings the point to a screen height of 0.05 or
        // less.
        if (screen.y <= 0.05f) break;
    }
    AI_EvalFunc_VIEWFovSet_C(0, S::FramingWideFov(self));
    if (!Vec3_IsNull(&kept)) AI_EvalFunc_OBJRotationSet_C(camera, &kept, &up);
    // The limit is one step wider than the view that ended the search. From a wide view of 1.0, a
    // stop at 0.80 gives 0.85.
    S::FovLimit(self) = f + 0.05f;
}

// The slot nearest to the camera wins. On return WorkPos belongs to the slot reported, which the
// placement that follows depends on.
void Camera_fn_ChooseBestSlot(OBJ_tdst_GameObject *camera, int32_t *slot, int32_t, int32_t) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    const V at = CameraModel_Position(camera);
    int32_t best = -1;
    float bestDistance = 0.0f;
    for (int32_t i = 0; i < Camera_C_ProbeDirections; ++i) {
        int32_t ok = 0;
        Camera_fn_ProbeDirection(camera, &ok, i, 0, 1);
        if (!ok) continue;
        // Each probe overwrites WorkPos, so its distance has to be measured before the next
        // direction is tried.
        const V &p = S::WorkPos(self);
        // Height is left out: the distance is taken on the ground plane, so a slot 3 along x and 4
        // along y is 5 away whatever its z.
        const float d = std::hypot(p.x - at.x, p.y - at.y);
        // The first direction that passes is taken whatever its distance. After that a slot must
        // be strictly nearer, so on a tie the lower index stays.
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    int32_t ok = 0;
    if (best < 0) {
        // When no direction passes, slot 0 is probed by the lenient check and reported, so the
        // caller still receives a valid index.
        Camera_fn_ProbeDirectionLenient(camera, &ok, 0, 0, 1);
        *slot = 0;
        return;
    }
    // WorkPos holds the result of the last direction tried, not the best one, so the winner is
    // probed again to restore its position.
    Camera_fn_ProbeDirection(camera, &ok, best, 0, 1);
    *slot = best;
}
