// Where the camera should stand and look: the follow tracks' desired
// position, a probe of eight directions around the actor that finds a free
// spot and shortens the distance before obstacles, a close view from the
// actor's head, and the blended placement of the behaviour-mode track
// toward a target chosen by Mode. The camera stands 8.0 + DistanceShift
// from its target; probe directions are angles added to the actor's heading:
// 0 behind (pi), 1 in front (0), 2 pi/2, 3 3pi/2, 4 5pi/4, 5 pi/4, 6 3pi/4, 7 7pi/4.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr int32_t Camera_C_ProbeDirections = 8;

// The active zone's trajectory point: PlacementPoint, WorkPos, Distance and
// TargetFov from the zone's range and direction, moved to the first free
// probe direction when the view to it is blocked.
void CameraModel_PlaceOnZoneTrajectory(OBJ_tdst_GameObject *camera);
void Camera_fn_ComputeDesiredPosition(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out);
// free = 1 when the direction has room; with bUpdate a free probe writes
// WorkPos and may shorten DistanceShift, a blocked one restores it.
void Camera_fn_ProbeDirection(OBJ_tdst_GameObject *camera, int32_t *free, int32_t direction, int32_t bCombat,
                              int32_t bUpdate);
// The same probe that never rejects the direction: before an obstacle the
// shift is pulled in whatever room is left.
void Camera_fn_ProbeDirectionLenient(OBJ_tdst_GameObject *camera, int32_t *ok, int32_t slot, int32_t bCombat,
                                     int32_t bStore);
// PlacementPoint at the actor's head and DestSight his sight; 0 without an active zone.
void Camera_fn_PrepareCloseView(OBJ_tdst_GameObject *camera, int32_t *out);
// One frame of the blended placement; done = 1 once the progress is exactly 1.0.
// On the camera's context: the placement point at the work position lifted
// by the zone's Z shift, the zone's field of view, and the sight from there
// to the zone's look point (Sight = DestSight, a half turn guarded).
void Camera_PlaceAtWorkPos(OBJ_tdst_GameObject *camera, OBJ_tdst_GameObject *zone);
void Camera_fn_PlaceForMode(OBJ_tdst_GameObject *camera, int32_t *done, float speed);
