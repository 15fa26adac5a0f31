// The enemy, companion and level-object procedures the combat library, the
// actor manager and the dispatchers call on models not built yet (the stub
// table records the calls and gives their neutral answers).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

// Writes 32 into the grid cell at the enemy's stored position.
void Enemy_fn_BlockGridCell(OBJ_tdst_GameObject *enemy);
// Writes the enemy's stored cell value back.
void Enemy_fn_RestoreGridCell(OBJ_tdst_GameObject *enemy);
// Takes the result of the action's flag-1 test after an action change.
void VellEnemy_fn_TakeActionFlag1(OBJ_tdst_GameObject *actor, int32_t flag);
// Puts the soldier's pelvis animation channels back.
void Enemy_fn_ResetPelvisChannels(OBJ_tdst_GameObject *actor);

// The soldier's answers to the dispatchers.
void Enemy_fn_GetLifeTotal(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetLife(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetAimPosition(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out);
void Enemy_fn_GetSlowed(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetCombatMode(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetDispatchValue4(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetDefenceState(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetDispatchObject(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject **out);
void VellMan_fni_Action_ActionInterraction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t value, int32_t type);
void VellEnemy_fn_ProcessHurt(OBJ_tdst_GameObject *soldier, int32_t *out, const AI_tdst_Message *message);
// Pushes the soldier along the horizontal direction.
void VellEnemy_fn_Repulse(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *direction, float strength, float limit);

// The companion's.
void Talise_fn_GetAttachedPosition(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out);
void Talise_fn_GetActorPriority(OBJ_tdst_GameObject *companion, int32_t *out);

// The other enemy models'.
void VellEnemy_fn_GetState(OBJ_tdst_GameObject *morrak, int32_t *out);
void Morrak_fni_Action_ActionInterraction(OBJ_tdst_GameObject *morrak, int32_t *out, int32_t type);
void Morrak_fn_ProcessHurt(OBJ_tdst_GameObject *morrak, int32_t *out, const AI_tdst_Message *message);
void Morrak_Boss_fn_GetState(OBJ_tdst_GameObject *boss, int32_t *out);
void Morrak_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject *boss, int32_t *out, int32_t type);
void Morrak_Boss_fn_ProcessHurt(OBJ_tdst_GameObject *boss, int32_t *out, const AI_tdst_Message *message);
void VellKomodo_fn_GetState(OBJ_tdst_GameObject *lizard, int32_t *out);
void VellKomodo_fni_Action_ActionInterraction(OBJ_tdst_GameObject *lizard, int32_t *out, int32_t type);

// Fills the hurt message the volume sends the actor (id 1, sender the volume).
void IO_HurtVolume_fn_BuildHurtMessage(OBJ_tdst_GameObject *volume, AI_tdst_Message *message,
                                       OBJ_tdst_GameObject *actor);
