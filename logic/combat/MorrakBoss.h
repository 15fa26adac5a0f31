// The antagonist's sword-fighting doubles (model 0x7000046a): their
// set-up with two weapon copies, message and sense tracks, behaviour
// machine and reaction check, action tracks with the sword's hit test,
// path navigation to a close attack, the short behaviour tracks of the
// hurt handling, and the procedures other models call on a double. Each
// procedure takes the double first; tracks run on the current object.
//
// The model's two shares name several procedures twice; the second names
// forward to the first:
//   Morrak_Boss_fn_SetCreator      = Morrak_Boss_fn_SetSpawner
//   Morrak_Boss_fn_SetCreatorSlot  = Morrak_Boss_fn_SetSpawnValue
//   Morrak_Boss_fn_GetPartner      = Morrak_Boss_fn_GetWeaponCopy
//   Morrak_Boss_fn_GetSelectable   = Morrak_Boss_fn_IsHeroTarget
//   Morrak_Boss_fn_RestartBehavior = Morrak_Boss_fn_ResetActionPhase
//   Morrak_Boss_fn_SteerToTarget   = Morrak_Boss_fn_BlendStrafe
//   Morrak_Boss_fn_GetApproachPoint = Morrak_Boss_fn_GetStrafePoint
//   Morrak_Boss_fn_GetState        = Morrak_Boss_fn_GetCombatMode
//   Morrak_Boss_fn_ProcessHurt     = Morrak_Boss_fn_ProcessHurtMessage
//   Morrak_Boss_Track482 / 497 / 498 = the death, counter-special and stunned tracks
//   the tracks of behaviours 4 (blocked), 9 (hurt), 13 (approach), 16
//     (circle) and 18 (idle) = Morrak_Boss_Track494 (the guard of the hurt
//     handling), _bhv_HitReaction, _bhv_CloseIn, _bhv_TurnAndAdvance and
//     _bhv_End; Morrak_Boss_Track484 is the hurt handling's idle track
//   NavGuide_fn_GetState / _GetNextPoint = Morrak_Combat_Manager_fn_GetDroneCount / _GetDronePoint
//   Vantor_fn_GetFightState = Vantor_fn_iGetStateCodeA (the hero's, declared beside it)
#pragma once

#include <cstdint>

#include "logic/shared/EnemyUtilities.h"

struct AI_tdst_CompiledList;
struct OBJ_tdst_GameObject;
struct AI_tdst_Message;
struct MATH_tdst_Vector;

constexpr uint32_t Morrak_Boss_C_ModelKey = 0x7000046a;
// The double's tracks by script-function key.
constexpr uint32_t Morrak_Boss_C_InitKey = 0x7000045a, Morrak_Boss_C_InitTrackKey = 0x7000045b,
                   Morrak_Boss_C_SetupKey = 0x70001376, Morrak_Boss_C_MessageKey = 0x70000457,
                   Morrak_Boss_C_SenseKey = 0x7000048a, Morrak_Boss_C_BehaviourKey = 0x7000046e,
                   Morrak_Boss_C_RemoveKey = 0x7000045c, Morrak_Boss_C_DeathKey = 0x70000461,
                   Morrak_Boss_C_GuardTrackKey = 0x7000045d, Morrak_Boss_C_AttackCloseKey = 0x7000045e,
                   Morrak_Boss_C_ComboKey = 0x7000045f, Morrak_Boss_C_CounterKey = 0x70000460,
                   Morrak_Boss_C_RiposteKey = 0x70000465, Morrak_Boss_C_StrafeKey = 0x70000486,
                   Morrak_Boss_C_RecoilKey = 0x700005b8, Morrak_Boss_C_CounterSpecialKey = 0x7000137a,
                   Morrak_Boss_C_StunnedKey = 0x700013ae, Morrak_Boss_C_NavToAttackKey = 0x70000462,
                   Morrak_Boss_C_IdleKey = 0x70000463, Morrak_Boss_C_CircleKey = 0x70000464,
                   Morrak_Boss_C_MoveKey = 0x70000466, Morrak_Boss_C_HurtKey = 0x7000046c,
                   Morrak_Boss_C_ApproachKey = 0x70000531, Morrak_Boss_C_BlockedKey = 0x700006b0,
                   Morrak_Boss_C_EndKey = 0x70001379;
// The templates of the two weapon copies.
constexpr uint32_t Morrak_Boss_C_FirstCopyKey = 0x1a0030d1, Morrak_Boss_C_SwordKey = 0x6c0003f6;

// ---- The model (set-up, messages, perception, death) ----
// Registers with its drone manager, the actor manager's list 1 and the combat manager's remaining count.
int Morrak_Boss_InitTrack();
// Once: the two weapon copies on entries 30 and 10, engagement when asked, the message track.
int Morrak_Boss_SetupTrack();
int Morrak_Boss_MessageTrack();
int Morrak_Boss_SenseTrack();
// Releases the weapon copies and the registrations; a destroy answering other than 1000 ends it with that code.
int Morrak_Boss_RemoveTrack();
int Morrak_Boss_DeathTrack();
void Morrak_Boss_fn_Engage(OBJ_tdst_GameObject *boss);
// Word 40 of the object = 1 (reactions on; every action track starts with it).
void fn_SetAlertFlag(OBJ_tdst_GameObject *object);
void Morrak_Boss_fn_ClearReactionBlock(OBJ_tdst_GameObject *boss);
// In behaviours 11, 12 and 16, once the random delay has run out, an attack order from the double itself.
void Morrak_Boss_fn_TimedOrder(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_Perceive(OBJ_tdst_GameObject *boss);
// Word 314 = own entry 3; all its type-23 modifiers off.
void Morrak_Boss_fn_DisableModifiers(OBJ_tdst_GameObject *boss);
// Word 314 = own entry 3; all its type-23 modifiers on.
void Morrak_Boss_fn_InitEffects(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_SetSpawner(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject *spawner);
void Morrak_Boss_fn_SetSpawnValue(OBJ_tdst_GameObject *boss, int32_t value);
void Morrak_Boss_fn_GetWeaponCopy(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject **out);
void Morrak_Boss_fn_IsHeroTarget(OBJ_tdst_GameObject *boss, int32_t *out);
// Word 312 = 1: the next action track starts at its first phase.
void Morrak_Boss_fn_ResetActionPhase(OBJ_tdst_GameObject *boss);
inline constexpr auto &Morrak_Boss_fn_SetCreator = Morrak_Boss_fn_SetSpawner;
inline constexpr auto &Morrak_Boss_fn_SetCreatorSlot = Morrak_Boss_fn_SetSpawnValue;
inline constexpr auto &Morrak_Boss_fn_GetPartner = Morrak_Boss_fn_GetWeaponCopy;
inline constexpr auto &Morrak_Boss_fn_GetSelectable = Morrak_Boss_fn_IsHeroTarget;
inline constexpr auto &Morrak_Boss_fn_RestartBehavior = Morrak_Boss_fn_ResetActionPhase;

// ---- The behaviour machine ----
int Morrak_Boss_BehaviourTrack();
// Out 1 when a reaction to the hero's attack took over this frame.
void Morrak_Boss_fn_CheckReaction(OBJ_tdst_GameObject *boss, int32_t *out);
// The behaviour's track from its first phase on track 3, and its id in word 25.
void Morrak_Boss_fn_SwitchBehaviour(OBJ_tdst_GameObject *boss, int32_t behaviour);
// The handlers: each takes a new manager order before a new self-message and picks the next behaviour.
void Morrak_Boss_bhv_Attack_Close(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Recoil(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Blocked(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Riposte(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Counter_Special(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Counter(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Hurt(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Stunned(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Guard(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Strafe(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Approach(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Nav_To_Attack_Close(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Circle(OBJ_tdst_GameObject *boss);
void Morrak_Boss_bhv_Idle(OBJ_tdst_GameObject *boss);

// ---- Action tracks and weapon hits ----
int Morrak_Boss_AttackCloseTrack();
int Morrak_Boss_RecoilTrack();
int Morrak_Boss_RiposteTrack();
int Morrak_Boss_CounterSpecialTrack();
int Morrak_Boss_CounterTrack();
int Morrak_Boss_StunnedTrack();
int Morrak_Boss_GuardTrack();
int Morrak_Boss_StrafeTrack();
int Morrak_Boss_ComboTrack();
// Out 1 when facing the point (turned at 135 degrees a second times the factor).
void fni_RotateTowardsPoint(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *point, float factor);
void Morrak_Boss_fn_SnapTowardsPoint(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *point);
// The four locomotion channels from the smoothed direction toward word 54's point, scaled by the factor.
void Morrak_Boss_fn_BlendStrafe(OBJ_tdst_GameObject *boss, float factor);
// Out 1 when the sword hit the hero and was not guarded.
void Morrak_Boss_fn_CheckWeaponHit(OBJ_tdst_GameObject *boss, int32_t *out);
void Morrak_Boss_fn_BuildHurtMessage(OBJ_tdst_GameObject *boss, AI_tdst_Message *out);
// The destination of kind 1, 2 or 4 around the target; (0,0,0) for none.
void Morrak_Boss_fn_GetStrafePoint(OBJ_tdst_GameObject *boss, MATH_tdst_Vector *out, int32_t kind);
void Morrak_Boss_fn_ProbeSurroundings(OBJ_tdst_GameObject *boss, int32_t *out);
// Sends the double itself the result (id, first integer) built in words 4..16; its second integer is the
// behaviour it was posted under.
void Morrak_Boss_fn_PostResult(OBJ_tdst_GameObject *boss, int32_t id, int32_t code);
inline constexpr auto &Morrak_Boss_fn_SteerToTarget = Morrak_Boss_fn_BlendStrafe;
inline constexpr auto &Morrak_Boss_fn_GetApproachPoint = Morrak_Boss_fn_GetStrafePoint;

// ---- Navigation to a close attack ----
int Morrak_Boss_NavToAttackTrack();
void Morrak_Boss_fn_GetDestination(OBJ_tdst_GameObject *boss, MATH_tdst_Vector *out);
// Point count (>= 1), -1 already there, -100 no path, or the grid search's negative code.
void Morrak_Boss_fn_PlanPath(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *destination);
void Morrak_Boss_fn_SimplifyPath(OBJ_tdst_GameObject *boss, int32_t *out, int32_t count, uint32_t ignored);
void Morrak_Boss_fn_FarthestVisible(OBJ_tdst_GameObject *boss, int32_t *out, int32_t start, int32_t count,
                                    uint32_t ignored);
void Morrak_Boss_fn_IsWayFree(OBJ_tdst_GameObject *boss, int32_t *out, const MATH_tdst_Vector *from,
                              const MATH_tdst_Vector *to, uint32_t ignored);
void Morrak_Boss_fn_StepDirection(OBJ_tdst_GameObject *boss, int32_t *out, int32_t i, int32_t j);
void Morrak_Boss_fn_ClearPath(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_UnmarkCell(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_MarkCell(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_StartPath(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_FollowPathPoint(OBJ_tdst_GameObject *boss, int32_t *out);
void Morrak_Boss_fn_FollowLastLeg(OBJ_tdst_GameObject *boss, int32_t *out, float range);
void Morrak_Boss_fn_CheckPathEnd(OBJ_tdst_GameObject *boss);
void Morrak_Boss_fn_CheckLeg(OBJ_tdst_GameObject *boss);

// ---- Behaviour tracks of the hurt handling and external calls ----
int Morrak_Boss_Init();
int Morrak_Boss_Track484(); // idle
int Morrak_Boss_bhv_TurnAndAdvance();
int Morrak_Boss_bhv_Move();
int Morrak_Boss_bhv_HitReaction();
int Morrak_Boss_bhv_CloseIn();
int Morrak_Boss_Track494(); // guard
int Morrak_Boss_bhv_End();
void Morrak_Boss_fn_GetCombatMode(OBJ_tdst_GameObject *boss, int32_t *out);
// True for interaction types 1, 2 and 9; 7 requests a knock-down and answers false.
void Morrak_Boss_fni_Action_ActionInterraction(OBJ_tdst_GameObject *boss, int32_t *out, int32_t type);
// 0 ignored, 1 the hit landed, 2 interrupted or absorbed, 4 knocked down.
void Morrak_Boss_fn_ProcessHurtMessage(OBJ_tdst_GameObject *boss, int32_t *out, const AI_tdst_Message *message);
inline constexpr auto &Morrak_Boss_fn_DistanceXY = Enemy_fn_Distance2D;
void Morrak_Boss_fn_RayHit(OBJ_tdst_GameObject *boss, OBJ_tdst_GameObject **out, const MATH_tdst_Vector *origin,
                           const MATH_tdst_Vector *reach);
inline constexpr auto &Morrak_Boss_fn_GetState = Morrak_Boss_fn_GetCombatMode;
inline constexpr auto &Morrak_Boss_fn_ProcessHurt = Morrak_Boss_fn_ProcessHurtMessage;
inline constexpr auto &Morrak_Boss_Track482 = Morrak_Boss_DeathTrack;
inline constexpr auto &Morrak_Boss_Track497 = Morrak_Boss_CounterSpecialTrack;
inline constexpr auto &Morrak_Boss_Track498 = Morrak_Boss_StunnedTrack;

void Morrak_Boss_RegisterTracks();
// The double's compiled rows, for worlds that bind its tracks one by one.
const AI_tdst_CompiledList &Morrak_Boss_CompiledList();
