// The combat library's orders, weapons and allies: the queue of five
// combat orders (message id 2048) an enemy keeps with its next, current
// and previous order, the weapons attached to its shape channels, the body
// hits and the allies around it; and the combat manager's attack timers and
// listed-actor search. Each takes the enemy (or the manager) first and runs
// under its context.
#pragma once

#include <cstdint>

#include "logic/combat/CombatMgr.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;

namespace CombatActor {

constexpr int32_t C_CombatOrderId = 2048;
constexpr int32_t C_PendingOrders = 5;
constexpr uint32_t C_OrderTrackKind1 = 0x320007d8, C_OrderTrackKind2 = 0x320007d9, C_OrderTrackKind3 = 0x320007d6;

// Queues the order; a sixth is traced and lost.
void fn_PostCombatOrder(OBJ_tdst_GameObject *actor, const AI_tdst_Message *order);
// out = 1 when the order replaced a pending one of its id (kinds 2 to 5; a pending kind 1 stays).
void fn_ReplaceCombatOrder(OBJ_tdst_GameObject *actor, int32_t *out, const AI_tdst_Message *order);
void fn_ApplyCombatOrder(OBJ_tdst_GameObject *actor, const AI_tdst_Message *order);
void fn_StartOrderTrack(OBJ_tdst_GameObject *actor);
inline constexpr auto &fn_SwitchToOrderTrack = fn_StartOrderTrack;
void fni_HasCurrentOrder(OBJ_tdst_GameObject *actor, int32_t *out);
inline constexpr auto &fn_bHasPendingOrder = fni_HasCurrentOrder;
void fni_IsNextOrderWaiting(OBJ_tdst_GameObject *actor, int32_t *out);
void fn_GetNextOrderWaiting(OBJ_tdst_GameObject *actor, int32_t *out);
// The next order becomes the current one and is applied.
void fn_StoreTargetMessage(OBJ_tdst_GameObject *actor);
// Chooses the next or current order from the queue (or asks the hero for one).
void fn_UpdateTargetMessage(OBJ_tdst_GameObject *actor, int32_t refresh, int32_t byKind);

// Takes the target: the manager is told, the target recorded in the taken
// list, and a hit it may take is sent the actor's blow (the soldier's attack
// of its running action) and reacts by its hit level (action 92), a blocked
// one by the listed count of the requested action.
void fn_TakeTarget(OBJ_tdst_GameObject *actor, OBJ_tdst_GameObject *target);

// Takes what the segment across the reference's zone 3 meets in front of
// the actor in its zone n: bodies (tag 64) are hit, tags 4 and 8 skipped,
// others taken as targets; out = 1 when anything was met (else unchanged).
void fn_ScanTargets(OBJ_tdst_GameObject *actor, int32_t *out, OBJ_tdst_GameObject *reference, int32_t zone);

void fn_ClearCombatSlots(OBJ_tdst_GameObject *actor);
void fn_ClearHitList(OBJ_tdst_GameObject *actor);
void fn_UpdateWeaponHitFlags(OBJ_tdst_GameObject *actor);
void VellEnemy_fn_ResetWeaponFlags(OBJ_tdst_GameObject *actor);
void fn_SetWeaponsState(OBJ_tdst_GameObject *actor, int32_t on);
// The weapons' hand state: 1 with the flag, else 2.
inline constexpr auto &VellEnemy_fn_SetWeaponHandState = fn_SetWeaponsState;
void fn_EmitAttackTrail(OBJ_tdst_GameObject *actor);
// Hides the weapons, or with destroy detaches and destroys them (stopping at one that resists).
void fn_HideOrDestroyWeapons(OBJ_tdst_GameObject *actor, int32_t destroy);
inline constexpr auto &VellEnemy_fn_DetachWeapons = fn_HideOrDestroyWeapons;
void VellEnemy_fn_AttachWeapons(OBJ_tdst_GameObject *actor);
// Hits every body of model 0x0800146e that overlaps the reference's volume.
void fn_HitBodies(OBJ_tdst_GameObject *actor, int32_t *out, OBJ_tdst_GameObject *reference);
void fn_FindAllies(OBJ_tdst_GameObject *actor);
inline constexpr auto &fn_UpdateAllyContacts = fn_FindAllies;
// -1 with a trace when no weapon uses the channel.
void fni_GetWeaponChannelIndex(OBJ_tdst_GameObject *actor, int32_t *out, int32_t channel);
void fn_SetWord1543(OBJ_tdst_GameObject *actor);

// On the combat manager.
// A combo's attack token: the manager's own procedure.
inline constexpr auto &fn_StartAttackTimer = ::CombatMgr_fn_TakeAttackToken;
// The target's four stamps set to now plus the seconds, less the attack window: they expire the seconds from now.
void fn_SetAttackTimers(OBJ_tdst_GameObject *manager, uint32_t actor, float time);
inline constexpr auto &CombatMgr_fn_SetLayoutTimers = fn_SetAttackTimers;
// With the target's ready flag set: the active, enabled slot of highest
// priority wins; when it is the actor's, out = 1 and the priorities rotate.
// The target is the actor's own (fn_GetLayoutTarget).
void fn_TakeLayoutSlot(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor, int32_t kind);
// The target whose layout slots an actor takes: its own target, 0 for an actor without the combat actor's block.
uint32_t fn_GetLayoutTarget(uint32_t actor);
// The nearest actor running AI of list 1 (five) or list 2 (twenty) within the range.
void fn_FindNearestListedActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, OBJ_tdst_GameObject *reference,
                               int32_t listKind, float range);

} // namespace CombatActor

// The combat manager's name for the hold of a target's stamps.
inline constexpr auto &CombatMgr_fn_HoldAttackStamps = CombatActor::fn_SetAttackTimers;
