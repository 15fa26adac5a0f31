// The enemy state procedures the behaviour switch and the other enemy
// models share: hits pending in the blend queue, the attack-state reset,
// the knock-down and the fall preparation, the behaviour tracks, the
// boosted-speed test, the action history and the
// combos' delays. Each takes the enemy first and runs under its context.
#pragma once

#include <cstdint>

#include "logic/combat/VellManPredicates.h"
#include "logic/shared/EnemyUtilities.h"

struct OBJ_tdst_GameObject;

// The blend queue (the time-factor stack) holds entries: the actor is being hit.
inline constexpr auto &Enemy_fn_HasHits = Enemy_fn_IsTimeScaled;
// Clears the attack phase, and in combat mode 2 the mode's attack word.
void Enemy_fn_ResetAttackState(OBJ_tdst_GameObject *actor);
// Stamps the knock-down, enters special state 2 and, unless the flag is set, blend kind 5.
void Enemy_fn_KnockDown(OBJ_tdst_GameObject *actor, int32_t flag);
// Moves a pending fall's start back so that its delay has passed.
void Enemy_fn_PrepareFall(OBJ_tdst_GameObject *actor);
void Enemy_fn_ClearBehaviourTracks(OBJ_tdst_GameObject *actor);
// The grid cells round the actor call for the boosted speed.
void Enemy_fn_bIsSpeedBoosted(OBJ_tdst_GameObject *actor, int32_t *out);
// Kind 0 (an evasion), 1 or 2 (a combo) raises two of the three history counters and clears the third.
void fn_UpdateActionHistory(OBJ_tdst_GameObject *actor, int32_t kind);
// The delay of the action among the ten combos, 0 when it is none.
void fn_ComboDelay(OBJ_tdst_GameObject *actor, float *out, int32_t action);
