// The usable object model's procedure other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Stores the value at byte 4 of the object's block.
void UsableObject_fn_SetInUse(OBJ_tdst_GameObject *object, int32_t value);
