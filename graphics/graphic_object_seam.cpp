// Not built: particle data of game objects. Nothing is freed.
#include "graphics/graphic_object.h"

void GFX_FreeParticleData(void *) {}
