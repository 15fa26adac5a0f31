// What the renderer asks of the engine above it. The engine draws the game
// objects (engine/render/): it calls the renderer's graphic objects, depth
// list, layers and light maps with plain data, and fills GFX_gst_EngineLinks
// at start-up (engine/render/render_links.cpp) with what the renderer calls
// back while it walks its own records: the geometry row's render, an object
// entry of the depth list, the textures a world's objects use, an object's
// (or its skeleton bone's) world matrix and the frame's time step; for the
// special effects, a world's three effect list heads, the scratch object the
// effects draw through, an object's visual record, visibility byte and
// membership of the world lists, a redraw of an object elsewhere or with
// another matrix and the frame delta; for the shadows, an object's control
// flags, its bounding radius and whether a caster's volume meets a
// receiver's; for the particle generators, game-object keys, the
// nothing-to-draw bit, identity flags and impact sounds; for the water pass,
// an object's modifiers applied and its water surface's texture-generation
// frame, draw and drawn mark; for the occlusion queries, a measured
// modifier's sizes and faded draw; for the minimap, the first view's
// heading. Until then the answers are neutral:
// geometry is never drawn, queued objects are skipped, no texture is used,
// objects have no matrix, visual, visibility, volume or water surface, worlds
// have no effect lists or views, nothing moves and nothing is measured.
// Main thread.
#pragma once

#include <cstdint>

struct DisplayData;
struct DL_tdst_ObjectEntry;
struct MATH_tdst_Matrix;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;
struct GraphicObject;
struct SpecialEffect;
struct WOR_tdst_World;
struct MATH_tdst_Vector;

struct GFX_tdst_EngineLinks {
    // Row 1's render (read when the row is registered; null: never drawn).
    void (*pfnv_RenderGeometry)(OBJ_tdst_GameObject *object);
    // The same render keeping the geometry's normals: a face set lends its
    // elements to a geometry that other objects share (null: never drawn).
    void (*pfnv_RenderSharedGeometry)(OBJ_tdst_GameObject *object);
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
    // The world's effect list head: 0 auto, 1 keyed, 2 high.
    SpecialEffect **(*pfnppst_WorldEffects)(WOR_tdst_World *world, int list);
    // A new game object of identity 0x5000 whose visual holds the graphic
    // object (one use taken) and whose volume is computed from it, and the
    // removal that frees it with that use.
    OBJ_tdst_GameObject *(*pfnpst_CreateDrawObject)(GraphicObject *object);
    void (*pfnv_RemoveObject)(OBJ_tdst_GameObject *object);
    // The object's visual record (identity 0x4000 with a base record), or null.
    OBJ_tdst_Visual *(*pfnpst_ObjectVisual)(OBJ_tdst_GameObject *object);
    // The object's visibility byte (its display size, 0 when not drawn this frame).
    uint8_t (*pfnuc_ObjectVisibility)(OBJ_tdst_GameObject *object);
    // The object is in the world lists (control flags without 0x4000000).
    bool (*pfnb_ObjectInWorldLists)(OBJ_tdst_GameObject *object);
    // The object's control flags.
    uint32_t (*pfnul_ControlFlags)(OBJ_tdst_GameObject *object);
    // The radius of the object's bounding volume taken as a sphere (the volume
    // is given back unchanged); 0 without a volume.
    float (*pfnf_BoundingRadius)(OBJ_tdst_GameObject *object);
    // Whether the caster's volume, taken as a sphere, meets the receiver's.
    bool (*pfnb_ShadowVolumesMeet)(OBJ_tdst_GameObject *caster, OBJ_tdst_GameObject *receiver);
    // The object has a base record whose first word (its visual, or its
    // animation record for an animated object) is set.
    bool (*pfnb_HasBaseVisual)(OBJ_tdst_GameObject *object);
    // Draws the object once more with its translation moved to `at` (plus its
    // own translation with `relative`), forced visible and flagged as redrawn
    // (control bit 0x2); the object's translation, visibility byte and control
    // flags are as they were afterwards.
    void (*pfnv_RedrawObjectAt)(OBJ_tdst_GameObject *object, const MATH_tdst_Vector *at, bool relative);
    // Draws the object with its world matrix replaced by `matrix`, flagged as
    // redrawn (control bit 0x2); its matrix and control flags are as they were
    // afterwards. Nothing for an object without a matrix.
    void (*pfnv_DrawObjectWithMatrix)(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix);
    // The frame delta in seconds.
    float (*pfnf_FrameDelta)();
    // For the particle generators: the key loader's callback for game-object
    // keys (null: keys stay unresolved); sets or clears the object's
    // nothing-to-draw bit (0x08 of its script flags byte); its identity flags;
    // whether sound is on and not disabled; a sound editor id played at a
    // point through the object's sound slots.
    void *(*pfnp_LoadGameObject)(uint32_t position);
    void (*pfnv_SetNothingToDraw)(OBJ_tdst_GameObject *object, bool nothing);
    uint32_t (*pfnul_IdentityFlags)(OBJ_tdst_GameObject *object);
    bool (*pfnb_SoundAvailable)();
    void (*pfnv_PlaySoundAt)(OBJ_tdst_GameObject *object, int32_t editorId, const MATH_tdst_Vector *at);
    // The object's display modifiers applied (MDF_ApplyAll): a water surface steps.
    void (*pfnv_ApplyModifiers)(OBJ_tdst_GameObject *object);
    // The texture-generation frame of the object's water surface; null without one.
    const MATH_tdst_Matrix *(*pfnpst_WaterTexGenFrame)(OBJ_tdst_GameObject *object);
    // Draws the object's water surface once a pass (MDF_Water_Draw).
    void (*pfnv_WaterDraw)(OBJ_tdst_GameObject *object);
    // Clears the drawn mark of the object's water surface, so that it draws again.
    void (*pfnv_WaterClearDrawn)(OBJ_tdst_GameObject *object);
    // A modifier measured by the occlusion queries (the key): its current size
    // becomes half its query size, and the answer is its depth-push distance;
    // then half its display size again; and its draw faded by the visible ratio.
    float (*pfnf_OccludedBeginQuery)(void *key);
    void (*pfnv_OccludedEndQuery)(void *key);
    void (*pfnv_OccludedDraw)(void *key, float ratio);
    // For the minimap: the x and y of the negated second row of the current
    // world's first view's matrix; false without a current world or views.
    bool (*pfnb_FirstViewHeading)(float *x, float *y);
};
extern GFX_tdst_EngineLinks GFX_gst_EngineLinks;
