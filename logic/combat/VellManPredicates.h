// The soldier's small tests and setters: its state, stance, reactions,
// blocks and the windows its tracks and the action choosers ask about. Each
// takes the soldier first and answers 1 or 0 through the result.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

void Enemy_fn_IsDead(OBJ_tdst_GameObject *soldier, int32_t *out);
// Its time-factor stack holds entries.
void Enemy_fn_IsTimeScaled(OBJ_tdst_GameObject *soldier, int32_t *out);
// The action (in the alternate stance 113, 114 and numbers above 149 stand 150 lower) is the wanted one.
void Enemy_fn_IsAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t action, int32_t wanted);
// The attack timer runs, the soldier is not present, or its behaviour kind is 80.
void Enemy_fn_IsAttackTimerBusy(OBJ_tdst_GameObject *soldier, int32_t *out);
// The number is asked by the callers and changes nothing.
void Enemy_fn_IsFreeToAct(OBJ_tdst_GameObject *soldier, int32_t *out, float unused);
void Enemy_fn_IsKindInterruptible(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_MayBeInterrupted(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_MayReact(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_IsHitPushing(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_IsBelowChance(OBJ_tdst_GameObject *soldier, int32_t *out, float percent);
void Enemy_fn_IsFarActionReady(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t value);
// With the window check: the hit of the damage leaves no life; else the damage is exactly 1000 and the soldier
// does not block.
void Enemy_fn_TestAttackWindow(OBJ_tdst_GameObject *soldier, int32_t *out, float damage);
void Enemy_fn_HasTakenBlockHits(OBJ_tdst_GameObject *soldier, int32_t *out);
// The first combo reaching the range decides: the layout gives the soldier its turn and its level value passes the
// level; then the range must lie within its attack reach. The value must lie in its band, the soldier face the target.
void Enemy_fn_CanAttackAtRange(OBJ_tdst_GameObject *soldier, int32_t *out, float range, float value, float level);
void Enemy_fn_IsBlockFacing(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_HasGroupCompany(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_HasBlockedEnough(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_IsPlayingAction51(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_WithinOneSecond(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_MayBlockAgain(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_AlwaysYes(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_MayLeavePlace(OBJ_tdst_GameObject *soldier, int32_t *out);
// An attack may start towards the point: the combat manager's check that the target was left alone, asked at once
// with a join limit above the value, else from 8.5 of the point or, nearer, with the target raised above 1.5.
void Enemy_fn_MayStartAttack(OBJ_tdst_GameObject *soldier, int32_t *out, const MATH_tdst_Vector *point, float value);
void Enemy_fn_ClearSightFlag(OBJ_tdst_GameObject *soldier);

// The same procedures under the names the hurt handling and the combat library use.
inline constexpr auto &Enemy_fn_bIsReadyToParry = Enemy_fn_MayBeInterrupted;
inline constexpr auto &Enemy_fn_bMustBlock = Enemy_fn_HasGroupCompany;
inline constexpr auto &Enemy_fn_bIsExposed = Enemy_fn_HasBlockedEnough;
inline constexpr auto &Enemy_fn_bBlockedInTime = Enemy_fn_MayBlockAgain;
inline constexpr auto &Enemy_fn_bIsFatalHit = Enemy_fn_TestAttackWindow;
inline constexpr auto &Enemy_fn_AlwaysTrue = Enemy_fn_AlwaysYes;
inline constexpr auto &Enemy_fn_bWasBumpedRecently = Enemy_fn_WithinOneSecond;
inline constexpr auto &Enemy_fn_bFacesAttacker = Enemy_fn_IsBlockFacing;
inline constexpr auto &Enemy_fn_bMayApproach = Enemy_fn_MayLeavePlace;
inline constexpr auto &Enemy_fn_bCanAttackNow = Enemy_fn_CanAttackAtRange;
inline constexpr auto &Enemy_fn_ShouldMoveToPoint = Enemy_fn_MayStartAttack;
// The action chooser hands a random draw that the reaction test does not read.
inline void Enemy_fn_bWantsSpecialReaction(OBJ_tdst_GameObject *soldier, int32_t *out, float) {
    Enemy_fn_MayReact(soldier, out);
}
