// What the renderer asks of the engine above it. The engine draws the game
// objects (engine/render/): it calls the renderer's graphic objects, depth
// list, layers and light maps with plain data, and fills GFX_gst_EngineLinks
// at start-up (engine/render/render_links.cpp) with what the renderer calls
// back while it walks its own records: the geometry row's render, an object
// entry of the depth list, the textures a world's objects use, an object's
// (or its skeleton bone's) world matrix and the frame's time step. Until then
// the answers are neutral: geometry is never drawn, queued objects are
// skipped, no texture is used, objects have no matrix and nothing moves.
// Main thread.
#pragma once

#include <cstdint>

struct DisplayData;
struct DL_tdst_ObjectEntry;
struct MATH_tdst_Matrix;
struct OBJ_tdst_GameObject;
struct WOR_tdst_World;

struct GFX_tdst_EngineLinks {
    // Row 1's render (read when the row is registered; null: never drawn).
    void (*pfnv_RenderGeometry)(OBJ_tdst_GameObject *object);
    // Draws one object entry of the depth list with the render flags it was
    // queued with; the entry's object is not null.
    void (*pfnv_DrawQueuedObject)(DisplayData *display, DL_tdst_ObjectEntry *entry, uint32_t renderFlags);
    // `count` bytes from the allocator, 1 for every texture the world's
    // objects use; the caller frees them.
    uint8_t *(*pfnpuc_CollectWorldTextures)(DisplayData *display, int count, WOR_tdst_World *world);
    // The object's world matrix or, for bone >= 0, that of its skeleton's
    // bone (the object's own beyond its skeleton); null without one.
    const MATH_tdst_Matrix *(*pfnpst_ObjectMatrix)(OBJ_tdst_GameObject *object, int bone);
    // The time step that moves animated texture coordinates this frame.
    float (*pfnf_UVTimeStep)();
};
extern GFX_tdst_EngineLinks GFX_gst_EngineLinks;
