// The two-input relay (IO_Relay): it listens to up to two sources (110 or
// code 206 on, code 207 off) and, when every listed source agrees, turns
// its gate on or off and forwards to each target the message kind chosen
// for it. A one-shot relay stops listening after its first forward. The
// level data runs the initialisation once and the start on track 0 (it
// hands over to the message row and leaves its removal row as the removal
// callback).
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_Relay_C_MessageKey = AIModel_RowKey(805);
constexpr uint32_t IO_Relay_C_InitKey = AIModel_RowKey(806);
constexpr uint32_t IO_Relay_C_StartKey = AIModel_RowKey(807);
constexpr uint32_t IO_Relay_C_RemovalKey = AIModel_RowKey(808);

int IO_Relay_MessageTrack();
int IO_Relay_InitTrack();
int IO_Relay_StartTrack();
int IO_Relay_RemovalTrack();
void IO_Relay_RegisterTracks();
