// The lightmap pass of the objects queued this frame and the fog record of a
// fog light; see object_draw.h. The pages, streams and the queue itself are
// the renderer's (graphics/textures/lightmap.h).
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORlights.h"
#include "engine/render/object_draw.h"
#include "engine/render/object_lights.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/textures/lightmap.h"

namespace {

constexpr uint32_t kDrawFlag_LightPass = 0x2000;
constexpr uint32_t kLightPassColour = 0xFF808080u;
// Filtered, blend mode 7 with its factors swapped, no depth write, colour argument 2.
constexpr uint32_t kLightPassLayerFlags = 0x74284;

// The light pass's fog: the object's own zone without its colour, else the
// active zone's record unchanged, else none.
void SendVisualFog(DisplayData *display, const OBJ_tdst_Visual *visual) {
    if (!display->st_Driver.Request) return;
    if (const GFX_tdst_Fog *record = LIGHT_FogRecordOf(visual->pst_RefObject2)) {
        GFX_tdst_Fog copy = *record;
        copy.ul_Color = 0;
        display->st_Driver.Request(DRV_C_Request_Fog, reinterpret_cast<intptr_t>(&copy));
        return;
    }
    const int active = WOR_GetCurrentFogZone();
    if (const GFX_tdst_Fog *record = active != -1 ? WOR_GetFogRecord(active) : nullptr)
        display->st_Driver.Request(DRV_C_Request_Fog, reinterpret_cast<intptr_t>(record));
}

} // namespace

const GFX_tdst_Fog *LIGHT_FogRecordOf(const OBJ_tdst_GameObject *fogLight) {
    const Light *light = fogLight ? Light_OfObject(fogLight) : nullptr;
    return light ? WOR_GetFogRecord(light->uc_FogIndex) : nullptr;
}

void LIGHT_DrawQueued() {
    DisplayData *display = GFX_gpst_CurrentDisplay;
    LIGHT_tdst_DrawQueue &queue = LIGHT_gst_DrawQueue;
    if (!display) {
        queue.l_Count = 0;
        return;
    }
    display->ul_DrawFlags |= kDrawFlag_LightPass;
    PCShaderState_ResetKey();
    DisplayWorkBuffer *work = display->pst_WorkBuffer;
    for (int32_t i = 0; i < queue.l_Count; ++i) {
        LIGHT_tdst_QueueEntry &entry = queue.ast_Entries[i];
        OBJ_tdst_GameObject *object = entry.pst_Object;
        const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(object);
        if (!visual) continue;
        display->pst_CurrentMatrix = &entry.st_Matrix;
        if (display->st_Driver.SetMatrix) display->st_Driver.SetMatrix(&entry.st_Matrix);
        auto *geometry = GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject));
        display->pst_Geometry = geometry;
        display->pst_Object = object;
        SendVisualFog(display, visual);
        work->ul_Color = kLightPassColour;
        work->pul_DrawColors = nullptr;
        work->pst_DrawUV = nullptr;
        work->ul_ColorXor = 0;
        const auto *page = static_cast<const LIGHT_tdst_Page *>(visual->pst_ColourBlock);
        if (display->st_Driver.SetRenderFlags)
            display->st_Driver.SetRenderFlags(page ? page->w_Texture : -1, kLightPassLayerFlags, 0);
        if (geometry)
            PCGraphics_DrawLightData(static_cast<PCVertexBufferBase *>(visual->pst_VertexData),
                                     reinterpret_cast<PCVertexBufferBase *>(geometry->p_DeviceBuffers),
                                     geometry->dst_Element, geometry->l_NbElements);
    }
    queue.l_Count = 0;
    display->ul_DrawFlags &= ~kDrawFlag_LightPass;
}
