// Detection zones at run time: up to 16 boxes and spheres fixed to an object,
// addressed by scripts through a zone number 0..15 (the zone list's index map
// gives the slot, the slot array the zone). Zones with flag 0x04 answer the
// tests below; a zone of another shape (cylinder) takes part in none of them.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr uint8_t COL_C_ZoneCollides = 0x01;
constexpr uint8_t COL_C_ZoneTested = 0x04;
constexpr uint8_t COL_C_ZoneNoScale = 0x08;

// The zone set of an object that has zones (identity flag 0x200 or 0x400), or
// null; COL_ZoneSetOf (COLutil.h) follows the record whatever the flags.
COL_tdst_ZoneSet *COL_ZoneSetOfZoned(OBJ_tdst_GameObject *object);
// Zone number n (0..15) of the object whatever its flags: the zone of its slot
// when the zone list maps n to an existing slot; null otherwise.
COL_tdst_Zone *COL_ZoneOf(OBJ_tdst_GameObject *object, int n);
// Bit of the first zone number whose index-map byte names the slot.
int COL_ZoneIsActive(const COL_tdst_ZoneSet *set, int slot);
// World extents: a box's minimum and maximum (from its one rotated
// half-diagonal), or a sphere's centre and, in B's first component, radius.
void COL_ZoneGetWorldExtents(const COL_tdst_Zone *zone, OBJ_tdst_GameObject *object, MATH_tdst_Vector *a,
                             MATH_tdst_Vector *b);

// Tests: 1 or 0; both objects need control flag 1, each zone owner a zone set.
// which 1: a's volume centre (or translation) in b's zone n; which 0: b's in a's.
int COL_BVCenterInZone(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int which);
int COL_PositionInZone(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int which);
// a's zone n against b's bounding volume; with swap, b's zone n against a's volume.
int COL_ZoneMeetsBV(OBJ_tdst_GameObject *a, int n, OBJ_tdst_GameObject *b, int swap);
int COL_ZonesMeet(OBJ_tdst_GameObject *a, int n, int m, OBJ_tdst_GameObject *b);
// A cheap test before COL_ZoneMeetsBV: 0 only when the object's zone n lies
// wholly outside the world box lo..hi whatever its state, matrix and scale.
int COL_ZoneMayReachBox(OBJ_tdst_GameObject *object, int n, const MATH_tdst_Vector *lo, const MATH_tdst_Vector *hi);
// The segment p0-p1 of a's frame swept from a's matrix copy to its matrix, against b's zone n.
int COL_SegmentCrossesZone(OBJ_tdst_GameObject *a, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1,
                           OBJ_tdst_GameObject *b, int n);
// The world's identity-0x400 objects but a, passing the filter, whose zone n
// the segment crosses, in table order and at most max; the count.
int COL_CollectObjectsOnSegment(WOR_tdst_World *world, OBJ_tdst_GameObject *a, const MATH_tdst_Vector *p0,
                                const MATH_tdst_Vector *p1, int n, uint32_t setMask, uint32_t clearMask, int kind,
                                OBJ_tdst_GameObject **out, int max);

// Changes of the object's own zones (shared zones stay as they are).
void COL_ZoneSetSize(OBJ_tdst_GameObject *object, int n, const MATH_tdst_Vector *size);
void COL_ZoneSetCenter(OBJ_tdst_GameObject *object, int n, const MATH_tdst_Vector *point);
// A box's largest full extent or a sphere's radius; 0 without a zone.
float COL_ZoneGetRadius(OBJ_tdst_GameObject *object, int n);
// The zone's centre carried by the object's matrix; the zero vector without a zone.
void COL_ZoneGetCenter(OBJ_tdst_GameObject *object, int n, MATH_tdst_Vector *out);
