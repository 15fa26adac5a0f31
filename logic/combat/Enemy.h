// The enemy models' procedures other models call (not built yet: the stub table records the calls).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Records the actor in the attack history.
void Enemy_fn_UpdateAttackHistory(OBJ_tdst_GameObject *manager, int32_t type, OBJ_tdst_GameObject *actor);
// Writes 32 into the grid cell at the enemy's stored position.
void Enemy_fn_BlockGridCell(OBJ_tdst_GameObject *enemy);
// Writes the enemy's stored cell value back.
void Enemy_fn_RestoreGridCell(OBJ_tdst_GameObject *enemy);
// Takes the result of the action's flag-1 test after an action change.
void VellEnemy_fn_TakeActionFlag1(OBJ_tdst_GameObject *actor, int32_t flag);
// Puts the soldier's pelvis animation channels back.
void Enemy_fn_ResetPelvisChannels(OBJ_tdst_GameObject *actor);
