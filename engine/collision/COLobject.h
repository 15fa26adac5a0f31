// What game objects and the dynamics call in the collision services that are
// not built yet: zone sets, collision maps, event lines and the report table.
// Seams that make no record and do nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct MATH_tdst_Vector;
struct COL_tdst_ZoneSet;
struct COL_tdst_ColMap;

COL_tdst_ColMap *COL_CreateCobMap();
void COL_FreeCobMap(COL_tdst_ColMap *cobMap);
// A new map sharing the source's collision objects, each use count raised.
COL_tdst_ColMap *COL_DuplicateCobMap(COL_tdst_ColMap *cobMap);
void COL_FreeZoneSet(COL_tdst_ZoneSet *zoneSet);
COL_tdst_ZoneSet *COL_DuplicateZoneSet(COL_tdst_ZoneSet *zoneSet);
// Attaches or re-references the object's collision map and zone sets when it enters a world.
void COL_AttachCollisionMap(OBJ_tdst_GameObject *object);
// The other object of the first collision report of the world that names the
// object and has all of flags; null when none.
OBJ_tdst_GameObject *COL_FindReportPartner(WOR_tdst_World *world, OBJ_tdst_GameObject *object, uint32_t flags);
// Drops every collision report naming the object from the world's table.
void COL_DropReports(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
// The re-initialisation of the object's zone set and collision map.
void COL_ZonesAndCobsReinit(OBJ_tdst_GameObject *object);
// The zone set's copy of the object's matrix takes the current matrix.
void COL_ZoneSetCopyMatrix(OBJ_tdst_GameObject *object);
// Centres (object frame) and radii of the object's active sphere zones, at most
// max; the number written.
int COL_GatherSphereZones(OBJ_tdst_GameObject *object, MATH_tdst_Vector *centres, float *radii, int max);
void COL_EventLinesReorient(OBJ_tdst_GameObject *object);
// Whether the current world's report table holds a report of the object with all these flags.
int COL_ReportExists(OBJ_tdst_GameObject *object, uint32_t flags);
// The object's position before this frame's move, kept by its collision data; false when none is kept.
bool COL_GetPreviousPosition(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
