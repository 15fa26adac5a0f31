// What game objects call in the dynamics and collision services: the dynamics
// record, zone sets, collision maps, the broad phase and the report table.
// Not built yet: seams that make no record and do nothing.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// A dynamics record initialised with the defaults, the object's translation as position.
void *DYN_Create(OBJ_tdst_GameObject *object);
void DYN_Free(void *dynamics);
void DYN_Reinit(OBJ_tdst_GameObject *object);

void *COL_CreateCobMap();
void COL_FreeCobMap(void *cobMap);
// A new map sharing the source's collision objects, each use count raised.
void *COL_DuplicateCobMap(void *cobMap);
void COL_FreeZoneSet(void *zoneSet);
void *COL_DuplicateZoneSet(void *zoneSet);
// Attaches or re-references the object's collision map and zone sets when it enters a world.
void COL_AttachCollisionMap(OBJ_tdst_GameObject *object);
void COL_BroadPhaseUpdateObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
void COL_BroadPhaseRemoveObject(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
void COL_ResetObject(OBJ_tdst_GameObject *object);
void COL_ResetWorld(WOR_tdst_World *world);
// The other object of the first collision report of the world that names the
// object and has all of flags; null when none.
OBJ_tdst_GameObject *COL_FindReportPartner(WOR_tdst_World *world, OBJ_tdst_GameObject *object, uint32_t flags);
// Drops every collision report naming the object from the world's table.
void COL_DropReports(WOR_tdst_World *world, OBJ_tdst_GameObject *object);
