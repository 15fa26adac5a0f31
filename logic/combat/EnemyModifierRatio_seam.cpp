// Not built: reading a type-28 modifier's parameter, until deformers and object effects. Reads 0 (not yet played).
#include "logic/combat/EnemyModifier.h"

float Enemy_EffectModifierRatio(OBJ_tdst_GameObject *) { return 0.0f; }
