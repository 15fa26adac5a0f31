// The renderer's script links with their neutral answers; see script_links.h.
#include "graphics/script_links.h"

namespace {

OBJ_tdst_GameObject *g_noMainActors[2] = {nullptr, nullptr};

} // namespace

GFX_tdst_ScriptLinks GFX_gst_ScriptLinks = {
    .pfni_RunCallback = [](OBJ_tdst_GameObject *, int) { return 0; },
    .ppst_MainActors = g_noMainActors,
};
