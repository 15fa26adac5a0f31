// The companion model's procedures other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// Where the line through start along the direction crosses the plane.
void Talise_fn_ComputeApproachPoint(OBJ_tdst_GameObject *actor, MATH_tdst_Vector *out, const MATH_tdst_Vector *start,
                                    const MATH_tdst_Vector *planePoint, const MATH_tdst_Vector *normal,
                                    const MATH_tdst_Vector *direction);
