// The leaning pole: an upright object an actor takes hold of (208). Taken,
// it straightens up and sways about its upright pose, less the higher the
// actor holds it; it turns a quarter (209, 210) or a half turn (211) to
// face another of its four sides; let go (212), it leans over to the angle
// of the side it faces (the opposite side's when the taker faced against
// it) and stays there. Axis A stands up when it is upright, B is its other
// orientation axis. The level data runs the initialisation on track 0 (it
// hands over to the message track); the motions run on track 2.
#pragma once

#include <cstdint>

constexpr uint32_t LeaningPole_C_InitKey = 0x057cca80;
constexpr uint32_t LeaningPole_C_MessageKey = 0x057cca82;
constexpr uint32_t LeaningPole_C_StraightenKey = 0x057cca7f;
constexpr uint32_t LeaningPole_C_SwayKey = 0x057cca9f;
constexpr uint32_t LeaningPole_C_TurnKey = 0x057cca81;
constexpr uint32_t LeaningPole_C_LeanOverKey = 0x057cca7e;

int LeaningPole_InitTrack();
int LeaningPole_MessageTrack();
int LeaningPole_StraightenTrack();
int LeaningPole_SwayTrack();
int LeaningPole_TurnTrack();
int LeaningPole_LeanOverTrack();
void LeaningPole_RegisterTracks();
