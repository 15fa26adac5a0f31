// The fly camera (model FlyCamera): an object the pad flies freely, made
// the camera of a view. The first stick turns it (about the vertical and its
// own first axis), the second moves it in its own axes, buttons 4 and 5 roll
// it and 12 and 14 lift and lower it; button 6 without 7 goes four times
// faster. Stick axes below 0.3 count as 0.
#pragma once

#include <cstdint>

constexpr uint32_t FlyCamera_C_InitKey = 0x03002045;
constexpr uint32_t FlyCamera_C_TrackKey = 0x0300203d;

int FlyCamera_Init();
int FlyCamera_Track();

// The fly camera's rows of the compiled-function table.
void FlyCamera_RegisterTracks();
