// Loader checkpoints; see loader.h.
#include "engine/loader.h"

#include "sdk/BIGfiles/BIGio.h"

void ENG_LoaderCheckpoint(const char *label, uint32_t step) {
    // Both the loader and the hook must exist, otherwise the call does nothing.
    if (g_pLoader && BIG_gst_Links.pfnv_CheckTimeSlice) BIG_gst_Links.pfnv_CheckTimeSlice(label, step);
}
