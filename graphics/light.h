// Lights as the display and the world render hold them: the light record
// (graphic-object type 2) with the defaults of a new light, the display's
// list of the lights gathered for a frame, and the lights chosen for the
// object being drawn. The light list holds light game objects, not their
// records; it is emptied at every frame begin and refilled by the world
// render. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

struct OBJ_tdst_GameObject;

// Light::ul_Flags.
constexpr uint32_t LIGHT_C_KindMask = 0xF;
constexpr uint32_t LIGHT_C_Kind_Omni = 0;
constexpr uint32_t LIGHT_C_Kind_Directional = 1;
constexpr uint32_t LIGHT_C_Kind_Spot = 2;
constexpr uint32_t LIGHT_C_Kind_FogZone = 3;
constexpr uint32_t LIGHT_C_FlagsDefault = 0x200100;

struct Light {
    GraphicObject st_Header;
    uint32_t ul_Flags;
    uint32_t ul_Color; // ABGR
    float f_Near;      // full intensity up to here
    float f_Far;       // no light beyond
    float f_Inner;     // spot cone angles (radians)
    float f_Outer;
    float f_Extra;
    uint8_t uc_FogIndex; // fog zones: index of the zone's fog record this frame
    uint8_t uc_FogFlags; // fog zones: bit 0 while the camera is inside
};

struct LightList {
    int32_t l_Capacity;
    int32_t l_Count;
    OBJ_tdst_GameObject **dpst_Lights;
};

// The lights chosen for the object being drawn.
struct ObjectLights {
    int32_t l_Count;
    int32_t l_Count2;
    OBJ_tdst_GameObject **dpst_Lights;
};

// A light with the defaults: omni, white, near 2, far 5.
Light *Light_Create();

void LightList_Init(LightList *list, int capacity);
void LightList_Clear(LightList *list);
// Appends when the list is not full; a full list drops the light.
void LightList_Add(LightList *list, OBJ_tdst_GameObject *light);
void LightList_Free(LightList *list);

// Draws the geometry queued for the lightmap pass this frame.
void LIGHT_DrawQueued();
