// The camera's procedures for cinematics: the cinematic mode a scripted
// path or a special view puts the camera in.
// Not built: Camera_fn_PlaceOnTarget, _StartEndView, _PlaceAfterCinematic,
// _bIsBusy and _bNoSpecialView8, until camera cinematics and the remaining
// camera tracks. Nothing calls them yet.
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
