// The combat manager's procedures (object 0x08002717) that other models
// call: its accessors (fight state, the owner of the time-factor change),
// the attacker slots and attack stamps (CombatMgr_fn_...), and those of
// its procedures that are stub rows. Each takes the manager first.
//
// Other names the manager's procedures are called by, and the name each has here:
//   CombatMgr_fn_UpdateTargetCell        CombatMgr_fn_UpdateTargetGridMark
//   CombatMgr_fn_CountCloseOccupants     CombatMgr_fn_iCountAttackersNear
//   CombatMgr_fn_UpdateTokens            CombatMgr_fn_ExpireAttackTimers
//   CombatMgr_fn_RaiseSlotCounter        CombatMgr_fn_CountAttack
//   CombatMgr_fn_NotifyLayoutOccupants   CombatMgr_fn_SendToAttackers
//   CombatMgr_fn_ForEachSoldierCell      CombatMgr_fn_SetActorGridMarks
//   CombatMgr_fn_GetProbeSchedule        CombatMgr_fn_iGetSlotDebugId
//   CombatMgr_fn_DrawLayout              CombatMgr_fn_DebugShowRing
//   VellEnemy_fn_UpdateFacingSector      fn_ClassifyAttackZone (the soldier's; front is zone 1)
//   fn_ComboFlags                        fni_GetListedActionValue (the combat library's)
//   CombatManager_fn_LoopGuard           CombatMgr_fn_AddRemaining
//   CombatMgr_fn_NotifyFighters          CombatMgr_fn_NotifyActors
//   CombatMgr_fn_UpdateAttackWindow      CombatMgr_fn_UpdateTokenDuration
#pragma once

#include <cstdint>

#include "logic/combat/CombatMgr.h"
#include "logic/combat/VellManQueries.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

// The fight state; 0 when no fight is on.
void CombatManager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out);
// Stores the freeze flag, the word the state read gives; clearing it releases the frozen attackers.
void CombatMgr_fn_SetTimeFreeze(OBJ_tdst_GameObject *manager, int32_t on);
void CombatManager_fn_GetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out);
// The hero and the camera hold the time-factor change with themselves and 1, and give it back with 0.
void CombatManager_fn_SetOwner(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *owner, int32_t flag);
// The owner flag; the camera calls it by its second name.
void CombatManager_fn_GetVar1032(OBJ_tdst_GameObject *manager, int32_t *out);
inline void CombatManager_fn_GetOwnerFlag(OBJ_tdst_GameObject *manager, int32_t *out) {
    CombatManager_fn_GetVar1032(manager, out);
}
// The enemies' names of the last placement's words (VellManQueries.h): word
// 294 (MatrixLayout_fn_GetPlacedRatio's float) as an integer, its value
// truncated; the vectors of words 235-237 and 198-200.
void CombatManager_fni_GetSlot294(OBJ_tdst_GameObject *manager, int32_t *out);
inline constexpr auto &CombatManager_fnv_GetVector235 = CombatMgr_fn_GetLayoutPoint2;
inline constexpr auto &CombatManager_fnv_GetVector198 = CombatMgr_fn_GetLayoutPoint1;
// 1 when the flag is set and the owner is the hero (entry 0 of the global table).
void CombatManager_fn_bIsOwnerGlobalActor(OBJ_tdst_GameObject *manager, int32_t *out);
// 1 while a fight is on and the hero is closer than 15 units to the point.
// 1 when the actor is a listed target whose engagement count is at least 1, or the actor report (word 40) is set.
void CombatManager_fn_bIsActorEngaged(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t actor);
void CombatManager_fn_bIsHeroNearPoint(OBJ_tdst_GameObject *manager, int32_t *out, const MATH_tdst_Vector *point);

// Attacker slots of ring 0 around the two targets.
// The target's index (0 or 1) in the target list, -1 when absent or none.
void Vantor_fn_iFindTarget(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target);
inline constexpr auto &CombatMgr_fn_iFindTarget = Vantor_fn_iFindTarget;
// Clears every ring-0 slot the actor holds under both targets; resets the selection once when any was.
void CombatMgr_fn_RemoveAttacker(OBJ_tdst_GameObject *manager, uint32_t actor);
inline constexpr auto &Vantor_fn_RemoveAttacker = CombatMgr_fn_RemoveAttacker;
void CombatMgr_fn_iCountAttackersNear(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target);
void CombatMgr_fn_iCountSlotsFreeFor(OBJ_tdst_GameObject *manager, int32_t *out, uint32_t target, uint32_t actor);
void CombatMgr_fn_CountAttack(OBJ_tdst_GameObject *manager, uint32_t actor, uint32_t target);
void CombatMgr_fn_SendToAttackers(OBJ_tdst_GameObject *manager, int32_t target, const AI_tdst_Message *message);
void CombatMgr_fn_NotifyActors(OBJ_tdst_GameObject *manager, int32_t value, int32_t kind, int32_t code);
void CombatMgr_fn_SetActorGridMarks(OBJ_tdst_GameObject *manager, int32_t kind, int32_t block);
// Keeps a mark of 8 in the grid cell under the target.
void CombatMgr_fn_UpdateTargetGridMark(OBJ_tdst_GameObject *manager, int32_t target);
// The frame of the 16-frame cycle on which ray sub of the target's slot probes.
void CombatMgr_fn_iGetSlotDebugId(OBJ_tdst_GameObject *manager, int32_t *out, int32_t target, int32_t slot,
                                  int32_t sub);
void CombatMgr_fn_DebugShowRing(OBJ_tdst_GameObject *manager, int32_t target, int32_t ring, int32_t mode);
// A slot's debug display: the game has no display to hand the slot's place to, so the call has no effect.
// Name map: MatrixLayout_fn_DrawSlot = CombatMgr_fn_DebugShowSlot.
inline void CombatMgr_fn_DebugShowSlot(OBJ_tdst_GameObject *, int32_t, int32_t, int32_t, int32_t, int32_t) {}
// The per-frame upkeep: updates the attack window (CombatMgr_fn_UpdateTokenDuration), frees the expired
// attack stamps, recomputes whether each target may take another attack, lowers slot flags up for a second.
void CombatMgr_fn_ExpireAttackTimers(OBJ_tdst_GameObject *manager);

// Adds a fighter (kind 1) or a target (kind 2, which also gets a ring) unless present; 0 when the list is
// full. Other kinds are traced and answer 1.
void CombatMgr_fn_bAddActor(OBJ_tdst_GameObject *manager, int32_t *out, int32_t kind, OBJ_tdst_GameObject *actor);
// The wave attack back to idle.
void CombatMgr_fn_ResetSelection(OBJ_tdst_GameObject *manager);

// What other actors' tracks set on the manager, in its own words.
// Both event stamps become now.
void CombatMgr_fn_StampEventTimes(OBJ_tdst_GameObject *manager);

// The remaining count (CombatMgr_fn_GetRemaining) under the name of its byte offset, as the hero and the actor
// manager read it.
inline constexpr auto &CombatMgr_fn_iGetVar300 = CombatMgr_fn_GetRemaining;
// The same word (75) and word 450 as the hint conditions and triggers read them.
inline constexpr auto &CombatMgr_fn_iGetSlot75 = CombatMgr_fn_GetRemaining;
inline constexpr auto &CombatManager_fn_iGetVar450 = CombatMgr_fn_GetVar450;

// A spawner's debug loop counts the entries it starts over as actors still to be fought; past 999 the count
// is traced as a probable loop.
inline constexpr auto &CombatManager_fn_LoopGuard = CombatMgr_fn_AddRemaining;

// The manager's procedures that are stub rows.
// Told by a soldier (its reference) before its path search and before its teleport beside its target.
void CombatManager_fn_BeforePathSearch(OBJ_tdst_GameObject *manager, uint32_t soldier);
