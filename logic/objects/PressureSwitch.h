// The pressure switch (IO_PressureSwitch): sinks when one of the two main
// actors stands on it (the actor's father is the switch). Each press fires
// the next row of its table (up to ten level events to targets, one event to
// the registry's listeners), then the switch stays down until a release
// (111, or code 207) lets it rise. After the last row it stops until a start
// (110, or code 206). Its level data puts the initialisation on track 0.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_PressureSwitch_C_InitRow = AIModel_RowKey(785);
constexpr uint32_t IO_PressureSwitch_C_SaveAndLeaveRow = AIModel_RowKey(786);
constexpr uint32_t IO_PressureSwitch_C_PressRow = AIModel_RowKey(787);
constexpr uint32_t IO_PressureSwitch_C_MessageRow = AIModel_RowKey(788);
constexpr int32_t IO_PressureSwitch_C_Rows = 8, IO_PressureSwitch_C_RowTargets = 10;

// The exhausted flag, and the position while exhausted.
void IO_PressureSwitch_fn_SaveState(OBJ_tdst_GameObject *button);
void IO_PressureSwitch_fn_LoadState(OBJ_tdst_GameObject *button);

int IO_PressureSwitch_InitTrack();
int IO_PressureSwitch_SaveAndLeaveTrack();
int IO_PressureSwitch_PressTrack();
int IO_PressureSwitch_MessageTrack();
void IO_PressureSwitch_RegisterTracks();
