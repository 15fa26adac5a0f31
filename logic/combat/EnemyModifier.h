// The type-28 modifier of an enemy's effect object (crumbling, falls, guarding).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Starts the effect object's type-28 modifier with the action.
void Enemy_StartEffectModifier(OBJ_tdst_GameObject *effect, int32_t action);
// How far the effect object's type-28 modifier has played (its parameter 12, 0 to 1).
float Enemy_EffectModifierRatio(OBJ_tdst_GameObject *effect);
