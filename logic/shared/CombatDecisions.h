// The combat library's decisions: whether an enemy may attack now, its
// distance classes and attack zone, the path step it follows, keeping it
// off blocked grid cells, the strafe decision and the attack timer with its
// stance switch. Each takes the enemy first and runs under its context, on
// the combat actor block.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

namespace CombatActor {

constexpr uint32_t C_AttackBlockedTrackKey = 0x320007be;

void fn_UpdateMayAttack(OBJ_tdst_GameObject *actor);
inline constexpr auto &VellEnemy_fn_UpdateBlockReadiness = fn_UpdateMayAttack;
void fn_ClassifyDistances(OBJ_tdst_GameObject *actor);
inline constexpr auto &VellEnemy_fn_UpdateLayoutBands = fn_ClassifyDistances;
// out = the zone entered (1 front, 2 side, 3 back), 0 when unchanged.
void fn_ClassifyAttackZone(OBJ_tdst_GameObject *actor, int32_t *out, const MATH_tdst_Vector *facing,
                           const MATH_tdst_Vector *direction);
void fn_FollowPathStep(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);
void fn_KeepOnFreeCell(OBJ_tdst_GameObject *actor);
inline constexpr auto &VellEnemy_fn_LeaveBlockedCell = fn_KeepOnFreeCell;
void fn_DecideStrafe(OBJ_tdst_GameObject *actor);
inline constexpr auto &VellEnemy_fn_UpdateStrafe = fn_DecideStrafe;
void fn_UpdateAttackTimer(OBJ_tdst_GameObject *actor, int32_t flags, int32_t mode);
inline constexpr auto &VellEnemy_fn_UpdateActionState = fn_UpdateAttackTimer;
void fn_UpdateActionTimer(OBJ_tdst_GameObject *actor);

} // namespace CombatActor
