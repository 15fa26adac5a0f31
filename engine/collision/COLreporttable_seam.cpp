/*
 * Report-table calls without effect: dropping changes nothing, and both queries answer 0 and leave
 * their output arguments unwritten.
 */
#include "engine/collision/COLobject.h"

void COL_DropReports(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
int COL_ReportExists(OBJ_tdst_GameObject *, uint32_t) { return 0; }
int COL_FindEdgeReport(WOR_tdst_World *, OBJ_tdst_GameObject *, MATH_tdst_Vector *, OBJ_tdst_GameObject **, int *, int *) {
    return 0;
}
