// The renderer's engine links with their neutral answers; see engine_links.h.
#include "graphics/engine_links.h"

#include "base/memory/allocator.h"

GFX_tdst_EngineLinks GFX_gst_EngineLinks = {
    .pfnv_RenderGeometry = nullptr,
    .pfnv_DrawQueuedObject = [](DisplayData *, DL_tdst_ObjectEntry *, uint32_t) {},
    .pfnpuc_CollectWorldTextures = [](DisplayData *, int count,
                                      WOR_tdst_World *) { return static_cast<uint8_t *>(Mem_AllocZeroed(uint32_t(count))); },
    .pfnpst_ObjectMatrix = [](OBJ_tdst_GameObject *, int) -> const MATH_tdst_Matrix * { return nullptr; },
    .pfnf_UVTimeStep = [] { return 0.0f; },
};
