// Not built: the type-28 modifier built-ins (start), until the modifier built-ins (not filed yet); does nothing.
#include "logic/combat/EnemyModifier.h"

void Enemy_StartEffectModifier(OBJ_tdst_GameObject *, int32_t) {}
