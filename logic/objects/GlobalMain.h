// The Global model's start and main tracks (object 0x4e000254): the start
// track fills the particle generator tables and hands over to the main
// track, which every frame steps the countdowns and the controls lock,
// records both pads' stick and button history, takes the map-sync message,
// answers the reload request, reads the debug chords and runs the level end.
#pragma once

#include <cstdint>

constexpr uint32_t Global_C_StartTrackKey = 0xbb000038;
constexpr uint32_t Global_C_MainTrackKey = 0xbb000039;

// Debug chords: buttons 4 and 5 held, then 0, 1 or 2 pressed toggles debug
// bit 0x08, 0x20 or 0x10 (the last only during a combat).
constexpr int32_t Global_C_ChordHold1 = 4;
constexpr int32_t Global_C_ChordHold2 = 5;
constexpr int32_t Global_C_ChordButtons[3] = {0, 1, 2};

int Global_StartTrack();
int Global_MainTrack();

// The Global model's and GlobalState's rows of the compiled-function table.
void Global_RegisterTracks();
