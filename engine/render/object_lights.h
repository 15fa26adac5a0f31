// The lights of game objects: which light objects light an object being drawn
// (the three strongest of the display's light list, or its fading record's),
// the object's light colour from its reference light and its per-frame light
// data, fog-zone distances from the camera, and the lighting of its vertices.
// They read the game objects and their animation records, so they are the
// engine's; the records they fill (Light, LightList, ObjectLights,
// LIGHT_tdst_Fading, the lighting state) are the renderer's
// (graphics/light.h, graphics/vertex_lighting.h), which lights the vertices
// with what they chose. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/light.h"

struct DisplayCamera;
struct OBJ_tdst_RefBlock;

// The light record of a light object (identity 0x10), or null.
Light *Light_OfObject(const OBJ_tdst_GameObject *object);
OBJ_tdst_GameObject *Light_ObjectOfKind(const void *ignored, OBJ_tdst_GameObject *object, uint32_t kind);

// Distances from the display camera to a fog zone's box (the light object's
// box around its position), along the camera's forward axis and from 1000
// units ahead back towards the camera.
float FogZone_CameraDistance(const DisplayCamera *camera, OBJ_tdst_GameObject *zone);
float FogZone_CameraRayDistance(const DisplayCamera *camera, OBJ_tdst_GameObject *zone);

// Selection.
bool Light_Affects(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject *lightObject, const Light *light, uint8_t mask);
void Light_CollectForObject(const LightList *list, OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **lights,
                            float *weights, int *count, uint8_t mask, const MATH_tdst_Vector *point,
                            float radiusOffset);
void Light_SelectStrongest(OBJ_tdst_GameObject **lights, float *weights, int count, OBJ_tdst_GameObject **outLights,
                           float *outWeights, int *outCount);
void Light_SelectForObject(const LightList *list, OBJ_tdst_GameObject *object, ObjectLights *out,
                           const MATH_tdst_Vector *point);

// Fading.
void Light_UpdateFading(const LightList *list, OBJ_tdst_GameObject *object, LIGHT_tdst_Fading *fading, uint8_t mask,
                        const MATH_tdst_Vector *point, float radiusOffset);
void Light_StepFades(LIGHT_tdst_Fading *fading, const float *weights);
void Light_FreeFading(LIGHT_tdst_Fading *fading);
LIGHT_tdst_Snapshot *Light_Snapshot(OBJ_tdst_GameObject *object);

// The object light colour (its shadow and blending results go to the vertex
// lighting's Light_gst_Lighting) and the per-frame light data.
// Name map: Light_GetGroundColour = Light_ObjectColor (linked: the ground object).
uint32_t Light_ObjectColor(OBJ_tdst_GameObject *object, OBJ_tdst_RefBlock *block, OBJ_tdst_GameObject *reference,
                           uint32_t visualFlags, OBJ_tdst_GameObject **used, OBJ_tdst_GameObject **linked);
void Light_UpdateObjectData(OBJ_tdst_GameObject *object, OBJ_tdst_GameObject **fogLight);
// Name map: Light_ComputeAtPoint = Light_ColorAt.
// The start colour plus every light of the display list at the point.
uint32_t Light_ColorAt(const MATH_tdst_Vector *point, const void *ignored, uint32_t colour, int inShadow,
                       uint8_t mask);


// Lights the work buffer's colours of the object's geometry with the chosen lights.
void Light_LightVertices(const ObjectLights *lights, OBJ_tdst_GameObject *object);
