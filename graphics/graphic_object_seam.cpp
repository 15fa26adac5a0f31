// Not built: particle data and world effects of game objects. Nothing is freed or destroyed.
#include "graphics/graphic_object.h"

void GFX_FreeParticleData(void *) {}
void GFX_DestroyWorldEffects(WOR_tdst_World *, int) {}
