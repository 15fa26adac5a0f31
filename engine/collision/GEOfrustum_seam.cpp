/*
 * Prepares no volume and reports every object as not outside it.
 */
#include "engine/collision/GEOfrustum.h"

void GEO_Frustum_Setup(const DisplayCamera *) {}
int GEO_Frustum_TestObjectBV(const OBJ_tdst_GameObject *, const DisplayCamera *) { return 0; }
