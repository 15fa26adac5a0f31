// The HUD model's procedures other models call (not built yet: the stub
// table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Hides the HUD (object 0x0e00027f).
void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud);
// The HUD reaction to the event 0..8.
void GameInterfaceManager_fn_PlayHUDEvent(OBJ_tdst_GameObject *hud, int32_t event);
// The time-gauge mode.
void GameInterfaceManager_fn_SetGaugeMode(OBJ_tdst_GameObject *hud, int32_t mode);
// Copies the main actor's values into the HUD.
void GameInterfaceManager_fn_RefreshHUD(OBJ_tdst_GameObject *hud, int32_t mode);
