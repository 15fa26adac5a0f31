// The light and fog-zone steps of the world render; see WORlights.h.
#include "engine/WORld/WORlights.h"

#include "base/log.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/collision/GEOfrustum.h"
#include "engine/collision/GEOprimitives.h"
#include "engine/render/object_lights.h"
#include "graphics/color.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/MATHs/MATHscalar.h"

namespace {

// Builds a view's light list and fog-zone table in one walk over the world's light table, then
// blends the fog records. Entering a zone fills its record and may make it the active one;
// blending runs last because it needs the final active zone. Records, zones, count and active
// index are shared statics that the next view overwrites, while the previous active zone carries
// over between views.
constexpr uint32_t kNotDisplayed = 0x20000; // control flag: shown by no view
constexpr uint32_t kKind5 = 5;
constexpr float kPortalRadius = 1.0f;
constexpr float kPortalCloseEnough = 2.5f;

struct Zone {
    OBJ_tdst_GameObject *pst_Object;
    Light *pst_Light;
    float f_Volume;
};

GFX_tdst_Fog gast_Records[WOR_C_MaxFogZones];
Zone gast_Zones[WOR_C_MaxFogZones];
int gi_Count = 0;
int gi_Active = -1;
OBJ_tdst_GameObject *gpst_PreviousActive = nullptr; // the active zone of the previous view
bool gb_OverflowLogged = false;

float LightVolume(const OBJ_tdst_GameObject *object) {
    const float *box = object->pst_BV;
    if (!box) return 0.0f;
    // The box holds its minimum corner, then its maximum: 0,0,0 to 2,3,4 gives 24. An object
    // without a box counts as 0, the smallest volume.
    return (box[3] - box[0]) * (box[4] - box[1]) * (box[5] - box[2]);
}

bool CameraInside(const OBJ_tdst_GameObject *object, const Light *light, const MATH_tdst_Vector *eye) {
    // When the light has boxes, they alone decide and the object's own box is not asked. The eye
    // is taken into each box's space by that box's matrix, and one hit is enough.
    if (const LIGHT_tdst_ZoneBoxes *boxes = light->pst_Boxes) {
        for (int i = 0; i < boxes->l_Count; ++i) {
            MATH_tdst_Vector local;
            Matrix_TransformVertex(&local, &boxes->ast_Matrices[i], eye);
            if (GEO_AABBContainsPoint(&boxes->ast_Boxes[i].st_Min, &boxes->ast_Boxes[i].st_Max, &local)) return true;
        }
        return false;
    }
    if (!object->pst_BV) return false;
    const auto *box = reinterpret_cast<const MATH_tdst_Vector *>(object->pst_BV);
    // The object's box is only moved by its translation, so a rotation of the object has no effect
    // on this test.
    MATH_tdst_Vector min, max;
    Vec3_Add(&min, &box[0], &object->pst_Matrices->T);
    Vec3_Add(&max, &box[1], &object->pst_Matrices->T);
    return GEO_AABBContainsPoint(&min, &max, eye);
}

void EnterZone(OBJ_tdst_GameObject *object, Light *light, const MATH_tdst_Vector *eye) {
    if (gi_Count == WOR_C_MaxFogZones) {
        if (!gb_OverflowLogged) LOG_Printf("WOR: more than %d fog zones in view, the others ignored\n", gi_Count);
        gb_OverflowLogged = true;
        // An ignored zone shares index 0, so whatever looks up its record gets the first zone's.
        light->uc_FogIndex = 0;
        return;
    }
    const int index = gi_Count++;
    GFX_tdst_Fog &record = gast_Records[index];
    record.ul_Flags = WOR_C_Fog_On | (light->ul_Flags & LIGHT_C_DescriptorKind5 ? WOR_C_FogKind_Fixed : WOR_C_FogKind_Zone);
    record.f_Start = light->f_Near;
    record.f_End = light->f_Far;
    record.ul_Color = light->ul_Color;
    record.f_Density = light->f_Inner; // a zone's density
    gast_Zones[index] = {object, light, LightVolume(object)};
    light->uc_FogIndex = uint8_t(index);
    const bool inside = CameraInside(object, light, eye);
    light->uc_FogFlags = uint8_t((light->uc_FogFlags & ~LIGHT_C_Fog_CameraInside) | (inside ? LIGHT_C_Fog_CameraInside : 0));
    // The smallest zone around the camera wins: inside volumes 24 and 10, the one of 10 is active.
    // On equal volumes the earlier one stays.
    if (inside && (gi_Active < 0 || gast_Zones[index].f_Volume < gast_Zones[gi_Active].f_Volume)) gi_Active = index;
}

// Through the zone's portals that lead to the active zone; false when none does.
bool PortalDistance(const Light *light, const OBJ_tdst_GameObject *active, const DisplayCamera *camera, float *t) {
    // When the answer is false, t has not been written and the caller must find a distance itself.
    const LIGHT_tdst_ZonePortals *portals = light->pst_Portals;
    if (!portals) return false;
    const MATH_tdst_Vector &eye = camera->st_Matrix.T;
    const MATH_tdst_Vector forward = Matrix_GetRow(&camera->st_Matrix, 2);
    bool found = false, bestHidden = false;
    float best = 0.0f;
    for (int i = 0; i < portals->l_Count; ++i) {
        void *leadsTo = nullptr;
        Handle_GetObject(portals->apst_Handles[i], &leadsTo);
        if (leadsTo != active) continue;
        const MATH_tdst_Vector &at = portals->ast_Positions[i];
        MATH_tdst_Vector towards;
        Vec3_Sub(&towards, &at, &eye);
        // The straight distance ranks the portals, while t is taken from the depth along the view
        // direction.
        const float distance = Vec3_Length(&towards), along = Vec3_Dot(&towards, &forward);
        const bool hidden = !GEO_Frustum_TestSphere(&at, kPortalRadius);
        if (!found) {
            *t = along - portals->af_Offsets[i];
        } else if (distance >= best || (bestHidden && !hidden && best >= kPortalCloseEnough)) {
            continue;
        } else {
            *t = along;
        }
        found = true;
        best = distance;
        bestHidden = hidden;
    }
    return found;
}

// The other zones grow away from the camera and take on the active zone's
// colour and density as the camera nears their boundary.
void BlendZones(const DisplayCamera *camera) {
    const GFX_tdst_Fog *active = gi_Active >= 0 ? &gast_Records[gi_Active] : nullptr;
    for (int i = 0; i < gi_Count; ++i) {
        GFX_tdst_Fog &zone = gast_Records[i];
        if (i == gi_Active || (zone.ul_Flags & 0xFF) == kKind5) continue;
        OBJ_tdst_GameObject *object = gast_Zones[i].pst_Object;
        // With no active zone there is nothing to blend with, so the range is only shifted by the
        // camera's distance.
        if (!active) {
            const float t = FogZone_CameraDistance(camera, object);
            zone.f_Start += t;
            zone.f_End += t;
            continue;
        }
        const float na = active->f_Start, fa = active->f_End, da = active->f_Density;
        float t = 0.0f;
        if (!PortalDistance(gast_Zones[i].pst_Light, gast_Zones[gi_Active].pst_Object, camera, &t))
            t = gast_Zones[i].pst_Light->uc_FogFlags & LIGHT_C_Fog_CameraInside
                    ? FogZone_CameraRayDistance(camera, gast_Zones[gi_Active].pst_Object)
                    : FogZone_CameraDistance(camera, object);
        // The blend divides by the densities and by the active zone's depth.
        if (t <= na || da == 0.0f || fa == na) continue;
        zone.f_Start += t;
        zone.f_End += t;
        // With active near 10, far 110, density 0.5 and t 30, s is 20 / (100 / 0.5) = 0.1, and w
        // is 0.3. The cap at the active density bounds s; w reaches 1 once s is a third.
        const float s = Math_FMin((t - na) / ((fa - na) / da), da);
        const float w = Math_FMin(3.0f * s, 1.0f);
        zone.ul_Color = Color_Lerp(zone.ul_Color, active->ul_Color, w);
        // Continuing with a zone density of 1, it becomes 1 + (0.5 - 1) * 0.3 = 0.85.
        zone.f_Density += (da - zone.f_Density) * w;
        if (zone.f_Density == 0.0f) continue;
        // A range of 0 to 85, shifted by 30 to 30 and 115, gives back = 0.1 * 85 / 0.85 + 10 = 20
        // and ends as 10 to 95.
        const float back = s * (zone.f_End - zone.f_Start) / zone.f_Density + na;
        zone.f_Start -= back;
        zone.f_End -= back;
    }
}

} // namespace

void WOR_GatherLightsAndZones(WOR_tdst_World *world, DisplayData *display) {
    const MATH_tdst_Vector *eye = &display->st_Camera.st_Matrix.T;
    gi_Count = 0;
    gi_Active = -1;
    WOR_ForEachListed(&world->st_LightTable, [&](OBJ_tdst_GameObject *object) {
        if (!(object->ul_ControlFlags & OBJ_C_ControlFlag_ActiveThisFrame)) return;
        Light *light = Light_OfObject(object);
        if (!light) return;
        const uint32_t kind = light->ul_Flags & LIGHT_C_KindMask;
        if (!(light->ul_Flags & LIGHT_C_Used)) {
            // An unused zone gets no record this view, so its index from an earlier view must not
            // remain.
            if (kind == LIGHT_C_Kind_FogZone) light->uc_FogIndex = 0;
            return;
        }
        if (kind == LIGHT_C_Kind_FogZone) EnterZone(object, light, eye);
        else if ((light->ul_Flags & LIGHT_C_ListedForDisplay) && kind != kKind5 && !(object->ul_ControlFlags & kNotDisplayed))
            LightList_Add(&display->st_Lights, object);
    });
    // A camera in no zone keeps the previous active zone if it is still in this view's table. The
    // old pointer is only compared, not followed.
    if (gi_Active < 0)
        for (int i = 0; i < gi_Count; ++i)
            if (gast_Zones[i].pst_Object == gpst_PreviousActive) gi_Active = i;
    gpst_PreviousActive = gi_Active >= 0 ? gast_Zones[gi_Active].pst_Object : nullptr;
    BlendZones(&display->st_Camera);
}

// The pointer leads into the shared table, so its contents hold until the next gathering; the
// range check keeps out records left from earlier views.
const GFX_tdst_Fog *WOR_GetFogRecord(int zone) { return zone >= 0 && zone < gi_Count ? &gast_Records[zone] : nullptr; }

int WOR_GetCurrentFogZone() { return gi_Active; }

int WOR_GetFogZoneCount() { return gi_Count; }

void WOR_ResetFogZones() {
    gi_Count = 0;
    gi_Active = -1;
    // Otherwise a new object at the same address could be mistaken for the previous active zone.
    gpst_PreviousActive = nullptr;
}
