/*
 * Supplies do-nothing collision passes and reports that no previous position is available.
 */
#include "engine/collision/COLframe.h"

void COL_DetectionPasses(WOR_tdst_World *) {}
void COL_ApplyReportResponses(WOR_tdst_World *, int) {}

#include "engine/collision/COLobject.h"

bool COL_GetPreviousPosition(OBJ_tdst_GameObject *, MATH_tdst_Vector *) { return false; }
