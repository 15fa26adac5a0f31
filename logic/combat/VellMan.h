// The soldier's answers to the combat manager's wave attack and combat
// music, each called with the soldier as object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Its attack counter has reached its wave threshold.
void VellMan_fn_bIsWaveReady(OBJ_tdst_GameObject *soldier, int32_t *out);
// It is in a state that allows it to attack now.
void VellMan_fn_bCanJoinWave(OBJ_tdst_GameObject *soldier, int32_t *out);
// Clears its attack-result flags and its attacking flag.
void VellMan_fn_ClearAttackFlags(OBJ_tdst_GameObject *soldier);
// Attacks with the order value as the combo mask.
void VellMan_fn_WaveAttack(OBJ_tdst_GameObject *soldier, int32_t order);
void VellMan_fn_bIsAttacking(OBJ_tdst_GameObject *soldier, int32_t *out);
// Its attack landed: the first result flag set and the second clear.
void VellMan_fn_bAttackSucceeded(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_ResetAttackCounter(OBJ_tdst_GameObject *soldier);
// Clears the flag that marks its sight as turned.
void VellMan_fn_ClearVar539(OBJ_tdst_GameObject *soldier);
// It is engaged with its target (the combat music's test).
void VellMan_fn_bIsEngaged(OBJ_tdst_GameObject *soldier, int32_t *out);
// The actor (alive, not forced off) is engaged with the target: within its range or free of an idle spawner,
// the pause counter not positive, its two hold-off flags clear, the target on an ordinary cell, not both
// holding a target uncommitted and far from it, and its height inside its zone reference's band.
void Enemy_fn_bIsEngagedWith(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t target, int32_t force);
