// The pushable box model's procedures other models call (not built yet: the
// stub table records the calls).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// When the box is not moving: marks it pushed, speed 0.3 along the
// normalised direction, and switches it to its move track.
void IO_Box_fn_StartPush(OBJ_tdst_GameObject *box, const MATH_tdst_Vector *direction);
// The push-start sound event (0 none).
void IO_Box_fn_GetVar220(OBJ_tdst_GameObject *box, int32_t *out);
// The push-loop sound event (0 none).
void IO_Box_fn_GetVar356(OBJ_tdst_GameObject *box, int32_t *out);
// The push-end sound event (0 none).
void IO_Box_fn_GetVar200(OBJ_tdst_GameObject *box, int32_t *out);
// Clears the moving and pushed flags and answers a value.
void IO_Box_fn_StopPush(OBJ_tdst_GameObject *box, float *out);
// After the hero lets go (tips the box over an edge when it overhangs).
void IO_Box_fn_Release(OBJ_tdst_GameObject *box);
// 0 when the variables at bytes 252 and 32 are both set, else 1.
void IO_Box_fn_bIsGrabbable(OBJ_tdst_GameObject *box, int32_t *out);
// Whether the box may move along the direction.
void IO_Box_fn_bCanMove(OBJ_tdst_GameObject *box, int32_t *out, const MATH_tdst_Vector *direction);
// The value at byte 136, or at byte 120 when the first equals the value.
void IO_Box_fn_fGetOtherEnd(OBJ_tdst_GameObject *box, float *out, float value);
