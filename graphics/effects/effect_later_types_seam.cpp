// Not built: the flare, cell grid, sun glow, screen text and screen panel effects (types 4, 5, 7, 18, 19 and 23), until flares, screen panels and the effect built-ins. Their creation is refused (-1).
#include "graphics/effects/effect_types.h"

void *EffectType_CreateLater(int, OBJ_tdst_GameObject *) { return nullptr; }
