// The rotating lever model's procedures other models call (not built yet: the stub table records the calls and answers
// a locked lever).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Applies the step within the lever's limits.
void IO_RotatingLever_fn_ApplyRotation(OBJ_tdst_GameObject *lever, float *out, float step, int32_t mode);
// Bit 4 of the state word (the turn finished).
void IO_RotatingLever_fn_bIsDone(OBJ_tdst_GameObject *lever, int32_t *out);
// 1 and the held flag set unless already held.
void IO_RotatingLever_fn_bTakeHold(OBJ_tdst_GameObject *lever, int32_t *out);
// Clears the held flags, plays its sound, notifies linked objects; 1.
void IO_RotatingLever_fn_LetGo(OBJ_tdst_GameObject *lever, int32_t *out);
// The angle step for this frame, 0 when locked.
void IO_RotatingLever_fn_fGetPushStep(OBJ_tdst_GameObject *lever, float *out, OBJ_tdst_GameObject *actor, float reach,
                                      int32_t direction);
// 1.2 for lever types 0..2, else 1.0 with a trace.
void IO_RotatingLever_fn_fGetTypeFactor(OBJ_tdst_GameObject *lever, float *out);
// Whether the lever can turn.
void IO_RotatingLever_fn_bCanTurn(OBJ_tdst_GameObject *lever, int32_t *out);
// Places the actor at the lever's grab point.
void IO_RotatingLever_fn_GetGrabPoint(OBJ_tdst_GameObject *lever, OBJ_tdst_GameObject *actor, float value, float reach);
// Tells each linked object that the lever changed.
void IO_RotatingLever_fn_NotifyLinkedObjects(OBJ_tdst_GameObject *lever);
