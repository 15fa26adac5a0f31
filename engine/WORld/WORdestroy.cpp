// Deferred destruction of visuals; see WORdestroy.h.
#include "engine/WORld/WORdestroy.h"

#include "engine/OBJects/OBJcreate.h"
#include "graphics/display.h"

namespace {

// Holds visuals taken from their objects in a ring until enough display frames have passed, then
// destroys them oldest first. Deferring writes at g_head and flushing reads from g_tail; equal
// indices mean empty, so one slot stays unused.
constexpr uint32_t kRing = 512;
// Display frames a deferred visual outlives its object.
constexpr uint32_t kFramesKept = 4;

struct Entry {
    OBJ_tdst_Visual *visual;
    uint32_t frame; // the display frame from which it may be destroyed
};

Entry g_ring[kRing];
uint32_t g_head = 0, g_tail = 0;

uint32_t DisplayFrame() { return GFX_gpst_CurrentDisplay ? GFX_gpst_CurrentDisplay->ul_FrameCounter : 0; }

} // namespace

uint8_t WOR_gb_DeferredDestroy = 1;

void WOR_DeferVisualDestroy(OBJ_tdst_GameObject *object) {
    if (!(object->ul_IdentityFlags & OBJ_C_IdentityFlag_Visu) || !object->pst_Base || !object->pst_Base->pst_Visual)
        return;
    // Returning before the object is touched leaves the visual with its caller.
    if ((g_head + 1) % kRing == g_tail) return;
    g_ring[g_head] = {static_cast<OBJ_tdst_Visual *>(object->pst_Base->pst_Visual), DisplayFrame() + kFramesKept};
    object->ul_IdentityFlags &= ~OBJ_C_IdentityFlag_Visu;
    object->pst_Base->pst_Visual = nullptr;
    g_head = (g_head + 1) % kRing;
}

void WOR_FlushDeferredDestroys(int force) {
    uint32_t count = WOR_DeferredDestroyCount();
    uint32_t now = DisplayFrame();
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t at = (g_tail + i) % kRing;
        // Entries are queued in frame order, so those after a too young one can wait as well.
        if (!force && g_ring[at].frame > now) {
            g_tail = at;
            return;
        }
        OBJ_VisualDestroy(g_ring[at].visual);
    }
    g_head = g_tail = 0;
}

void WOR_SetDeferredDestroy(int enable) { WOR_gb_DeferredDestroy = uint8_t(enable); }

// Adding kRing handles a wrapped head: head 3 and tail 510 give 5.
uint32_t WOR_DeferredDestroyCount() { return (g_head + kRing - g_tail) % kRing; }
