// The fog records of the current view's fog zones, as the world render
// leaves them for the kit's draws: one record per fog-zone light (the index
// the light keeps in uc_FogIndex) and the zone the camera is in. The world
// render fills GFX_gst_FogZones before each view's objects; until it does
// there is no zone. Main thread only.
#pragma once

#include <cstdint>

struct GFX_tdst_Fog;
struct OBJ_tdst_GameObject;

struct GFX_tdst_FogZones {
    const GFX_tdst_Fog *pst_Records;
    int32_t l_Count;
    int32_t l_Active; // -1: none
};

extern GFX_tdst_FogZones GFX_gst_FogZones;

// Null when no zone of that index exists this view.
const GFX_tdst_Fog *GFX_FogZoneRecord(int32_t zone);
// The active zone of the current view, -1 when none.
int32_t GFX_ActiveFogZone();
// The record of the zone whose light the object holds (uc_FogIndex); null
// for null, an object without a light, or a zone not in this view.
const GFX_tdst_Fog *GFX_FogRecordOfLight(const OBJ_tdst_GameObject *fogLight);
