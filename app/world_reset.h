// The reset of one world that the main loop asks for (state values other than
// 254/255) and the world resets run: every object back to its initial state,
// objects made at run time removed, views, effects, inputs and sound started
// afresh. Engine thread only.
#pragma once

#include "engine/world_change.h"

struct WOR_tdst_World;

// 1 while a world reset runs.
extern int ENG_gi_Resetting;

// Nothing for a null world; mode 20 resets only objects taken out of the lists.
void ENG_ResetWorld(WOR_tdst_World *world, int mode);
