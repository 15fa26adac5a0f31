// Not built: drawing surface sprites. No sprite is scattered over an element.
#include "graphics/textures/surface_sprite_draw.h"

void GFX_DrawSurfaceSprites(Geometry *, GeometryElement *, MaterialLayer *) {}
