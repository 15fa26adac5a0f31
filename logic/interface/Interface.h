// The in-game interface model's procedures other models call (not built yet:
// the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Pauses the game and opens the pause page.
void Interface_fn_DebugPause(OBJ_tdst_GameObject *interface);
