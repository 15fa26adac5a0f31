// The receptacle (IO_Receptacle): it waits until every expected object (up
// to three) lies in its overlap list, then, with or without a short
// sequence (1.5 s and 2.0 s, draining the rewind budget), snaps each onto
// its anchor (the hero through his placement) and tells up to two objects
// (110, or 104 in their own name). A one-shot receptacle stays done, a
// repeatable one rearms. The level data runs the initialisation once and
// the start on track 0 (it hands over to the message track); the main track
// runs on track 2.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

constexpr uint32_t IO_Receptacle_C_MessageKey = AIModel_RowKey(776);
constexpr uint32_t IO_Receptacle_C_InitKey = AIModel_RowKey(777);
constexpr uint32_t IO_Receptacle_C_StartKey = AIModel_RowKey(778);
constexpr uint32_t IO_Receptacle_C_MainKey = AIModel_RowKey(779);

int IO_Receptacle_MessageTrack();
int IO_Receptacle_InitTrack();
int IO_Receptacle_StartTrack();
int IO_Receptacle_MainTrack();
void IO_Receptacle_RegisterTracks();
