// The soldier's decision tracks: the melee decision track (row 579 of the
// compiled-function table, key 0x320007c0), defending (594) and guarding
// (596), which carry the keys of their rows.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t VellMan_C_MeleeDecisionKey = 0x320007c0;
constexpr uint32_t VellMan_C_DefendingTrackKey = AIModel_RowKey(594);
constexpr uint32_t VellMan_C_GuardingTrackKey = AIModel_RowKey(596);

// Takes a queued order, makes way, taunts, orders itself towards its target or takes the chooser's best action;
// nothing while fights are paused, the soldier is dead or not present.
int VellMan_MeleeDecisionTrack();
// Lets the behaviour go unless its class keeps it; while the action runs, marks the soldier ready to defend.
int VellMan_DefendingTrack();
// Lets the behaviour go and marks the soldier ready to defend.
int VellMan_GuardingTrack();
void VellManDecisions_Register();
