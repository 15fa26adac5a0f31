// The soldier's defence and engagement: starting and ending a block, helping
// a comrade's defence, the defence request, the push and the defence options
// of its way check, and whether it may block, strike from its place, engage
// or chase. Each takes the soldier first and answers through the result.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

void Enemy_fn_Block(OBJ_tdst_GameObject *soldier);
void Enemy_fn_HelpDefence(OBJ_tdst_GameObject *soldier, int32_t situation);
// The block ends; the block timer runs for the delay from now.
void Enemy_fn_EndBlock(OBJ_tdst_GameObject *soldier, float delay);
void Enemy_fn_ClearBlockHits(OBJ_tdst_GameObject *soldier);
void Enemy_fn_AllowDefence(OBJ_tdst_GameObject *soldier);
void Enemy_fn_SuspendDefence(OBJ_tdst_GameObject *soldier);
void Enemy_fn_ClearDefence(OBJ_tdst_GameObject *soldier);
void Enemy_fn_IsDefenceAllowed(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_IsHelping(OBJ_tdst_GameObject *soldier, int32_t *out);
// The push its neighbours give it, for the way check.
void Enemy_fn_GetPushVector(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out);
// The defence options the way check works with.
void Enemy_fn_GetDefenceOptions(OBJ_tdst_GameObject *soldier, int32_t *out);
// 16 or 8 by the tag of the first touching object's detection zone 2, else 0.
void Enemy_fn_GetTouchingSide(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_CanSeeTarget(OBJ_tdst_GameObject *soldier, int32_t *out);
// Its hit reaction's window: 2, 5, 8 and 11 s by the reaction's flags.
void Enemy_fn_IsVulnerable(OBJ_tdst_GameObject *soldier, int32_t *out);
// With the margin (or in behaviour kinds 11, 12, 90) the target must lie half a unit inside its reach.
void Enemy_fn_CanBlock(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t margin);
// The soldier can strike its target from where it stands.
void Enemy_fn_IsInStrikePosition(OBJ_tdst_GameObject *soldier, int32_t *out);
// The soldier may engage the target from its layout row.
void Enemy_fn_CanEngage(OBJ_tdst_GameObject *soldier, int32_t *out, uint32_t target, int32_t row);
void Enemy_fn_MayChase(OBJ_tdst_GameObject *soldier, int32_t *out);
// Traces a soldier whose height lies outside its zone band.
void Enemy_fn_CheckZone(OBJ_tdst_GameObject *soldier);

// The same procedures under the names the hurt handling, the frame update and the action choice use.
inline constexpr auto &Enemy_fn_StartStagger = Enemy_fn_EndBlock;
inline constexpr auto &Enemy_fn_CheckAllowedZone = Enemy_fn_CheckZone;
inline constexpr auto &Enemy_fn_bShouldCloseIn = Enemy_fn_IsInStrikePosition;
