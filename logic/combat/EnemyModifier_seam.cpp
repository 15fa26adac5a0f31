// Not built: the type-28 modifier built-ins (start, the crumble ratio), until the modifier built-ins (not filed yet); does nothing, the ratio 0.
#include "logic/combat/EnemyModifier.h"

void Enemy_StartEffectModifier(OBJ_tdst_GameObject *, int32_t) {}

float Enemy_EffectModifierRatio(OBJ_tdst_GameObject *) { return 0.0f; }
