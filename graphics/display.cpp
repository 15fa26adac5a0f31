// Kit start and close, the display's life and its frame; see display.h.
#include "graphics/display.h"

#include "base/memory/allocator.h"
#include "graphics/depth_list.h"
#include "graphics/display_links.h"
#include "graphics/effects.h"
#include "graphics/effects/particle_generator.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/minor_objects.h"
#include "graphics/text/text_object.h"
#include "graphics/textures.h"

// Carries a display from creation through its window, world and frames. Display_Create builds the
// record without touching a device, and the driver table must be filled before a window is
// attached, because attaching calls through it. Attaching a window sizes the viewport and starts
// the device; attaching a world loads its textures and drops the world before it. Display_Reset
// reuses the window path with g_resetting set, so that this step leaves a running device and its
// world alone. Frame work goes between Display_BeginFrame and Display_EndFrame.
DisplayData *GFX_gpst_CurrentDisplay = nullptr;
DisplayData *GFX_gpst_WorldDisplay = nullptr;
GFX_tdst_AppLinks GFX_gst_AppLinks = {};

namespace {

constexpr int kLightCapacity = 100;
constexpr int kReservedTextures = 500;
constexpr int kReservedPalettes = 150;

// Set while Display_Reset re-attaches the window: the device is kept.
bool g_resetting = false;

DisplayData *MakeCurrent(DisplayData *display) { return GFX_gpst_CurrentDisplay = display; }

// The display becomes current before the textures are freed, because kit operations act on the
// current display. The world itself is not freed, only unlinked.
void DropWorld(DisplayData *display) {
    if (!display->pst_World) return;
    MakeCurrent(display);
    TEX_Proc_FreeAll();
    display->pst_World = nullptr;
}

} // namespace

void GFX_Init() {
    // The type table comes first, since the registrations after it overwrite rows of that table.
    GFX_InitTypeTable();
    MAT_Register();
    GEO_Register();
    Light_Register();
    Lod_Register();
    ValueObject_Register();
    TEX_List_Init();
    TextObj_InitModule();
    ParticleGen_Register();
    GFX_RegisterType7();
    DepthList_Init();
    FaceSet_Register();
    SurfaceParams_Register();
}

void GFX_Close() {
    TextObj_CloseModule();
    Effect_FreeScratchGeometry();
    TEX_List_Close();
}

// The zeroed record leaves the driver table, window and world null, so only fields with another
// starting value are set. The new display is not made current here.
DisplayData *Display_Create() {
    auto *display = static_cast<DisplayData *>(Mem_AllocZeroed(sizeof(DisplayData)));
    display->ul_RenderFlags = display->ul_RenderMask = GFX_C_RenderMaskDefault;
    display->st_Viewport = {.ul_Flags = 0, .f_Zoom = 1.0f, .f_AspectRatio = 1.0f, .l_AspectMode = 2};
    Camera_Init(&display->st_Camera);
    TextureOptions_Init(display->st_TextureOptions);
    MatrixStack_Init(&display->st_MatrixStack);
    LightList_Init(&display->st_Lights, kLightCapacity);
    display->pst_WorkBuffer = static_cast<DisplayWorkBuffer *>(Mem_AllocZeroed(sizeof(DisplayWorkBuffer)));
    // The lighting colours start out in the work buffer's own array, which spares readers a null
    // pointer.
    display->pst_WorkBuffer->pul_ColorSource = display->pst_WorkBuffer->aul_Colors;
    return display;
}

void Display_Destroy(DisplayData *display) {
    if (!display) return;
    MakeCurrent(display);
    MatrixStack_Free(&display->st_MatrixStack);
    LightList_Free(&display->st_Lights);
    Mem_Free(display->pst_WorkBuffer);
    Mem_Free(display);
    GFX_gpst_CurrentDisplay = nullptr;
    // The world display may be this same record, and would otherwise point at freed memory.
    if (GFX_gpst_WorldDisplay == display) GFX_gpst_WorldDisplay = nullptr;
}

int Display_AttachWindow(DisplayData *display, void *window) {
    // Read before the detach below clears h_Window; the test for a kept device depends on the
    // earlier state.
    const bool hadWindow = display->h_Window != nullptr;
    if (hadWindow) Display_DetachWindow(display);
    display->h_Window = window;
    if (GFX_gst_AppLinks.pfnv_GetResolution)
        GFX_gst_AppLinks.pfnv_GetResolution(&display->l_Width, &display->l_Height);
    // The longer side maps to 255: at 1920 by 1080 the scale is 255 / 1920, about 0.133. Without a
    // size it is 0, which avoids a division by zero.
    const int32_t largest = display->l_Width > display->l_Height ? display->l_Width : display->l_Height;
    display->f_PixelScale = largest > 0 ? 255.0f / float(largest) : 0.0f;
    Camera_ComputeViewport(&display->st_Viewport, &display->st_Camera, display->l_Width, display->l_Height);
    // A reset keeps the device only if there was a window before; a first window still goes on to
    // Init.
    if (g_resetting && hadWindow) return 1;
    const int result = display->st_Driver.Init(window, display);
    display->st_Driver.ReserveTextures(display, kReservedTextures, kReservedPalettes);
    return result;
}

int Display_DetachWindow(DisplayData *display) {
    display->h_Window = nullptr;
    if (g_resetting) return 1;
    DropWorld(display);
    return display->st_Driver.Close(display);
}

int Display_AttachWorld(DisplayData *display, WOR_tdst_World *world) {
    if (!display) return 0;
    DropWorld(display);
    // Repeated here because DropWorld changes nothing, not even the current display, when no world
    // is attached. A null world leaves the display without one.
    MakeCurrent(display)->pst_World = world;
    if (world) {
        Display_LoadWorldTextures(display, world);
        WOR_ResetEffectRoomMasks(world);
    }
    return 1;
}

int Display_DetachWorld(DisplayData *display) {
    DropWorld(display);
    return 1;
}

int Display_Reset(DisplayData *display, void *window) {
    g_resetting = true;
    Display_AttachWindow(display, window);
    g_resetting = false;
    // Remembered before DropWorld clears the field. If the driver does not reopen, the world stays
    // detached and the caller gets 0.
    WOR_tdst_World *world = display->pst_World;
    DropWorld(display);
    if (!display->st_Driver.Reopen(window, display)) return 0;
    Display_AttachWorld(display, world);
    return 1;
}

void Display_BeginFrame(DisplayData *display) {
    MakeCurrent(display);
    // The world record keeps no background colour: frames clear to black.
    const uint32_t colour = 0;
    if (display->ul_State & GFX_C_State_ClearDepthOnly) {
        display->st_Driver.Clear(DRV_C_Clear_DepthAndStencil, colour);
        // The request holds for one frame; the next clears colour again unless the bit is set
        // anew.
        display->ul_State &= ~GFX_C_State_ClearDepthOnly;
    } else {
        display->st_Driver.Clear(DRV_C_Clear_ColourAndDepth, colour);
    }
    display->st_Driver.Request(DRV_C_Request_Fog, reinterpret_cast<intptr_t>(&display->st_Fog));
    ++display->ul_FrameCounter;
    display->uc_ObjectPassStarted = 0;
    Camera_ComputeViewport(&display->st_Viewport, &display->st_Camera, display->l_Width, display->l_Height);
    display->st_Driver.SetCamera(&display->st_Camera);
    Camera_Update(&display->st_Camera);
    // The camera's inverse matrix becomes the base of the stack, read after Camera_Update has run.
    MatrixStack_Reset(&display->st_MatrixStack, &display->st_Camera.st_InverseMatrix);
    LightList_Clear(&display->st_Lights);
}

void Display_EndFrame(DisplayData *display) {
    // Flip takes no display argument, so the right one must be current first.
    MakeCurrent(display);
    display->st_Driver.Flip();
}
