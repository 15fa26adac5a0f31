#include "graphics/graphic_object.h"

void GFX_FreeParticleData(void *) {}
void GFX_DestroyWorldEffects(WOR_tdst_World *, int) {}
