// The debris thrower (IO_DebrisThrower): duplicates its template up to 50
// times and throws the copies in waves along ballistic arcs. The copies of a
// wave are placed 5 per frame on a line along the thrower's X axis and then
// fly together; after each wave it waits a pause, until its number of waves
// (or for ever). Its clean-up destroys the copies.
#pragma once

#include <cstdint>

constexpr uint32_t IO_DebrisThrower_C_InitKey = 0x7000026a;
constexpr uint32_t IO_DebrisThrower_C_CreateKey = 0x7000027c;
constexpr uint32_t IO_DebrisThrower_C_RunKey = 0x70000270;
constexpr uint32_t IO_DebrisThrower_C_CleanUpKey = 0x700013a9;

constexpr int32_t IO_DebrisThrower_C_MaxCopies = 50;
constexpr int32_t IO_DebrisThrower_C_PerFrame = 5;

int IO_DebrisThrower_InitTrack();
int IO_DebrisThrower_CreateTrack();
int IO_DebrisThrower_RunTrack();
int IO_DebrisThrower_CleanUp();
void IO_DebrisThrower_RegisterTracks();
