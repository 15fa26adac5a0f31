// The pushable box model's procedures other models call (not built yet: the
// stub table records the calls).
#pragma once

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// When the box is not moving: marks it pushed, speed 0.3 along the
// normalised direction, and switches it to its move track.
void IO_Box_fn_StartPush(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *direction);
