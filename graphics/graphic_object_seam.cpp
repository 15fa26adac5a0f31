#include "graphics/graphic_object.h"

int GRO_GetType(const void *) { return 0; }
void GRO_Reinit(void *) {}
void *GRO_CreateLight() { return nullptr; }
void GFX_FreeParticleData(void *) {}
void GFX_DestroyWorldEffects(WOR_tdst_World *, int) {}
