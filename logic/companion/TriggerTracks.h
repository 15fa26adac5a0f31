// The movie trigger's tracks (idle and run), compiled beside the companion.
#pragma once

#include <cstdint>

constexpr uint32_t MovieTrigger_C_IdleKey = 0x320036c3, MovieTrigger_C_RunKey = 0x320036c7;

// Moves track 0 to the run track.
int MovieTrigger_IdleTrack();
// Sends a pending notice to its targets, then fires on the first message
// that matches its trigger word: keeps the movie for the next map change
// (series 10, 110, 820), for the Global model (830), or plays it at once.
int MovieTrigger_RunTrack();
// The movie trigger's rows.
void TriggerTracks_Register();
