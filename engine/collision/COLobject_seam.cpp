/*
 * Gives empty bodies to a set of collision entry points: the creating and duplicating calls return
 * null, the queries return 0 or false, and nothing is read, written or freed. Output arrays and
 * vectors keep what the caller had in them.
 */
#include "engine/collision/COLobject.h"

COL_tdst_ColMap *COL_CreateCobMap() { return nullptr; }
void COL_FreeCobMap(COL_tdst_ColMap *) {}
COL_tdst_ColMap *COL_DuplicateCobMap(COL_tdst_ColMap *) { return nullptr; }
void COL_FreeZoneSet(COL_tdst_ZoneSet *) {}
COL_tdst_ZoneSet *COL_DuplicateZoneSet(COL_tdst_ZoneSet *) { return nullptr; }
void COL_AttachCollisionMap(OBJ_tdst_GameObject *) {}
void COL_DropReports(WOR_tdst_World *, OBJ_tdst_GameObject *) {}
void COL_ZonesAndCobsReinit(OBJ_tdst_GameObject *) {}
void COL_ZoneSetCopyMatrix(OBJ_tdst_GameObject *) {}
int COL_GatherSphereZones(OBJ_tdst_GameObject *, MATH_tdst_Vector *, float *, int) { return 0; }
void COL_EventLinesReorient(OBJ_tdst_GameObject *) {}
int COL_ReportExists(OBJ_tdst_GameObject *, uint32_t) { return 0; }
bool COL_GetPreviousPosition(OBJ_tdst_GameObject *, MATH_tdst_Vector *) { return false; }
