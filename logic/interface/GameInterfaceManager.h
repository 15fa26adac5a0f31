// The HUD model's procedures other models call (not built yet: the stub
// table records the calls).
#pragma once

struct OBJ_tdst_GameObject;

// Hides the HUD (object 0x0e00027f).
void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud);
