// The in-game interface model's procedures other models call (not built yet:
// the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The pause procedure of the interface object (key 0x0e0001f6): opens the
// pause page, or reopens it when the menu is already open.
void Interface_fn_RequestPause(OBJ_tdst_GameObject *interface);
// Pauses the game and opens the pause page.
void Interface_fn_DebugPause(OBJ_tdst_GameObject *interface);
