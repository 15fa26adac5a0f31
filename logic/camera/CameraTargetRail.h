// The camera's target and rail tracks (Camera_TargetTrack,
// Camera_RailTrack in Camera.h) and the two procedures they share with the
// framing track: the glide of a running transition and the rail's stick orbit.
#pragma once

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Moves the camera along the running transition towards target and gives
// the place it was put; without a transition (or once it has passed 1.0)
// the camera is put on target.
void Camera_fn_GlideTo(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *target);
// Turns OrbitAngle by the camera stick (beyond 0.5) within the zone's
// limits and swings the camera by it about the followed actor.
void Camera_fn_OrbitByStick(OBJ_tdst_GameObject *camera);
