// The stretch sound (IO_StretchSound): plays its sound once each time the
// object's cloth becomes engaged and is stretched past the threshold (its
// mean offset), however long it stays so.
#pragma once

#include <cstdint>

constexpr uint32_t IO_StretchSound_C_StartKey = 0x060015dd;
constexpr uint32_t IO_StretchSound_C_WatchKey = 0x060015dc;

int IO_StretchSound_StartTrack();
int IO_StretchSound_WatchTrack();
void IO_StretchSound_RegisterTracks();
