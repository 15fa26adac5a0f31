/*
 * Answers the four geometry queries with nothing: zero counts, material 0 and null normals for any
 * object.
 */
#include "graphics/geometry.h"

int32_t GEO_GetTriangleElementCount(const GraphicObject *) { return 0; }
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *, int32_t) { return 0; }
int32_t GEO_GetVertexCount(const GraphicObject *) { return 0; }
const MATH_tdst_Vector *GEO_GetNormals(const GraphicObject *) { return nullptr; }
