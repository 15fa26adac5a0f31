// The engine's drawing of game objects through the renderer.
//
// The renderer (graphics/) keeps the drawable records (graphic objects,
// geometry, materials, lights, textures, the depth list and light-map queue)
// and never reads a game object; what reads game objects, their animation,
// world and modifier records to draw them lives here: an object's draw
// through its graphic object's row, the geometry row's render (at once or
// queued, with its modifiers, skin, lights and fog), skinning, the light-map
// pass, the textures a world's objects use, and the lights of objects
// (object_lights.h). The renderer calls back into it only through
// GFX_gst_EngineLinks (graphics/engine_links.h), which render_links.cpp fills
// with the program's statics; the linker is asked for that file's symbol
// (engine/CMakeLists.txt), so every program linking the engine has the links
// filled. bench_skin runs Geometry_Deform beside a plain blend loop. Main
// thread only.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct DisplayData;
struct DL_tdst_ObjectEntry;
struct Geometry;
struct GFX_tdst_Fog;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;
struct WOR_tdst_World;

// Name map: Visual_Submit = GFX_DrawObject.
// Draws one game object's visual through its graphic object's row.
void GFX_DrawObject(OBJ_tdst_GameObject *object);
void GFX_DrawObjectWrapper(OBJ_tdst_GameObject *object);
// The depth list's draw of one object entry, with the render flags it was
// queued with: its display callback first (which may forget the entry).
void DepthList_DrawObjectEntry(DisplayData *display, DL_tdst_ObjectEntry *entry, uint32_t renderFlags);

// Row 1 render: draws the object's geometry at once or queues it (depth list,
// water pass), with its modifiers, colours, lights, fog and skin.
void Geometry_Render(OBJ_tdst_GameObject *object);
// The same without recomputing the geometry's normals, for a face set drawn
// over a geometry it shares with other objects.
void Geometry_RenderShared(OBJ_tdst_GameObject *object);
// Chooses the colour arrays the lighting starts from (object or geometry colours).
void Geometry_PrepareColors(DisplayData *display, Geometry *geometry, OBJ_tdst_Visual *visual);
// Sends the fog record of the object's fog light (the visual's second
// reference object), else of the active zone; nothing when there is none.
void Geometry_SendFog(DisplayData *display, const OBJ_tdst_GameObject *fogLight);
// Skinning on the processor (or the bone constants with vertex format 3).
void Geometry_Deform(OBJ_tdst_GameObject *object, Geometry *geometry);
// out[skeleton number] = bind matrix x skeleton bone matrix for each bone with
// weights; out holds `capacity` matrices and bones beyond it are skipped.
void Skin_ComputeBoneMatrices(OBJ_tdst_GameObject *object, Geometry *geometry, MATH_tdst_Matrix *out,
                              int32_t capacity);

// Draws the light-map queue on the current display and empties it.
void LIGHT_DrawQueued();
// The fog record of the zone whose light the object holds; null for null, an
// object that holds no light, or a zone not in this view's table.
const GFX_tdst_Fog *LIGHT_FogRecordOf(const OBJ_tdst_GameObject *fogLight);

// The used-texture bytes (count, 1 = used) of the world's visuals, bones,
// modifiers, shadows and light-map pages; freed by the caller.
uint8_t *Display_CollectWorldTextures(DisplayData *display, int count, WOR_tdst_World *world);
// The used-texture array under the name the modifier passes know it by.
inline constexpr auto &TEX_BuildUsedArray = Display_CollectWorldTextures;
