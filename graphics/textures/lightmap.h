// Lightmap pages and streams, and the light-draw queue.
//
// A page is a lightmap texture shared by the visuals that use it: one node per
// archive key in the kit-wide list LIGHT_gpst_Pages (appended at the tail),
// counting its visuals and holding one texture use per visual. A visual's
// lightmap stream is a vertex buffer of per-vertex lightmap coordinates
// (PCVertexBuffer, counted by its references: a copied visual takes one more).
// The geometry draw queues every visible object whose visual has a page; after
// the view's opaque objects the engine's LIGHT_DrawQueued
// (engine/render/object_draw.h) draws each queued object a second time from
// its device buffer and its stream, blended with its page. Buffers
// made while loading keep their data and are uploaded at their first draw, on
// the render thread. Main thread, or the world loader while it holds control.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHmatrix.h"

struct LOA_tdst_Cursor;
struct OBJ_tdst_GameObject;
struct OBJ_tdst_Visual;

struct LIGHT_tdst_Page {
    uint32_t ul_Key;
    int16_t w_Texture; // index in the global texture list
    int16_t w_Use;     // visuals using the page
    LIGHT_tdst_Page *pst_Next;
};

extern LIGHT_tdst_Page *LIGHT_gpst_Pages;

constexpr int LIGHT_C_QueueCapacity = 512;

struct LIGHT_tdst_QueueEntry {
    OBJ_tdst_GameObject *pst_Object;
    MATH_tdst_Matrix st_Matrix;
};

struct LIGHT_tdst_DrawQueue {
    LIGHT_tdst_QueueEntry ast_Entries[LIGHT_C_QueueCapacity];
    int32_t l_Count;
};

extern LIGHT_tdst_DrawQueue LIGHT_gst_DrawQueue;

// Name map: Visual_FindColourBlock = LIGHT_GetPage.
// The page of the key; created (use 1) when missing and asked to; with
// addUse an existing page gains a use and a texture use. Null when missing
// and not created.
LIGHT_tdst_Page *LIGHT_GetPage(uint32_t key, int create, int addUse);
// One use less (and one texture use); the last unlinks and frees the page.
// Accepts null.
void LIGHT_ReleasePage(void *page);
// used[texture] = 1 for every page's texture.
void LIGHT_MarkPageTextures(uint8_t *used);
// Appends the object and the display's current matrix; a full queue refuses
// (one logged line a run) and the object gets no lightmap pass.
void LIGHT_QueueDraw(OBJ_tdst_GameObject *object);

// Name map: Visual_ReadVertexData = VIS_ReadLightStream.
// The visual's lightmap stream: inline at the cursor in compact streamed
// mode, else from the archive file of the key. A block that does not hold
// together is refused with a logged line naming the key; the visual then has
// no stream.
void VIS_ReadLightStream(OBJ_tdst_Visual *visual, LOA_tdst_Cursor *cursor, uint32_t key);
