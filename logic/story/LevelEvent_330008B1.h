// A fading copy (LevelEvent_330008B1: start 0x330008b1, grow 0x330008b3,
// fade 0x330008b7): a run-time copy grows for a quarter second, then grows
// on while its life runs out (5 a second) and destroys itself; the original
// is disabled and hidden.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_330008B1_C_StartKey = 0x330008b1;
constexpr uint32_t LevelEvent_330008B1_C_GrowKey = 0x330008b3;
constexpr uint32_t LevelEvent_330008B1_C_FadeKey = 0x330008b7;

int LevelEvent_330008B1_StartTrack();
int LevelEvent_330008B1_GrowTrack();
int LevelEvent_330008B1_FadeTrack();
