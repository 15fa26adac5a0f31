// Not built: drawing surface sprites, until level-of-detail sets, surface sprites and the material built-ins. No sprite is scattered over an element.
#include "graphics/textures/surface_sprite_draw.h"

void GFX_DrawSurfaceSprites(Geometry *, GeometryElement *, MaterialLayer *) {}
