// The view-volume test: prepared once per display camera, then asked for any
// number of objects, boxes or spheres.
//
// GEO_Frustum_Setup carries the camera's four side-plane normals (camera
// space, pointing into the volume) to world space and keeps them with the eye,
// the view direction, the offset m (0 perspective, minus the orthographic
// half-extent otherwise) and the sign of each component, in one module-level
// volume that every later test reads until the next setup. Each plane costs
// one dot product on the corner farthest along its normal. Not re-entrant;
// main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct DisplayCamera;
struct OBJ_tdst_GameObject;

void GEO_Frustum_Setup(const DisplayCamera *camera);
// 1 when the object's bounding volume lies wholly outside the prepared
// volume, 0 when it is inside or crosses it; the camera is not read.
int GEO_Frustum_TestObjectBV(const OBJ_tdst_GameObject *object, const DisplayCamera *camera);
int GEO_Frustum_TestObjectBVEyeRelative(const OBJ_tdst_GameObject *object, const DisplayCamera *camera);
// straddle (optional): bit 0 the box crosses the eye plane, bit 1 a side plane.
int GEO_Frustum_TestBox(const MATH_tdst_Vector *min, const MATH_tdst_Vector *max, uint8_t *straddle);
// The corners are given relative to the eye.
int GEO_Frustum_TestEyeRelativeBox(const MATH_tdst_Vector *min, const MATH_tdst_Vector *max);
// Side planes only, at offset 0.
int GEO_Frustum_TestSphere(const MATH_tdst_Vector *centre, float radius);
// Name map: GEO_Frustum_BoxOutside = GEO_Frustum_TestTransformedBoxInCamera.
// In the camera's own space, without a prepared volume.
int GEO_Frustum_TestTransformedBoxInCamera(const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                                           const MATH_tdst_Matrix *objectMatrix, const DisplayCamera *camera);
