// The HUD model's procedures other models call (not built yet but for the
// approach step: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Shows the HUD again (object 0x0e00027f).
void GameInterfaceManager_fn_Activate(OBJ_tdst_GameObject *hud);
// Hides the HUD (object 0x0e00027f).
void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud);
// A step from from towards to of at most step: to itself when it lies
// within the step. Any object; a utility of every model.
void GameInterfaceManager_fn_Approach(OBJ_tdst_GameObject *object, float *out, float from, float to, float step);
// The HUD reaction to the event 0..8.
void GameInterfaceManager_fn_PlayHUDEvent(OBJ_tdst_GameObject *hud, int32_t event);
// The time-gauge mode.
void GameInterfaceManager_fn_SetGaugeMode(OBJ_tdst_GameObject *hud, int32_t mode);
// Copies the main actor's values into the HUD.
void GameInterfaceManager_fn_RefreshHUD(OBJ_tdst_GameObject *hud, int32_t mode);
