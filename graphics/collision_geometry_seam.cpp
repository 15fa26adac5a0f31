#include "graphics/geometry.h"

bool GEO_GetCollisionTriangles(const GraphicObject *, COL_tdst_TriangleSource *) { return false; }
