// Not built: dynamic textures, until dynamic texture upload. Nothing is updated.
#include "graphics/display.h"

void GFX_UpdateDynamicTextures(DisplayData *) {}
