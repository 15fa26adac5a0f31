// The PC display driver's entry points that start and close the renderer,
// frame it, set transforms, lights, render flags, textures, palettes and fog,
// and answer the kit's requests and capability queries. The draws are in
// pc_graphics_draw.cpp. Main thread only: every entry point runs inside the
// kit's frame on the thread that created the device.
#include "graphics/pc/pc_entry_points.h"

#include "base/log.h"
#include "graphics/display.h"
#include "graphics/light.h"
#include "graphics/vertex_lighting.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/glow_mask_recorder.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "graphics/pc/occlusion_queries.h"
#include "graphics/pc/water_pass.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_procedural.h"
#include "platform/d3d/device.h"
#include "platform/window.h"

#include <cmath>

namespace {

constexpr uint32_t kRequestFog = 1, kRequestPaletteRefresh = 22;

// A texture of the kit's list takes a new picture of its size; a paletted
// entry's size is that of the pixel texture it links to.
void RefreshListTexture(int16_t index, const uint32_t *pixels) {
    const TEX_tdst_Texture *entry = TEX_List_GetTexture(index);
    // In a paletted entry, w_Param2 is the list index of the linked pixel texture and not a
    // dimension, so the size has to come from the linked entry.
    const TEX_tdst_Texture *sized =
        entry && (entry->uw_Flags & TEX_C_Paletted) ? TEX_List_GetTexture(entry->w_Param2) : entry;
    // A missing entry, a missing linked texture and a size of zero or less all end here. The sign
    // is tested before the casts below, where -1 would become 4294967295.
    if (!sized || sized->w_Param1 <= 0 || sized->w_Param2 <= 0) {
        LOG_Printf("PCGraphics_Request(): texture %d to refresh is not in the texture list\n", int(index));
        return;
    }
    g_PCTextureMgr.RefreshTexture(index, pixels, uint32_t(sized->w_Param1), uint32_t(sized->w_Param2));
}

} // namespace

// A negative result from Create() is returned before any manager gets the device, but the current
// display has been set by then.
int PCGraphics_Init(void *window, DisplayData *display) {
    GFX_gpst_CurrentDisplay = display;
    int32_t result = g_PCRender.Create(plat::SdlWindowOf(static_cast<plat::Window *>(window)), display);
    if (result < 0) return result;
    d3d::Device *device = g_PCRender.Device();
    g_PCStream.Init(device);
    g_PostFXMgr.Init(device, display);
    g_PCRenderState.SetDevice(device);
    g_PCRenderState.Invalidate();
    g_VertexShaderMgr.Init(device);
    g_PCTextureMgr.Init(device, PCTextureMgr::kTextures, PCTextureMgr::kPalettes);
    g_PixelShaders.Init(device);
    g_PCShaderState.SetDevice(device);
    g_BufferMgr.Init(device);
    PCWaterPass::SetDevice(device);
    PCOcclusionQueries::SetDevice(device);
    g_PCGlowMaskRecorder.Init(device);
    g_ShadowMgr.Init(device);
    // Making the shadow targets left the last one bound.
    g_PCRender.RestoreRenderTarget();
    g_PCRender.SetViewport(nullptr, false);
    return 0;
}

// Device objects go first, then the state caches drop their device pointer, and then g_PCRender
// releases the device. g_BufferMgr is closed in two steps: its device objects while the device is
// still held, the manager itself last.
int PCGraphics_Close(DisplayData *) {
    g_PostFXMgr.Destroy();
    PCGraphics_ReleaseDrawBuffers();
    g_PCStream.Release();
    g_BufferMgr.ReleaseDeviceObjects();
    g_PCTextureMgr.Clear();
    // The named textures are gone: the cache must not bind the last one at the next open.
    g_PCRenderState.SetTextureObject(nullptr);
    g_PixelShaders.ReleaseAll();
    g_VertexShaderMgr.Release();
    g_PCRender.ReleaseWaterTarget();
    PCOcclusionQueries::ReleaseDeviceObjects();
    g_PCRenderState.SetDevice(nullptr);
    g_PCShaderState.SetDevice(nullptr);
    g_PCRender.Release();
    g_BufferMgr.Destroy();
    return 0;
}

void PCGraphics_Clear(uint32_t flags, uint32_t colour) {
    d3d::Device *device = g_PCRender.Device();
    if (!g_PCRender.HasDevice()) return;
    uint32_t clear = 0;
    if (flags & 0x1) clear |= d3d::CLEAR_TARGET;
    if (flags & 0x2) clear |= d3d::CLEAR_ZBUFFER | d3d::CLEAR_STENCIL;
    if (clear) device->Clear(0, nullptr, clear, PC_ABGRToARGB(colour), 1.0f, 0);
}

void PCGraphics_Flip() {
    d3d::Device *device = g_PCRender.Device();
    g_PCRenderState.Invalidate();
    if (device) {
        // Direct3D wants Present() outside a scene, so the open scene is ended first and the next
        // one begun at once. Draws between two flips need no BeginScene() of their own.
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        device->BeginScene();
    }
    g_PCRender.TestCooperativeLevel();
    g_BufferMgr.NewFrame();
    // Glow draws recorded during the frame just shown are dropped, so that Replay() does not meet
    // them in the next one.
    g_PCGlowMaskRecorder.Discard();
}

// Target -1 goes back to the renderer's own target; another value selects a shadow texture.
// Without a shadow size or a device the current target stays.
void PCGraphics_SetRenderTarget(int target, int clear) {
    if (target == -1) {
        g_PCRender.RestoreRenderTarget();
        g_PCRender.SetViewport(nullptr, false);
        return;
    }
    uint32_t size = g_PCTextureMgr.ShadowSize();
    if (!size || !g_PCRender.HasDevice()) return;
    g_PCTextureMgr.SetShadowRenderTarget(target);
    // The one-pixel border of a shadow texture is never drawn into.
    d3d::Viewport inner{1, 1, size - 2, size - 2, 0.0f, 1.0f};
    // The viewport is set before the clear because Clear() without rectangles fills only the
    // viewport, which leaves the border texels alone. For a size of 256 it covers texels 1 to 254.
    g_PCRender.SetViewport(&inner, false);
    if (clear) g_PCRender.Device()->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
}

void PCGraphics_SetMatrix(const MATH_tdst_Matrix *matrix) {
    if (matrix) g_PCShaderState.SetWorldMatrix(PCShaderState_KitMatrix(*matrix));
}

void PCGraphics_SetCamera(const DisplayCamera *constCamera) {
    // The kit hands its own camera: the driver writes the viewport back into it.
    auto *camera = const_cast<DisplayCamera *>(constCamera);
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    if (!camera || !display) return;
    PCRenderSettings settings = PCRender_ReadSettings();
    const float W = float(settings.width), H = float(settings.height);
    const DisplayViewport &fit = display->st_Viewport;
    // r is height over width. Modes 1 to 6 take it from the screen size, 0.75 for 800 by 600;
    // other modes use the view's own ratio.
    float r = fit.l_AspectMode >= 1 && fit.l_AspectMode <= 6 ? H / W : fit.f_AspectRatio;
    // k turns a picture width into its height by multiplication and a height into its width by
    // division, so it must not be zero where it divides.
    float k = fit.f_Zoom * camera->f_AspectFactor * r;
    float vw, vh;
    if (fit.ul_Flags & VP_C_Flag_HeightDriven) {
        vw = std::trunc(H / k), vh = H;
        if (((fit.ul_Flags & VP_C_Flag_ShrinkToFit) && vw > W) || ((fit.ul_Flags & VP_C_Flag_GrowToFit) && vw < W)) {
            vw = W;
            vh = std::fmin(std::trunc(W * k), H);
        }
    } else {
        // The full width is taken and the height follows. On 800 by 600 with k = 1 the height is
        // 800; ShrinkToFit finds 800 > 600 and changes to 600 by 600. Without that flag, only the
        // height is cut to the screen, by the fmin below.
        vw = W, vh = std::trunc(W * k);
        if (((fit.ul_Flags & VP_C_Flag_ShrinkToFit) && vh > H) || ((fit.ul_Flags & VP_C_Flag_GrowToFit) && vh < H)) {
            vw = std::trunc(H / k);
            vh = H;
        }
    }
    vh = std::fmin(vh, H);
    if (camera->f_VpW == 0.0f) camera->f_VpX = 0.0f, camera->f_VpY = 0.0f, camera->f_VpW = 1.0f, camera->f_VpH = 1.0f;
    auto half = [](float whole, float part) { return float(int32_t(whole - part) / 2); };
    // The camera's rectangle is in fractions of the fitted picture, which is centred first. A
    // picture 600 wide on 800 has a margin of 100, so f_VpX = 0.5 gives x = 400.
    int32_t x = int32_t(vw * camera->f_VpX + half(W, vw)), y = int32_t(vh * camera->f_VpY + half(H, vh));
    camera->l_VpPixelX = x;
    camera->l_VpPixelY = y;

    float s = 1.0f / std::tan(camera->f_FieldOfView / 2.0f);
    // The field of view, in radians, spans the side that drives the fit. At 90 degrees s is 1:
    // with r = 0.75, width-driven gives a = 1 and b = 1.333, height-driven gives a = 0.75 and b =
    // 1.
    float a = s, b = s / r;
    if (fit.ul_Flags & VP_C_Flag_HeightDriven) a = s * r, b = s;
    float n = camera->f_Near, fa = camera->f_Far;
    d3d::D3DXMATRIX projection{};
    projection.m[0][0] = a;
    // The minus sign turns the picture over vertically: positive y in view space lands in the
    // lower half of the viewport.
    projection.m[1][1] = -b;
    projection.m[2][2] = (n + fa) / (fa - n);
    projection.m[2][3] = 1.0f;
    projection.m[3][2] = -0.05f;
    g_PCShaderState.SetProjection(projection);

    d3d::Viewport viewport{uint32_t(x), uint32_t(y), uint32_t(int32_t(vw * camera->f_VpW)),
                           uint32_t(int32_t(vh * camera->f_VpH)), 0.0f, 1.0f};
    g_PCRender.SetViewport(&viewport, true);
}

// The light goes into the slot after those already set, so with two lights present it gets index
// 2. The call does nothing when the slots are full or no light is current.
void PCGraphics_AddLight(uint32_t type) {
    int32_t count = g_PCShaderState.LightCount();
    const LightingState &current = Light_gst_Lighting;
    if (count >= int32_t(kMaxShaderLights) || !current.pst_Light) return;
    const Light &light = *current.pst_Light;
    const PCLight shaderLight{current.ul_Color,
                              {current.st_Position.x, current.st_Position.y, current.st_Position.z},
                              {current.st_Axis.x, current.st_Axis.y, current.st_Axis.z},
                              light.f_Near,
                              light.f_Far,
                              light.f_Inner,
                              light.f_Outer};
    g_PCShaderState.SetLight(shaderLight, type, uint32_t(count));
}

// Only the top byte of alphaWord is used: 0x80FFFFFF passes 0x80.
void PCGraphics_SetRenderFlags(int32_t texture, uint32_t layerFlags, uint32_t alphaWord) {
    g_PCRenderState.SetMaterial(layerFlags, alphaWord >> 24, texture);
}

int PCGraphics_LoadTexture(DisplayData *, void *, void *fileInfo, int number) {
    if (!fileInfo) return d3d::ERR_INVALIDCALL;
    return g_PCTextureMgr.LoadTexture(number, *static_cast<const TEX_tdst_FileInfo *>(fileInfo));
}

int PCGraphics_LoadPalette(DisplayData *, void *palette, int number) {
    if (palette) g_PCTextureMgr.LoadPalette(number, *static_cast<const TEX_tdst_Palette *>(palette));
    return 0;
}

void PCGraphics_SetTexturePalette(DisplayData *, int texture, int, int palette, int sharedTexture) {
    // A sharedTexture of -1 means there is nothing to copy. Otherwise the copy is made first, so
    // that the palette is then set on the copied texture.
    if (sharedTexture != -1) g_PCTextureMgr.CopyTexture(texture, sharedTexture);
    g_PCTextureMgr.SetTexturePalette(texture, palette);
}

void PCGraphics_UnloadTexture(DisplayData *, int number) { g_PCTextureMgr.UnloadTexture(number); }
void PCGraphics_UnloadPalette(DisplayData *, int number) { g_PCTextureMgr.UnloadPalette(number); }

// The id decides how argument is read: as a pointer for fog, procedural and ripple requests, as a
// plain number for a palette. The result is 0 even for failed and unknown requests, so only the
// printed message tells them apart.
intptr_t PCGraphics_Request(uint32_t id, intptr_t argument) {
    switch (id) {
    case kRequestFog: PCGraphics_SetFog(reinterpret_cast<const GFX_tdst_Fog *>(argument)); break;
    case kRequestPaletteRefresh: {
        auto palette = int32_t(argument);
        const TEX_tdst_Palette *entry = TEX_List_GetPalette(int16_t(palette));
        // The lookup above cuts the number to 16 bits, so 65537 would find entry 1. Comparing the
        // number with its 16-bit value rejects that case.
        if (!g_PCTextureMgr.HasPalette(palette) || !entry || palette != int16_t(palette)) {
            LOG_Printf("PCGraphics_Request(): palette %d to refresh was never loaded\n", palette);
            break;
        }
        g_PCTextureMgr.FillPalette(palette, *entry);
        break;
    }
    // The kit's new pictures are uploaded rather than answered with the
    // warning: procedural, video and ripple textures compute one every frame
    // for the device copy, and a driver that dropped them would show water,
    // fire, video and ripples frozen on the picture they were loaded with.
    case TEX_C_RequestRefreshProcedural: {
        const auto *refresh = reinterpret_cast<const intptr_t *>(argument); // {pixels, texture index}
        RefreshListTexture(int16_t(refresh[1]), reinterpret_cast<const uint32_t *>(refresh[0]));
        break;
    }
    case DRV_C_Request_RipplePicture: {
        const auto *picture = reinterpret_cast<const DRV_tdst_RipplePicture *>(argument);
        RefreshListTexture(picture->w_Texture, picture->pul_Pixels);
        break;
    }
    case DRV_C_Request_MiddleEffectsBegin:
    case DRV_C_Request_MiddleEffectsEnd:
    case 35: break;
    default: DBG_Printf("\nWARNING: PCGraphics_Request(): Unsupported request id (0x%08x)\n", id); break;
    }
    return 0;
}

void PCGraphics_SetFog(const GFX_tdst_Fog *fog) {
    PCRenderSettings settings = PCRender_ReadSettings();
    // Fog needs a block with flag bit 8 set, the hardware capability and the user option. Flags of
    // 0x100 pass, 0xFF does not, and a null block turns fog off.
    bool on = fog && ((fog->ul_Flags >> 8) & 1) && (settings.caps & PCCAPS_PixelFog) &&
              PCRender_Option(settings, PCOPT_Fog);
    if (on && g_PCRender.HasDevice()) g_PCRender.Device()->SetRenderState(d3d::RS_FOGCOLOR, PC_ABGRToARGB(fog->ul_Color));
    g_PCRenderState.SetFogEnable(on);
    if (on) g_PCShaderState.SetFog(true, fog->f_Start, fog->f_End, fog->f_Density);
    else g_PCShaderState.SetFog(false, 0.0f, 0.0f, 0.0f);
}

int32_t PCGraphics_GetCaps(uint32_t query) {
    PCRenderSettings settings = PCRender_ReadSettings();
    switch (query) {
    case 1: return PCRender_Option(settings, PCOPT_MotionBlur);
    case 4: return PCRender_Option(settings, PCOPT_MotionSmooth);
    case 17: return PCRender_Option(settings, PCOPT_Pinch);
    case 21: return PCRender_Option(settings, PCOPT_Glow) && (settings.caps & PCCAPS_ColorDiffusion);
    case 22: return PCRender_Option(settings, PCOPT_SmartBlur);
    default: return 0;
    }
}

// Each pass has its own test of user option and hardware capabilities, so one that cannot run does
// not hold back the others.
void PCGraphics_RenderOptionalPasses() {
    PCRenderSettings settings = PCRender_ReadSettings();
    if (PCRender_Option(settings, PCOPT_Glow) && (settings.caps & PCCAPS_ColorDiffusion))
        g_PCGlowMaskRecorder.Replay();
    if (PCRender_Option(settings, PCOPT_Occlusion) && (settings.caps & PCCAPS_OcclusionQueries))
        PCOcclusionQueries::Render();
    if (PCRender_Option(settings, PCOPT_Water) && (settings.caps & PCCAPS_PixelShader11) &&
        (settings.caps & PCCAPS_VertexShader11))
        PCWaterPass::Render();
}

void PCGraphics_SetDefaultRenderState() {
    g_PCRenderState.SetMaterial(0, 0, -1);
    g_PCRenderState.Invalidate();
}
