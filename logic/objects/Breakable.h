// The breakable model's procedures other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Unless broken, removes the object and plays its break effect.
void Breakable_fn_Break(OBJ_tdst_GameObject *breakable);
// The resistance (byte 708).
void Breakable_fn_iGetResistance(OBJ_tdst_GameObject *breakable, int32_t *out);
