// The run-time half of the control flags: hidden and disabled decide whether
// the object sits in the current world's display and active lists.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Replaces the upper 16 bits of the control flags by those of flags, keeping
// the lower 16, and moves the object out of or back into the current world's
// lists as hidden and disabled say. Returns the new control word.
uint32_t OBJ_SetControlFlags(OBJ_tdst_GameObject *object, uint32_t flags);
