// The event sequencer (IO_EventSequencer): on 110 or code 206 it plays the
// event tracks 0 and 1, or the event list, of up to five players once, waits
// until all have finished and stays done (its saved state 8 leaves it inert
// after a reload). The level data runs the initialisation and the start
// once (the start hands over to the message row on track 0); the play row
// runs on track 2.
#pragma once

#include <cstdint>

#include "logic/shared/AIModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_EventSequencer_C_InitKey = AIModel_RowKey(789);
constexpr uint32_t IO_EventSequencer_C_StartKey = AIModel_RowKey(790);
constexpr uint32_t IO_EventSequencer_C_PlayKey = AIModel_RowKey(791);
constexpr uint32_t IO_EventSequencer_C_MessageKey = AIModel_RowKey(792);
// The level data's function run on a final save request, when it has one.
constexpr uint32_t IO_EventSequencer_C_FinalKey = 0x0100000f;

// The saved state (6 ready, 8 done) under the owner key.
void IO_EventSequencer_fn_SaveState(OBJ_tdst_GameObject *sequencer);
void IO_EventSequencer_fn_LoadState(OBJ_tdst_GameObject *sequencer);

int IO_EventSequencer_InitTrack();
int IO_EventSequencer_StartTrack();
int IO_EventSequencer_PlayTrack();
int IO_EventSequencer_MessageTrack();
void IO_EventSequencer_RegisterTracks();
