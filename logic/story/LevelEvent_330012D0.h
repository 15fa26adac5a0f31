// Particle emitters that jump to the hero (LevelEvent_330012D0: message
// 0x330012d0, stop 0x330012d4, message-enable 0x330012d3): message id 2
// with first integer 248 moves each of the four emitters to the main actor
// and starts it (particle flag 64); the stop track stops them.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_330012D0_C_MessageKey = 0x330012d0;
constexpr uint32_t LevelEvent_330012D0_C_StopKey = 0x330012d4;
constexpr uint32_t LevelEvent_330012D0_C_EnableKey = 0x330012d3;

int LevelEvent_330012D0_MessageTrack();
int LevelEvent_330012D0_StopTrack();
