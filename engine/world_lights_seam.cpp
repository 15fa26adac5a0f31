/*
 * Gathers nothing: the display and the world are left as they were.
 */
#include "engine/world_lights.h"

void WOR_GatherLightsAndZones(WOR_tdst_World *, DisplayData *) {}
