#include "engine/collision/COLframe.h"

void COL_BroadPhaseSortAxes(WOR_tdst_World *, int) {}
void COL_BroadPhaseRebuild(WOR_tdst_World *) {}
void COL_DynamicsPass(WOR_tdst_World *) {}
void COL_DetectionPasses(WOR_tdst_World *) {}
void COL_ApplyReportResponses(WOR_tdst_World *, int) {}
