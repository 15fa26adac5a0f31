#include "app/world_reset.h"

void ENG_ResetWorld(WOR_tdst_World *, int) {}
void ENG_ResetWorlds() {}
