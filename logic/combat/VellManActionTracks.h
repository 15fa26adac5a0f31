// The soldier's action tracks: what track 3 runs while an action plays (the
// behaviour switch puts them there by action), the two tracks that take the
// soldier back to fighting or approaching after an order (track 2 or 4) and
// the dead track (track 2). Each tells the behaviour tracks through the
// replaceable word (386) when the action may be replaced. Named by their rows
// of the compiled-function table, which follow the keys' order: 577 combo,
// 578 block, 580 timed actions, 581 evasion, 582 hurt reaction, 584 plain
// attack, 585 wait and clear, 587 replaceable (also key 0x320017b8), 592 fall
// and landing, 595 idle, 598 return to fighting, 599 return to approach,
// 602 wait, 603 sway, 605 knocked down, 607 falling off the world, 608 fatal
// actions, 609 fatal fall, 611 dead.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VellMan_C_ComboTrackKey = 0x320007be;
constexpr uint32_t VellMan_C_BlockTrackKey = 0x320007bf;
constexpr uint32_t VellMan_C_TimedTrackKey = 0x320007c1;
constexpr uint32_t VellMan_C_EvasionTrackKey = 0x320007c2;
constexpr uint32_t VellMan_C_HurtTrackKey = 0x320007c3;
constexpr uint32_t VellMan_C_AttackTrackKey = 0x320007c6;
constexpr uint32_t VellMan_C_WaitClearTrackKey = 0x320007c8;
constexpr uint32_t VellMan_C_ReplaceableTrackKey = 0x320007ca;
constexpr uint32_t VellMan_C_ReplaceableTrackKey2 = 0x320017b8;
constexpr uint32_t VellMan_C_LandingTrackKey = 0x320007d0;
constexpr uint32_t VellMan_C_IdleTrackKey = 0x320007d3;
constexpr uint32_t VellMan_C_ReturnToFightKey = 0x320007d6;
constexpr uint32_t VellMan_C_ReturnToApproachKey = 0x320007d8;
constexpr uint32_t VellMan_C_Action41TrackKey = 0x32000da7;
constexpr uint32_t VellMan_C_SwayTrackKey = 0x3200582d;
constexpr uint32_t VellMan_C_KnockedDownTrackKey = 0x320012ae;
constexpr uint32_t VellMan_C_FallOffTrackKey = 0x320012b3;
constexpr uint32_t VellMan_C_FatalTrackKey = 0x320012b5;
constexpr uint32_t VellMan_C_FatalFallTrackKey = 0x320017f4;

// Combo attack: the blades strike while it plays; at its end the combat slots clear, a pending strike
// completes, the layout slot is marked and the target stamped and its token given back, and track 3 clears.
int VellMan_Track577();
// Block: holds within its window, restarts action 30 when another block action ends.
int VellMan_Track578();
// Timed actions 25, 39, 46, 120, 128 (and 121 ending in the fall to action 88).
int VellMan_Track580();
// Evasion moves: action 19's turn blended over animation channels 1 and 2.
int VellMan_Track581();
// Hurt reaction: may block back at a target swinging at it.
int VellMan_Track582();
// Plain attack: the blades strike, their blow described by the item playing and the next; 113 and 114 end in
// action 16.
int VellMan_Track584();
// Waits for the action's end, refreshes the action timer and clears track 3.
int VellMan_Track585();
// Marks the action replaceable.
int VellMan_Track587();
// Fall and landing (action 7): a fatal landing from high or long, else landing actions 43 and 6.
int VellMan_Track592();
// Idle actions 0 and 50.
int VellMan_Track595();
// Back to fighting after an order: takes the ordered target and its point, then the fighting track.
int VellMan_Track598();
// Back to approaching after an order: takes the order's network and point, then the approach track.
int VellMan_Track599();
// Waits for the end of action 41 and clears track 3.
int VellMan_Track602();
// The soldier's sway each frame.
int VellMan_Track603();
// Knocked down (124, 125 chain 89) and getting up with a third of its life.
int VellMan_Track605();
// Falling off the world: the hero's layouts held 25 s, then the soldier leaves the recorder and falls.
int VellMan_Track607();
// Fatal actions 43, 91, 97: death at their end.
int VellMan_Track608();
// Fatal fall (95): action 88 at its end.
int VellMan_Track609();
// Dead: crumbles, drops its messages, and goes (weapons and object destroyed) once its death action ended
// with rewind time stored or 15 s after death; returns what the destruction returns.
int VellMan_Track611();

// The action the soldier plays, in its own numbers (the alternate stance plays them 150 higher).
int32_t VellMan_PlayingAction(OBJ_tdst_GameObject *soldier);
// The best place against the target on the soldier's network and the path to it.
void VellMan_PathToBestPosition(OBJ_tdst_GameObject *soldier);

// The weapons' hit flags by the action, then the targets each active blade meets (its zone 0).
void VellMan_fn_WeaponStep(OBJ_tdst_GameObject *soldier);
// The strike that was pending lands: the attacking and parried words clear, the landed word is set.
void Enemy_fn_CompletePendingStrike(OBJ_tdst_GameObject *soldier);

void VellManActionTracks_Register();
