// The engine's side of the renderer's engine links (graphics/engine_links.h),
// filled with the program's statics. Every program that links the engine
// brings this file in (engine/CMakeLists.txt asks the linker for
// ENG_gb_RenderLinked), so the renderer below draws game objects without
// naming them.
#include "engine/OBJects/OBJstruct.h"
#include "engine/animation/ANIbones.h"
#include "engine/frame_time.h"
#include "engine/recorder_playback.h"
#include "engine/render/object_draw.h"
#include "graphics/engine_links.h"

namespace {

const MATH_tdst_Matrix *ObjectMatrix(OBJ_tdst_GameObject *object, int bone) {
    if (bone >= 0 && (object->ul_IdentityFlags & OBJ_C_IdentityFlag_AdditionalMatrix))
        if (OBJ_tdst_GameObject *entry = ANI_FindSkeletonEntry(object, uint8_t(bone))) object = entry;
    return object->pst_Matrices;
}

// Played back, the frames run backwards.
float UVTimeStep() { return REC_IsPlayingBack() ? -TIM_gf_FrameDelta : TIM_gf_FrameDelta; }

} // namespace

extern const bool ENG_gb_RenderLinked = [] {
    GFX_gst_EngineLinks = {
        .pfnv_RenderGeometry = Geometry_Render,
        .pfnv_DrawQueuedObject = DepthList_DrawObjectEntry,
        .pfnpuc_CollectWorldTextures = Display_CollectWorldTextures,
        .pfnpst_ObjectMatrix = ObjectMatrix,
        .pfnf_UVTimeStep = UVTimeStep,
    };
    return true;
}();
