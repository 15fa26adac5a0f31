// The fading layer (IO_FadingLayer): on a level event (id 2, code 206) layer
// 0 of material 1 of its layer object comes on and fades from 245 by 31 a
// second; it stops once below 40 and keeps the last value set.
#pragma once

#include <cstdint>

constexpr uint32_t IO_FadingLayer_C_StartKey = 0x330057f1;
constexpr uint32_t IO_FadingLayer_C_RunKey = 0x330057ee;

int IO_FadingLayer_StartTrack();
int IO_FadingLayer_RunTrack();
void IO_FadingLayer_RegisterTracks();
