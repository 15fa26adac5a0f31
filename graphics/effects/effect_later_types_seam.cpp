// Not built: the flare and sun glow effects (types 4, 5 and 18), until flares, screen panels and the effect built-ins. Their creation is refused (-1).
#include "graphics/effects/effect_types.h"

void *EffectType_CreateLater(int, OBJ_tdst_GameObject *) { return nullptr; }
