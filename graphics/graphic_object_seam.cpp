// Not built: particle data of game objects, until particle generators. Nothing is freed.
#include "graphics/graphic_object.h"

void GFX_FreeParticleData(void *) {}
