// Not built: the cell grid, screen window, iris, minimap, screen text and screen panel effects (types 7, 14, 15, 16, 19 and 23), until flares, screen panels and the effect built-ins. Their creation is refused (-1) and nothing of theirs is reset.
#include "graphics/effects/effect_types.h"

void *EffectType_CreateLater(int, OBJ_tdst_GameObject *) { return nullptr; }
void EffectType_ResetPaletteMask(SpecialEffect *) {}
