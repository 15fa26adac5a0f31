// The position follower (IO_PositionFollower): every frame each follower
// takes its leader's position and sight (with +Z up).
#pragma once

#include <cstdint>

constexpr uint32_t IO_PositionFollower_C_FollowKey = 0x330011f3;

int IO_PositionFollower_FollowTrack();
void IO_PositionFollower_RegisterTracks();
