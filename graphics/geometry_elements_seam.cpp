/*
 * Answers both element queries with 0 whatever the object, null included.
 */
#include "graphics/geometry.h"

int32_t GEO_GetTriangleElementCount(const GraphicObject *) { return 0; }
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *, int32_t) { return 0; }
