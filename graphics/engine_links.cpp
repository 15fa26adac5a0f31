// The renderer's engine links with their neutral answers; see engine_links.h.
#include "graphics/engine_links.h"

#include "base/memory/allocator.h"

// Gives the renderer an answer for its callbacks before the engine installs its own, so a call
// through a filled entry needs no test, while an entry left null must be tested first. The texture
// collector returns a real zeroed buffer instead of null, because its caller reads and frees it; a
// zero byte means the texture is unused. Lambdas without captures convert to plain function
// pointers. Those returning nullptr or a bare 0 spell out their return type, as the deduced one
// would not match the pointer's. Designated initialisers must follow the order of the members in
// the struct.
GFX_tdst_EngineLinks GFX_gst_EngineLinks = {
    .pfnv_RenderGeometry = nullptr,
    .pfnv_RenderSharedGeometry = nullptr,
    .pfnv_DrawQueuedObject = [](DisplayData *, DL_tdst_ObjectEntry *, uint32_t) {},
    .pfnpuc_CollectWorldTextures = [](DisplayData *, int count,
                                      WOR_tdst_World *) { return static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(count))); },
    .pfnpst_ObjectMatrix = [](OBJ_tdst_GameObject *, int) -> const MATH_tdst_Matrix * { return nullptr; },
    .pfnf_UVTimeStep = [] { return 0.0f; },
    .pfnppst_WorldEffects = [](WOR_tdst_World *, int) -> SpecialEffect ** { return nullptr; },
    .pfnpst_CreateDrawObject = [](GraphicObject *) -> OBJ_tdst_GameObject * { return nullptr; },
    .pfnv_RemoveObject = [](OBJ_tdst_GameObject *) {},
    .pfnpst_ObjectVisual = [](OBJ_tdst_GameObject *) -> OBJ_tdst_Visual * { return nullptr; },
    .pfnuc_ObjectVisibility = [](OBJ_tdst_GameObject *) -> uint8_t { return 0; },
    .pfnb_ObjectInWorldLists = [](OBJ_tdst_GameObject *) { return false; },
    .pfnul_ControlFlags = [](OBJ_tdst_GameObject *) -> uint32_t { return 0; },
    .pfnf_BoundingRadius = [](OBJ_tdst_GameObject *) { return 0.0f; },
    .pfnb_ShadowVolumesMeet = [](OBJ_tdst_GameObject *, OBJ_tdst_GameObject *) { return false; },
    .pfnv_RedrawObjectAt = [](OBJ_tdst_GameObject *, const MATH_tdst_Vector *, bool) {},
    .pfnv_DrawObjectWithMatrix = [](OBJ_tdst_GameObject *, const MATH_tdst_Matrix *) {},
    .pfnf_FrameDelta = [] { return 0.0f; },
    .pfnp_LoadGameObject = nullptr,
    .pfnv_SetNothingToDraw = [](OBJ_tdst_GameObject *, bool) {},
    .pfnul_IdentityFlags = [](OBJ_tdst_GameObject *) -> uint32_t { return 0; },
    .pfnb_SoundAvailable = [] { return false; },
    .pfnv_PlaySoundAt = [](OBJ_tdst_GameObject *, int32_t, const MATH_tdst_Vector *) {},
    .pfnv_ApplyModifiers = [](OBJ_tdst_GameObject *) {},
    .pfnpst_WaterTexGenFrame = [](OBJ_tdst_GameObject *) -> const MATH_tdst_Matrix * { return nullptr; },
    .pfnv_WaterDraw = [](OBJ_tdst_GameObject *) {},
    .pfnv_WaterClearDrawn = [](OBJ_tdst_GameObject *) {},
    .pfnf_OccludedBeginQuery = [](void *) { return 0.0f; },
    .pfnv_OccludedEndQuery = [](void *) {},
    .pfnv_OccludedDraw = [](void *, float) {},
    .pfnb_FirstViewHeading = [](float *, float *) { return false; },
};
