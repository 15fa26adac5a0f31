// The camera model's procedures other models call, declared here until the
// camera model is built (the stub table records the calls meanwhile).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Whether the camera uses the hero's reference hint (1) or not (0).
void Camera_fn_SetUseHeroReference(OBJ_tdst_GameObject *camera, int32_t active);
inline void Camera_fn_SetHintActive(OBJ_tdst_GameObject *camera, int32_t active) {
    Camera_fn_SetUseHeroReference(camera, active);
}
