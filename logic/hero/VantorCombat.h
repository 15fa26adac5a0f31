// The hero's sword combat, hits taken and the combat bookkeeping. Each procedure takes the hero first and gives its
// results through addresses; the ratings of a target's attackers take the combat manager first instead, and those
// that are stub-table rows record the calls and give the row's neutral answer.
#pragma once

#include <cstdint>

#include "logic/combat/CombatManager.h"
#include "logic/shared/AIModel.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

// The per-frame weapon sweep: wall rebounds and one hurt message per struck object.
void Vantor_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *hero);
// The reaction to one blow.
void Vantor_fn_ProcessMeeleeWeaponHits(OBJ_tdst_GameObject *hero, const AI_tdst_Message *message);
// Applies a melee hit and its reaction.
void Vantor_fn_ApplyMeleeHit(OBJ_tdst_GameObject *hero, float damage, int32_t hitAction, int32_t deathAction);
// Applies a trap hit and its reaction; died 1 when the hero died.
void Vantor_fn_ApplyTrapHit(OBJ_tdst_GameObject *hero, int32_t *died, float damage, int32_t hurtAction,
                            int32_t deathAction);
// A blow taken while walking a beam.
void Vantor_fn_HurtOnBeam(OBJ_tdst_GameObject *hero, float angle, float damage);
// Queues a press of attack button 2 or 3 with its time in the first free slot.
void Vantor_fn_QueueAttackInput(OBJ_tdst_GameObject *hero);
// Clears the 40-byte hit history and its counter.
void Vantor_fn_ClearHistory(OBJ_tdst_GameObject *hero);
// Resets the combat variables.
void Vantor_fn_ResetCombatState(OBJ_tdst_GameObject *hero);
// Name map: Vantor_fn_ClearTargetIf = Vantor_fn_ForgetTarget.
// Forgets the actor as combat target (the combat manager calls it).
void Vantor_fn_ForgetTarget(OBJ_tdst_GameObject *hero, OBJ_tdst_GameObject *actor);
// The multi-target attack; 1 when started.
void Vantor_fn_SelectMultiTarget(OBJ_tdst_GameObject *hero, int32_t *result);
// The directed attack by stick and target; 1 when started.
void Vantor_fn_bChooseDirectedAttack(OBJ_tdst_GameObject *hero, int32_t *result);
// The attack from the block; 1 when started.
void Vantor_fn_bTryBlockAttack(OBJ_tdst_GameObject *hero, int32_t *result);
// The wall attack; 1 when started.
void Vantor_fn_bTryWallAttack(OBJ_tdst_GameObject *hero, int32_t *result);
// 1 when a walling target lies ahead.
void Vantor_fn_bWallingTargetAhead(OBJ_tdst_GameObject *hero, int32_t *result);
// Starts the walling attack in the quarter.
void Vantor_fn_StartWallingAttack(OBJ_tdst_GameObject *hero, int32_t quarter);
// The sword combat input; 1 when it acted.
void Vantor_fn_bProcessCombatInput(OBJ_tdst_GameObject *hero, int32_t *result, float stick, float targetAngle);
// Takes the waiting weapon-on events (code 213) out of the message list, the rest kept in order.
void Vantor_fn_DropPendingWeaponEvents(OBJ_tdst_GameObject *hero);
// The procedure's other name: it removes exactly the matching messages (2/213), the others keep their order.
inline constexpr auto &fn_DropEventMessage213 = Vantor_fn_DropPendingWeaponEvents;
// Run on the combat manager: a target's group is its ring-0 attackers, the blocked-slot marker never among them.
// The actor's attackers within 4.0 of it (the manager's own count).
inline void Vantor_fn_iCountGroupNear(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor) {
    CombatMgr_fn_iCountAttackersNear(manager, out, AIModel_Ref(actor));
}
// The distance from target index's target to its nearest attacker other than the excluded one: 9999 when there is
// none, -1.0 for an index that names no target.
void Vantor_fn_fGetGroupNearestDist(OBJ_tdst_GameObject *manager, float *out, int32_t index,
                                    OBJ_tdst_GameObject *excluded);
// The actor's near attackers divided (as integers) by the ring's capacity, 0.5 less (not below 0) for actions 220
// and 230; 0.0 when the actor is no target or the capacity is 0.
void Vantor_fn_fGetCrowding(OBJ_tdst_GameObject *manager, float *out, OBJ_tdst_GameObject *actor, int32_t action);
// Stamps the combat manager's engagement time of an actor within 10 m of the point.
inline void Vantor_fn_StampActorTime(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *actor,
                                     const MATH_tdst_Vector *point) {
    CombatMgr_fn_StampEngagementIfNear(manager, AIModel_Ref(actor), point);
}
// Whether the enemy (value) may start a teleport attack on the actor: only on the hero on ground, 15 s after the
// manager's second event stamp; with no other attacker within 5 m once the first hit is 15 s old, else once the
// first event stamp is 10 s old while the last hit is not 15 s old.
void Vantor_fn_bTeleportAttackAllowed(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *actor,
                                      OBJ_tdst_GameObject *value);
// Asked of the combat manager: the hero side accepts the actor's attack on the target. The attack it rates is the
// teleport at the target a soldier asks it for, so its answer is the teleport-attack rule with the target as the
// rated actor and the attacker as the one left out of the nearest-attacker measure.
inline void Vantor_fn_bAcceptsAttack(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target, uint32_t actor) {
    Vantor_fn_bTeleportAttackAllowed(manager, out, AIModel_ResolveRef(target), AIModel_ResolveRef(actor));
}
// Whether the actor may be placed beside the target.
void Vantor_fn_bMayPlaceBeside(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target, uint32_t actor);
// The step the hero side takes once an actor was placed beside its target: the manager's event stamps, which hold
// back the next teleport attack (10 s beside another attacker, 15 s in any case).
inline void Vantor_fn_AfterActorAccepted(OBJ_tdst_GameObject *manager) { CombatMgr_fn_StampEventTimes(manager); }

// The same procedures under the names the other families give them.
inline void Vantor_fn_UpdateWeaponHits(OBJ_tdst_GameObject *hero) { Vantor_fn_CheckForWeaponCollision(hero); }
inline void Vantor_fn_RecordAttackButton(OBJ_tdst_GameObject *hero) { Vantor_fn_QueueAttackInput(hero); }
