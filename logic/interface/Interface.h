// What the hero calls of the in-game interface model (Menus.h, object
// 0x0e0001f6): its debug pause.
#pragma once

struct OBJ_tdst_GameObject;

// Pauses the game and opens the pause page: Interface_fn_OpenPauseMenu under
// the name the hero's debug keys use.
void Interface_fn_DebugPause(OBJ_tdst_GameObject *interface);
