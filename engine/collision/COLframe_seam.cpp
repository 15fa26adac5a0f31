#include "engine/collision/COLframe.h"

void COL_DetectionPasses(WOR_tdst_World *) {}
void COL_ApplyReportResponses(WOR_tdst_World *, int) {}
