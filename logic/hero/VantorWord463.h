// The hero's value procedure other models read: his block word 463 (the
// sword kind), which the proximity glow compares with its key.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The hero's word 463; 0 without a hero block.
void Vantor_fn_GetWord463(OBJ_tdst_GameObject *hero, int32_t *out);
