// The part mover (IO_PartMover): once activated (110, or code 206 or 207) it
// moves up to five other objects, each sliding along one of its own axes by a
// distance or turning about an axis by an angle over its own duration, with
// sounds at start and end and optional marks on the navigation grid. When
// every part arrived it is done; a repeatable mover moves its parts again by
// the same step on each further activation. The saved state puts the parts
// where their moves left them.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_PartMover_C_MessageRow = AIModel_RowKey(798);
constexpr uint32_t IO_PartMover_C_MotionRow = AIModel_RowKey(799);
constexpr uint32_t IO_PartMover_C_InitRow = AIModel_RowKey(800);
constexpr uint32_t IO_PartMover_C_StartRow = AIModel_RowKey(801);
constexpr uint32_t IO_PartMover_C_SaveRow = AIModel_RowKey(802);
constexpr int32_t IO_PartMover_C_Parts = 5;

// Done flag, move count (bits 28-29 for one or two, bits 8-23 in full) and
// which parts started (bits 5 to 1 for parts 0 to 4).
void IO_PartMover_fn_SaveState(OBJ_tdst_GameObject *mover);
void IO_PartMover_fn_LoadState(OBJ_tdst_GameObject *mover);

int IO_PartMover_MessageTrack();
int IO_PartMover_MotionTrack();
int IO_PartMover_InitTrack();
int IO_PartMover_StartTrack();
int IO_PartMover_SaveRow();
void IO_PartMover_RegisterTracks();
