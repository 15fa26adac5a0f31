// The camera's cinematic mode and the views a cinematic trigger asks of it:
// the placed view of its target (behaviour mode 10), an end view (mode 11),
// and the placement behind the followed actor after a scripted path. The
// function cinematic mode installs is the level's own script under a fixed
// key; the camera only needs something on track 2 that leaves it alone
// while the path, its father, carries it.
#include "logic/camera/CameraCinematic.h"

#include "CamZoneLayout.h"
#include "CameraLayout.h"
#include "ai/AIinterp.h"
#include "ai/builtins/AIbuiltins.h"
#include "ai/builtins/AImaths.h"
#include "ai/builtins/AIobjmove.h"
#include "ai/builtins/AIworld_builtins.h"
#include "logic/camera/CamZone.h"
#include "logic/camera/Camera.h"
#include "logic/camera/CameraPlacement.h"
#include "logic/camera/CameraShared.h"
#include "logic/camera/CameraStateTrack.h"
#include "logic/camera/ScriptedPath.h"
#include "logic/shared/AIModel.h"
#include "logic/shared/VectorOps.h"

namespace {

using S = SlotsCamera;

// Indices into g_cinematicRefs, in the order of its initialiser; kKeys is the count and must stay
// last.
enum { kCinematicTrack, kModeTrack, kCombatTrack, kKeys };
RefCache<kKeys> g_cinematicRefs({{{'\'', Camera_C_CinematicTrackKey},
                                  {'\'', Camera_C_BehaviourModeTrackKey},
                                  {'\'', Camera_C_CombatTrackKey}}});

constexpr int32_t kPlacedViewMode = 10, kSpecialViewKind8 = 8, kNoSlot = -1;

// Shared by all calls, so the missing function is logged once per run and not at every cinematic.
bool g_cinematicMissingLogged = false;

// The behaviour mode's transition time and effect, then the mode track on track 2.
void EnterMode(AI_tdst_Instance *self, int32_t mode, float duration, int32_t effect) {
    // The request is written in full before the mode track is installed, so the track finds its
    // time, effect and mode in place.
    S::TransitionDuration(self) = duration;
    S::EffectRequested(self) = effect;
    S::Mode(self) = mode;
    S::ModeChanged(self) = 1;
    CameraModel_SetTrack(2, g_cinematicRefs.Function(kModeTrack));
}

void SetDestSight(AI_tdst_Instance *self, const MATH_tdst_Vector &direction) {
    // A zero direction cannot be made a unit vector; DestSight then keeps its former value.
    if (!VectorOps::IsZero(direction)) S::DestSight(self) = CameraModel_Unit(direction);
}

} // namespace

// Enters cinematic mode whether or not the function exists: a null function is passed on to track
// 2 as well.
void Camera_fn_EnterCinematicMode(OBJ_tdst_GameObject *camera) {
    SlotsCamera::Procedure scope(camera);
    g_cinematicRefs.Refresh();
    fn_UpdateFollowedActor(camera, 1);
    SlotsCamera::ViewMode(Self()) = 0;
    AI_tdst_Function *function = g_cinematicRefs.Function(kCinematicTrack);
    if (!function && !g_cinematicMissingLogged) {
        g_cinematicMissingLogged = true;
        AIModel_Trace("Camera : fn_EnterCinematicMode, no cinematic camera function in the data; track 2 cleared");
    }
    CameraModel_SetTrack(2, function);
}

void Camera_fn_SetEngineParam(OBJ_tdst_GameObject *camera, float value) {
    SlotsCamera::Procedure scope(camera);
    // An exact comparison, so even a tiny difference is written.
    if (AI_EvalFunc_CAMCurrentParamGet_C() != value) AI_EvalFunc_CAMCurrentParamSet_C(value);
}

void Camera_fn_PlaceOnTarget(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *target, float duration, int32_t effect,
                             int32_t isZone) {
    S::Procedure scope(camera);
    g_cinematicRefs.Refresh();
    AI_tdst_Instance *self = Self();
    // Without a target nothing is changed, and the running behaviour goes on.
    if (!target) return;
    S::PlacementPoint(self) = CameraModel_Position(target);
    S::UpInCameraAxes(self) = isZone;
    if (isZone) {
        MATH_tdst_Vector look{};
        CamZone_fn_GetTargetPosition(target, &look);
        // The offset comes from the active zone, which may differ from the target zone; without an
        // active zone the bare target point is used.
        if (AI_tdst_Instance *active = AI_InstanceOf(AIModel_ResolveRef(S::ActiveZone(self))))
            look = VectorOps::Add(look, SlotsCamZone::mv_OffsetTop(active));
        SetDestSight(self, VectorOps::Sub(look, S::PlacementPoint(self)));
        float fov = 0.0f;
        fnf_GetCameraParamA(target, &fov);
        S::TargetFov(self) = fov;
        // Remembers the zone the view was placed on; the path branch clears it to 0.
        S::SwitchFromZone(self) = AIModel_Ref(target);
    } else {
        MATH_tdst_Vector sight{};
        AI_EvalFunc_OBJSightGet_C(target, &sight);
        SetDestSight(self, sight);
        // Only the path branch sets TargetUp; for a zone it keeps its former value.
        AI_EvalFunc_OBJAxisGetA_C(target, &S::TargetUp(self));
        ScriptedPath_fn_GetViewFov(target, &S::TargetFov(self));
        S::SwitchFromZone(self) = 0;
    }
    EnterMode(self, kPlacedViewMode, duration, effect);
}

void Camera_fn_StartEndView(OBJ_tdst_GameObject *camera, float duration, int32_t effect, int32_t mode, int32_t entry) {
    S::Procedure scope(camera);
    g_cinematicRefs.Refresh();
    AI_tdst_Instance *self = Self();
    MATH_tdst_Vector axis{};
    AI_EvalFunc_OBJAxisGetA_C(camera, &axis);
    // The present up axis is kept in the camera's own axes, while the up vector to reach is the
    // world vertical.
    AI_EvalFunc_MATHVecToLocal_C(camera, &axis, &S::StartUp(self));
    S::TargetUp(self) = {0.0f, 0.0f, 1.0f};
    S::UpInCameraAxes(self) = entry;
    EnterMode(self, mode, duration, effect);
}

// Probes the placement directions in order, takes the first free one and finishes the move at once
// instead of blending.
void Camera_fn_PlaceAfterCinematic(OBJ_tdst_GameObject *camera) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    OBJ_tdst_GameObject *zone = AIModel_ResolveRef(S::ActiveZone(self));
    // Both are needed, and the check comes before any state is changed.
    if (!zone || !AIModel_ResolveRef(S::FollowedActor(self))) return;
    int32_t free = 0, slot = 0;
    // The increment still runs after a successful probe, so slot ends one too high: when direction
    // 2 is free the loop leaves with 3, and the next line stores 2.
    for (; slot < Camera_C_ProbeDirections && !free; ++slot) Camera_fn_ProbeDirection(camera, &free, slot, 0, 1);
    S::PlacementSlot(self) = free ? slot - 1 : kNoSlot;
    // The slot is already recorded as -1 here, but the camera's position and mode are left alone.
    if (!free) return;
    Camera_PlaceAtWorkPos(camera, zone);
    // Marks the transition as complete, with no behaviour mode, before the final placement, so no
    // blend is left to run.
    S::TransitionProgress(self) = 1.0f;
    S::Mode(self) = -1;
    int32_t done = 0;
    Camera_fn_PlaceForMode(camera, &done, 2.0f);
}

void Camera_fn_bIsBusy(OBJ_tdst_GameObject *camera, int32_t *busy) {
    S::Procedure scope(camera);
    g_cinematicRefs.Refresh();
    int32_t targets = 0;
    Camera_fn_HasTargets(camera, &targets);
    // The null test matters: if the combat function did not resolve, an empty track 2 would
    // otherwise compare equal and read as busy.
    AI_tdst_Function *combat = g_cinematicRefs.Function(kCombatTrack);
    *busy = targets || (combat && CameraModel_Track(camera, 2) == combat) ? 1 : 0;
}

// The kind counts only while a special view is active, so a kind of 8 left from an earlier view
// does not block.
void Camera_fn_bNoSpecialView8(OBJ_tdst_GameObject *camera, int32_t *free) {
    S::Procedure scope(camera);
    AI_tdst_Instance *self = Self();
    *free = S::SpecialViewActive(self) && S::SpecialViewKind(self) == kSpecialViewKind8 ? 0 : 1;
}
