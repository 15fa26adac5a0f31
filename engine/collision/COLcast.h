// Ray, segment and sphere casts against objects. A caster keeps the nearest
// hit and writes it into the world's last-cast block; given an occlusion flag
// it stops at the first triangle hit nearer than the best (flag 0, result
// null). A segment cast is a ray cast as long as the segment. Objects are
// chosen by the filter (set mask, clear mask, kind) of OBJ_FilterTest.
#pragma once

#include <cstdint>

#include "engine/collision/COLstruct.h"
#include "sdk/containers/ptrtable.h"

struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

constexpr uint32_t COL_C_ControlFlag_CastSkip = 0x1000000; // crossed, gathered or skipped by casts

// Bounding-volume pre-tests; the distance is written when the test gives one.
int COL_RayHitsSphereBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, OBJ_tdst_GameObject *object,
                        float *distance, float maxDistance);
int COL_RayHitsBoxBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, OBJ_tdst_GameObject *object,
                     float *distance, float maxDistance);
int COL_RayHitsCylinderBV(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                          OBJ_tdst_GameObject *object, float *distance, float maxDistance);
int COL_RayHitsBox(const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction, const MATH_tdst_Vector *min,
                   const MATH_tdst_Vector *max, float *distance, float maxDistance);
int COL_SphereTouchesObjectBV(const MATH_tdst_Vector *centre, float radius, OBJ_tdst_GameObject *object);

// Visual geometry of listed objects, and the box, sphere and cylinder cobs of animated ones.
OBJ_tdst_GameObject *COL_RayCastObjects(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                        const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                        float maxDistance, uint32_t setMask, uint32_t clearMask, int kind,
                                        int *occlusion, int skip);
// The cobs of the world's objects with a collision map.
OBJ_tdst_GameObject *COL_RayCastCollisionMaps(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                              const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                              float maxDistance, uint32_t setMask, uint32_t clearMask, int kind,
                                              int *occlusion, int gather, int zoneFilter, int filter1000,
                                              int filter200000);
// The cobs of the caster's overlap list.
OBJ_tdst_GameObject *COL_RayCastOverlapList(WOR_tdst_World *world, OBJ_tdst_GameObject *caster,
                                            const MATH_tdst_Vector *origin, const MATH_tdst_Vector *direction,
                                            float maxDistance, uint32_t setMask, uint16_t clearMask, int kind,
                                            uint16_t zoneFlags, OBJ_tdst_GameObject *excluded, int *occlusion,
                                            int gather, int zoneFilter, int filter1000, int filter200000);
// The object whose bounding volume the ray enters first; a ray starting inside one ignores it.
OBJ_tdst_GameObject *COL_RayFirstObjectByBV(const PtrTable *list, const MATH_tdst_Vector *origin,
                                            const MATH_tdst_Vector *direction, float maxDistance, uint32_t setMask,
                                            uint32_t clearMask, int kind, int skip);
// Touches of the sphere with cobs and triangles of the world's objects with a
// collision map; objects written while there is room (options: bit 0 skip
// flag 0x1000000, bit 1 zone filter, bit 2 the 0x1000 and bit 3 the 0x200000 filters).
int COL_SphereCollectObjects(WOR_tdst_World *world, OBJ_tdst_GameObject *caster, const MATH_tdst_Vector *centre,
                             float radius, uint32_t setMask, uint32_t clearMask, int kind, int options,
                             OBJ_tdst_GameObject **out, int capacity);
