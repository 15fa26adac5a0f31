#include "graphics/geometry.h"

int32_t GEO_GetSortValue(const GraphicObject *) { return 0; }
