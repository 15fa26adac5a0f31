// Not built: the flare, screen window, iris, minimap and sun glow effects (types 4, 5, 14, 15, 16 and 18), until flares, screen panels and the effect built-ins. Their creation is refused (-1) and nothing of theirs is reset.
#include "graphics/effects/effect_types.h"

void *EffectType_CreateLater(int, OBJ_tdst_GameObject *) { return nullptr; }
void EffectType_ResetPaletteMask(SpecialEffect *) {}
