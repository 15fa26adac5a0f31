// Collision responses: after the frame's reports were written and their
// corrections applied (COLpass.h), each moving body with dynamics gets a new
// speed from its reports. It slides along what it touched and bounces when
// its surface-response sub-record asks for it; without that sub-record a body
// running into a surface stops. Two bodies that both take part in two-body
// responses (0x2000000) exchange an impulse along a wall normal. Responses
// change speeds, activity bits, rotation vectors and the order of the report
// table, never positions. Two script operations tip a box over an edge and
// level the rolling axis of a body. Main thread only.
#pragma once

#include "engine/collision/COLframe.h"
#include "engine/collision/DYNstruct.h"

struct OBJ_tdst_GameObject;

// From firstReport on, each object's reports in the order of how directly
// they oppose its speed, the most opposing first.
void COL_SortReportsBySpeed(WOR_tdst_World *world, int firstReport);
void COL_ApplySingleResponse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, const MATH_tdst_Vector *normal,
                             bool wall);
// The speed after meeting a surface of the normal: slide and bounce parts.
void COL_SurfaceResponseSpeed(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal);
// The normal bent towards up (minus gravity) on slopes gentler than the first slope limit.
void COL_ResponseNormal(const DYN_tdst_Dynamics *dyn, MATH_tdst_Vector *out, const MATH_tdst_Vector *normal);
// (v - (v.n) n) x slide.
void COL_TangentialPart(MATH_tdst_Vector *out, const MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal,
                        float slide);
// -(v.n) n x bounce.
void COL_NormalPart(MATH_tdst_Vector *out, const MATH_tdst_Vector *speed, const MATH_tdst_Vector *normal,
                    float bounce);
void COL_ApplyTwoBodyResponse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, const MATH_tdst_Vector *normal,
                              const MATH_tdst_Vector *point);
// The impulse along the horizontal unit normal n that makes the relative
// normal speed zero: the new speeds, rotation vectors changed in place.
void COL_TwoBodyImpulse(OBJ_tdst_GameObject *a, OBJ_tdst_GameObject *b, const MATH_tdst_Vector *n,
                        const MATH_tdst_Vector *point, MATH_tdst_Vector *speedA, MATH_tdst_Vector *speedB);

// Pushes (push along the edge's up) and turns (torque) a body with a rotation
// sub-record over the event line it stands on. 1 when it acted.
int COL_TipOverEdge(OBJ_tdst_GameObject *object, float push, float torque);
// Turns the rotation vector of a rolling body on ground horizontal. 1 when it acted.
int COL_AlignRollAxis(OBJ_tdst_GameObject *object);
