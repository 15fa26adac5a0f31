// The shared view-volume test of the collision helpers: prepared once per
// camera, then asked for any number of objects. Main thread.
#pragma once

struct DisplayCamera;
struct OBJ_tdst_GameObject;

void GEO_Frustum_Setup(const DisplayCamera *camera);
// 1 when the object's bounding volume lies wholly outside the prepared
// volume, 0 when it is inside or crosses it.
int GEO_Frustum_TestObjectBV(const OBJ_tdst_GameObject *object, const DisplayCamera *camera);
