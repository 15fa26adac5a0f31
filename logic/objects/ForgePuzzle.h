// The forge puzzle (ForgePuzzle): a flow through a network of pipes shown by
// particle emitters, steered by four valve levers. Built so far: its init
// (valves 3, 3, 2, 2, flow position 1, every emitter off but position 1's)
// and the timed-pipes track, which switches the turn's lit pipes off again
// on the first frame strictly later than one second after the last turn.
#pragma once

#include <cstdint>

constexpr uint32_t ForgePuzzle_C_InitKey = 0x70000176;
constexpr uint32_t ForgePuzzle_C_TimedPipesKey = 0x700001d9;

int ForgePuzzle_InitTrack();
int ForgePuzzle_TimedPipesTrack();
void ForgePuzzle_RegisterTracks();
