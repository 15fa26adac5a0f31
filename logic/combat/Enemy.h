// The enemy, companion and level-object procedures the combat library, the
// actor manager and the dispatchers call on models not built yet (the stub
// table records the calls and gives their neutral answers).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

// Takes the result of the action's flag-1 test after an action change.
void VellEnemy_fn_TakeActionFlag1(OBJ_tdst_GameObject *actor, int32_t flag);
// Puts the soldier's pelvis animation channels back.
void Enemy_fn_ResetPelvisChannels(OBJ_tdst_GameObject *actor);
// The wound of the blend kind (1..6) opened on the effect object; the time-factor stack: an entry shortened
// by the seconds, an entry replaced or pushed with its duration and factor, the idle entry after stopping;
// the glow state (1 or 2) of a weapon.
void Enemy_fn_SetBlendKind(OBJ_tdst_GameObject *actor, int32_t kind);
void Enemy_fn_ShortenBlend(OBJ_tdst_GameObject *actor, int32_t entry, float seconds);
void Enemy_fn_SetBlendEntry(OBJ_tdst_GameObject *actor, int32_t entry, float a, float b);
void Enemy_fn_AppendBlend(OBJ_tdst_GameObject *actor, float a, float b);
void Enemy_fn_StopAndIdle(OBJ_tdst_GameObject *actor);
void Enemy_fn_SetEffectState(OBJ_tdst_GameObject *actor, int32_t index, int32_t state);

// The soldier's answers to the dispatchers.
void Enemy_fn_GetLifeTotal(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetLife(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetAimPosition(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out);
void Enemy_fn_GetSlowed(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetCombatMode(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetDispatchValue4(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetDefenceState(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_GetDispatchObject(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject **out);
void VellMan_fni_Action_ActionInterraction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t value, int32_t type);
void VellEnemy_fn_ProcessHurt(OBJ_tdst_GameObject *soldier, int32_t *out, const AI_tdst_Message *message);
// Pushes the soldier along the horizontal direction.
void VellEnemy_fn_Repulse(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *direction, float strength, float limit);

// The companion's.
void Talise_fn_GetAttachedPosition(OBJ_tdst_GameObject *companion, MATH_tdst_Vector *out);
void Talise_fn_GetActorPriority(OBJ_tdst_GameObject *companion, int32_t *out);

// The other enemy models'.
void Morrak_fn_ProcessHurt(OBJ_tdst_GameObject *morrak, int32_t *out, const AI_tdst_Message *message);
void Morrak_Boss_fn_GetState(OBJ_tdst_GameObject *boss, int32_t *out);
void Morrak_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject *boss, int32_t *out, int32_t type);
void Morrak_Boss_fn_ProcessHurt(OBJ_tdst_GameObject *boss, int32_t *out, const AI_tdst_Message *message);
void VellKomodo_fn_GetState(OBJ_tdst_GameObject *lizard, int32_t *out);
void VellKomodo_fni_Action_ActionInterraction(OBJ_tdst_GameObject *lizard, int32_t *out, int32_t type);
// A free place for the position inside the radius zone, the origin when none.
void RadiusZone_fn_FindPlace(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *position);
// The opponent the bird's group engages, or null.
void VellBird_fn_GetEngagedOpponent(OBJ_tdst_GameObject *bird, OBJ_tdst_GameObject **out);

// Fills the hurt message the volume sends the actor (id 1, sender the volume).
void IO_HurtVolume_fn_BuildHurtMessage(OBJ_tdst_GameObject *volume, AI_tdst_Message *message,
                                       OBJ_tdst_GameObject *actor);

// The soldier's procedures the combat library's decisions call.
void VellEnemy_fn_StorePlacement(OBJ_tdst_GameObject *soldier);
// Starts the path step between the two nodes; out its flag word.
void VellMan_fn_StartPathStep(OBJ_tdst_GameObject *soldier, int32_t *out, OBJ_tdst_GameObject *from,
                              OBJ_tdst_GameObject *to);
// Starts the soldier's attack timer (its behaviour may then choose a teleport).
void Enemy_fn_StartAttackTimer(OBJ_tdst_GameObject *soldier);
// The dissolving death's bone effect and glow reset; life and reserve gone.
void Enemy_fn_StartDeathEffects(OBJ_tdst_GameObject *soldier);
// The soldier's stance change after the attack timer switched it.
void VellEnemy_fn_ChangeStance(OBJ_tdst_GameObject *soldier);

// The soldier should evade its target's move now.
void Enemy_fn_bShouldEvade(OBJ_tdst_GameObject *soldier, int32_t *out);
// A combo may start at the distance and height difference, by the random draw.
void Enemy_fn_bCanComboNow(OBJ_tdst_GameObject *soldier, int32_t *out, float distance, float height, float draw);
// The soldier takes its timed reaction (50) by the random draw.
void Enemy_fn_bTimedReaction(OBJ_tdst_GameObject *soldier, int32_t *out, float draw);
// The soldier should close in on its target.
void Enemy_fn_bShouldCloseIn(OBJ_tdst_GameObject *soldier, int32_t *out);
// Prepares the crumble effect on the effect object.
void Enemy_fn_SetupCrumbleEffect(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject * object);
// Sets the effect object's stance layers.
void Enemy_fn_SetStanceLayers(OBJ_tdst_GameObject *soldier);
// Stamps the end of a reaction for the attack timer.
void VellEnemy_fn_StampReactionEnd(OBJ_tdst_GameObject *soldier);
// Frees what the living soldier held (its effect objects, life words).
void Enemy_fn_DeathCleanup(OBJ_tdst_GameObject *soldier, int32_t immediate);
// Sets the crumble range of the object to the distance.
void Enemy_fn_SetCrumbleRange(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject * object, float distance);
// Releases the crumble range of the object.
void Enemy_fn_ReleaseCrumbleRange(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject * object);
// Resets the effect object's mode.
void Enemy_fn_ResetEffectMode(OBJ_tdst_GameObject *soldier);
// Turns the soldier's post effect off.
void Enemy_fn_ClearPostEffect(OBJ_tdst_GameObject *soldier);
// Resets the second flash object.
void Enemy_fn_ResetSecondFlash(OBJ_tdst_GameObject *soldier);
// Resets the flash object.
void Enemy_fn_ResetFlashEffect(OBJ_tdst_GameObject *soldier);
// The spawner's bookkeeping of a child that died or was removed.
void Spawner_fn_ChildActorKilled(OBJ_tdst_GameObject *spawner, uint32_t child);
// The combat manager's word that the actor must keep out of the fight for now.
void CombatMgr_fn_bMustKeepOut(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// The combat manager's actor in the soldier's way, 0 for none.
void VellEnemy_fn_FindBlocker(OBJ_tdst_GameObject *manager, uint32_t *out, int32_t mode, uint32_t actor, const MATH_tdst_Vector *position, const MATH_tdst_Vector *push, float angle, float low, float high, int32_t options);
// The soldier should stay and defend rather than join the attackers.
void Enemy_fn_ShouldDefend(OBJ_tdst_GameObject *soldier, int32_t *out);
// Ground dust of the strength within the radius around the soldier.
void Enemy_fn_RaiseDust(OBJ_tdst_GameObject *soldier, int32_t strength, float radius);
// Places (or brings back) the soldier's effect objects at its stored position and stamps their time.
void Enemy_fn_PlaceEffectObjects(OBJ_tdst_GameObject *soldier);
// Lets the effect objects' timer run out at once.
void Enemy_fn_ExpireEffectTimer(OBJ_tdst_GameObject *soldier);
// The wounded soldier's two idle reactions.
void Enemy_fn_IdleReactions(OBJ_tdst_GameObject *soldier);
// Resets the animation channel of a restarted action.
void Enemy_fn_ResetChannel(OBJ_tdst_GameObject *soldier);
// The weapons' hit flags by the action, then the targets each active blade meets.
void VellMan_fn_WeaponStep(OBJ_tdst_GameObject *soldier);
// The actor is attacking (asked of the combat manager).
void VellEnemy_fn_bIsInAttackMode(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
// Stamps the saved global actor's attack time in the combat manager.
void VellEnemy_fn_StampAttackTime(OBJ_tdst_GameObject *manager, uint32_t actor);
// Marks the actor ready (value 1) or not to defend against the target, with a time stamp when set.
void CombatMgr_fn_SetDefendReady(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target, int32_t value);
// The help chooser's action for the defence situation, -1 for none.
void VellEnemy_fn_GetHelpAction(OBJ_tdst_GameObject *soldier, int32_t *out, int32_t action, int32_t depth, int32_t situation);
// Drops the soldier's pending special order.
void VellEnemy_fn_DropSpecialOrder(OBJ_tdst_GameObject *soldier);
// Stores the point the soldier aims at and the angle to it.
void VellEnemy_fn_SetAttackSource(OBJ_tdst_GameObject *soldier, const MATH_tdst_Vector *point, int32_t mode);
// Resets the soldier's state words and its action side.
void VellEnemy_fn_Reset(OBJ_tdst_GameObject *soldier, int32_t mode);
// Starts or stops guarding by the soldier's guard zone.
void Enemy_fn_CheckGuardZone(OBJ_tdst_GameObject *soldier);
// Empties the soldier's combo table.
void VellEnemy_fn_ClearComboTable(OBJ_tdst_GameObject *soldier);
// Adds the action to the soldier's combo table.
void VellEnemy_fn_AddCombo(OBJ_tdst_GameObject *soldier, int32_t action);
// The procedures the combat library's orders and weapons call.
// Recomputes the soldier's target vectors towards the reference and its layout slot.
void VellEnemy_fn_UpdateTargetVectors(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *reference);
// Hits the body with the damage within the range.
void Enemy_fn_HitBody(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *body, int32_t damage, float range);
// Sets the modifier state of the weapon (1 on, 2 off).
void Enemy_fn_SetWeaponGlowMode(OBJ_tdst_GameObject *soldier, int32_t weapon, int32_t state);
// The soldier's engagement procedure, run for each target it takes.
void VellEnemy_fn_EngageTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *target);
// The soldier's hurt of the target it hits, with the hit level.
void Enemy_fn_HurtTarget(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *target, int32_t level);
