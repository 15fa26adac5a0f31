// Seam until the surface sprites are built: no sprite is scattered.
#include "graphics/textures/surface_sprite_draw.h"

void GFX_DrawSurfaceSprites(Geometry *, GeometryElement *, MaterialLayer *) {}
