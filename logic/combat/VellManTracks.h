// The soldier's start-up and message tracks and its short behaviour tracks.
// Rows of the compiled-function table and their keys: 576 the message track
// (0x320007bd), 589 the start-up (0x320007cd), 590 lying down (0x320007ce);
// 593 falling (0x320007d1, rows 590 to 598 taking the keys 0x320007ce to
// 0x320007d6 in order); the wait (583, 0x320007c4) and the recovery (586,
// 0x320007c9). The rows 576 to 616 take the model's keys in key order.
#pragma once

#include <cstdint>

constexpr uint32_t VellMan_C_MessageTrackKey = 0x320007bd;
constexpr uint32_t VellMan_C_StartUpKey = 0x320007cd;
constexpr uint32_t VellMan_C_LyingDownKey = 0x320007ce;
constexpr uint32_t VellMan_C_WaitTrackKey = 0x320007c4;
constexpr uint32_t VellMan_C_RecoveryTrackKey = 0x320007c9;
constexpr uint32_t VellMan_C_FallingTrackKey = 0x320007d1;
constexpr uint32_t VellMan_C_Row612Key = 0x32001f76;

// Configures the soldier once (dynamics, timers, grid cell, actions, life, skeleton entries, reach) and puts
// the message track on track 1.
int VellMan_StartUpTrack();
// Turns the frame's messages into state changes; a message list ignored drops them all.
int VellMan_MessageTrack();
// Waits for the current action's end, then lets the behaviour go.
int VellMan_WaitTrack();
// Gets up: half the life back by integer division once the action ends.
int VellMan_RecoveryTrack();
// Lies still; 7 s after the last hit the soldier dies (draining the rewind budget once).
int VellMan_LyingDownTrack();
// Falls (action 4) until it lands (action 5) with dust, or dies 7 s after its last hit as when lying down.
int VellMan_FallingTrack();
void VellManTracks_Register();
