// The soldier's support procedures: the answers it gives the combat
// manager's dispatchers, its appearance effect, its death effects, the tests
// its decision tracks ask (defend, return to its layout place, strike from a
// slot, engage) and the starts of its special actions. Each takes the
// soldier first and runs under its context.
#pragma once

#include <cstdint>

#include "logic/combat/EnemyState.h"
#include "logic/combat/VellMan.h"
#include "logic/combat/VellManChoice.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

// Empties the time-factor stack and pushes the idle entry (0.1 s to factor 1).
void Enemy_fn_StopAndIdle(OBJ_tdst_GameObject *soldier);
// The proximity counts down by the frame time; on reaching 0 the pelvis's bones and the soldier are stunned far.
void Enemy_fn_UpdateProximityStun(OBJ_tdst_GameObject *soldier);
// A dissolving soldier's bones start their death; the weapons glow again; no life or reserve is left.
void Enemy_fn_StartDeathEffects(OBJ_tdst_GameObject *soldier);
// The hit particles of the action: one object's for a plain death, two objects' for a dissolving one.
void Enemy_fn_SpawnHitEffect(OBJ_tdst_GameObject *soldier, int32_t action);
// Every frame of the appearance: the glow rises, holds and fades, the column rises into place, and the effect ends
// one second after its hold.
void Enemy_fn_UpdateAppearEffect(OBJ_tdst_GameObject *soldier);
// The appearance glow put out (parameters 10 and 0 of its modifier key).
void Enemy_fn_ResetSecondFlash(OBJ_tdst_GameObject *soldier);
// Its weapons attached for the fight, once: the first call attaches them and marks them so (the mark the frame
// update's fight step waits for).
void VellMan_fn_AttachWeaponsOnce(OBJ_tdst_GameObject *soldier);
// In a fight the soldier slows down while the hero is near its place and speeds up again when he leaves.
void Enemy_fn_CheckGuardZone(OBJ_tdst_GameObject *soldier);
// With the global mask's bit 1 and the ranged attack test: one of the ten strike slots is usable.
void Enemy_fn_CanStrikeSlot(OBJ_tdst_GameObject *soldier, int32_t *out, float range, float value, float level);
// The soldier should go back to its layout place (from the far side of its target when it could block).
void Enemy_fn_ShouldReturnToLayout(OBJ_tdst_GameObject *soldier, int32_t *out);
// The target is set and has life left.
void Enemy_fn_IsTargetAlive(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_ClearCombatFlag40000(OBJ_tdst_GameObject *soldier);
void Enemy_fn_SetCombatFlag40000(OBJ_tdst_GameObject *soldier);
void Enemy_fn_ClearCombatFlags48000(OBJ_tdst_GameObject *soldier);
// An interruptible behaviour gives way to registered action 128 and ends its block.
void Enemy_fn_TryInterrupt(OBJ_tdst_GameObject *soldier, int32_t *out);
// The answers to the dispatchers.
void Enemy_fn_GetDispatchValue4(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetDefenceState(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetSlowed(OBJ_tdst_GameObject *soldier, int32_t *out);
// 64 when it cannot be fought (no group, no weapons, not present), 2 for an unslowed base 256, 512 in behaviour
// kind 80, else its base mode.
void Enemy_fn_GetCombatMode(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetAimPosition(OBJ_tdst_GameObject *soldier, MATH_tdst_Vector *out);
void Enemy_fn_GetLifeTotal(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_GetLife(OBJ_tdst_GameObject *soldier, int32_t *out);
// A side step beside the target when it may take one, else the block ends and the chooser's action; out is 1.
void Enemy_fn_SideStepOrAct(OBJ_tdst_GameObject *soldier, int32_t *out);
// The chooser's next action for the action the soldier plays, -1 for none.
void VellEnemy_fn_ChooseAction(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_CanEngageTarget(OBJ_tdst_GameObject *soldier, int32_t *out);
void Enemy_fn_StartSpecial84(OBJ_tdst_GameObject *soldier);
void Enemy_fn_StartBestAction(OBJ_tdst_GameObject *soldier);
void Enemy_fn_StartDissolve(OBJ_tdst_GameObject *soldier);

// Procedures that carry this set's names elsewhere.
inline constexpr auto &Enemy_fn_StartWounded = Enemy_fn_KnockDown;
inline constexpr auto &Enemy_fn_ClearTracks = Enemy_fn_ClearBehaviourTracks;
inline constexpr auto &Enemy_fn_Reappear = Enemy_fn_ShowOrFade;
inline constexpr auto &Enemy_fn_ShouldDefend = VellMan_fn_bCanJoinWave;
inline constexpr auto &VellEnemy_fn_StartSlow = VellMan_fn_StartGuard;
inline constexpr auto &VellEnemy_fn_EndSlow = VellMan_fn_StopGuard;
// The names the frame update, the action choice and the hurt handling use.
inline constexpr auto &Enemy_fn_UpdateKnockback = Enemy_fn_UpdateProximityStun;
inline constexpr auto &Enemy_fn_StartFatalCrumble = Enemy_fn_StartDeathEffects;
inline constexpr auto &Enemy_fn_ClearFallBits = Enemy_fn_ClearCombatFlags48000;
inline constexpr auto &Enemy_fn_bShouldEvade = Enemy_fn_ShouldReturnToLayout;
inline constexpr auto &Enemy_fn_bCanComboNow = Enemy_fn_CanStrikeSlot;
inline constexpr auto &Enemy_fn_UpdateEffectObjects = Enemy_fn_UpdateAppearEffect;
