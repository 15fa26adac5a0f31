// The bird's flight and attacks (model 0x33000908, the hovering flyer):
// network flight from node to node, hovering round the hero at a point that
// depends on what he is doing, the return flight, the dive, the swoop, the
// close chase and the attack on a hanging hero, the beak hit test with its
// hit list, the repulsion, the split, the vanish, the perch and the fall
// after a lethal hit. Every procedure takes the bird first; tracks run on
// the bird's track 2 (the current track).
//
// The model's procedures answer to two names each (the one function, the
// other a forwarding name):
//   VellBird_fn_TakeOff            HoverFlyer_fn_StartNetworkFlight
//   VellBird_fn_FlyToNextNode      HoverFlyer_fn_ContinueNetworkFlight
//   VellBird_fn_StartSwoop         HoverFlyer_fn_StartAttack
//   HoverFlyer_fn_Repulse          VellBird_fn_RecoilFromBlock
//   VellBird_fn_Steer              HoverFlyer_fn_HoverVelocity
//   VellBird_fn_UpdateWingBeat     HoverFlyer_fn_UpdateFlap
//   VellBird_fn_GetHeroDistance2   HoverFlyer_fn_HeroDistanceSq
//   VellBird_fn_GetAttackPoint     HoverFlyer_fn_GetHoverPoint
//   VellBird_fn_ResetHitList       HoverFlyer_fn_ResetHitList
//   VellBird_fn_GetRingPoint       Guide_fn_GetPoint (on the group)
//   the return flight, dive, wait-then-take-off, swoop and close chase
//   tracks                         HoverFlyer_Track540, 541, 544, 546, 558
#pragma once

#include <cstdint>

#include "logic/combat/HoverFlyer.h"
#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t VellBird_C_FlyNetworkKey = 0x0a0005a3, VellBird_C_ReturnKey = 0x3300091c,
                   VellBird_C_DiveKey = 0x3300091e, VellBird_C_HoverKey = 0x3300092a,
                   VellBird_C_SwoopKey = 0x6c000184, VellBird_C_FaceHeroKey = 0x6c000186,
                   VellBird_C_ReadyKey = 0x6c0001b3, VellBird_C_RepulsionEndKey = 0x6c0001c1,
                   VellBird_C_TakeOffWaitKey = 0x6c000226, VellBird_C_CloseChaseKey = 0x6c00031e,
                   VellBird_C_FollowHangingKey = 0x6c000320;
// The keys the bird's hurts and ground tracks know by their own names.
constexpr uint32_t VellBird_C_FallKey = HoverFlyer_C_FallTrackKey,
                   VellBird_C_AfterSplitKey = HoverFlyer_C_AfterGroundActionKey,
                   VellBird_C_AttackWaitKey = HoverFlyer_C_KnockedDownTrackKey,
                   VellBird_C_VanishKey = HoverFlyer_C_DownedTrackKey, VellBird_C_SplitKey = HoverFlyer_C_AbsorbedHurtTrackKey,
                   VellBird_C_PerchKey = HoverFlyer_C_AfterTurnTrackKey;

// Towards the next node of the network (word 71) from the bird: flight mode 2,
// code 200, action 2, track 2 the network flight. Nothing without a network.
void VellBird_fn_TakeOff(OBJ_tdst_GameObject *bird);
// The node after the current one becomes the target; the bird waits a random
// 0 to 0.5 s (current track the wait-then-take-off). Nothing without a network.
void VellBird_fn_FlyToNextNode(OBJ_tdst_GameObject *bird);
// Hovering near the hero: code 300, action 11, the hover point as target,
// current track the hover.
void Enemy_fn_InitCombatState(OBJ_tdst_GameObject *bird);
// The three attack starts: the swoop (action 11), the attack on a hanging
// hero (action 31 in hero state 9, else 9) and the close chase (action 9).
void VellBird_fn_StartSwoop(OBJ_tdst_GameObject *bird);
void HoverFlyer_fn_StartHangingAttack(OBJ_tdst_GameObject *bird);
void HoverFlyer_fn_StartLedgeAttack(OBJ_tdst_GameObject *bird);
// Engaged in network flight: the return flight with a 4 s hover delay.
void HoverFlyer_fn_JoinCombat(OBJ_tdst_GameObject *bird);
// The arrive step towards the target from the bird's position, scaled by the
// fade factor; (0, 0, 0) within 0.0001 of the target.
void VellBird_fn_Steer(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out, const MATH_tdst_Vector *target,
                       const MATH_tdst_Vector *velocity);
// The network flight's pull: (point - position) clamped to 0.25, times dt x 60.
void HoverFlyer_fn_SteerToward(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out, const MATH_tdst_Vector *point);
void VellBird_fn_UpdateWingBeat(OBJ_tdst_GameObject *bird);
// The squared horizontal distance to the point in hero states 7, 8, 9, 15; else 999.
void VellBird_fn_GetHeroDistance2(OBJ_tdst_GameObject *bird, float *out, const MATH_tdst_Vector *point);
// Where the bird hovers: the coordinator's ring point, else by the hero's state.
void VellBird_fn_GetAttackPoint(OBJ_tdst_GameObject *bird, MATH_tdst_Vector *out);
// The beak hit test of the current attack; out the objects hit so far (at most 3).
void VellBird_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *bird, int32_t *out);
void VellBird_fn_ResetHitList(OBJ_tdst_GameObject *bird);
// A coordinator's (word 101 of the bird) attack points for the bird: (0, 0, 0) for none.
void VellBird_fn_GetSwoopPoint(OBJ_tdst_GameObject *coordinator, MATH_tdst_Vector *out, OBJ_tdst_GameObject *bird);
void VellBird_fn_GetRingPoint(OBJ_tdst_GameObject *coordinator, MATH_tdst_Vector *out, OBJ_tdst_GameObject *bird);

inline constexpr auto &HoverFlyer_fn_StartNetworkFlight = VellBird_fn_TakeOff;
inline constexpr auto &HoverFlyer_fn_ContinueNetworkFlight = VellBird_fn_FlyToNextNode;
inline constexpr auto &HoverFlyer_fn_StartAttack = VellBird_fn_StartSwoop;
inline constexpr auto &VellBird_fn_RecoilFromBlock = HoverFlyer_fn_Repulse;
inline constexpr auto &HoverFlyer_fn_HoverVelocity = VellBird_fn_Steer;
inline constexpr auto &HoverFlyer_fn_UpdateFlap = VellBird_fn_UpdateWingBeat;
inline constexpr auto &HoverFlyer_fn_HeroDistanceSq = VellBird_fn_GetHeroDistance2;
inline constexpr auto &HoverFlyer_fn_GetHoverPoint = VellBird_fn_GetAttackPoint;
inline constexpr auto &HoverFlyer_fn_ResetHitList = VellBird_fn_ResetHitList;
inline constexpr auto &Guide_fn_GetPoint = VellBird_fn_GetRingPoint;

int VellBird_FlyNetworkTrack();
int VellBird_FallTrack();
int VellBird_ReturnTrack();
int VellBird_DiveTrack();
int VellBird_HoverTrack();
int VellBird_SwoopTrack();
int VellBird_CloseChaseTrack();
int VellBird_FollowHangingTrack();
int VellBird_FaceHeroTrack();
int VellBird_ReadyTrack();
int VellBird_AttackWaitTrack();
int VellBird_RepulsionEndTrack();
int VellBird_VanishTrack();
int VellBird_SplitTrack();
int VellBird_AfterSplitTrack();
int VellBird_PerchTrack();
int VellBird_TakeOffWaitTrack();
inline constexpr auto &HoverFlyer_FlyNetwork = VellBird_FlyNetworkTrack;
inline constexpr auto &HoverFlyer_Hover = VellBird_HoverTrack;
inline constexpr auto &HoverFlyer_FollowHanging = VellBird_FollowHangingTrack;
inline constexpr auto &HoverFlyer_FaceHero = VellBird_FaceHeroTrack;
inline constexpr auto &HoverFlyer_ReadyToAttack = VellBird_ReadyTrack;
inline constexpr auto &HoverFlyer_AttackWait = VellBird_AttackWaitTrack;
inline constexpr auto &HoverFlyer_RepulsionEnd = VellBird_RepulsionEndTrack;
inline constexpr auto &HoverFlyer_Vanish = VellBird_VanishTrack;
inline constexpr auto &HoverFlyer_Split = VellBird_SplitTrack;
inline constexpr auto &HoverFlyer_AfterSplit = VellBird_AfterSplitTrack;
inline constexpr auto &HoverFlyer_Perch = VellBird_PerchTrack;
inline constexpr auto &HoverFlyer_Track540 = VellBird_ReturnTrack;
inline constexpr auto &HoverFlyer_Track541 = VellBird_DiveTrack;
inline constexpr auto &HoverFlyer_Track544 = VellBird_TakeOffWaitTrack;
inline constexpr auto &HoverFlyer_Track546 = VellBird_SwoopTrack;
inline constexpr auto &HoverFlyer_Track558 = VellBird_CloseChaseTrack;

void HoverFlyerFlight_RegisterTracks();
