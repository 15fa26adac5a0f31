// A companion request point (IO_CompanionPoint): listed in the registry's
// list 13 with its keyed value while the lists are enabled; on removal it
// leaves the list and the companion forgets it. The level data runs the
// registration once (it leaves the removal row as the removal callback).
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_CompanionPoint_C_RemovalKey = AIModel_RowKey(803);
constexpr uint32_t IO_CompanionPoint_C_RegisterKey = AIModel_RowKey(804);

int IO_CompanionPoint_RemovalTrack();
int IO_CompanionPoint_RegisterTrack();
void IO_CompanionPoint_RegisterTracks();
