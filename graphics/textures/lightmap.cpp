#include "graphics/textures/lightmap.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "graphics/display.h"
#include "engine/WORld/WORlights.h"
#include "graphics/geometry.h"
#include "graphics/light.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/textures/keyed_block.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

LIGHT_tdst_Page *LIGHT_gpst_Pages = nullptr;
LIGHT_tdst_DrawQueue LIGHT_gst_DrawQueue;

namespace {

constexpr uint32_t kDrawFlag_LightPass = 0x2000;
constexpr uint32_t kLightPassColour = 0xFF808080u;
// Filtered, blend mode 7 with its factors swapped, no depth write, colour argument 2.
constexpr uint32_t kLightPassLayerFlags = 0x74284;

bool g_queueFullLogged = false;

// The light pass's fog: the object's own zone without its colour, else the
// active zone's record unchanged, else none.
void SendFog(DisplayData *display, const OBJ_tdst_Visual *visual) {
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

void Refused(uint32_t key, const char *why) { LOG_Printf("lightmap stream %08X refused: %s\n", key, why); }

} // namespace

const GFX_tdst_Fog *LIGHT_FogRecordOf(const OBJ_tdst_GameObject *fogLight) {
    const Light *light = fogLight ? Light_OfObject(fogLight) : nullptr;
    return light ? WOR_GetFogRecord(light->uc_FogIndex) : nullptr;
}

LIGHT_tdst_Page *LIGHT_GetPage(uint32_t key, int create, int addUse) {
    LIGHT_tdst_Page **link = &LIGHT_gpst_Pages;
    for (; *link; link = &(*link)->pst_Next) {
        if ((*link)->ul_Key != key) continue;
        if (addUse) {
            ++(*link)->w_Use;
            TEX_List_IncRef((*link)->w_Texture);
        }
        return *link;
    }
    if (!create) return nullptr;
    auto *page = static_cast<LIGHT_tdst_Page *>(Mem_AllocZeroed(sizeof(LIGHT_tdst_Page)));
    page->ul_Key = key;
    page->w_Use = 1;
    page->w_Texture = TEX_List_AddTexture(key, false);
    TEX_List_IncRef(page->w_Texture);
    *link = page;
    return page;
}

void LIGHT_ReleasePage(void *node) {
    auto *page = static_cast<LIGHT_tdst_Page *>(node);
    if (!page) return;
    TEX_List_Release(page->w_Texture);
    if (--page->w_Use > 0) return;
    for (LIGHT_tdst_Page **link = &LIGHT_gpst_Pages; *link; link = &(*link)->pst_Next) {
        if (*link != page) continue;
        *link = page->pst_Next;
        break;
    }
    Mem_Free(page);
}

void LIGHT_MarkPageTextures(uint8_t *used) {
    for (const LIGHT_tdst_Page *page = LIGHT_gpst_Pages; page; page = page->pst_Next)
        if (page->w_Texture >= 0) used[page->w_Texture] = 1;
}

void LIGHT_QueueDraw(OBJ_tdst_GameObject *object) {
    LIGHT_tdst_DrawQueue &queue = LIGHT_gst_DrawQueue;
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (queue.l_Count >= LIGHT_C_QueueCapacity) {
        if (!g_queueFullLogged)
            LOG_Printf("lightmap pass: more than %d objects in a frame, the others are drawn without lightmap\n",
                       LIGHT_C_QueueCapacity);
        g_queueFullLogged = true;
        return;
    }
    LIGHT_tdst_QueueEntry &entry = queue.ast_Entries[queue.l_Count++];
    entry.pst_Object = object;
    entry.st_Matrix = *display->st_MatrixStack.pst_Top;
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
        SendFog(display, visual);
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

void GEO_VertexDataAddRef(void *vertexData) {
    if (vertexData) static_cast<PCVertexBuffer *>(vertexData)->AddRef();
}

void GEO_VertexDataRelease(void *vertexData) {
    if (vertexData) static_cast<PCVertexBuffer *>(vertexData)->Release();
}

void VIS_ReadLightStream(OBJ_tdst_Visual *visual, LOA_tdst_Cursor *cursor, uint32_t key) {
    GEO_tdst_BlockSource source;
    GEO_OpenBlock(&source, cursor, key);
    LOA_tdst_Cursor *c = source.pst_Cursor;
    if (!c) return;
    const uint32_t present = LOA_ReadULong(c, 0);
    if (present && !c->b_Failed) {
        const uint32_t size = LOA_ReadULong(c, 0);
        GEO_VertexDataRelease(visual->pst_VertexData);
        visual->pst_VertexData = nullptr;
        if (c->b_Failed || !GEO_Fits(c, 1, size)) {
            Refused(key, "block larger than its file");
        } else if (size >= 8) {
            LOA_tdst_Cursor block = LOA_Cursor(c->pc_Pos, size);
            const uint32_t count = GEO_ReadRawWord(&block), stride = GEO_ReadRawWord(&block);
            if (!GEO_Fits(&block, count, stride)) {
                Refused(key, "vertex data larger than its block");
            } else if (count > 0 && stride > 0) {
                PCVertexBuffer *buffer = g_BufferMgr.CreateVertexBuffer(count, stride, 0);
                std::memcpy(buffer->Data(), block.pc_Pos, size_t(count) * stride);
                buffer->MarkDirty();
                visual->pst_VertexData = buffer;
            }
            c->pc_Pos += size;
        } else if (size > 0) {
            Refused(key, "block too small for its counts");
            c->pc_Pos += size;
        }
    }
    GEO_CloseBlock(&source);
}
