// The graphics kit's display: the record every drawing call works on, the
// driver table at its head, its per-vertex work buffer, and the calls that
// start and close the kit and open, attach and frame a display.
//
// There is one display in the game. The application shell makes it when the
// main window opens (Display_Create, Display_SetDefaultCallbacks, driver slot
// 0, Display_Reset) and frees it when the window goes; every frame its render
// callback brackets the world render with Display_BeginFrame and
// Display_EndFrame. Kit operations act on GFX_gpst_CurrentDisplay, which each
// display call below sets first. The record and its work buffer come from the
// default allocator, zeroed. Main thread only.
//
// The display is headed by the 24 driver slots; Display_SetDefaultCallbacks
// stores the PC entry points and the shared no-op bodies (Stub_As,
// sdk/stubs.h) in the slots the PC leaves empty. The kit reads the game
// settings' resolution through GFX_gst_AppLinks (display_links.h), filled by
// the application before it makes the display. Graphic objects are shared
// through the 14-row type table (graphic_object.h): kinds register by
// overwriting their row's slots, ids of 14 and more load on row 0, and the
// last release frees. Frames clear to black (worlds keep no background colour)
// and clear uc_ObjectPassStarted at begin. A push on a full matrix stack is
// refused and its matching drop leaves the stack alone, so parents keep their
// matrices; sort layers below -4 use bucket 0. The world render's detail byte
// uses the camera's f_ProjX as focal factor and a detail scale of 1; an
// object's display distance (f_DisplayDistance of the extended record) is -1,
// no limit, until scripts set it. Tests of the kit draw through the recording
// driver of tests/support/recording_driver.h; tools/datakit's
// graphic_object_writer writes the header every graphic-object file starts
// with.
#pragma once

#include <cstdint>

#include "graphics/camera.h"
#include "graphics/light.h"
#include "sdk/MATHs/MATHmatrix.h"

struct WOR_tdst_World;
struct DisplayData;
struct OBJ_tdst_GameObject;

// The 24 device callbacks. The kit reads only the results of CreateContext,
// Init, Close, Reopen, Request and LoadSecondaryTexture.
struct DisplayDriver {
    intptr_t (*CreateContext)(DisplayData *display);
    void (*DestroyContext)(intptr_t driverData);
    int (*Init)(void *window, DisplayData *display); // 0 or a negative failure code
    int (*Close)(DisplayData *display);
    int (*Reopen)(void *window, DisplayData *display); // 0: the device did not come back
    void (*Clear)(uint32_t flags, uint32_t colour);     // flags 3: colour and depth; 2: depth and stencil
    void (*DrawRect)(float x, float y, float width, float height, uint32_t colour, uint32_t blendMode);
    void (*Flip)();
    void (*SetMatrix)(const MATH_tdst_Matrix *matrix);
    void (*SetCamera)(const DisplayCamera *camera);
    void (*DrawElement)(void *element, const MATH_tdst_Vector *positions, const void *uv, int vertexCount);
    intptr_t (*Request)(uint32_t id, intptr_t argument);
    void (*SetRenderFlags)(int32_t texture, uint32_t layerFlags, uint32_t alphaWord);
    void (*DrawSprites)(void *sprites, const MATH_tdst_Vector *positions, int vertexCount);
    int (*ReserveTextures)(DisplayData *display, int textures, int palettes);
    int (*LoadTexture)(DisplayData *display, void *texture, void *fileInfo, int number);
    int (*LoadSecondaryTexture)(DisplayData *display, void *texture, void *fileInfo, int number);
    int (*LoadPalette)(DisplayData *display, void *palette, int number);
    void (*SetTexturePalette)(DisplayData *display, int texture, int pixelTexture, int palette, int sharedTexture);
    void (*Reserved)();
    void (*UnloadTexture)(DisplayData *display, int number);
    void (*UnloadPalette)(DisplayData *display, int number);
    void (*SetRenderTarget)(int target, int clear);
    void (*SetMatrixAlt)(const MATH_tdst_Matrix *matrix);
};

// Driver request ids the kit and the world render send.
constexpr uint32_t DRV_C_Request_Fog = 1;
constexpr uint32_t DRV_C_Request_MiddleEffectsBegin = 31;
constexpr uint32_t DRV_C_Request_MiddleEffectsPrepare = 6;
constexpr uint32_t DRV_C_Request_MiddleEffectsEnd = 32;
// The scene's camera-space depth at a screen point (the argument: the
// address of a CAM_tdst_ScreenPoint) into Effect_gf_DepthReference.
constexpr uint32_t DRV_C_Request_DepthAt = 27;
constexpr uint32_t DRV_C_Request_ScreenFill = 23;
// A ripple surface's new picture (the argument: the address of a
// DRV_tdst_RipplePicture) for its texture's device copy.
constexpr uint32_t DRV_C_Request_RipplePicture = 37;
struct DRV_tdst_RipplePicture {
    uint32_t *pul_Pixels; // the field's size, device-order colour words
    int16_t w_Texture;    // the paletted target, else the working texture
};

// The argument of the screen-fill request: a quad over the whole screen
// (corners at x, y = -1 and +1; z the coordinate of the fill), every vertex
// of one colour.
struct DRV_tdst_ScreenFill {
    MATH_tdst_Vector ast_Corners[4];
    uint32_t aul_Colors[4];
};

// Clear flags of driver slot 5.
constexpr uint32_t DRV_C_Clear_ColourAndDepth = 3;
constexpr uint32_t DRV_C_Clear_DepthAndStencil = 2;

// A fog record as request 1 carries it; only the driver reads its fields.
struct GFX_tdst_Fog {
    uint32_t ul_Flags; // bit 0 of the second byte: fog on
    float f_Start;
    float f_End;
    uint32_t ul_Color; // ABGR
    float f_Density;
};
static_assert(sizeof(GFX_tdst_Fog) == 20);

constexpr int GFX_C_WorkVertices = 15000;

struct DisplayWorkBuffer {
    uint32_t ul_Color; // constant colour when no colour array is given
    uint32_t aul_Colors[GFX_C_WorkVertices];
    uint32_t *pul_ColorSource; // written by the lighting, read by the layers
    uint32_t *pul_DrawColors;  // for the next draw, or null (ul_Color)
    MATH_tdst_Vector ast_Positions[GFX_C_WorkVertices];
    MATH_tdst_Vector ast_Positions2[GFX_C_WorkVertices];
    MATH_tdst_Vector ast_Vectors[GFX_C_WorkVertices];
    float ast_UV[GFX_C_WorkVertices][2];
    const void *pst_DrawUV;
    uint32_t ul_ColorXor;
};

// ul_DrawFlags.
constexpr uint32_t GFX_C_DrawFlag_UVPerVertex = 0x2;
constexpr uint32_t GFX_C_DrawFlag_Transparent = 0x4;
constexpr uint32_t GFX_C_DrawFlag_DrawAtOnce = 0x8;
constexpr uint32_t GFX_C_DrawFlag_FixedCornerUV = 0x10;
constexpr uint32_t GFX_C_DrawFlag_VerticesMoved = 0x400;
constexpr uint32_t GFX_C_DrawFlag_OverlayPass = 0x800;
constexpr uint32_t GFX_C_DrawFlag_Queued = 0x1000;
constexpr uint32_t GFX_C_DrawFlag_UVPerTriangle = 0x2000;
constexpr uint32_t GFX_C_DrawFlag_DepthList = 0x10000;

// ul_State.
constexpr uint32_t GFX_C_State_ClearDepthOnly = 0x400000;
constexpr uint32_t GFX_C_State_NoMiddleEffects = 0x4000000;
constexpr uint32_t GFX_C_State_NoMiddleEffectsPrepare = 0x20000000;

constexpr uint32_t GFX_C_RenderMaskDefault = 0x0D22557F;

// Option bit: every frame advances game time by a fixed 1 ms step.
constexpr uint32_t DISPLAY_OPTION_FIXED_STEP = 0x800000;

struct DisplayData {
    DisplayDriver st_Driver;
    void *h_Window;
    uint32_t ul_RenderMask;
    uint32_t ul_DrawFlags;
    MATH_tdst_Vector *pst_Vertices;
    uint32_t ul_RenderFlags;
    uint32_t ul_DebugColor;
    float f_PixelScale;
    uint32_t *pul_GeometryColors;
    uint32_t *pul_ObjectColors;
    void *pst_Material;
    OBJ_tdst_GameObject *pst_Object;
    OBJ_tdst_GameObject *pst_LightingObject;
    // While a skeleton with a shadow caster draws its bones: the skeleton,
    // into whose shadow the bones draw (each bone becomes pst_Object).
    OBJ_tdst_GameObject *pst_ShadowOwner;
    void *pst_Geometry;
    void *pst_OverlayMaterial;
    int32_t l_Width, l_Height;
    DisplayViewport st_Viewport;
    DisplayCamera st_Camera;
    MATH_tdst_Matrix *pst_CurrentMatrix;
    struct {
        DisplayCamera st_Camera;
        MATH_tdst_Matrix *pst_CurrentMatrix;
    } st_SavedCamera;
    LightList st_Lights;
    ObjectLights st_ObjectLights;
    MatrixStack st_MatrixStack;
    DisplayWorkBuffer *pst_WorkBuffer;
    GFX_tdst_Fog st_Fog;
    uint32_t st_TextureOptions[8];
    int32_t l_TexturesLoaded, l_SpecialTexturesLoaded;
    uint32_t ul_LightColor;
    uint32_t ul_State;
    intptr_t p_DriverData;
    WOR_tdst_World *pst_World;
    float f_LetterboxHeight;
    // Strength of the full-screen effect scripts set (0 when made); read by the
    // renderer's effect while above 0.
    float f_EffectStrength;
    // Set by the world render before a view's display list; cleared at every
    // frame begin so the first objects of a frame see the pass as not started.
    uint8_t uc_ObjectPassStarted;
    uint32_t ul_FrameCounter;
    uint32_t ul_Options; // DISPLAY_OPTION_ bits
};

// The display kit operations act on; null while none exists.
extern DisplayData *GFX_gpst_CurrentDisplay;
// The display a world was last rendered on (the world render sets it); null
// before the first world render and once that display is destroyed.
extern DisplayData *GFX_gpst_WorldDisplay;

DisplayData *Display_Create();
// Fills the driver table with the PC entry points; returns 1.
int Display_SetDefaultCallbacks(DisplayData *display);
// Nothing for null.
void Display_Destroy(DisplayData *display);
// The driver's Init result (0 or a negative code), or 1 when a reset keeps the device.
int Display_AttachWindow(DisplayData *display, void *window);
int Display_DetachWindow(DisplayData *display);
// 0 for a null display, else 1; the attached world is detached first.
int Display_AttachWorld(DisplayData *display, WOR_tdst_World *world);
int Display_DetachWorld(DisplayData *display);
// 1 when the driver re-opened (the world is attached again), else 0.
int Display_Reset(DisplayData *display, void *window);
void Display_BeginFrame(DisplayData *display);
void Display_EndFrame(DisplayData *display);

void GFX_Init();
void GFX_Close();
// Once a frame: every procedural and video texture computes its pixels, and
// those that changed go to the device (TEX_Proc_UpdateAll).
void GFX_UpdateDynamicTextures(DisplayData *display);
// The kit's text slot N (eight slots of 32 characters), null for N of 8 or more.
char *GFX_GetTextSlot(uint32_t n);
