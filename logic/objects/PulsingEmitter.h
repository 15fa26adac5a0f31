// The pulsing emitter (IO_PulsingEmitter): while running it switches its
// emitters (itself when none) on and off in pulses of random length and
// pause, with start and stop sounds, a scaled camera shake and an envelope
// value that rises, holds and falls within each pulse; an optional initial
// delay and total duration bound the run. The pulses go on during a rewind's
// playback. Whether it runs survives saving.
#pragma once

#include <cstdint>

constexpr uint32_t PulsingEmitter_C_MessageKey = 0x70000119;
constexpr uint32_t PulsingEmitter_C_InitKey = 0x7000011a;
constexpr uint32_t PulsingEmitter_C_RunKey = 0x7000011d;
constexpr uint32_t PulsingEmitter_C_SaveKey = 0x32035abd;
constexpr uint32_t PulsingEmitter_C_RewindKey = 0x320702ef;

int PulsingEmitter_InitTrack();
int PulsingEmitter_MessageTrack();
int PulsingEmitter_RunTrack();
int PulsingEmitter_SaveTrack();
int PulsingEmitter_RewindTrack();
void PulsingEmitter_RegisterTracks();
