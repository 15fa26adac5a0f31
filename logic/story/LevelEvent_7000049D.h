// The sound reminder (LevelEvent_7000049D: start 0x700004a0, player
// 0x700004a8, listener 0x7000049d, reminder 0x700004a6). A start (110, or
// 2/206) while idle plays the start sound on the hero and puts the reminder
// on track 4; the reminder's first run starts its clock and each run more
// than 5 s past the last plays the reminder sound again, the clock held at 0
// while the hero's word 227 is non-zero. A stop (111, or 2/207) clears
// track 4. Nothing is saved.
#pragma once

#include <cstdint>

constexpr uint32_t LevelEvent_7000049D_C_ListenerKey = 0x7000049d;
constexpr uint32_t LevelEvent_7000049D_C_StartKey = 0x700004a0;
constexpr uint32_t LevelEvent_7000049D_C_ReminderKey = 0x700004a6;
constexpr uint32_t LevelEvent_7000049D_C_PlayerKey = 0x700004a8;

int LevelEvent_7000049D_StartTrack();
int LevelEvent_7000049D_PlayerTrack();
int LevelEvent_7000049D_ListenerTrack();
int LevelEvent_7000049D_ReminderTrack();
