// The sound-zone modifier (type 15): what the other code calls in it
// (MDFtype15_seam.cpp).
#pragma once

struct MDF_tdst_Modifier;

// Stops the sounds the modifier plays, before a script switches it off.
void MDF_Type15Stop(MDF_tdst_Modifier *modifier);
