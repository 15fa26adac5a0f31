// The cycling lift (IO_CyclingLift): on a start it turns its main platform
// half round while lifting it to the top of its column, holding the hero
// (his b_KeepFather) on the way; then three plates sink past the bottom and
// come back on top, one after another, until a stop is asked for and the
// current plate reaches the bottom again; last the platform climbs to its end
// height, the first end object appears and the second goes.
#pragma once

#include <cstdint>

constexpr uint32_t CyclingLift_C_MessageKey = 0x700001a3;
constexpr uint32_t CyclingLift_C_InitKey = 0x700001a4;
constexpr uint32_t CyclingLift_C_RunKey = 0x700001a5;
constexpr uint32_t CyclingLift_C_StopKey = 0x700001d7;

int CyclingLift_InitTrack();
int CyclingLift_MessageTrack();
int CyclingLift_RunTrack();
int CyclingLift_StopTrack();
void CyclingLift_RegisterTracks();
