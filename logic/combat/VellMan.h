// The soldier's answers to the combat manager's wave attack and combat
// music, each called with the soldier as object.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Its attack counter has reached its wave threshold.
void VellMan_fn_bIsWaveReady(OBJ_tdst_GameObject *soldier, int32_t *out);
// It is in a state that allows it to attack now.
void VellMan_fn_bCanJoinWave(OBJ_tdst_GameObject *soldier, int32_t *out);
// Clears its attack-result flags and its attacking flag.
void VellMan_fn_ClearAttackFlags(OBJ_tdst_GameObject *soldier);
// Attacks with the order value as the combo mask.
void VellMan_fn_WaveAttack(OBJ_tdst_GameObject *soldier, int32_t order);
void VellMan_fn_bIsAttacking(OBJ_tdst_GameObject *soldier, int32_t *out);
// Its attack landed: the first result flag set and the second clear.
void VellMan_fn_bAttackSucceeded(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_ResetAttackCounter(OBJ_tdst_GameObject *soldier);
// Clears the flag that marks its sight as turned.
void VellMan_fn_ClearVar539(OBJ_tdst_GameObject *soldier);
// It is engaged with its target (the combat music's test).
void VellMan_fn_bIsEngaged(OBJ_tdst_GameObject *soldier, int32_t *out);
// The actor (alive, not forced off) is engaged with the target: within its range or free of an idle spawner,
// the pause counter not positive, its two hold-off flags clear, the target on an ordinary cell, not both
// holding a target uncommitted and far from it, and its height inside its zone reference's band.
void Enemy_fn_bIsEngagedWith(OBJ_tdst_GameObject *actor, int32_t *out, uint32_t target, int32_t force);

struct AI_tdst_Message;

// The soldier model's life cycle: spawn order and registration, attacker
// slots held for level events, scripted actions, destinations, guarding,
// death and the hand-back to its spawner.
constexpr uint32_t VellMan_C_RegistrationTrackKey = 0x320007cc;
constexpr uint32_t VellMan_C_RemovalCallbackKey = 0x32001293;
constexpr uint32_t VellMan_C_DeadSwitchTrackKey = 0x32003477;
constexpr uint32_t VellMan_C_DeadTrackKey = 0x32001ab9;
// The value of a withdraw (527) that kills the soldier whatever its number.
constexpr int32_t VellMan_C_WithdrawAll = 0x32000000;

// Registers the soldier with the actor manager and the combat manager and starts its first action.
int VellMan_RegistrationTrack();
// The keyed removal: an immediate death and the spawner's list cleared.
int VellMan_RemovalCallback();
// Dynamics, collision and visibility for the dead track or the living ones, then the effect resets.
int VellMan_DeadSwitchTrack();
void VellMan_RegisterTracks();

// Takes the spawn order (level event 550): the extra channels, the options, the network and its first order.
void VellMan_fn_OnSpawnOrder(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
// Hides each of the five extra shape channels with probability one half.
void VellEnemy_fn_HideExtraShapes(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
void VellMan_fn_GrantAttackerSlot(OBJ_tdst_GameObject *soldier, int32_t value);
void VellMan_fn_ReleaseAttackerSlot(OBJ_tdst_GameObject *soldier, int32_t value);
void VellMan_fn_CheckScriptMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
void VellMan_fn_IsScriptIdle(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_StoreScriptedAction(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
void VellMan_fn_StartScriptedAction(OBJ_tdst_GameObject *soldier);
void VellMan_fn_PlayScriptedAction(OBJ_tdst_GameObject *soldier);
void VellMan_fn_EndScriptedAction(OBJ_tdst_GameObject *soldier);
// The sender's list of ten actors holds the reference.
void ScriptedPath_fn_IsActorListed(OBJ_tdst_GameObject *sender, int32_t *out, uint32_t reference);
// The soldier and the sender of a scripted order list each other: the list lives in the sender's block.
void VellEnemy_fn_bIsListedActor(OBJ_tdst_GameObject *soldier, int32_t *out, OBJ_tdst_GameObject *sender);
void VellMan_fn_OnDestinationMessage(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
void VellMan_fn_CheckDestination(OBJ_tdst_GameObject *soldier);
void VellMan_fn_IsAtDestination(OBJ_tdst_GameObject *soldier, int32_t *out);
void VellMan_fn_ClearDestination(OBJ_tdst_GameObject *soldier);
void VellMan_fn_StartGuard(OBJ_tdst_GameObject *soldier);
void VellMan_fn_StopGuard(OBJ_tdst_GameObject *soldier);
void VellMan_fn_SendSignal22(OBJ_tdst_GameObject *soldier);
void VellMan_fn_ClearTarget(OBJ_tdst_GameObject *soldier, const AI_tdst_Message *message);
void VellEnemy_fn_Die(OBJ_tdst_GameObject *soldier, int32_t immediate);
void VellMan_fn_LeaveCombat(OBJ_tdst_GameObject *soldier, int32_t immediate);
// Tells the spawner once that the soldier is gone (without one, leaves the hero's attackers).
void VellMan_fn_ReleaseSpawner(OBJ_tdst_GameObject *soldier, uint32_t spawner);
void VellMan_fn_UnlistFromSpawner(OBJ_tdst_GameObject *soldier);
void VellMan_fn_IsHeldBySpawner(OBJ_tdst_GameObject *soldier, int32_t *out);
// Moves the soldier's walk from one waypoint to another: the link's flags and the hand-over time.
void VellEnemy_fn_ChangeNetwork(OBJ_tdst_GameObject *soldier, OBJ_tdst_GameObject *from, OBJ_tdst_GameObject *to);
// Starts the action (its registered word with the look-up flag) through the behaviour switch, its class byte
// kept, with bit 31 for the alternate (continuation) flag.
void Enemy_fn_SetAnimChannelMode(OBJ_tdst_GameObject *soldier, int32_t action, int32_t alternate, int32_t lookUp);
inline constexpr auto &Enemy_fn_StartAction = Enemy_fn_SetAnimChannelMode;
// The names the message track's and the decision tracks' descriptions give these procedures.
inline constexpr auto &VellEnemy_fn_EventHold = VellMan_fn_GrantAttackerSlot;
inline constexpr auto &VellEnemy_fn_EventRelease = VellMan_fn_ReleaseAttackerSlot;
inline constexpr auto &VellEnemy_fn_TraceEvent = VellMan_fn_CheckScriptMessage;
inline constexpr auto &VellEnemy_fn_bIsNotScripted = VellMan_fn_IsScriptIdle;
inline constexpr auto &VellEnemy_fn_StoreScriptedAction = VellMan_fn_StoreScriptedAction;
inline constexpr auto &VellEnemy_fn_StartScriptedAction = VellMan_fn_StartScriptedAction;
inline constexpr auto &VellEnemy_fn_EnterScriptedStance = VellMan_fn_PlayScriptedAction;
inline constexpr auto &VellEnemy_fn_EndScriptedAction = VellMan_fn_EndScriptedAction;
inline constexpr auto &VellEnemy_fn_StoreSpecialOrder = VellMan_fn_OnDestinationMessage;
// Drops the pending special order: the order, its flag and the path flag.
inline constexpr auto &VellEnemy_fn_DropSpecialOrder = VellMan_fn_ClearDestination;
inline constexpr auto &VellEnemy_fn_LandingStep = VellMan_fn_SendSignal22;
// The reset that ends a soldier lying, spawned anew or sliced is its death (0: not immediate).
inline constexpr auto &VellEnemy_fn_Reset = VellEnemy_fn_Die;
// Brings the soldier in: its appearing action when it dissolves, else shown at once.
void Enemy_fn_ShowOrFade(OBJ_tdst_GameObject *soldier);
