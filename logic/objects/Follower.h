// The follower (IO_Follower): while started it stays 5.0 above the object it follows.
#pragma once

#include <cstdint>

constexpr uint32_t Follower_C_MessageKey = 0x700000f9;
constexpr uint32_t Follower_C_InitKey = 0x700000fa;
constexpr uint32_t Follower_C_FollowKey = 0x700000fb;

int Follower_InitTrack();
int Follower_MessageTrack();
int Follower_FollowTrack();
void Follower_RegisterTracks();
