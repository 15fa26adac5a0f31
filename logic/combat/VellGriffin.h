// The griffin (model VellGriffin): a large winged creature that watches the
// hero from its place, turning its head and playing one of five turning
// actions by the side he stands on; on action button 1 it moves to its
// launch place beside a reference object and starts its attack run, which
// pulls the hero toward it while the player resists by holding a button.
// Its body carries twelve weapon objects that it switches on and off by
// index; every frame they follow the body and hurt what they meet, each
// object once an attack, at most five.
//
// Name map (the names the creature's other callers use):
//   VellGriffin_fn_SetState          = VellGriffin_fn_SetAction
//   VellGriffin_fn_PlaceAttachments  = VellGriffin_fn_PlaceWeapons
//   VellGriffin_fn_CheckWeaponHits   = VellGriffin_fn_CheckForWeaponCollision
//   VellGriffin_fn_ApplyAnchor       = BreakableProp_fn_HandValues (Projectile.h)
//   VellGriffin_Track629             = VellGriffin_Watch16 (0x33000e18)
//   VellGriffin_Track630             = VellGriffin_PerFrame (0x0a00078f)
#pragma once

#include <cstdint>

#include "logic/combat/Projectile.h"

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t VellGriffin_C_InitKey = 0x33000e0e, VellGriffin_C_Watch16Key = 0x33000e18,
                   VellGriffin_C_Watch15Key = 0x330011e3, VellGriffin_C_PerFrameKey = 0x0a00078f,
                   VellGriffin_C_RegisterKey = 0x33001170, VellGriffin_C_PullKey = 0x33001176;
constexpr int32_t VellGriffin_C_Weapons = 12;

// Messages and dynamics on, the weapons and body entries found, every weapon off, state 2, the watch on track 2.
int VellGriffin_Init();
// Enters object 0x3300115c in the combat manager (a fighter) and in the actor manager's list 1.
int VellGriffin_Register();
// Watches the hero and launches the attack run 16 (15) units from the launch place's reference object.
int VellGriffin_Watch16();
int VellGriffin_Watch15();
// The weapons placed on the body, then their hits.
int VellGriffin_PerFrame();
// Pulls the hero toward it; four seconds of held resistance end it in state 19.
int VellGriffin_Pull();

// The previous action and its time kept, the action set; word 0 the action the pending transition leads to, or
// the action, without bit 31.
void VellGriffin_fn_SetAction(OBJ_tdst_GameObject *griffin, int32_t action);
// A turning action: the action set.
void VellGriffin_fn_PlayTurnAction(OBJ_tdst_GameObject *griffin, int32_t action);
void VellGriffin_fn_ResetHitList(OBJ_tdst_GameObject *griffin);
// Weapon -1: all twelve; an index above 11 traces and changes nothing. On sets collision-element flag 8.
void VellGriffin_fn_SetWeaponActivation(OBJ_tdst_GameObject *griffin, int32_t weapon, int32_t on);
// The hit list cleared, then the state.
void VellGriffin_fn_EndAttack(OBJ_tdst_GameObject *griffin, int32_t state);
void VellGriffin_fn_PlaceWeapons(OBJ_tdst_GameObject *griffin);
void VellGriffin_fn_CheckForWeaponCollision(OBJ_tdst_GameObject *griffin);
// The point of the segment watch centre +- 2 x rest direction closest to the hero.
void VellGriffin_fn_UpdateAxisPoint(OBJ_tdst_GameObject *griffin, MATH_tdst_Vector *out);
inline constexpr auto &VellGriffin_fn_SetState = VellGriffin_fn_SetAction;
inline constexpr auto &VellGriffin_fn_PlaceAttachments = VellGriffin_fn_PlaceWeapons;
inline constexpr auto &VellGriffin_fn_CheckWeaponHits = VellGriffin_fn_CheckForWeaponCollision;
inline constexpr auto &VellGriffin_fn_ApplyAnchor = BreakableProp_fn_HandValues;
inline constexpr auto &VellGriffin_Track629 = VellGriffin_Watch16;
inline constexpr auto &VellGriffin_Track630 = VellGriffin_PerFrame;

void VellGriffin_RegisterTracks();
