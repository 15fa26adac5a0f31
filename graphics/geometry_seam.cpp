// Not built: geometry sort values. Every geometry sorts as 0, so one draw class keeps its list order.
#include "graphics/geometry.h"

int32_t GEO_GetSortValue(const GraphicObject *) { return 0; }
