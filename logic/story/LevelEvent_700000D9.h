// The lever-lock script (LevelEvent_700000D9): on a start (110, or code 206)
// it attaches its two objects to skeleton entries 3 and 2 of the mechanism,
// turns an object half round about the vertical, sends 110 to its receiver
// and to the mechanism, and locks its levers in both directions. A second
// trigger repeats every step.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_700000D9_C_MessageKey = 0x700000d9;
constexpr uint32_t LevelEvent_700000D9_C_InitKey = 0x700000db;

int LevelEvent_700000D9_InitTrack();
int LevelEvent_700000D9_MessageTrack();
void LevelEvent_700000D9_RegisterTracks();
