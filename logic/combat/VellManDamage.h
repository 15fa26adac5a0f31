// The soldier's pending damage mode: taken off its life (or its life
// restored, or its life and reserve emptied), cleared at the end of a hit,
// and the death that starts an action.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Mode 4 takes the damage off the life (rounded to the nearest, halves to even) unless the soldier keeps no
// life (word 551 clear: life and reserve restored) or the blow is fatal (1000, or block mode 3: both emptied);
// mode 1 empties both; any other mode does nothing.
void Enemy_fn_ApplyDamageMode(OBJ_tdst_GameObject *soldier);
// The life a blow of the damage leaves of a positive life: never below 0, rounded as the damage mode rounds it.
int32_t Enemy_LifeLeft(int32_t life, float damage);
void Enemy_fn_ClearDamageMode(OBJ_tdst_GameObject *soldier);
// Starts the registered action through the behaviour switch and leaves no life, no reserve and no weapon flags.
void Enemy_fn_DieWithAction(OBJ_tdst_GameObject *soldier, int32_t action);

// The same procedures under the names the hurt handling uses.
inline constexpr auto &Enemy_fn_ApplyDamage = Enemy_fn_ApplyDamageMode;
inline constexpr auto &Enemy_fn_ClearHurt = Enemy_fn_ClearDamageMode;
inline constexpr auto &Enemy_fn_StartFall = Enemy_fn_DieWithAction;
