/*
 * Makes the world reset and the world change do nothing when called.
 */
#include "engine/world_change.h"

void ENG_ResetWorlds() {}
void ENG_ApplyWorldChange() {}
