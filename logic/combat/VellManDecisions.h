// The soldier's decision tracks: the melee decision track (row 579 of the
// compiled-function table, key 0x320007c0).
#pragma once

#include <cstdint>

constexpr uint32_t VellMan_C_MeleeDecisionKey = 0x320007c0;

// Takes a queued order, makes way, taunts, orders itself towards its target or takes the chooser's best action;
// nothing while fights are paused, the soldier is dead or not present.
int VellMan_MeleeDecisionTrack();
void VellManDecisions_Register();
