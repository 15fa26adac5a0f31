#include "graphics/display.h"

DisplayData *GFX_gpst_CurrentDisplay = nullptr;

DisplayData *Display_Create() { return nullptr; }
void Display_Destroy(DisplayData *) { GFX_gpst_CurrentDisplay = nullptr; }
void Display_SetDefaultCallbacks(DisplayData *, int) {}
void Display_Reset(DisplayData *, void *) {}
void Display_DetachWindow(DisplayData *) {}
void Display_AttachWorld(DisplayData *, WOR_tdst_World *) {}
void Display_BeginFrame(DisplayData *) {}
void Display_EndFrame(DisplayData *) {}

void GFX_Init() {}
void GFX_Close() {}
void GFX_UpdateDynamicTextures(DisplayData *) {}
void GFX_AnimateTextures(DisplayData *) {}
char *GFX_GetTextSlot(uint32_t) { return nullptr; }
