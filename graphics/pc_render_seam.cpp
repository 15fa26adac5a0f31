/*
 * Accepts a light value and ignores it, keeping no state.
 */
#include "graphics/vertex_lighting.h"

void PCGraphics_AddLight(uint32_t) {}
