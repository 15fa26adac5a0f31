// The camera's procedures for cinematics: the cinematic mode a scripted
// path or a special view puts the camera in, and the views and tests a
// cinematic trigger uses. Each runs on the camera object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The level's own camera function of a cinematic (not a compiled one).
constexpr uint32_t Camera_C_CinematicTrackKey = 0x5500011b;

// Shows the followed actor, drops the view mode and puts the level's
// cinematic function on track 2; without one in the data, track 2 is
// cleared (a line is logged once) and the path moves the camera alone.
void Camera_fn_EnterCinematicMode(OBJ_tdst_GameObject *camera);
// The engine camera parameter to the value, unless it holds it already
// (callers pass 0.13964 or 0).
void Camera_fn_SetEngineParam(OBJ_tdst_GameObject *camera, float value);
// Behaviour mode 10, the placed view of the target: from the target's
// position toward a zone's target point (plus the active zone's top offset)
// or along a path's sight, with the target's field of view.
void Camera_fn_PlaceOnTarget(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *target, float duration, int32_t effect,
                             int32_t isZone);
// The behaviour mode (the trigger's end view, 11) from the camera's own up axis.
void Camera_fn_StartEndView(OBJ_tdst_GameObject *camera, float duration, int32_t effect, int32_t mode, int32_t entry);
// Back behind the followed actor after a scripted path: the first free
// placement slot, the zone's look point, placed at once (nothing without an
// active zone, a followed actor or a free slot).
void Camera_fn_PlaceAfterCinematic(OBJ_tdst_GameObject *camera);
// 1 while the camera has targets or runs its combat track.
void Camera_fn_bIsBusy(OBJ_tdst_GameObject *camera, int32_t *busy);
// 0 while a kind-8 special view runs.
void Camera_fn_bNoSpecialView8(OBJ_tdst_GameObject *camera, int32_t *free);
