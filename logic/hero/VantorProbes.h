// The hero's probes of the world around it, its reactions to what it
// touches, and small pieces of geometry. World rays are cast by the ray
// caster object (0x330057fd) past the hero, with the hero's zone flag word;
// local rays and sphere probes by the hero. Geometry procedures read no
// world; two of them change the caller's vectors, as their callers expect.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// At most every 3 s unless forced: the surface byte below the point
// (i_GroundSurface, -1 nothing hit).
void Vantor_fn_QueryDownward(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, int32_t force);
// At most every 3.5 s unless forced: the surface byte along the reach (i_BetweenSurface).
void Vantor_fn_QueryBetween(OBJ_tdst_GameObject *hero, const MATH_tdst_Vector *point, const MATH_tdst_Vector *reach,
                            int32_t force);
// The unit direction when four rays along it are free, else its opposite
// when those are, else zero; direction is scaled (and negated) in place.
void Vantor_fn_FindFreeDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                 MATH_tdst_Vector *direction, const MATH_tdst_Vector *up);
void Vantor_fn_bHasHeadRoom(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point);
void Vantor_fn_bSidesFree(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                          const MATH_tdst_Vector *normal);
void Vantor_fn_bSpaceAhead(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                           const MATH_tdst_Vector *direction);
// Starts boxes among the reported objects sliding away from the hero; 1 when one was pushed.
void Vantor_fn_bPushTouchedBoxes(OBJ_tdst_GameObject *hero, int32_t *out, int32_t filter);
// Sends the bump message to reported actors of the bumped model; 1 when one was sent.
void Vantor_fn_bBumpTouchedActors(OBJ_tdst_GameObject *hero, int32_t *out, int32_t filter, int32_t needTwo);

void Vantor_fn_SegmentPlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *q,
                                     const MATH_tdst_Vector *n, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1);
void Vantor_fn_LinePlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *q,
                                  const MATH_tdst_Vector *n, const MATH_tdst_Vector *p0, const MATH_tdst_Vector *p1);
void Vantor_fn_LineOriginPlaneIntersect(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *p,
                                        const MATH_tdst_Vector *n, const MATH_tdst_Vector *d);
// Flattens a and b in place, then the horizontal unit of b - a turned a quarter clockwise.
void Vantor_fn_GetSideDirection(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, MATH_tdst_Vector *a,
                                MATH_tdst_Vector *b);
// The object's horizontal axis nearest the direction (made horizontal and unit in place).
void Vantor_fn_GetNearestAxis(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, OBJ_tdst_GameObject *object,
                              MATH_tdst_Vector *direction);
void Vantor_fn_bVecNear(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *a, const MATH_tdst_Vector *b,
                        float eps);
void Vantor_fn_fGetCoefNormWithBoundary(OBJ_tdst_GameObject *hero, float *out, float f_NormCoef, float f_Min,
                                        float f_Max);
void Vantor_fn_fGetTimeToTravelAtSpeed(OBJ_tdst_GameObject *hero, float *out, float f_Distance, float f_Speed);
// 0.3..1.0: the hero's distance to the rope against its length held to 3..10.
void Vantor_fn_fGetRopeReachCoef(OBJ_tdst_GameObject *hero, float *out, OBJ_tdst_GameObject *rope);

// Attaches the hero to a support with object flag 1 and without 0x10, else detaches it.
void Vantor_fn_RideSupport(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *support);
void Vantor_fn_SnapHeightToHalfUnits(OBJ_tdst_GameObject *hero);
void Vantor_fn_RandomHop(OBJ_tdst_GameObject *hero, float verticalSpeed, float length);

// The same procedures under the names of the behaviour families.
inline void Vantor_fn_AttachToGround(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *ground) {
    Vantor_fn_RideSupport(hero, ground);
}
inline void Vantor_fn_vGetFreeGrabSide(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                       MATH_tdst_Vector *direction, const MATH_tdst_Vector *up) {
    Vantor_fn_FindFreeDirection(hero, out, point, direction, up);
}
inline void Vantor_fn_vLinePlaneCrossing(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *q,
                                         const MATH_tdst_Vector *n, const MATH_tdst_Vector *a,
                                         const MATH_tdst_Vector *b) {
    Vantor_fn_LinePlaneIntersect(hero, out, q, n, a, b);
}
inline void Vantor_fn_vSnapToObjectAxis(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, OBJ_tdst_GameObject *other,
                                        MATH_tdst_Vector *direction) {
    Vantor_fn_GetNearestAxis(hero, out, other, direction);
}
inline void Vantor_fn_vSideFacingFromSegment(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, MATH_tdst_Vector *a,
                                             MATH_tdst_Vector *b) {
    Vantor_fn_GetSideDirection(hero, out, a, b);
}
inline void Vantor_fn_vFlattenOnPlane(OBJ_tdst_GameObject *hero, MATH_tdst_Vector *out, const MATH_tdst_Vector *point,
                                      const MATH_tdst_Vector *normal, const MATH_tdst_Vector *direction) {
    Vantor_fn_LineOriginPlaneIntersect(hero, out, point, normal, direction);
}
inline void Vantor_fn_bRoomAtEdge(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                  const MATH_tdst_Vector *direction) {
    Vantor_fn_bSpaceAhead(hero, out, point, direction);
}
inline void Vantor_fn_PushBoxes(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kinds) {
    Vantor_fn_bPushTouchedBoxes(hero, out, kinds);
}
inline void Vantor_fn_NotifyContactObjects(OBJ_tdst_GameObject *hero, int32_t *out, int32_t kinds, int32_t mode) {
    Vantor_fn_bBumpTouchedActors(hero, out, kinds, mode);
}
inline void Vantor_fn_fGetRopeHoldRatio(OBJ_tdst_GameObject *hero, float *out, OBJ_tdst_GameObject *rope) {
    Vantor_fn_fGetRopeReachCoef(hero, out, rope);
}
// The room tests before a climb under the behaviour families' names.
inline void Vantor_fn_bRoomToClimbUp(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point) {
    Vantor_fn_bHasHeadRoom(hero, out, point);
}
inline void Vantor_fn_bRoomAboveLine(OBJ_tdst_GameObject *hero, int32_t *out, const MATH_tdst_Vector *point,
                                     const MATH_tdst_Vector *normal) {
    Vantor_fn_bSidesFree(hero, out, point, normal);
}
