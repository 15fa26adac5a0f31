// The grid blocker (IO_GridBlocker): on its on message it adds 24 (grid
// value 1) or 32 (value 2) to every navigation-grid cell of its box, on its
// off message it takes them back off; a default selector switches by itself
// after the state's duration.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_GridBlocker_C_MainRow = AIModel_RowKey(767);
constexpr uint32_t IO_GridBlocker_C_InitRow = AIModel_RowKey(768);
constexpr uint32_t IO_GridBlocker_C_StartRow = AIModel_RowKey(769);

int IO_GridBlocker_MainTrack();
int IO_GridBlocker_InitTrack();
int IO_GridBlocker_StartTrack();
void IO_GridBlocker_RegisterTracks();
