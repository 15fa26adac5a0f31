// The rod puzzle model's procedures other models call. A rotating lever
// tells each linked puzzle that it turned; while a carrier move still runs
// the puzzle keeps both levers locked, otherwise it re-tests its rods.
// Locking and the rod test are not built yet (the stub table records their
// calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Locks or unlocks both levers.
void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t on);
// Re-tests the four rod slots.
void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle);
// A linked lever turned (the caller is not used): the turn flag is cleared;
// during a carrier move both levers are locked, otherwise the rods re-tested.
void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *caller);
