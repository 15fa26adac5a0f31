/*
 * Answers whether an object's modifier chain carries a flag, and starts a view's modifier work:
 * portal culling goes first and needs a current display, while the shadow, ripple and water steps
 * run without one.
 */
#include "engine/modifiers/MDFrender.h"

#include "engine/modifiers/MDFripple.h"
#include "engine/modifiers/MDFportal.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFwater.h"
#include "graphics/display.h"

bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *object, uint32_t flag) {
    for (const MDF_tdst_Modifier *m = MDF_GetChain(object); m; m = m->pst_Next)
        if (m->ul_Flags & flag) return true;
    return false;
}

void MDF_PrepareViewFrame(WOR_tdst_World *world) {
    if (const DisplayData *display = GFX_gpst_CurrentDisplay) PortalMgr_Cull(&display->st_Camera, world);
    MDF_Shadow_StepAll();
    MDF_RippleTexture_StepAll();
    MDF_Water_BeginFrame();
}
