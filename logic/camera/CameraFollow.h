// The follow track of the Freecam zones (Camera_FollowTrack) and its
// procedures: it keeps the camera behind and around the hero at a
// horizontal distance of 8 + DistanceShift from a look-at target above him,
// DistanceShift kept between the zone's minimum and its maximum less 0.2;
// the camera stick orbits it (2 x OrbitSpeed rad/s at full deflection) and
// raises or lowers it, rays keep the view free, and after IdleDelay idle
// seconds it drops to the minimum and circles until pad input. A view that
// stays blocked hands over to the behaviour-mode track with Mode 7 (16 for
// climbing), a held low stick bumps it around with Mode 8.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// 1 on any pad-0 button but 7 pressed, or either stick of PlayerIndex deflected.
void Camera_fn_bAnyPadInput(OBJ_tdst_GameObject *camera, int32_t *out);
// The companion's screen position when off the middle of view 0 (or not
// projectable); (0, 0, 0) when she is on screen or absent.
void Camera_fn_GetCompanionScreenPos(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out);
// Sight = blend of GlideStartSight and the direction from TargetPos to the point by SightBlend.
void Camera_fn_AimAt(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *point);
void Camera_fn_Aim(OBJ_tdst_GameObject *camera);
// The collision radius for a vertical shift, stored and applied to detection zone 0.
void Camera_fn_SetRadiusFromShift(OBJ_tdst_GameObject *camera, float *out, float shift);
// Surface flags of ray-cache entry 0..19, else those of the last ray that ran.
void Camera_fn_GetRayCacheFlags(OBJ_tdst_GameObject *camera, int32_t *out, int32_t index);
