// Not built: dynamic textures. Nothing is updated.
#include "graphics/display.h"

void GFX_UpdateDynamicTextures(DisplayData *) {}
