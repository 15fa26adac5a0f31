// The world render's light and fog-zone steps of a view: the visible lights
// into the display's light list, the fog zones into the zone table with the
// camera's active zone, and the blend of the other zones towards it.
#pragma once

struct WOR_tdst_World;
struct DisplayData;

void WOR_GatherLightsAndZones(WOR_tdst_World *world, DisplayData *display);
