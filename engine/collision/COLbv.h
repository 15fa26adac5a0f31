// Object-level overlap and containment queries on bounding volumes (sphere,
// vertical cylinder or world-aligned box, placed at the object's translation,
// with the oriented box of the large variant), the collection of objects
// meeting one by ten kinds of test, and two object searches.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

// Collection modes beyond the zone-against-zone ones (the zone number of O's zone).
constexpr int COL_C_CollectCentreInOtherZone = 238, COL_C_CollectOtherCentreInZone = 239;
constexpr int COL_C_CollectPositionInOtherZone = 250, COL_C_CollectOtherPositionInZone = 251;
constexpr int COL_C_CollectPositionInOtherBV = 252, COL_C_CollectOtherPositionInBV = 253;
constexpr int COL_C_CollectOtherZoneMeetsBV = 254, COL_C_CollectZoneMeetsOtherBV = 255;

// Name map: COL_BVIntersect = COL_BVOverlap, COL_IntersectObjectBVs = COL_BVOverlap.
// Bounds inclusive; a sphere against a box grows the box by the radius on every axis.
int COL_BVOverlap(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b);
// The volumes (or the broad phase's pair bits, when both objects are in it and
// one keeps an overlap list), then the oriented boxes asked for.
int COL_ObjectsCollide(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, int useLargeA, int useLargeB, int useBroadPhase);
// which 1: a's translation strictly inside b's volume; which 0: b's inside a's.
int COL_ObjectPositionInBV(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, int which);
int COL_PointInObjectBV(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point);
// The world's objects meeting the object by the mode's test, written in table
// order up to capacity; the count written.
int COL_CollectIntersectingObjects(OBJ_tdst_GameObject *object, uint32_t setMask, uint32_t clearMask, int kind, int zone,
                                   WOR_tdst_World *world, OBJ_tdst_GameObject **out, int mode, int capacity);
// The first object of the world whose translation lies strictly within distance of the point.
OBJ_tdst_GameObject *COL_FindObjectNearPoint(WOR_tdst_World *world, const MATH_tdst_Vector *point, float distance,
                                             uint32_t setMask, uint32_t clearMask, int kind);
// The displayed objects of the world (display size not 0) passing the filter, up to capacity.
int COL_CollectListedObjects(WOR_tdst_World *world, uint32_t setMask, uint32_t clearMask, int kind,
                             OBJ_tdst_GameObject **out, int capacity);
