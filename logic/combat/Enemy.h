// The enemy, companion and level-object procedures the combat library, the
// actor manager and the dispatchers call on other models; those that are
// stub-table rows record the calls and give their neutral answers.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

void VellMan_fn_GetDispatchObject(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject **out);
void Enemy_fn_PlayRecoil(OBJ_tdst_GameObject *soldier, int32_t direction, float weight);

// The companion's.
void Talise_fn_GetAttachedPosition(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out);
void Talise_fn_GetActorPriority(OBJ_tdst_GameObject *companion, int32_t *out);

// The other enemy models'.
// A free place for the position inside the radius zone, the origin when none.
void RadiusZone_fn_FindPlace(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *position);
// The opponent the bird's group engages, or null.
void VellBird_fn_GetEngagedOpponent(OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject **out);

// Fills the hurt message the volume sends the actor (id 1, sender the volume).
void IO_HurtVolume_fn_BuildHurtMessage(OBJ_tdst_GameObject *volume, AI_tdst_Message *message,
                                       OBJ_tdst_GameObject *actor);

// The spawner's bookkeeping of a child that died or was removed.
void Spawner_fn_ChildActorKilled(OBJ_tdst_GameObject *spawner, uint32_t child);
// The combat manager's word that the actor must keep out of the fight for now.
void CombatMgr_fn_bMustKeepOut(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// The wounded soldier's two idle reactions.
void Enemy_fn_IdleReactions(OBJ_tdst_GameObject *soldier);
// Resets the animation channel of a restarted action.
void Enemy_fn_ResetChannel(OBJ_tdst_GameObject *soldier);
// A hover flyer guarding a zone is busy there (its zone object set and the hero in the zone).
void Enemy_fn_IsZoneGuardBusy(OBJ_tdst_GameObject *actor, int32_t *out);
// The procedures the combat library's orders and weapons call.
// Hits the body with the damage within the range.
void Enemy_fn_HitBody(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *body, int32_t damage, float range);
// The animation-channel mode the soldier takes after appearing.
void VellEnemy_fn_GetIdleMode(OBJ_tdst_GameObject *soldier, int32_t *out);
// Computes and stores the soldier's place beside the target (mv_TargetPosition) from the five integer options,
// a float, the range, a vector and a factor.
void VellEnemy_fn_PlaceBeside(OBJ_tdst_GameObject *soldier, uint32_t target, const int32_t (&options)[5], float value,
                              float range, const MATH_tdst_Vector *vector, float factor);
// The combat manager takes note that an actor was sliced.
void CombatMgr_fn_NoteSliced(OBJ_tdst_GameObject *manager);
// The soldier's engagement procedure, run for each target it takes.
void VellEnemy_fn_EngageTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *target);

// The soldier counts as moving for its turn.
void CombatActor_fn_bIsInMotion(OBJ_tdst_GameObject *soldier, int32_t *out);
// The soldier's layout slot against the target calls for the faster turn.
void CombatMgr_fn_bTestLayoutSlot(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target, int32_t slot);
