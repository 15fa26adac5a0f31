// What the world's display order and the collision objects read of a geometry graphic object.
#pragma once

#include <cstdint>

struct GraphicObject;
struct COL_tdst_TriangleSource;

// The geometry's sort value: larger values draw first among equals.
int32_t GEO_GetSortValue(const GraphicObject *geometry);
// The geometry's points and elements as a triangle cob is built from them;
// false when it has none.
bool GEO_GetCollisionTriangles(const GraphicObject *geometry, COL_tdst_TriangleSource *out);
