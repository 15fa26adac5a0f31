// Vertex lighting on the processor: when the renderer does not light in its
// vertex shader, each chosen light adds its contribution to (or, when
// subtractive, removes it from) the work buffer's colour array, with
// directional, omni and spot falloffs computed in the object's own space.
// After lighting, Geometry_FinishColors adds the object light colour and
// multiplies the geometry's colours in. The engine's object drawing lights an
// object's vertices with these (Light_LightVertices,
// engine/render/object_lights.h). Main thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct Light;

// Light::ul_Flags bits the lighting reads.
constexpr uint32_t LIGHT_C_IgnoreNormals = 0x10;
constexpr uint32_t LIGHT_C_Subtractive = 0x80;
constexpr uint32_t LIGHT_C_WholeObject = 0x2000;
constexpr uint32_t LIGHT_C_LightsShadow = 0x8000;
constexpr uint32_t LIGHT_C_Distant = 0x100000;
constexpr uint32_t LIGHT_C_Kind_Unlit = 4;

// The kit-wide lighting state: the light being applied, in the object's
// space, and the object's vertices. The shadow and blending words are set by
// the object light colour of the light selection.
struct LightingState {
    const Light *pst_Light;
    uint32_t ul_Color;          // the light's colour as applied
    MATH_tdst_Vector st_Position; // light position in object space
    MATH_tdst_Vector st_Axis;     // light's second axis in object space
    MATH_tdst_Matrix st_InverseObject;
    const MATH_tdst_Vector *pst_Positions;
    int32_t l_VertexCount;
    bool b_InShadow;      // the object is in shadow
    bool b_WasInShadow;   // ... before its light colour began to blend
    bool b_Blending;      // its light colour is blending
    float f_BlendFactor;  // 0..1 along the blend
};
extern LightingState Light_gst_Lighting;

// Kinds of PCGraphics_AddLight.
constexpr uint32_t LIGHT_C_Shader_Directional = 1;
constexpr uint32_t LIGHT_C_Shader_WholeObjectOmni = 2;
constexpr uint32_t LIGHT_C_Shader_Omni = 3;
constexpr uint32_t LIGHT_C_Shader_Spot = 4;
// The renderer's vertex shader takes the current light of Light_gst_Lighting.
void PCGraphics_AddLight(uint32_t type);

// The finish of the work colours before the layers draw: pul_DrawColors
// takes the lit colours, the object light colour is added (render flag 0x100
// without 0x40) and the geometry colours multiplied in (mask without 0x40).
void Geometry_FinishColors(int32_t vertexCount);
// The current light on every vertex of the state; colours[i] takes vertex i.
void Light_Directional(uint32_t *colours, const MATH_tdst_Vector *normals);
void Light_Omni(uint32_t *colours, const MATH_tdst_Vector *normals);
void Light_Spot(uint32_t *colours, const MATH_tdst_Vector *normals);
// The sky light's direction for a view direction, and its colour.
void Light_SkyDirection(const void *ignored, const MATH_tdst_Vector *view, MATH_tdst_Vector *out, uint32_t *colour);
