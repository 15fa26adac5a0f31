// The expanding sphere effect object (its own model, key 0x0e000898 waits,
// 0x0e000899 expands): started by its trigger word, it grows from the hero
// into a sphere of scale 12 over one second while two screen effects (17
// and 18) run, then waits again.
#pragma once

#include <cstdint>

constexpr uint32_t ShockSphere_C_WaitKey = 0x0e000898, ShockSphere_C_ExpandKey = 0x0e000899;

// While mf_FxTrigger is set: the effect starts at the main actor and the track becomes the expansion.
int ShockSphere_bhv_Wait();
// Name map: Vantor_VisionRunTrack = ShockSphere_bhv_Expand.
// One frame of the expansion; past 1 s the effect is put away and the track waits again.
int ShockSphere_bhv_Expand();
// Adds the two tracks to the compiled-function table; at start.
void ShockSphere_RegisterTracks();
