/*
 * Defines world texture loading as a call that does nothing.
 */
#include "graphics/textures.h"

void Display_LoadWorldTextures(DisplayData *, WOR_tdst_World *) {}
