// The soldier's way to its destination on the world's grid: planning the
// path (point 0 the destination, walked from the highest index down),
// following it, going to its layout place, choosing where to teleport
// beside its target, and the situation flags it refreshes every frame.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Plans the path to the point; out the index of the next point, -1 for none.
void Enemy_fn_CheckPathTo(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *point);
// Advances along the path once the next point is reached and aims at the point ahead.
void VellMan_fn_FollowPath(OBJ_tdst_GameObject *soldier);
inline constexpr auto &Enemy_fn_FollowPath = VellMan_fn_FollowPath;
// Makes the soldier's layout place its destination and plans there, or faces and aims.
void VellMan_fn_GoToLayoutPosition(OBJ_tdst_GameObject *soldier);
// Puts the soldier down beside its target (or where its reference wants it) as its path's only point.
void VellMan_fn_TeleportNearTarget(OBJ_tdst_GameObject *soldier);
// The situation flags (word 109): ground contact, way ahead and behind blocked, weapon hits, touching sides.
constexpr int32_t VellMan_C_WayAheadBlocked = 0x400000;
void VellMan_fn_UpdateSituationFlags(OBJ_tdst_GameObject *soldier);
inline constexpr auto &Enemy_fn_UpdateGroundState = VellMan_fn_UpdateSituationFlags;
