// The rod puzzle model's procedures other models call. A rotating lever
// tells each linked puzzle that it turned; while a carrier move still runs
// the puzzle keeps both levers locked, otherwise it re-tests its rods.
// Locking and the rod test are not built yet (the stub table records their
// calls). Three side tracks stand beside the puzzle: the hint voices (at most
// two, the second only after the watched object left state 20), the
// feedback sound's stop while word 37 is clear, and the clean-up of
// the thirteen world effects.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t RodPuzzle_C_HintKey = 0x70005013;
constexpr uint32_t RodPuzzle_C_FeedbackStopKey = 0x70005daa;
constexpr uint32_t RodPuzzle_C_EffectCleanUpKey = 0x70005dad;
constexpr int32_t RodPuzzle_C_HintBank = 130101;

int RodPuzzle_HintTrack();
int RodPuzzle_FeedbackStopTrack();
int RodPuzzle_EffectCleanUpTrack();
void RodPuzzle_RegisterTracks();

// Locks or unlocks both levers.
void RodPuzzle_fn_SetLeversLocked(OBJ_tdst_GameObject *puzzle, int32_t on);
// Re-tests the four rod slots.
void RodPuzzle_fn_Update(OBJ_tdst_GameObject *puzzle);
// A linked lever turned (the caller is not used): the turn flag is cleared;
// during a carrier move both levers are locked, otherwise the rods re-tested.
void RodPuzzle_fn_OnLeverChanged(OBJ_tdst_GameObject *puzzle, OBJ_tdst_GameObject *caller);
