#include "graphics/display.h"

void GFX_UpdateDynamicTextures(DisplayData *) {}
char *GFX_GetTextSlot(uint32_t) { return nullptr; }
