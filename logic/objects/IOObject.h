// The generic level object's procedure other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The object's value at byte 284.
void IO_Object_fn_GetValue284(OBJ_tdst_GameObject *object, int32_t *out);
