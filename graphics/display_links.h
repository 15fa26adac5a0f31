// What the kit asks of the application shell, filled by the shell before it
// makes the display (the kit sits below the application).
#pragma once

#include <cstdint>

struct GFX_tdst_AppLinks {
    // The game settings' resolution, read when a window is attached.
    void (*pfnv_GetResolution)(int32_t *width, int32_t *height);
};
extern GFX_tdst_AppLinks GFX_gst_AppLinks;
