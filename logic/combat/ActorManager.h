// The actor manager (object 0x080003b6): the registry of the actors that
// take part in fights. List 0 holds the allies (the hero and the
// companion), list 1 the enemies, list 2 is searched like the others. Each
// list keeps up to 50 active actors packed in its first slots and a short
// row of inactive ones. Every "who is near" question goes through it; it
// also keeps the story flag word, saved under its owner key. Every
// procedure takes the manager first and runs under its context (a level
// without a manager gets the neutral answers); a list number outside 0 to 2
// is traced and refused.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t Actor_Manager_C_InitKey = 0x320003a8;
constexpr uint32_t Actor_Manager_C_MessageKey = 0x080003ac, Actor_Manager_C_WaitStartKey = 0x080003ad,
                   Actor_Manager_C_SetUpKey = 0x320003a9, Actor_Manager_C_WaitTestKey = 0x32000868,
                   Actor_Manager_C_RemovalKey = 0x32002fa0;
constexpr int32_t Actor_Manager_C_Lists = 3;
constexpr int32_t Actor_Manager_C_ActiveSlots = 50;

// The start-up track: clears the active rows, tells GlobalState the manager is there and leaves its track.
int Actor_Manager_InitTrack();
// Saves the flag word on a save request (id 7, first integer 1) from another object.
int Actor_Manager_MessageTrack();
// Name map: Actor_Manager_StartTrack = Actor_Manager_SetUpTrack.
// Track 0 to the message track, the removal callback on its own instance, the flag word restored.
int Actor_Manager_SetUpTrack();
// Name map: Actor_Manager_CloseTrack = Actor_Manager_RemovalCallback.
// The manager goes away: GlobalState no longer counts it, its flag word is saved.
int Actor_Manager_RemovalCallback();
// A timed wait: its start (now, then the test track) and its test of the wait length.
int Actor_Manager_WaitStartTrack();
int Actor_Manager_WaitTestTrack();

void Actor_Manager_AddActor(OBJ_tdst_GameObject *manager, int32_t list, OBJ_tdst_GameObject *actor);
void Actor_Manager_RemoveActor(OBJ_tdst_GameObject *manager, int32_t list, OBJ_tdst_GameObject *actor);
// The nearest other active actor (list 1 skips combat status 0x44), or none.
void Actor_Manager_fno_GetNearestActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                       OBJ_tdst_GameObject *actor);
// The nearest visible active actor inside the cone (angle in radians).
void Actor_Manager_fno_GetNearestActorInCone(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                             OBJ_tdst_GameObject *actor, const MATH_tdst_Vector *direction,
                                             float maxAngle, float maxDistance);
// Name map: Actor_Manager_fno_FindVisibleActor = Actor_Manager_fno_GetNearestVisibleActor.
// The nearest visible active actor within the radius, never beyond 10
// units; an actor with status bit 0x02 only until an unmarked one is found.
void Actor_Manager_fno_GetNearestVisibleActor(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                              OBJ_tdst_GameObject *actor, float radius);
// The best target of a multi-target attack in the cone; context 1 to 6 sets
// the status rules (0 answers none at once).
void Actor_Manager_fno_GetBestActorForMultiTarget(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out, int32_t list,
                                                  OBJ_tdst_GameObject *attacker, OBJ_tdst_GameObject *excluded,
                                                  const MATH_tdst_Vector *direction, float maxAngle, float maxDistance,
                                                  int32_t context);
// What the companion should aim at: an enemy, the companion itself, or none.
void Actor_Manager_fno_GetCompanionTarget(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject **out);
// Sends the source's hurt message to every listed actor its volume touches; out the number sent.
void Actor_Manager_fn_HurtActorsTouching(OBJ_tdst_GameObject *manager, int32_t *out, OBJ_tdst_GameObject *source);
// Pushes the soldiers of list 1 around the point away from it for the time at the speed.
void fn_Repulse_At(OBJ_tdst_GameObject *manager, OBJ_tdst_GameObject *excluded, const MATH_tdst_Vector *centre,
                   float radius, float time, float speed, float lowest, float highest);
// The story flag word (bit numbers modulo 32).
void EnemyBase_fn_SetFlagBit(OBJ_tdst_GameObject *manager, int32_t bit, int32_t set);
void EnemyBase_fn_bTestFlagBit(OBJ_tdst_GameObject *manager, int32_t *out, int32_t bit);
// Name map: Actor_Manager_fn_SaveState = Actor_Manager_fn_SaveFlags,
//           Actor_Manager_fn_LoadState = Actor_Manager_fn_RestoreFlags.
void Actor_Manager_fn_SaveFlags(OBJ_tdst_GameObject *manager);
void Actor_Manager_fn_RestoreFlags(OBJ_tdst_GameObject *manager);
// Records the actor as the last of the attack-history type (0 to 2).
void Enemy_fn_UpdateAttackHistory(OBJ_tdst_GameObject *manager, int32_t type, OBJ_tdst_GameObject *actor);

void Actor_Manager_RegisterTracks();
