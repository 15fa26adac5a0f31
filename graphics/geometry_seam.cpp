// Not built: geometry sort values, no rule given: the draw order asks each geometry for one, but nothing says what it is made of. Every geometry sorts as 0, so one draw class keeps its list order.
#include "graphics/geometry.h"

int32_t GEO_GetSortValue(const GraphicObject *) { return 0; }
