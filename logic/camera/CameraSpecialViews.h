// The camera's special views (Camera_SpecialViewTrack in Camera.h): the
// start, hold and end of a view by its kind, the companion and shoulder
// placements and the ray test between two points they share. Camera first,
// results through out.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// 1 started, 2 the start failed (the view ends at once).
void Camera_fn_StartSpecialView(OBJ_tdst_GameObject *camera, int32_t *result);
// 0 keep holding, 1 or 2 end.
void Camera_fn_HoldSpecialView(OBJ_tdst_GameObject *camera, int32_t *result);
// Puts the saved view back as the kind asks; always 1.
void Camera_fn_EndSpecialView(OBJ_tdst_GameObject *camera, int32_t *result);
// Kind 7: along the direction (word 247 set) or over the first of five free places round the point.
void Camera_fn_PlaceCompanionView(OBJ_tdst_GameObject *camera, int32_t *placed);
// Kind 8: 1.75 ahead of the hero, 1.0 up; 0 when the way there is blocked.
void Camera_fn_PlaceShoulderView(OBJ_tdst_GameObject *camera, int32_t *placed);
// The object a ray from one point to the other meets (flags 111), or 0.
void Camera_fn_TestRayTo(OBJ_tdst_GameObject *camera, uint32_t *hit, int32_t cacheIndex, const MATH_tdst_Vector *from,
                         const MATH_tdst_Vector *to);
