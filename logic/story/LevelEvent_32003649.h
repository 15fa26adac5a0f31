// The proximity pulse (LevelEvent_32003649: switch 0x32003649, set-up
// 0x3200364c, start 0x3200364d, pulse 0x32003653): its selectors switch the
// pulse on track 2 on and off; while the main actor is within 3 m the pulse
// adds its values A (kind 0) and B (kind 1) to the feedback relay's frame.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_32003649_C_SwitchKey = 0x32003649;
constexpr uint32_t LevelEvent_32003649_C_SetUpKey = 0x3200364c;
constexpr uint32_t LevelEvent_32003649_C_StartKey = 0x3200364d;
constexpr uint32_t LevelEvent_32003649_C_PulseKey = 0x32003653;

int LevelEvent_32003649_SwitchTrack();
int LevelEvent_32003649_SetUpTrack();
int LevelEvent_32003649_StartTrack();
int LevelEvent_32003649_PulseTrack();
