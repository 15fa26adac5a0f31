// The splash volume (IO_SplashVolume): while the hero is within its radius,
// each of nine body parts of his skeleton inside its bounding volume raises
// a particle instance of both generators, at most every 0.2 s. Wet parts
// (all but entries 10 and 20) mark the hero's splash time and, more often
// the shorter he has been in, push a short feedback event.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_SplashVolume_C_WaitingRow = AIModel_RowKey(764);
constexpr uint32_t IO_SplashVolume_C_InsideRow = AIModel_RowKey(765);
constexpr uint32_t IO_SplashVolume_C_StartRow = AIModel_RowKey(766);

int IO_SplashVolume_WaitingTrack();
int IO_SplashVolume_InsideTrack();
int IO_SplashVolume_StartTrack();
void IO_SplashVolume_RegisterTracks();
