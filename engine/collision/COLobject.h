// A game object's collision records at run time: the attach step that binds
// what the key loader gave it, copies for duplicated objects, the zone-set
// matrix copy and rest test, and what the dynamics read of the zones.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;
struct MATH_tdst_Vector;
struct COL_tdst_ZoneSet;
struct COL_tdst_ColMap;

// Name map: COL_CreateEmptyColMap = COL_CreateCobMap.
// An empty collision map held by one object.
COL_tdst_ColMap *COL_CreateCobMap();
// Name map: OBJ_DuplicateCobMap = COL_DuplicateCobMap, OBJ_DuplicateZoneSet = COL_DuplicateZoneSet.
// A new map of one holder sharing the source's collision objects, each use count raised.
COL_tdst_ColMap *COL_DuplicateCobMap(const COL_tdst_ColMap *cobMap);
// A new zone set of one holder: own zones copied, the zone list shared, slots bound like the source's.
COL_tdst_ZoneSet *COL_DuplicateZoneSet(const COL_tdst_ZoneSet *zoneSet);
// Name map: COL_AttachCollisionMap = COL_AttachObjectCollision.
// Binds the object's collision map and zone set when it is placed in a world.
// An object whose map or zone set another object also holds takes its own
// copy first, so placing an object again counts nothing twice.
void COL_AttachObjectCollision(OBJ_tdst_GameObject *object);
// 0 when the object moved more than 1e-4 from the zone set's matrix copy or
// still turns; else 1.
int COL_ZoneSetIsAtRest(OBJ_tdst_GameObject *object);
// The zone set's copy of the object's matrix takes the current matrix.
void COL_ZoneSetCopyMatrix(OBJ_tdst_GameObject *object);
// Centres (object frame) and radii of the object's sphere zones that collide
// with cobs (flag 0x01), slot by slot, at most max; the number written.
int COL_GatherSphereZones(OBJ_tdst_GameObject *object, MATH_tdst_Vector *centres, float *radii, int max);
// The object's position before this frame's move, kept by its collision data; false when none is kept.
bool COL_GetPreviousPosition(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
