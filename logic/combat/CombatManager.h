// The combat manager model's procedures other models call (not built yet:
// the stub table records the calls and answers "no combat").
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// The manager's combat state; 0 when no combat is on.
void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out);
// Stores the owner of slow motion and its flag (the camera sets it while the
// time factor is below 1.0 and clears it when it returns to 1.0).
void CombatManager_fn_SetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *owner, int32_t flag);
