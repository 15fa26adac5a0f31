// What the world's display order reads of a geometry graphic object.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct GraphicObject;

// The geometry's sort value: larger values draw first among equals.
int32_t GEO_GetSortValue(const GraphicObject *geometry);

// The triangle elements of a geometry and the sub-material index of each.
int32_t GEO_GetTriangleElementCount(const GraphicObject *geometry);
int32_t GEO_GetTriangleElementMaterial(const GraphicObject *geometry, int32_t element);
// The geometry's vertex count and its normals (null when it has none).
int32_t GEO_GetVertexCount(const GraphicObject *geometry);
const MATH_tdst_Vector *GEO_GetNormals(const GraphicObject *geometry);
