// The type-31 modifier: what the sound callbacks read of it (MDFtype31_seam.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The current and maximum counts of the object's first type-31 modifier; false without one.
bool MDF_Type31Counts(OBJ_tdst_GameObject *object, uint32_t *count, uint32_t *maximum);
