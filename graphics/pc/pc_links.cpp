/*
 * Holds the function table through which the renderer reaches the application. Its first entries
 * are plain defaults that remember just the capability word, so a word written through the table
 * returns with the next settings read.
 */
#include "graphics/pc/pc_links.h"

namespace {
uint32_t g_defaultCaps = 0;
void DefaultSettings(PCRenderSettings &out) {
    out = PCRenderSettings{};
    out.caps = g_defaultCaps;
}
void DefaultWriteCaps(uint32_t caps) { g_defaultCaps = caps; }
void NoErrorCode(int32_t) {}
const char *WorkingFolder() { return "."; }
void NoScreenSize(uint32_t, uint32_t) {}
void NoVideoQuad() {}
} // namespace

PCRenderLinks PCRender_gst_Links = {DefaultSettings, DefaultWriteCaps, NoErrorCode, WorkingFolder, NoScreenSize, NoVideoQuad};

PCRenderSettings PCRender_ReadSettings() {
    PCRenderSettings settings;
    PCRender_gst_Links.ReadSettings(settings);
    return settings;
}
