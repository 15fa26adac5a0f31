// Collision built-ins: bounding volumes, overlap lists, position tests and
// the collision map of the addressed object (the called object for the
// evaluators, the first argument for the C twins). Each evaluator resets the
// called pair. Every twin answers 0 (or the null vector, or nothing) for
// object 0; the overlap-list ones also without a current world's broad phase
// or an overlap list.
#pragma once

#include <cstdint>

#include "ai/AIinterp.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;


// Bounding volumes.
float AI_EvalFunc_COLBVRadiusGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_COLBVRandomPointGet_C(OBJ_tdst_GameObject *object, int32_t middleHeight, MATH_tdst_Vector *out);
void AI_EvalFunc_COLBVMinGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_COLBVMaxGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);

// Position tests: 1 inside, 0 outside.
int32_t AI_EvalFunc_COLBVTest_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
int32_t AI_EvalFunc_COLBVTestEx_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);
int32_t AI_EvalFunc_COLBVPointTest_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *point);
int32_t AI_EvalFunc_COLObjectsCollide_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other);

// Overlap list, after entering the object into the current world's broad phase.
OBJ_tdst_GameObject *AI_EvalFunc_COLOverlapFirstGet_C(OBJ_tdst_GameObject *object, int32_t setMask,
                                                      int32_t clearMask, int32_t kind);
// Writes the matching objects and a closing 0, at most capacity words in all.
int32_t AI_EvalFunc_COLOverlapListGet_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity,
                                        int32_t setMask, int32_t clearMask, int32_t kind);

// Collision map.
int32_t AI_EvalFunc_COLInstanceFlagsGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_COLInstanceFlags_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
// Name map: AI_EvalFunc_COLCobFlagsGet_C = AI_EvalFunc_COLFirstCobFlagsGet_C.
int32_t AI_EvalFunc_COLFirstCobFlagsGet_C(OBJ_tdst_GameObject *object);
// Non-zero when the object's first collision object carries flag 2.
int32_t AI_EvalFunc_COLCobFlag2Test_C(OBJ_tdst_GameObject *object);
// Every collision object of the object's map: flags = set | (flags & ~clear).
void AI_EvalFunc_COLCobFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);

// Elements of `words` words each that a built-in may write from the first
// element of a script array: its one-dimension length when the word before it
// gives one that fits, else what is left of the variable block it lies in (0
// outside every block).
int32_t AI_ArrayRoom(const uint32_t *first, int32_t words = 1);

AI_tdst_Node *AI_EvalFunc_COLOverlapCount(AI_tdst_Node *node);      // 11000
AI_tdst_Node *AI_EvalFunc_COLOverlapFirstGet(AI_tdst_Node *node);   // 11001
AI_tdst_Node *AI_EvalFunc_COLOverlapListGet(AI_tdst_Node *node);    // 11002
AI_tdst_Node *AI_EvalFunc_COLObjectsCollide(AI_tdst_Node *node);    // 11004
AI_tdst_Node *AI_EvalFunc_COLBVTest(AI_tdst_Node *node);            // 11110
AI_tdst_Node *AI_EvalFunc_COLBVTestEx(AI_tdst_Node *node);          // 11111
AI_tdst_Node *AI_EvalFunc_COLBVPointTest(AI_tdst_Node *node);       // 11117
AI_tdst_Node *AI_EvalFunc_COLFirstCobFlagsGet(AI_tdst_Node *node);  // 11190
AI_tdst_Node *AI_EvalFunc_COLBVRadiusGet(AI_tdst_Node *node);       // 11201
AI_tdst_Node *AI_EvalFunc_COLBVRandomPointGet(AI_tdst_Node *node);  // 11202
AI_tdst_Node *AI_EvalFunc_COLBVMinGet(AI_tdst_Node *node);          // 11203
AI_tdst_Node *AI_EvalFunc_COLBVMinSet(AI_tdst_Node *node);          // 11204
AI_tdst_Node *AI_EvalFunc_COLBVMaxGet(AI_tdst_Node *node);          // 11205
AI_tdst_Node *AI_EvalFunc_COLBVMaxSet(AI_tdst_Node *node);          // 11206
AI_tdst_Node *AI_EvalFunc_COLBVSmallRadiusGet(AI_tdst_Node *node);  // 11207
AI_tdst_Node *AI_EvalFunc_COLInstanceFlags(AI_tdst_Node *node);     // 11302
AI_tdst_Node *AI_EvalFunc_COLInstanceFlagsGet(AI_tdst_Node *node);  // 11303

// Detection zones: n is the zone number (0..15). The zone built-ins check the
// whole chain of records (and that the zone exists) before they touch a zone.
int32_t AI_EvalFunc_COLZoneExists_C(OBJ_tdst_GameObject *object, int32_t n);
int32_t AI_EvalFunc_COLZoneTagGet_C(OBJ_tdst_GameObject *object, int32_t n);
void AI_EvalFunc_COLZoneTagSet_C(OBJ_tdst_GameObject *object, int32_t n, int32_t tag);
float AI_EvalFunc_COLZoneRadiusGet_C(OBJ_tdst_GameObject *object, int32_t n);
void AI_EvalFunc_COLZoneCenterGet_C(OBJ_tdst_GameObject *object, int32_t n, MATH_tdst_Vector *out);
void AI_EvalFunc_COLZoneBoxMaxGet_C(OBJ_tdst_GameObject *object, int32_t n, MATH_tdst_Vector *out);
void AI_EvalFunc_COLZoneBoxMinGet_C(OBJ_tdst_GameObject *object, int32_t n, MATH_tdst_Vector *out);
void AI_EvalFunc_COLZoneSizeSet_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *size);
void AI_EvalFunc_COLZoneCenterSet_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *position);
int32_t AI_EvalFunc_COLZoneActiveMaskGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_COLZoneActiveMaskSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
int32_t AI_EvalFunc_COLZoneFlagsGet_C(OBJ_tdst_GameObject *object);
void AI_EvalFunc_COLZoneFlagsSet_C(OBJ_tdst_GameObject *object, int32_t value);
void AI_EvalFunc_COLZoneFlagsSetMask_C(OBJ_tdst_GameObject *object, int32_t setMask, int32_t clearMask);
void AI_EvalFunc_COLPreviousPosSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position);
// The zone set's offset: its own position (the translation of its matrix
// copy, against which the zone tests see the object move), so an object
// placed there is not seen as having moved. The previous-position twin.
inline void AI_EvalFunc_COLZoneOffsetSet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *position) {
    AI_EvalFunc_COLPreviousPosSet_C(object, position);
}
int32_t AI_EvalFunc_COLIsAtRest_C(OBJ_tdst_GameObject *object);
// Zone tests: 1 true, 0 false.
int32_t AI_EvalFunc_COLZonesTest_C(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *other, int32_t mine,
                                   int32_t theirs);

AI_tdst_Node *AI_EvalFunc_COLZoneFlagsSetMask(AI_tdst_Node *node);   // 11021
AI_tdst_Node *AI_EvalFunc_COLZonePriorityGet(AI_tdst_Node *node);    // 11025
AI_tdst_Node *AI_EvalFunc_COLZonePrioritySet(AI_tdst_Node *node);    // 11026
AI_tdst_Node *AI_EvalFunc_COLZoneFlagsGet(AI_tdst_Node *node);       // 11046
AI_tdst_Node *AI_EvalFunc_COLZoneFlagsSet(AI_tdst_Node *node);       // 11047
AI_tdst_Node *AI_EvalFunc_COLZonesTest(AI_tdst_Node *node);          // 11102
AI_tdst_Node *AI_EvalFunc_COLZoneMeetsBV(AI_tdst_Node *node);        // 11103
AI_tdst_Node *AI_EvalFunc_COLPositionInZone(AI_tdst_Node *node);     // 11104
AI_tdst_Node *AI_EvalFunc_COLBVCenterInZone(AI_tdst_Node *node);     // 11112
AI_tdst_Node *AI_EvalFunc_COLPreviousPosSet(AI_tdst_Node *node);     // 11115
AI_tdst_Node *AI_EvalFunc_COLZoneCenterSet(AI_tdst_Node *node);      // 11150
AI_tdst_Node *AI_EvalFunc_COLZoneSizeSet(AI_tdst_Node *node);        // 11151
AI_tdst_Node *AI_EvalFunc_COLZoneTagGet(AI_tdst_Node *node);         // 11152
AI_tdst_Node *AI_EvalFunc_COLZoneRadiusGet(AI_tdst_Node *node);      // 11153
AI_tdst_Node *AI_EvalFunc_COLZoneTypeGet(AI_tdst_Node *node);        // 11154
AI_tdst_Node *AI_EvalFunc_COLZoneBoxMaxGet(AI_tdst_Node *node);      // 11155
AI_tdst_Node *AI_EvalFunc_COLZoneBoxMinGet(AI_tdst_Node *node);      // 11156
AI_tdst_Node *AI_EvalFunc_COLZoneCenterGet(AI_tdst_Node *node);      // 11157
AI_tdst_Node *AI_EvalFunc_COLZoneCobsOn(AI_tdst_Node *node);         // 11158
AI_tdst_Node *AI_EvalFunc_COLZoneCobsOff(AI_tdst_Node *node);        // 11159
AI_tdst_Node *AI_EvalFunc_COLZoneExists(AI_tdst_Node *node);         // 11160
AI_tdst_Node *AI_EvalFunc_COLZoneTagSet(AI_tdst_Node *node);         // 11183
AI_tdst_Node *AI_EvalFunc_COLIsAtRest(AI_tdst_Node *node);           // 11185
AI_tdst_Node *AI_EvalFunc_COLZoneActiveMaskSetMask(AI_tdst_Node *node); // 11300
AI_tdst_Node *AI_EvalFunc_COLZoneActiveMaskGet(AI_tdst_Node *node);  // 11301
AI_tdst_Node *AI_EvalFunc_COLZoneBytesSet(AI_tdst_Node *node);       // 11304
AI_tdst_Node *AI_EvalFunc_COLZoneStateSet(AI_tdst_Node *node);       // 11305

// Gathering objects of the current world into a script array: at most
// capacity objects (and at most 255, the collector's count); the number written.
int32_t AI_EvalFunc_COLBVOverlapList_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t n,
                                       int32_t mode, int32_t setMask, int32_t clearMask, int32_t kind);
int32_t AI_EvalFunc_COLBVOverlapListMax_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t n,
                                          int32_t setMask, int32_t clearMask, int32_t kind);
int32_t AI_EvalFunc_COLObjectsOnSegment_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t capacity, int32_t most,
                                          const MATH_tdst_Vector *start, const MATH_tdst_Vector *end, int32_t n,
                                          int32_t setMask, int32_t clearMask, int32_t kind);

AI_tdst_Node *AI_EvalFunc_COLSegmentCrossesZone(AI_tdst_Node *node); // 11043
AI_tdst_Node *AI_EvalFunc_COLObjectsOnSegment(AI_tdst_Node *node);   // 11044
AI_tdst_Node *AI_EvalFunc_COLBVOverlapList(AI_tdst_Node *node);      // 11100
AI_tdst_Node *AI_EvalFunc_COLListedObjects(AI_tdst_Node *node);      // 11132
AI_tdst_Node *AI_EvalFunc_COLObjectNearPoint(AI_tdst_Node *node);    // 11116
// 11101, 11105, 11106, 11107, 11108, 11109, 11113, 11114: the collector in
// one mode; without a zone argument zone 0.
template <int Mode, bool ZoneArgument> AI_tdst_Node *AI_EvalFunc_COLCollect(AI_tdst_Node *node);

// Casts by mode (0 the visual caster; 1 to 5 the map or overlap caster with
// the mode's material filters; others cast nothing) from the object, which
// the casters pass over; the object of the nearest hit, else 0. A null reach
// casts nothing.
OBJ_tdst_GameObject *AI_EvalFunc_COLRayCastDir_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *origin,
                                                 const MATH_tdst_Vector *direction, float length, int32_t setMask,
                                                 int32_t clearMask, int32_t kind, int32_t mode);
OBJ_tdst_GameObject *AI_EvalFunc_COLRayCast_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *origin,
                                              const MATH_tdst_Vector *reach, int32_t setMask, int32_t clearMask,
                                              int32_t kind, int32_t mode);
OBJ_tdst_GameObject *AI_EvalFunc_COLRayCastObjectsDir_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *origin,
                                                        const MATH_tdst_Vector *direction, float length,
                                                        int32_t setMask, int32_t clearMask, int32_t kind, int32_t mode,
                                                        int32_t zoneWord, OBJ_tdst_GameObject *excluded);
OBJ_tdst_GameObject *AI_EvalFunc_COLRayCastEx_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *origin,
                                                const MATH_tdst_Vector *reach, int32_t setMask, int32_t clearMask,
                                                int32_t kind, int32_t mode, int32_t zoneWord,
                                                OBJ_tdst_GameObject *excluded);
// The object whose bounding volume the ray enters first; the object is not used.
OBJ_tdst_GameObject *AI_EvalFunc_COLRayNearestObjectBV_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *origin,
                                                         const MATH_tdst_Vector *reach, int32_t setMask,
                                                         int32_t clearMask, int32_t kind);
// Name map: AI_EvalFunc_COLSegmentCast_C = AI_EvalFunc_COLSphereObjectsGet_C.
// Every touch counted; objects written while fewer than capacity (at most 256) are.
int32_t AI_EvalFunc_COLSphereObjectsGet_C(OBJ_tdst_GameObject *object, uint32_t *array, const MATH_tdst_Vector *centre,
                                          float radius, int32_t setMask, int32_t clearMask, int32_t kind,
                                          int32_t options, int32_t capacity);
// Name map: AI_EvalFunc_WORVec2Get_C = AI_EvalFunc_COLRayHitNormalGet_C.
// The current world's last hit (the null vector without a world); the object is not used.
void AI_EvalFunc_COLRayHitPointGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
void AI_EvalFunc_COLRayHitNormalGet_C(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out);
// The first free one of seventeen directions about the wanted vector, as
// long as it; *state gets 0x10 (and 0x20 when its end does not see the object) or neither.
void AI_EvalFunc_COLFreeDirectionFind_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *start,
                                        const MATH_tdst_Vector *wanted, int32_t setMask, int32_t clearMask,
                                        int32_t kind, int32_t skip, uint32_t *state, MATH_tdst_Vector *out);
void AI_EvalFunc_COLGlobalFloatSet_C(float value);

AI_tdst_Node *AI_EvalFunc_COLRayFirstObjectByBV(AI_tdst_Node *node);  // 11005
AI_tdst_Node *AI_EvalFunc_COLRayNearestObjectBV(AI_tdst_Node *node);  // 11006
AI_tdst_Node *AI_EvalFunc_COLRayCastDir(AI_tdst_Node *node);          // 11009
AI_tdst_Node *AI_EvalFunc_COLRayCast(AI_tdst_Node *node);             // 11010
AI_tdst_Node *AI_EvalFunc_COLRayHitPointGet(AI_tdst_Node *node);      // 11011
AI_tdst_Node *AI_EvalFunc_COLRayHitNormalGet(AI_tdst_Node *node);     // 11012
AI_tdst_Node *AI_EvalFunc_COLGlobalFloatSet(AI_tdst_Node *node);      // 11018
AI_tdst_Node *AI_EvalFunc_COLFreeDirectionFind(AI_tdst_Node *node);   // 11023
AI_tdst_Node *AI_EvalFunc_COLCrossedObjectGet(AI_tdst_Node *node);    // 11027
AI_tdst_Node *AI_EvalFunc_COLCrossedCountGet(AI_tdst_Node *node);     // 11028
AI_tdst_Node *AI_EvalFunc_COLSphereObjectsGet(AI_tdst_Node *node);    // 11039
AI_tdst_Node *AI_EvalFunc_COLRayCastObjectsDir(AI_tdst_Node *node);   // 11049
AI_tdst_Node *AI_EvalFunc_COLRayCastEx(AI_tdst_Node *node);           // 11050

// Event lines: queries n (0 or 1) of the current world made by the object
// (object 0 queries nothing), then hits m read, searched and turned by
// number. Failed reads give 0, -1 or the null vector.
int32_t AI_EvalFunc_COLLineEvtTest_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *centre,
                                     float radius);
int32_t AI_EvalFunc_COLLineEvtTestLocal_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *centre,
                                          float radius);
int32_t AI_EvalFunc_COLLineEvtTestBox_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *p,
                                        const MATH_tdst_Vector *q);
int32_t AI_EvalFunc_COLLineEvtTestBoxLocal_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *p,
                                             const MATH_tdst_Vector *q);
int32_t AI_EvalFunc_COLLineEvtTestAxes_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *point,
                                         float b, float c);
// Name map: AI_EvalFunc_COLLineEvtRayTest_C = AI_EvalFunc_COLLineEvtTestRect_C.
// The second edge is turned in the plane until perpendicular to the first.
int32_t AI_EvalFunc_COLLineEvtTestRect_C(OBJ_tdst_GameObject *object, int32_t n, const MATH_tdst_Vector *origin,
                                         const MATH_tdst_Vector *u, const MATH_tdst_Vector *v);
int32_t AI_EvalFunc_COLLineEvtCountGet_C(int32_t n);
int32_t AI_EvalFunc_COLLineEvtTypeGet_C(int32_t n, int32_t m);
int32_t AI_EvalFunc_COLLineEvtFlagsGet_C(int32_t n, int32_t m);
OBJ_tdst_GameObject *AI_EvalFunc_COLLineEvtOwnerGet_C(int32_t n, int32_t m);
int32_t AI_EvalFunc_COLLineEvtValueGet_C(int32_t n, int32_t m);
float AI_EvalFunc_COLLineEvtLengthGet_C(int32_t n, int32_t m);
void AI_EvalFunc_COLLineEvtPointGet_C(int32_t n, int32_t m, int32_t end, MATH_tdst_Vector *out);
void AI_EvalFunc_COLLineEvtUpGet_C(int32_t n, int32_t m, MATH_tdst_Vector *out);
void AI_EvalFunc_COLLineEvtClosestPointGet_C(int32_t n, int32_t m, const MATH_tdst_Vector *point,
                                             MATH_tdst_Vector *out);
void AI_EvalFunc_COLLineEvtSnap_C(int32_t n, int32_t m, MATH_tdst_Vector *out);
int32_t AI_EvalFunc_COLLineEvtNearestGet_C(int32_t n, const MATH_tdst_Vector *point, int32_t type, int32_t mask);
int32_t AI_EvalFunc_COLLineEvtNextGet_C(int32_t n, int32_t m, int32_t type, int32_t mask, int32_t selector);
int32_t AI_EvalFunc_COLLineEvtNextInDirGet_C(int32_t n, int32_t m, int32_t type, int32_t mask,
                                             const MATH_tdst_Vector *direction, int32_t selector);
// The lines of the type and mask (0 any) whose closest point lies within the
// distance of the point: how many (at most most), their indices in the array.
int32_t AI_EvalFunc_COLLineEvtClosestFind_C(int32_t n, const MATH_tdst_Vector *point, float distance, int32_t type,
                                            int32_t mask, uint32_t *indices, int32_t most);
int32_t AI_EvalFunc_COLLineEvtSphereHits_C(int32_t n, const MATH_tdst_Vector *centre, float radius, int32_t type,
                                           int32_t mask, uint32_t *indices, uint32_t *points, int32_t most);
int32_t AI_EvalFunc_COLLineEvtSphereHitsLocal_C(int32_t n, const MATH_tdst_Vector *centre, float radius,
                                                int32_t type, int32_t mask, uint32_t *indices, uint32_t *points,
                                                int32_t most);
void AI_EvalFunc_COLLineEvtOrientSet_C(int32_t n, int32_t m, const MATH_tdst_Vector *direction);
void AI_EvalFunc_COLLineEvtChainOrient_C(int32_t n, int32_t m, int32_t k);
void AI_EvalFunc_COLLineEvtAlignToObject_C(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_COLLineEvtTestLocal(AI_tdst_Node *node);       // 11161
AI_tdst_Node *AI_EvalFunc_COLLineEvtCountGet(AI_tdst_Node *node);        // 11162
AI_tdst_Node *AI_EvalFunc_COLLineEvtTypeGet(AI_tdst_Node *node);         // 11163
AI_tdst_Node *AI_EvalFunc_COLLineEvtSnap(AI_tdst_Node *node);            // 11164
AI_tdst_Node *AI_EvalFunc_COLLineEvtPointGet(AI_tdst_Node *node);        // 11165
AI_tdst_Node *AI_EvalFunc_COLLineEvtUpGet(AI_tdst_Node *node);           // 11166
AI_tdst_Node *AI_EvalFunc_COLLineEvtLengthGet(AI_tdst_Node *node);       // 11167
AI_tdst_Node *AI_EvalFunc_COLLineEvtOwnerGet(AI_tdst_Node *node);        // 11168
AI_tdst_Node *AI_EvalFunc_COLLineEvtTest(AI_tdst_Node *node);            // 11169
AI_tdst_Node *AI_EvalFunc_COLLineEvtFlagsGet(AI_tdst_Node *node);        // 11170
AI_tdst_Node *AI_EvalFunc_COLLineEvtNearestGet(AI_tdst_Node *node);      // 11171
AI_tdst_Node *AI_EvalFunc_COLLineEvtNextGet(AI_tdst_Node *node);         // 11172
AI_tdst_Node *AI_EvalFunc_COLLineEvtChainOrient(AI_tdst_Node *node);     // 11173
AI_tdst_Node *AI_EvalFunc_COLLineEvtOrientSet(AI_tdst_Node *node);       // 11174
AI_tdst_Node *AI_EvalFunc_COLLineEvtClosestPointGet(AI_tdst_Node *node); // 11175
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestBoxLocal(AI_tdst_Node *node);    // 11176
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestBox(AI_tdst_Node *node);         // 11177
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestAxes(AI_tdst_Node *node);        // 11178
AI_tdst_Node *AI_EvalFunc_COLLineEvtTestRect(AI_tdst_Node *node);        // 11179
AI_tdst_Node *AI_EvalFunc_COLLineEvtSphereHits(AI_tdst_Node *node);      // 11180
AI_tdst_Node *AI_EvalFunc_COLLineEvtSphereHitsLocal(AI_tdst_Node *node); // 11181
AI_tdst_Node *AI_EvalFunc_COLLineEvtNextInDirGet(AI_tdst_Node *node);    // 11182
AI_tdst_Node *AI_EvalFunc_COLLineEvtValueGet(AI_tdst_Node *node);        // 11184
AI_tdst_Node *AI_EvalFunc_COLLineEvtAlignToObject(AI_tdst_Node *node);   // 11188

// Collision reports of the current world (see engine/collision/COLreportquery.h
// for the filter): the called object's reports. Lists are written at most to
// the script array's length.
int32_t AI_EvalFunc_COLReportExists_C(OBJ_tdst_GameObject *object, int32_t filter);
// Name map: AI_EvalFunc_COLReportPosGet_C = AI_EvalFunc_COLReportFacingNormalGet_C,
//           AI_EvalFunc_COLReportNormalGet_C = AI_EvalFunc_COLReportContactGet_C.
void AI_EvalFunc_COLReportFacingNormalGet_C(OBJ_tdst_GameObject *object, int32_t filter, MATH_tdst_Vector *out);
void AI_EvalFunc_COLReportContactGet_C(OBJ_tdst_GameObject *object, int32_t filter, MATH_tdst_Vector *out);
OBJ_tdst_GameObject *AI_EvalFunc_COLReportOtherGet_C(OBJ_tdst_GameObject *object, int32_t filter);
int32_t AI_EvalFunc_COLReportSurfaceFlagsGet_C(OBJ_tdst_GameObject *object, int32_t filter);
// The material type of the report's surface (0 without a world).
int32_t AI_EvalFunc_COLReportSurfaceTypeGet_C(OBJ_tdst_GameObject *object, int32_t filter);
int32_t AI_EvalFunc_COLReportSurfaceByteGet_C(OBJ_tdst_GameObject *object, int32_t filter);
// -1 without a material.
int32_t AI_EvalFunc_COLReportSurfaceIdGet_C(OBJ_tdst_GameObject *object, int32_t filter);
// A report reference (row | 0x80000000), or -1.
int32_t AI_EvalFunc_COLReportFindBySurfaceFlags_C(OBJ_tdst_GameObject *object, int32_t filter, int32_t mask);
int32_t AI_EvalFunc_COLReportFindByNormal_C(OBJ_tdst_GameObject *object, int32_t filter,
                                            const MATH_tdst_Vector *direction, float bound, MATH_tdst_Vector *normal);
// Name map: AI_EvalFunc_COLReportNearestGet_C = AI_EvalFunc_COLReportOpposingGet_C.
// The B of the wall report most against the direction; its row goes to *index (0 when none).
OBJ_tdst_GameObject *AI_EvalFunc_COLReportOpposingGet_C(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *direction,
                                                        float bound, uint32_t *index);
// 1 when a report matched.
int32_t AI_EvalFunc_COLReportNormalAverage_C(OBJ_tdst_GameObject *object, int32_t filter, MATH_tdst_Vector *out);
int32_t AI_EvalFunc_COLReportPointsGet_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t most, int32_t filter);
int32_t AI_EvalFunc_COLReportObjectsGet_C(OBJ_tdst_GameObject *object, uint32_t *array, int32_t most, int32_t filter);
int32_t AI_EvalFunc_COLTipOverEdge_C(OBJ_tdst_GameObject *object, float push, float torque);
int32_t AI_EvalFunc_COLAlignRollAxis_C(OBJ_tdst_GameObject *object);

AI_tdst_Node *AI_EvalFunc_COLReportExists(AI_tdst_Node *node);               // 11007
AI_tdst_Node *AI_EvalFunc_COLReportFacingNormalGet(AI_tdst_Node *node);      // 11008
AI_tdst_Node *AI_EvalFunc_COLReportOtherGet(AI_tdst_Node *node);             // 11013
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceFlagsGet(AI_tdst_Node *node);      // 11014
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceValue1Get(AI_tdst_Node *node);     // 11015
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceValue2Get(AI_tdst_Node *node);     // 11016
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceTypeGet(AI_tdst_Node *node);       // 11017
AI_tdst_Node *AI_EvalFunc_COLFollowEdge(AI_tdst_Node *node);                 // 11020
AI_tdst_Node *AI_EvalFunc_COLReportHittersGet(AI_tdst_Node *node);           // 11022
AI_tdst_Node *AI_EvalFunc_COLReportOpposingGet(AI_tdst_Node *node);          // 11024
AI_tdst_Node *AI_EvalFunc_COLReportContactGet(AI_tdst_Node *node);           // 11029
AI_tdst_Node *AI_EvalFunc_COLReportPointBySurfaceFlags(AI_tdst_Node *node);  // 11030
AI_tdst_Node *AI_EvalFunc_COLReportOpposingExGet(AI_tdst_Node *node);        // 11037
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceIdGet(AI_tdst_Node *node);         // 11038
AI_tdst_Node *AI_EvalFunc_COLReportFindByNormal(AI_tdst_Node *node);         // 11040
AI_tdst_Node *AI_EvalFunc_COLReportFindBySurfaceFlags(AI_tdst_Node *node);   // 11041
AI_tdst_Node *AI_EvalFunc_COLReportFindBySurfaceId(AI_tdst_Node *node);      // 11042
AI_tdst_Node *AI_EvalFunc_COLReportSurfaceByteGet(AI_tdst_Node *node);       // 11045
AI_tdst_Node *AI_EvalFunc_COLReportObjectsGet(AI_tdst_Node *node);           // 11048
AI_tdst_Node *AI_EvalFunc_COLReportPointsGet(AI_tdst_Node *node);            // 11051
AI_tdst_Node *AI_EvalFunc_COLReportNormalsGet(AI_tdst_Node *node);           // 11131
AI_tdst_Node *AI_EvalFunc_COLReportOpposingBoundGet(AI_tdst_Node *node);     // 11133
AI_tdst_Node *AI_EvalFunc_COLReportNormalCount(AI_tdst_Node *node);          // 11134
AI_tdst_Node *AI_EvalFunc_COLReportNormalAverage(AI_tdst_Node *node);        // 11135
AI_tdst_Node *AI_EvalFunc_COLTipOverEdge(AI_tdst_Node *node);                // 11186
AI_tdst_Node *AI_EvalFunc_COLAlignRollAxis(AI_tdst_Node *node);              // 11187
