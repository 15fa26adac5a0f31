// The companion's edge and wall procedures: the edge of an object she may
// work (its nearest point ahead of her), the owner of the edge at a point,
// the push off a wall she falls along, and the ride on a carrier.
// Objects that run without her call these with an empty entry 1: without her they answer the no-point marker or
// no object and change nothing.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The nearest edge of type "type" owned by an object she may work (or by her
// interaction target when useTarget is set) across a segment from 0.2 m
// behind to 0.3 m ahead of her between the heights low and high above her
// feet; the point straight ahead of her on that edge's face goes to
// mv_EdgePoint, and out is that point moved by offset along her sight. Both
// are (100000, 100000, 100000) when no edge qualifies.
void Talise_fn_FindLadderEdge(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out, float offset, int32_t type,
                              float low, float high, int32_t useTarget);
// The owner of the nearest edge within 0.2 m of mv_EdgeProbe when its closest
// point lies within 0.1 m of the probe, else no object.
void Talise_fn_EdgeOwnerAt(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject **out);
// Detached and pushed away from the contact of her ground report, back where she came from.
void Talise_fn_PushOffWall(OBJ_tdst_GameObject *companion);
// Attached to a carrier with extended flag 0x2, else detached from her father.
void Talise_fn_RideCarrier(OBJ_tdst_GameObject *companion, OBJ_tdst_GameObject *carrier);
