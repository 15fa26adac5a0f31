/*
 * Looks up fog records by zone index in an array it does not own, giving null when the array is
 * missing or the index is outside 0 to l_Count - 1.
 */
#include "graphics/fog_zones.h"

#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "graphics/light.h"

GFX_tdst_FogZones GFX_gst_FogZones = {nullptr, 0, -1};

const GFX_tdst_Fog *GFX_FogZoneRecord(int32_t zone) {
    const GFX_tdst_FogZones &zones = GFX_gst_FogZones;
    return zones.pst_Records && zone >= 0 && zone < zones.l_Count ? &zones.pst_Records[zone] : nullptr;
}

int32_t GFX_ActiveFogZone() { return GFX_gst_FogZones.l_Active; }

const GFX_tdst_Fog *GFX_FogRecordOfLight(const OBJ_tdst_GameObject *fogLight) {
    // An object without extended data counts as one without a light.
    const auto *light =
        fogLight && fogLight->pst_Extended ? static_cast<const Light *>(fogLight->pst_Extended->pst_Light) : nullptr;
    return light ? GFX_FogZoneRecord(light->uc_FogIndex) : nullptr;
}
