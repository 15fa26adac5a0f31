// The spawned flash (LevelEvent_33000D3F: set-up 0x33000d3f, spawn
// 0x33000d44, grow and fade 0x33000d4f, clean-up 0x33000d46): the spawn
// makes two copies beside the object; the first grows through five scale
// keys until 0.9 s and fades out by 1.0 s; 16 s later both copies and the
// object are destroyed.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_33000D3F_C_SetUpKey = 0x33000d3f;
constexpr uint32_t LevelEvent_33000D3F_C_SpawnKey = 0x33000d44;
constexpr uint32_t LevelEvent_33000D3F_C_GrowKey = 0x33000d4f;
constexpr uint32_t LevelEvent_33000D3F_C_CleanUpKey = 0x33000d46;
constexpr uint32_t LevelEvent_33000D3F_C_FirstSourceKey = 0x2e004efc;
constexpr uint32_t LevelEvent_33000D3F_C_SecondSourceKey = 0x2e004efd;

int LevelEvent_33000D3F_SetUpTrack();
int LevelEvent_33000D3F_SpawnTrack();
int LevelEvent_33000D3F_GrowTrack();
int LevelEvent_33000D3F_CleanUpTrack();
