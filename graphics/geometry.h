// What the world's display order reads of a geometry graphic object.
#pragma once

#include <cstdint>

struct GraphicObject;

// The geometry's sort value: larger values draw first among equals.
int32_t GEO_GetSortValue(const GraphicObject *geometry);
