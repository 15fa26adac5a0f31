// The power orb's hero word under the name the hero's object use gives it
// (the orb's model is the usable object of archive key 0x320000dc).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Stores the value in the orb's hero word (word 1).
void UsableObject_fn_SetInUse(OBJ_tdst_GameObject *object, int32_t value);
