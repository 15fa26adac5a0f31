/*
 * Keeps the shared lightmap pages, queues objects for the lightmap pass and reads a visual's
 * lightmap coordinates into a vertex buffer. Pages live in one linked list, and each use of a page
 * goes with one reference on its texture, so LIGHT_GetPage with a use added and LIGHT_ReleasePage
 * have to be paired. The vertex buffer is counted separately through GEO_VertexDataAddRef and
 * GEO_VertexDataRelease; VIS_ReadLightStream drops the visual's old reference before it stores a
 * new buffer.
 */
#include "graphics/textures/lightmap.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/pc/buffers.h"
#include "graphics/textures/keyed_block.h"
#include "graphics/textures/texture_list.h"
#include "graphics/visual.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"

LIGHT_tdst_Page *LIGHT_gpst_Pages = nullptr;
LIGHT_tdst_DrawQueue LIGHT_gst_DrawQueue;

namespace {

bool g_queueFullLogged = false;

void LogRefusedStream(uint32_t key, const char *why) { LOG_Printf("lightmap stream %08X refused: %s\n", key, why); }

} // namespace

LIGHT_tdst_Page *LIGHT_GetPage(uint32_t key, int create, int addUse) {
    LIGHT_tdst_Page **link = &LIGHT_gpst_Pages;
    // Walks the links rather than the nodes, so after a miss link is the tail's null pointer and
    // the new page is appended there.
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
    // A new page starts with one use whatever addUse says, and the matching texture reference
    // follows below.
    page->w_Use = 1;
    page->w_Texture = TEX_List_AddTexture(key, false);
    TEX_List_IncRef(page->w_Texture);
    *link = page;
    return page;
}

void LIGHT_ReleasePage(void *node) {
    auto *page = static_cast<LIGHT_tdst_Page *>(node);
    if (!page) return;
    // Dropped at each release, not just the last, because every use took a reference of its own.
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
    // Copied by value, since the top of the matrix stack may change before the queue is drawn.
    entry.st_Matrix = *display->st_MatrixStack.pst_Top;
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
        // The old stream goes before the new block is checked, so a refused block leaves none; a
        // block marked as not present leaves the old one alone.
        GEO_VertexDataRelease(visual->pst_VertexData);
        visual->pst_VertexData = nullptr;
        if (c->b_Failed || !GEO_Fits(c, 1, size)) {
            LogRefusedStream(key, "block larger than its file");
        } else if (size >= 8) {
            LOA_tdst_Cursor block = LOA_Cursor(c->pc_Pos, size);
            const uint32_t count = GEO_ReadRawWord(&block), stride = GEO_ReadRawWord(&block);
            if (!GEO_Fits(&block, count, stride)) {
                LogRefusedStream(key, "vertex data larger than its block");
            } else if (count > 0 && stride > 0) {
                PCVertexBuffer *buffer = g_BufferMgr.CreateVertexBuffer(count, stride, 0);
                std::memcpy(buffer->Data(), block.pc_Pos, size_t(count) * stride);
                buffer->MarkDirty();
                visual->pst_VertexData = buffer;
            }
            // Steps over the whole block even when its vertices were refused, so an inline owner's
            // cursor stays in step.
            c->pc_Pos += size;
        } else if (size > 0) {
            LogRefusedStream(key, "block too small for its counts");
            c->pc_Pos += size;
        }
    }
    GEO_CloseBlock(&source);
}
