// The swing pole model's procedures other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// 0 and 1 clear the swing values, 2 sets them.
void SwingPole_fn_SetGrabType(OBJ_tdst_GameObject *pole, int32_t type);
// The pole swings on by itself after the hero lets go.
void SwingPole_fn_StartSwing(OBJ_tdst_GameObject *pole);
// Advances the swing towards the point.
void SwingPole_fn_UpdateSwing(OBJ_tdst_GameObject *pole, const MATH_tdst_Vector *point);
