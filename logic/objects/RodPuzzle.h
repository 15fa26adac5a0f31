// The rod puzzle model's procedures other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Locks or unlocks both levers.
void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t on);
// Re-tests the four rod slots.
void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle);
