// The soldier's placement: its mark on the world's grid (32 in the cell it
// stands in, so that two soldiers never share a cell), where it should go,
// the tests of its path and reach, free ground, joining the attackers and
// its voice. Each runs on the soldier and answers through its result.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Moves the mark to the cell of the stored position when that cell changed: the old cell gets its value back,
// the new one is marked unless another soldier's mark (0x20) stands there.
void Enemy_fn_UpdateGridMark(OBJ_tdst_GameObject *soldier);
inline constexpr auto &Enemy_fn_UpdateGridOccupancy = Enemy_fn_UpdateGridMark;
// The marked cell takes its saved value back / is marked 32 again, while a mark stands on a grid.
void Enemy_fn_RestoreGridCell(OBJ_tdst_GameObject *soldier);
void Enemy_fn_MarkGridCell(OBJ_tdst_GameObject *soldier);
inline constexpr auto &Enemy_fn_BlockGridCell = Enemy_fn_MarkGridCell;
// With a target its layout place (or the target's position); without one the reference's position (off every
// network and not a guide) or home, moved to the first free neighbouring cell when its own is taken.
void Enemy_fn_GetBestTargetPosition(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *reference,
                                    MATH_tdst_Vector *out);
// No path, or the soldier's cell within 0.5 of the destination's cell on every axis.
void Enemy_fn_IsInRange(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_HasPathTarget(OBJ_tdst_GameObject *soldier, int32_t *out);
// Drops the straight inner points of the path of that many points (not those on a soldier's cell); out the
// index of the last point kept.
void Enemy_fn_SimplifyPath(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t count);
// A ray from the stored position raised by the height, towards the point over minus the length, hits.
void Enemy_fn_IsWayBlocked(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *point, float height,
                           float length);
// Puts the object, a soldier whose placement is then stored, on the ground found below the point (raised by 3)
// within the length; out whether found.
void Enemy_fn_DropToGround(OBJ_tdst_GameObject *soldier, int32_t *out, OBJ_tdst_GameObject *object,
                           const MATH_tdst_Vector *point, float length);
// The last free point on the walk from one point to the other, or the farthest free point of the first
// ring round the end that has one.
void Enemy_fn_FindFreeSpot(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out, int32_t rings,
                           const MATH_tdst_Vector *from, const MATH_tdst_Vector *to);
void Enemy_fn_IsCellBlocked(OBJ_tdst_GameObject *soldier, int32_t *out);
// Takes the nearest opponent within the engage radius (not the companion) as its blocker and joins the combat
// manager's attackers.
void Enemy_fn_JoinAttackers(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t target);
// Closeness of the point: 0.35 less a fiftieth of its squared distance, not below 0.
void Enemy_fn_SetProximity(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *point);
inline constexpr auto &Enemy_fn_SetKnockbackFrom = Enemy_fn_SetProximity;
// The voice of the kind, chosen by whether the actor is the companion.
void Enemy_fn_PlayVoice(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *actor, int32_t kind);
