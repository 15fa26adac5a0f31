// What the kit asks of the application shell, filled by the shell before it
// makes the display (the kit sits below the application).
#pragma once

#include <cstdint>

struct GFX_tdst_AppLinks {
    // The game settings' resolution, read when a window is attached.
    void (*pfnv_GetResolution)(int32_t *width, int32_t *height);
    // Pages the menu system has open: text objects are not drawn while above 0.
    uint32_t (*pfnul_MenuPageCount)();
    // A full-screen movie plays: text objects are not drawn.
    bool (*pfnb_MoviePlaying)();
    // The long key name(s) of the action a prompt letter names ('M': the four
    // movement keys), for the text markup: the input module's
    // INP_GetActionKeyName, which the shell answers with KEY_GetPromptText.
    const char *(*pfnpsz_KeyPromptText)(char letter);
    // 1 while the main loop turns (null: not turning); particle and bolt
    // simulations hold still while it is clear.
    int32_t *pi_LoopRunning;
};
extern GFX_tdst_AppLinks GFX_gst_AppLinks;
