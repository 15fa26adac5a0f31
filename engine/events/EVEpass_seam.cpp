/*
 * An empty world event pass that plays no tracks.
 */
#include "engine/events/EVEpass.h"

void EVE_WorldEventPass(WOR_tdst_World *) {}
