// The graphics kit's display record and the display calls the application
// shell makes. The kit itself is not built yet: every call here is a seam
// whose body does nothing (Display_Create answers that no display exists).
#pragma once

#include <cstdint>

struct WOR_tdst_World;
struct DisplayData;

using Display_DeviceOpen = void *(*)(DisplayData *display);
using Display_DeviceClose = void (*)(void *device);

// Option bit: every frame advances game time by a fixed 1 ms step.
constexpr uint32_t DISPLAY_OPTION_FIXED_STEP = 0x800000;

struct DisplayData {
    Display_DeviceOpen pfn_DeviceOpen;
    Display_DeviceClose pfn_DeviceClose;
    void *p_Device;
    WOR_tdst_World *pst_World;
    uint32_t ul_Options;
    uint32_t ul_FrameCounter; // display frames ended so far
};

// The display the kit draws on, null while none exists.
extern DisplayData *GFX_gpst_CurrentDisplay;

DisplayData *Display_Create();
void Display_Destroy(DisplayData *display);
void Display_SetDefaultCallbacks(DisplayData *display, int mode);
void Display_Reset(DisplayData *display, void *window);
void Display_DetachWindow(DisplayData *display);
void Display_AttachWorld(DisplayData *display, WOR_tdst_World *world);
void Display_BeginFrame(DisplayData *display);
void Display_EndFrame(DisplayData *display);

void GFX_Init();
void GFX_Close();
void GFX_UpdateDynamicTextures(DisplayData *display);
void GFX_AnimateTextures(DisplayData *display);
// The kit's text slot N (eight slots of 32 characters), null for N of 8 or more.
char *GFX_GetTextSlot(uint32_t n);
