// Run control of an owner's tracks and the times they reach.
#pragma once

#include <cstdint>

#include "engine/events/EVEstruct.h"

void EVE_ResetTrackRun(EVE_tdst_Data *data, uint16_t i);
void EVE_ResetTracksRun(EVE_tdst_Data *data);
// On: a stopped run restarts from event 0 (a running one is left as it is); off: stopped.
void EVE_SetTrackRunning(EVE_tdst_TrackRun *run, bool on);
void EVE_SetTracksRunning(EVE_tdst_Data *data, bool on);
void EVE_SetTrackPaused(EVE_tdst_TrackRun *run, bool on);
void EVE_SetTracksPaused(EVE_tdst_Data *data, bool on);
// Sum of track i's durations in 1/60 s, modulo 65,536.
uint16_t EVE_GetTrackDuration(const EVE_tdst_Data *data, uint16_t i);
// Seconds reached and the whole length of track i (each 0 when unknown).
void EVE_GetTrackTimes(EVE_tdst_Data *data, uint16_t i, float *elapsed, float *total);
// Every track placed time seconds from its start; past the end, at the start
// of its last event.
void EVE_SetTracksTime(EVE_tdst_Data *data, float time);
void EVE_SetTracksToEnd(EVE_tdst_Data *data);
