// Drawing of a geometry element's surface sprites: the quads a surface sprite
// texture scatters over the element's faces.
#pragma once

struct Geometry;
struct GeometryElement;
struct MaterialLayer;

void GFX_DrawSurfaceSprites(Geometry *geometry, GeometryElement *element, MaterialLayer *layer);
