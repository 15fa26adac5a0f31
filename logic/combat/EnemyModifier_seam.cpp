// Not built: the type-28 modifier built-ins (start), until deformers and object effects. Does nothing.
#include "logic/combat/EnemyModifier.h"

void Enemy_StartEffectModifier(OBJ_tdst_GameObject *, int32_t) {}
