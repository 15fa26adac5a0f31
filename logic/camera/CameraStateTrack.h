// The camera's per-frame supervisor (Camera_StateTrack, on its own track
// beside the behaviour track of track 2): it refreshes the copies of the
// followed actor, the enemy target list and the collision settings, and
// decides from the pad, the hero, the zones and the other models' requests
// when track 2 changes (behaviour-mode track with a Mode, combat camera,
// special view, pad free mode, the no-zone track, or the dispatcher after a
// re-evaluation). ViewMode: 0 follow, 1 recentre view, 2 zone-target view,
// 3 no active zone.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Camera_C_ActorManagerKey = 0x080003b6;
constexpr int32_t Camera_C_MaxTargets = 8;

// Targets: the first eight active enemies within 6.0 (horizontal) of
// ReferencePos; with targets, the combat parameters from the active zone.
void fnv_UpdateTargetList(OBJ_tdst_GameObject *camera);
void Camera_fn_UpdateCollisionRadius(OBJ_tdst_GameObject *camera);
void Camera_fn_HasCombatInput(OBJ_tdst_GameObject *camera, int32_t *out);
void Camera_fn_HasTargets(OBJ_tdst_GameObject *camera, int32_t *out);
void Camera_fn_ShouldEnterCombat(OBJ_tdst_GameObject *camera, int32_t *out);
// 1 once the view from the actor to the camera has stayed blocked (or ForceOcclusion).
void Camera_fn_CheckOcclusion(OBJ_tdst_GameObject *camera, int32_t *out);
// Turns the level's and the hero's requests into slow-motion messages (117 start, 118 stop).
void Camera_fn_CheckSlowMotionRequests(OBJ_tdst_GameObject *camera, int32_t *out);
void Camera_fn_IsSlowMotionOver(OBJ_tdst_GameObject *camera, int32_t *out);
// Shows (1) or hides (0) the hero and the objects he carries.
void fn_UpdateFollowedActor(OBJ_tdst_GameObject *camera, int32_t bVisible);
