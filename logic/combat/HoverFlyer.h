// The bird (model 0x33000908, the hovering flyer): its identity tracks
// (initialisation, joining and leaving the combat manager, death), its
// per-frame and message tracks, the spawn orders and hurts it takes, its
// first set-up, leaving its group, and the procedures the actor-model
// dispatchers reach (its life, its state and its interaction handler). Each
// procedure takes the bird first; tracks take the current object.
//
// The bird's procedures answer to two names each (the function, then the
// forwarding name):
//   HoverFlyer_fn_Init             VellBird_fn_InitBody
//   HoverFlyer_fn_LeaveGroup       VellBird_fn_LeaveGroup
//   HoverFlyer_fn_Deactivate       VellBird_fn_Die
//   VellBird_fn_ProcessHurt        HoverFlyer_fn_ProcessHurtMessage
//   VellBird_fn_ProcessLevelEvent  HoverFlyer_fn_ProcessEvent
//   Vantor_fn_iGetStateCodeB       Vantor_fn_GetBehaviourCode (the hero's)
// HoverFlyer_fn_ProcessSave takes nothing: a save request has no effect.
#pragma once

#include <cstdint>

struct AI_tdst_Message;
struct OBJ_tdst_GameObject;

constexpr uint32_t HoverFlyer_C_ModelKey = 0x33000908;
constexpr uint32_t HoverFlyer_C_InitTrackKey = 0x33000905;
constexpr uint32_t HoverFlyer_C_JoinTrackKey = 0x33000906;
constexpr uint32_t HoverFlyer_C_LeaveTrackKey = 0x3300090a;
constexpr uint32_t HoverFlyer_C_MainTrackKey = 0x0a0005a8;
constexpr uint32_t HoverFlyer_C_MessageTrackKey = 0x0a0005b9;
constexpr uint32_t HoverFlyer_C_DeadTrackKey = 0x0a000652;
// Ground tracks and the small tracks that end ground actions.
constexpr uint32_t HoverFlyer_C_IdleTrackKey = 0x0a0005a4;
constexpr uint32_t HoverFlyer_C_EmptyTrackKey = 0x330051d1;
constexpr uint32_t HoverFlyer_C_RecoverTrackKey = 0x6c000196;
constexpr uint32_t HoverFlyer_C_RetrieveTrackKey = 0x6c0001b8;
constexpr uint32_t HoverFlyer_C_RetrieveStandingTrackKey = 0x6c0001c7;
constexpr uint32_t HoverFlyer_C_AbsorbEndTrackKey = 0x6c0001be;
constexpr uint32_t HoverFlyer_C_WallingTrackKey = 0x6c0001cd;
constexpr uint32_t HoverFlyer_C_WalkTrackKey = 0x6c000351;
constexpr uint32_t HoverFlyer_C_AfterBumpTrackKey = 0x6c000353;
constexpr uint32_t HoverFlyer_C_TurnTrackKey = 0x6c00038c;
// Tracks of the bird's flight that its hurts and ground tracks enter.
constexpr uint32_t HoverFlyer_C_FallTrackKey = 0x0a0005ae;
constexpr uint32_t HoverFlyer_C_AfterGroundActionKey = 0x0a0005b7;
constexpr uint32_t HoverFlyer_C_KnockedDownTrackKey = 0x6c0001b6;
constexpr uint32_t HoverFlyer_C_DownedTrackKey = 0x6c000220;
constexpr uint32_t HoverFlyer_C_AbsorbedHurtTrackKey = 0x6c0002cc;
constexpr uint32_t HoverFlyer_C_AfterTurnTrackKey = 0x6c000355;

// Word 19 rounded to the nearest integer, halves to even.
void HoverFlyer_fn_GetLife(OBJ_tdst_GameObject *flyer, int32_t *out);
// The state word 44.
void HoverFlyer_fn_GetState(OBJ_tdst_GameObject *flyer, int32_t *out);
// 1 when the interaction type was handled (type 6: when frozen), 0 for an unknown type.
void HoverFlyer_fn_Interaction(OBJ_tdst_GameObject *flyer, int32_t *out, int32_t type);
// Out of play: dead (mode 6, code 600), action 7, hidden, still, without
// collisions, off the actor manager's list 1 and its group; its death time
// stamped and its current track the dead track.
void HoverFlyer_fn_Deactivate(OBJ_tdst_GameObject *flyer);
inline constexpr auto &VellBird_fn_Die = HoverFlyer_fn_Deactivate;
// Thrown back by a blocked or countered attack: a burst between the hero and
// the flyer, the repulsion sound, action 24 after a dive, else 17, and track 2
// the repulsion's end (HoverFlyerFlight.cpp).
void HoverFlyer_fn_Repulse(OBJ_tdst_GameObject *flyer);

// Shown; the first time only (state word 0): AI byte 127, messages on, the
// dynamics' high flag, zone 2 tag 1, user bit 2, action 0, lit like the
// ground below it ("No Ambient Found" without one), the ready flag, the
// take-off wait bounds 1.0 and 2.0, top speed 8.0 and life 70.0.
void HoverFlyer_fn_Init(OBJ_tdst_GameObject *bird);
inline constexpr auto &VellBird_fn_InitBody = HoverFlyer_fn_Init;
// A bird group (word 13) removes the bird with its drop; word 13 = 0 in any case.
void HoverFlyer_fn_LeaveGroup(OBJ_tdst_GameObject *flyer);
inline constexpr auto &VellBird_fn_LeaveGroup = HoverFlyer_fn_LeaveGroup;
// Message handlers: out 1 when the message was taken.
void VellBird_fn_ProcessHurt(OBJ_tdst_GameObject *bird, int32_t *out, const AI_tdst_Message *message);
void VellBird_fn_ProcessLevelEvent(OBJ_tdst_GameObject *bird, int32_t *out, const AI_tdst_Message *message);
void HoverFlyer_fn_ProcessSave(OBJ_tdst_GameObject *bird, int32_t *out, const AI_tdst_Message *message);
inline constexpr auto &HoverFlyer_fn_ProcessHurtMessage = VellBird_fn_ProcessHurt;
inline constexpr auto &HoverFlyer_fn_ProcessEvent = VellBird_fn_ProcessLevelEvent;
// The copy a split makes keeps the fade in its word 1.
void Copy_fn_SetFade(OBJ_tdst_GameObject *copy, float value);

// The bird's flight procedures its spawn orders, hurts and ground tracks start.
void VellBird_fn_TakeOff(OBJ_tdst_GameObject *bird);
void VellBird_fn_FlyToNextNode(OBJ_tdst_GameObject *bird);
void Enemy_fn_InitCombatState(OBJ_tdst_GameObject *bird);

// Stored position and sight, the fade and the time factor, the wound glow,
// the hero counted as attacked while engaged; then the message track's result.
int HoverFlyer_Main();
int HoverFlyer_Messages();
int VellBird_InitTrack();
int VellBird_JoinTrack();
int VellBird_LeaveTrack();
int VellBird_DeadTrack();
void HoverFlyer_RegisterTracks();
