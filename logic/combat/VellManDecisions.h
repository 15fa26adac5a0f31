// The soldier's decision tracks by their rows of the compiled-function table
// and keys: the melee decision track (579, 0x320007c0), defending (594),
// guarding (596) and the approach decision track (597). Rows 590 to 598 take
// the keys 0x320007ce to 0x320007d6 in order, the two ends being stated.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t VellMan_C_MeleeDecisionKey = 0x320007c0;
constexpr uint32_t VellMan_C_DefendingTrackKey = 0x320007d2;
constexpr uint32_t VellMan_C_GuardingTrackKey = 0x320007d4;
constexpr uint32_t VellMan_C_ApproachDecisionKey = 0x320007d5;

// Takes a queued order, makes way, taunts, orders itself towards its target or takes the chooser's best action;
// nothing while fights are paused, the soldier is dead or not present.
int VellMan_MeleeDecisionTrack();
// Takes a queued order, joins the attackers and walks to its place, orders itself to attack once it can strike,
// asks for orders when it can neither engage nor chase, or takes the chooser's action for the situation; nothing
// while fights are paused, the soldier is dead or not present.
int VellMan_ApproachDecisionTrack();
// The chooser's action for the situation, taken by the running class: at once when the class lets any action
// in (a 0.5 s grace with none), else once the behaviour is done and by its change level; at the end of its path
// (or in range) the soldier aims at its layout place or its chosen position.
void VellMan_fn_TakeActionForSituation(OBJ_tdst_GameObject *soldier, int32_t inRange);
// Lets the behaviour go unless its class keeps it; while the action runs, marks the soldier ready to defend.
int VellMan_DefendingTrack();
// Lets the behaviour go and marks the soldier ready to defend.
int VellMan_GuardingTrack();
// A soldier that can block (with the margin), was not marked unable to and is allowed to block by its flags
// tells the combat manager it is ready to defend against its target (run under the soldier's context).
void VellMan_fn_MarkDefendReady(OBJ_tdst_GameObject *soldier);
void VellManDecisions_Register();
