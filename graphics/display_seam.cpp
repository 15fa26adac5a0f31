// Not built: dynamic textures and the display's text slots. Nothing is updated and no slot exists.
#include "graphics/display.h"

void GFX_UpdateDynamicTextures(DisplayData *) {}
char *GFX_GetTextSlot(uint32_t) { return nullptr; }
