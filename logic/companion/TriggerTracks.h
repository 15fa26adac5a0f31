// Tracks of two trigger models compiled beside the companion: the movie
// trigger (idle and run) and the cinematic trigger's start.
#pragma once

#include <cstdint>

constexpr uint32_t MovieTrigger_C_IdleKey = 0x320036c3, MovieTrigger_C_RunKey = 0x320036c7;
constexpr uint32_t CineTrigger_C_InitKey = 0x030040c2, CineTrigger_C_MainKey = 0x030040c9;

// Moves track 0 to the run track.
int MovieTrigger_IdleTrack();
// Sends a pending notice to its targets, then fires on the first message
// that matches its trigger word: keeps the movie for the next map change
// (series 10, 110, 820), for the Global model (830), or plays it at once.
int MovieTrigger_RunTrack();
// An armed trigger with a target records the time and goes to its main track; else its track ends.
int CineTrigger_Init();
// The rows of the two trigger models.
void TriggerTracks_Register();
