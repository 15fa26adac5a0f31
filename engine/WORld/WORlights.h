// The world render's light and fog-zone steps of a view: the visible lights
// into the display's light list, the fog zones into the zone table with the
// camera's active zone, and the blend of the other zones towards it.
//
// A fog zone is a light object whose light is of kind 3 and used (0x200000).
// Each view rebuilds the table of up to 16 zones: one fog record (the
// driver's request-1 record: kind byte 1, or 5 for a light with 0x4000, the
// fog-on bit, near, far, colour and density) per zone, the zone's index kept
// in its light's uc_FogIndex and the camera-inside bit in its uc_FogFlags.
// The geometry draw and the lightmap pass send the records with Request 1.
// Main thread only.
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct DisplayData;
struct GFX_tdst_Fog;

constexpr int WOR_C_MaxFogZones = 16;
constexpr uint32_t WOR_C_FogKind_Zone = 1;
constexpr uint32_t WOR_C_FogKind_Fixed = 5; // never blended towards the active zone
constexpr uint32_t WOR_C_Fog_On = 0x100;

// A view's light gathering: the light list, the fog-zone table and the blend
// between zones.
void WOR_GatherLightsAndZones(WOR_tdst_World *world, DisplayData *display);
// The fog record of a zone of this view's table, or null.
const GFX_tdst_Fog *WOR_GetFogRecord(int zone);
// The active zone of this view, -1 when none.
int WOR_GetCurrentFogZone();
int WOR_GetFogZoneCount();
// Forgets the zone table and the previous view's active zone (a world closes).
void WOR_ResetFogZones();
