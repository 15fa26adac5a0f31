// The soldier's engage track (function key 0x320007d9): the track a kind-2
// combat order puts on the soldier, which readies it for the fight against
// the ordered target and hands its behaviour track to the melee decisions.
#pragma once

#include <cstdint>

constexpr uint32_t VellMan_C_EngageTrackKey = 0x320007d9;

// Nothing while it plays actions 4 or 5, is busy or fights are paused; with the combat manager busy it only
// returns to its idle action once the running one finished.
int VellMan_Engage();
void VellManEngage_Register();
