// Points an enemy can walk to: the reachable end of a straight walk, and a
// point near the enemy away from a threat (its search radius in word 1).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Walks from the start towards the wanted point, no farther than the
// radius, in steps (the first at 1.5 m, then every 0.75 m); the last step
// that passes the ground tests (ground within 1 m below it, and a free
// line from the step before), on its ground; the start when the first step
// fails. The fourth argument is unused (always 0).
void fnv_GetReachablePoint(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, float radius, int32_t unused,
                           const MATH_tdst_Vector *start, const MATH_tdst_Vector *wanted);
// Twenty directions about the object's horizontal sight, from a random
// angle: the reachable point farthest from the avoided one (at least 2.5
// away; 4.0 or a fourth improvement ends the search); without one, 2.5
// from the object on the horizontal towards the avoided point.
void fnv_FindPositionAwayFrom(OBJ_tdst_GameObject *object, MATH_tdst_Vector *out, const MATH_tdst_Vector *avoid);
