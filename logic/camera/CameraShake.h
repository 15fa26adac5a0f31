// The camera's shake and look track (Camera_ShakeTrack in Camera.h) and
// its close-range procedures, on the camera object; results through out.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// 1 when the last move carried the camera through a wall (ForceOcclusion latches it).
void Camera_fn_bWentThroughWall(OBJ_tdst_GameObject *camera, int32_t *out);
// Lifts a camera within 2.0 of the hero's head height; 1 when it did.
void Camera_fn_KeepAboveActor(OBJ_tdst_GameObject *camera, int32_t *out);
// Turns a camera within 2.0 of the point 1.5 above the hero towards it; 1 when it did.
void Camera_fn_LookAtActorWhenClose(OBJ_tdst_GameObject *camera, int32_t *out);
