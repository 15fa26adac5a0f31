// The action pair (IO_ActionPair): two objects play the same random action
// (0 to 3, never the same twice in a row) each time the first one finishes
// its action, until a stop; they then end together on action 4, at the
// first change of the first object's action item.
#pragma once

#include <cstdint>

constexpr uint32_t IO_ActionPair_C_StartKey = 0x32002b55;
constexpr uint32_t IO_ActionPair_C_MessageKey = 0x32002b5a;
constexpr uint32_t IO_ActionPair_C_PlayKey = 0x32002b5c;

int IO_ActionPair_StartTrack();
int IO_ActionPair_MessageTrack();
int IO_ActionPair_PlayTrack();
void IO_ActionPair_RegisterTracks();
