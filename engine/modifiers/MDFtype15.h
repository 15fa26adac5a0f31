// The sound-zone modifier (type 15): what the other code calls in it
// (MDFtype15_seam.cpp).
#pragma once

#include <cstdint>

struct MDF_tdst_Modifier;

// Stops the sounds the modifier plays, before a script switches it off.
void MDF_Type15Stop(MDF_tdst_Modifier *modifier);

constexpr uint32_t MDF_C_Type15 = 15;
// The zone's centre, where its sounds play; nothing written without one.
void MDF_Type15Centre(MDF_tdst_Modifier *modifier, float *out);
// Every sound zone of the world at that index that is open plays its closing
// events (unless it asks not to) and is marked closed.
void MDF_CloseWorldSoundModifiers(int world);
