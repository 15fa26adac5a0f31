// The flock flyer (the enemy table's dive bird): a flying creature of a
// flock. Its owner, a flock manager, sends it its spawn orders and keeps the
// members' list and the leader; members follow the leader along a waypoint
// network, kept apart, until they are sent against the hero: they approach
// a point beside him, circle there, dive and strike, chase him, or fly at
// the camera and vanish. A hit slows or kills them; the dead fall, land and
// are destroyed. Tracks take the current object; procedures take the flyer
// (or the owner) first.
//
// The dive bird's names are the same procedures:
//   DiveBird_fn_ProcessOrder       FlockFlyer_fn_ProcessLevelEvent
//   DiveBird_fn_ProcessLanding     FlockFlyer_fn_ProcessCommand
//   DiveBird_fn_ProcessHurtMessage FlockFlyer_fn_ProcessHurt
//   DiveBird_fn_ResetHitList       FlockFlyer_fn_ResetHitList
//   DiveBird_fn_StopFlight         FlockFlyer_fn_Init
//   DiveBird_fn_EndFlight          FlockFlyer_fn_Die
//   DiveBird_fn_SteerTo            FlockFlyer_fn_HomingStep
//   DiveBird_fn_AfterFlight        FlockFlyer_fn_UpdateWingBeat
//   DiveBird_Track521..523, 526    FlockFlyer_FallTrack, _WanderTrack, _CircleTrack, _WaitTrack
//   (DiveBird_Track522, DiveBird_Track523 and DiveBird_Track526 the wander, circle and wait tracks)
//   Sender_fn_GetLeader            FlockOwner_fn_GetLeader
//   Sender_fn_GetGroupVector       FlockOwner_fn_GetSeparation (squared radius 1)
//   Sender_fn_NotifyBird           FlockOwner_fn_RemoveMember
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr uint32_t FlockFlyer_C_DiveKey = 0x6c000098, FlockFlyer_C_FrameKey = 0x6c000099,
                   FlockFlyer_C_FrozenKey = 0x6c00009a, FlockFlyer_C_ApproachKey = 0x6c00009b,
                   FlockFlyer_C_LandedKey = 0x6c00009c, FlockFlyer_C_FallKey = 0x6c00009d,
                   FlockFlyer_C_WanderKey = 0x6c00009e, FlockFlyer_C_CircleKey = 0x6c00009f,
                   FlockFlyer_C_FlyPathKey = 0x6c0000a0, FlockFlyer_C_ChaseKey = 0x6c0000a1,
                   FlockFlyer_C_WaitKey = 0x6c0000a2, FlockFlyer_C_DeadKey = 0x6c0000a3,
                   FlockFlyer_C_RegisterKey = 0x6c0000a5, FlockFlyer_C_InitVariantKey = 0x6c0000a6,
                   FlockFlyer_C_MessageKey = 0x6c0000a7;

// Arrive steering towards the target from the velocity: zero within 0.0001 of it.
void FlockFlyer_fn_Steer(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                         const MATH_tdst_Vector *velocity);
// (point - own position) clamped to length 0.25, times dt x 60.
void FlockFlyer_fn_HomingStep(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out, const MATH_tdst_Vector *point);
// The flap action by the vertical speed once the action ends; the play rate while flapping.
void FlockFlyer_fn_UpdateWingBeat(OBJ_tdst_GameObject *flyer);
// The point beside the hero the flyer attacks from, 3.5 above.
void FlockFlyer_fn_GetAttackPoint(OBJ_tdst_GameObject *flyer, MATH_tdst_Vector *out);
// Death: tells the witness (code 525), hidden, still, without collisions; destroyed 16 s later.
void FlockFlyer_fn_Die(OBJ_tdst_GameObject *flyer);
// First set-up (only while the class is 0) and shown.
void FlockFlyer_fn_Init(OBJ_tdst_GameObject *flyer);
void FlockFlyer_fn_ResetHitList(OBJ_tdst_GameObject *flyer);
// Message handlers: out 1 when the message was consumed.
void FlockFlyer_fn_ProcessLevelEvent(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message);
void FlockFlyer_fn_ProcessCommand(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message);
void FlockFlyer_fn_ProcessHurt(OBJ_tdst_GameObject *flyer, int32_t *out, const AI_tdst_Message *message);
// Hurts up to three new objects the flyer meets while its weapon is on; out the attack's hit count.
void VellBird_fn_CheckForWeaponCollision2(OBJ_tdst_GameObject *flyer, int32_t *out);

// The flock owner's list, as its members use it.
void FlockOwner_fn_GetLeader(OBJ_tdst_GameObject *owner, uint32_t *out);
void FlockOwner_fn_GetSeparation(OBJ_tdst_GameObject *owner, MATH_tdst_Vector *out, OBJ_tdst_GameObject *member,
                                 float radius2);
// Takes the member out and closes the gap; an absent member changes nothing (a trace).
void FlockOwner_fn_RemoveMember(OBJ_tdst_GameObject *owner, int32_t *out, OBJ_tdst_GameObject *member);

int FlockFlyer_FrameTrack();
int FlockFlyer_MessageTrack();
int FlockFlyer_WaitTrack();
int FlockFlyer_WanderTrack();
int FlockFlyer_ApproachTrack();
int FlockFlyer_CircleTrack();
int FlockFlyer_ChaseTrack();
int FlockFlyer_FallTrack();
int FlockFlyer_LandedTrack();
int FlockFlyer_DeadTrack();
int FlockFlyer_InitVariantTrack();
int DiveBird_DiveAttack();
int DiveBird_FlyPath();
int DiveBird_Register();
void FlockFlyer_RegisterTracks();
