// The world resets the main loop drives. They wait for the world table and
// the game objects: until then these are seams that reset nothing.
#pragma once

struct WOR_tdst_World;

void ENG_ResetWorld(WOR_tdst_World *world, int mode);
void ENG_ResetWorlds();
