// The rod puzzle model's procedures other models call. A rotating lever
// tells each linked puzzle that it changed; the puzzle then re-tests its rods
// or, once solved, keeps both levers locked. Locking and the rod test are not
// built yet (the stub table records their calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Locks or unlocks both levers.
void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t on);
// Re-tests the four rod slots.
void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle);
// A linked lever changed (the caller is not used): the rods count as untested;
// a solved puzzle locks both levers, another re-tests its rods.
void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *caller);
