// The shader water pass; see water_pass.h.
#include "graphics/pc/water_pass.h"

#include "base/log.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/visual.h"
#include "platform/d3d/device.h"
#include "platform/d3d/resource.h"
#include "sdk/MATHs/MATHtables.h"

namespace {

// The matrix is a copy held in the list, because Render points the display's current matrix at it;
// the object is only referenced.
struct WaterEntry {
    OBJ_tdst_GameObject *object;
    MATH_tdst_Matrix matrix;
};

// The mask is owned here and freed by Release, while scene is borrowed from g_PostFXMgr and merely
// forgotten. Only the first count entries of the list are valid.
struct WaterState {
    d3d::Device *device = nullptr;
    d3d::Texture *scene = nullptr;
    d3d::Surface *mask = nullptr;
    WaterEntry list[kWaterListSize] = {};
    uint32_t count = 0;
    bool fullLogged = false; // this frame's list already refused an object
} g_water;

// The vertex of draw mode 6 (position, normal, colour, one coordinate set).
struct WaterQuadVertex {
    MATH_tdst_Vector position, normal;
    uint32_t colour;
    float u, v;
};
// 12 + 12 + 4 + 8 bytes without padding; DrawQuad writes vertices straight into the dynamic buffer
// in this layout.
static_assert(sizeof(WaterQuadVertex) == 36);

constexpr uint32_t kWaterColourRGB = d3d::COLORWRITE_RED | d3d::COLORWRITE_GREEN | d3d::COLORWRITE_BLUE;

// The same three conditions under which VertexShaderMgr makes the water shader, so no mask target
// is made where that shader is ruled out.
bool WaterPassAllowed(const PCRenderSettings &settings) {
    return PCRender_Option(settings, PCOPT_Water) && (settings.caps & PCCAPS_PixelShader11) &&
           (settings.caps & PCCAPS_VertexShader11);
}

void ForEachWaterEntry(void (*step)(WaterEntry &)) {
    for (uint32_t i = 0; i < g_water.count; ++i) step(g_water.list[i]);
}

} // namespace

// The device is stored before Init, which reads it. Init releases the previous target first, so a
// null device just drops it.
void PCWaterPass::SetDevice(d3d::Device *device) {
    g_water.count = 0;
    g_water.device = device;
    Init();
}

// Can be repeated, for instance after a size change, since the old target goes before one of the
// current back-buffer size is made. On failure the mask stays null and Render draws nothing.
void PCWaterPass::Init() {
    g_water.count = 0;
    Release();
    if (!g_water.device || !WaterPassAllowed(PCRender_ReadSettings())) return;
    const d3d::PresentParameters &p = g_PCRender.PresentParams();
    const d3d::Result result =
        g_water.device->CreateRenderTarget(PCRender_GetBackBufferWidth(), PCRender_GetBackBufferHeight(),
                                           p.backBufferFormat, d3d::MULTISAMPLE_NONE, 0, false, &g_water.mask);
    if (result != d3d::OK) {
        g_water.mask = nullptr;
        D3DError("PCWaterPass::Init", "IDirect3DDevice9::CreateRenderTarget", result);
    }
}

void PCWaterPass::Release() {
    if (g_water.mask) g_water.mask->Release();
    g_water.mask = nullptr;
    g_water.scene = nullptr;
}

void PCWaterPass::ResetList() {
    g_water.count = 0;
    g_water.fullLogged = false;
}

// Does not look for duplicates: an object added twice is drawn twice. Past the limit objects are
// dropped, with one message until the next ResetList.
void PCWaterPass::AddObject(OBJ_tdst_GameObject *object, const MATH_tdst_Matrix *matrix) {
    if (g_water.count >= kWaterListSize) {
        if (!g_water.fullLogged)
            LOG_Printf("[Error] PCWaterPass::AddObject(): more than %u water surfaces in a frame, the others not drawn\n",
                       kWaterListSize);
        g_water.fullLogged = true;
        return;
    }
    WaterEntry &entry = g_water.list[g_water.count++];
    entry.object = object;
    if (matrix && matrix != &entry.matrix) entry.matrix = *matrix;
}

bool PCWaterPass::IsListed(const OBJ_tdst_GameObject *object) {
    for (uint32_t i = 0; i < g_water.count; ++i)
        if (g_water.list[i].object == object) return true;
    return false;
}

uint32_t PCWaterPass::ListedCount() { return g_water.count; }

d3d::Surface *PCWaterPass::MaskTarget() { return g_water.mask; }

// Draws the listed objects twice: PrepareRefraction draws them as a mask and builds a scene image
// with that mask in its alpha, then the loop below draws them with the water shaders, which sample
// that image. The early return comes before any device state changes, so nothing has to be undone
// there.
void PCWaterPass::Render() {
    d3d::Device *device = g_water.device;
    if (!g_water.count || !device || !g_water.mask || !g_PostFXMgr.WorkSurface(PostFXMgr::WorkA) ||
        !g_PostFXMgr.WorkSurface(PostFXMgr::WorkB))
        return;
    DisplayData *display = GFX_gpst_CurrentDisplay;
    // Modifiers run over the whole list first, so the mask and the water are drawn from the same
    // modified objects. The display is left pointing at the last entry's matrix, which lives in
    // static storage.
    for (uint32_t i = 0; i < g_water.count; ++i) {
        if (display) display->pst_CurrentMatrix = &g_water.list[i].matrix;
        GFX_gst_EngineLinks.pfnv_ApplyModifiers(g_water.list[i].object);
    }
    PrepareRefraction();
    SetStates();
    // One image on three stages, for the vertex shader's oT1, oT2 and oT3: no offset, the full
    // offset and half of it.
    for (uint32_t stage = 1; stage <= 3; ++stage) device->SetTexture(stage, g_water.scene);
    g_PCShaderState.SetWater(true);
    g_PixelShaders.Select(PCPS_Water);
    // PrepareRefraction switched it back on; it stays off from here until End, so material states
    // cannot replace those of SetStates.
    g_PCRenderState.SetEnabled(false);
    ForEachWaterEntry([](WaterEntry &e) {
        PCGraphics_SetMatrix(&e.matrix);
        SetObjectConstants(e.object);
        GFX_gst_EngineLinks.pfnv_WaterDraw(e.object);
    });
    End();
}

// Leaves in WorkB the scene's colour with the water mask in alpha. The back buffer is copied to
// WorkA, the water is drawn into the mask target's alpha, a full-screen quad adds WorkA's colour,
// and the result is copied to WorkB.
void PCWaterPass::PrepareRefraction() {
    d3d::Device *device = g_water.device;
    g_PostFXMgr.CopyBackBuffer(g_PostFXMgr.WorkSurface(PostFXMgr::WorkA));
    g_water.scene = g_PostFXMgr.WorkTexture(PostFXMgr::WorkA);
    device->SetRenderTarget(0, g_water.mask);
    // Only the colour target is cleared: the depth buffer stays bound across SetRenderTarget and
    // keeps the scene's depth.
    device->Clear(0, nullptr, d3d::CLEAR_TARGET, 0, 1.0f, 0);
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, d3d::COLORWRITE_ALPHA);
    device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
    device->SetRenderState(d3d::RS_FOGENABLE, 0);
    g_PixelShaders.Select(PCPS_ConstantColour);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetPixelShaderConstantF(7, white, 1);
    // The kit's material states would write colour: kept off while the mask draws.
    g_PCRenderState.SetEnabled(false);
    ForEachWaterEntry([](WaterEntry &e) {
        PCGraphics_SetMatrix(&e.matrix);
        GFX_gst_EngineLinks.pfnv_WaterDraw(e.object);
        GFX_gst_EngineLinks.pfnv_WaterClearDrawn(e.object);
    });
    g_PCRenderState.SetEnabled(true);
    g_PixelShaders.Select(0);
    device->SetTexture(0, g_water.scene);
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    // Alpha is masked off so that the quad fills in the colour without wiping the mask just drawn.
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, kWaterColourRGB);
    device->SetRenderState(d3d::RS_ZENABLE, 0);
    device->SetSamplerState(0, d3d::SAMP_ADDRESSU, d3d::TADDRESS_CLAMP);
    device->SetSamplerState(0, d3d::SAMP_ADDRESSV, d3d::TADDRESS_CLAMP);
    device->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_SELECTARG1);
    device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    device->SetTextureStageState(1, d3d::TSS_ALPHAOP, d3d::TOP_DISABLE);
    const float uv[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    g_PostFXMgr.DrawQuad(0.0f, 0.0f, float(PCRender_GetBackBufferWidth()), float(PCRender_GetBackBufferHeight()),
                         0xFFFFFFFFu, uv);
    g_PCRender.RestoreRenderTarget();
    // The states above went straight to the device, behind the state cache.
    g_PCRenderState.Invalidate();
    device->StretchRect(g_water.mask, nullptr, g_PostFXMgr.WorkSurface(PostFXMgr::WorkB), nullptr, d3d::TEXF_NONE);
    g_water.scene = g_PostFXMgr.WorkTexture(PostFXMgr::WorkB);
}

// Blending is off, so the water replaces the pixels under it; the background shows through only by
// way of the scene image.
void PCWaterPass::SetStates() {
    d3d::Device *device = g_water.device;
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, kWaterColourRGB);
    device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
    device->SetRenderState(d3d::RS_FOGENABLE, 0);
    device->SetRenderState(d3d::RS_ZENABLE, 1);
    device->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE);
    device->SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_ZERO);
    device->SetTextureStageState(0, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
    for (uint32_t stage = 1; stage <= 3; ++stage) {
        // The vertex shader's coordinates are still multiplied by clip w, and the projected flag
        // makes the stage divide by it. Clamping keeps an offset past the screen's edge from
        // wrapping to the other side.
        device->SetTextureStageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_COUNT2 | d3d::TTFF_PROJECTED);
        device->SetSamplerState(stage, d3d::SAMP_ADDRESSU, d3d::TADDRESS_CLAMP);
        device->SetSamplerState(stage, d3d::SAMP_ADDRESSV, d3d::TADDRESS_CLAMP);
        device->SetSamplerState(stage, d3d::SAMP_MAGFILTER, d3d::TEXF_POINT);
        device->SetSamplerState(stage, d3d::SAMP_MINFILTER, d3d::TEXF_POINT);
        device->SetSamplerState(stage, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    }
}

// Any missing link falls back: no visual or material gives white and no texture, a material
// without a first layer gives no texture, and a missing frame gives the identity matrix.
void PCWaterPass::SetObjectConstants(OBJ_tdst_GameObject *object) {
    const OBJ_tdst_Visual *visual = GFX_gst_EngineLinks.pfnpst_ObjectVisual(object);
    auto *materialObject = visual ? static_cast<GraphicObject *>(visual->pst_Material) : nullptr;
    const Material *material = materialObject ? Material_GetSubMaterialData(materialObject, 0) : nullptr;
    g_PCTextureMgr.BindTexture(0, material && material->pst_FirstLayer ? material->pst_FirstLayer->w_Texture : -1);
    const uint32_t c = material ? material->ul_Diffuse : 0xFFFFFFFFu;
    // Red is the low byte: 0xFF804020 becomes about (0.125, 0.251, 0.502, 1).
    const float colour[4] = {float(c & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                             float((c >> 16) & 0xFF) / 255.0f, float(c >> 24) / 255.0f};
    const MATH_tdst_Matrix *frame = GFX_gst_EngineLinks.pfnpst_WaterTexGenFrame(object);
    g_PCShaderState.SetTexGenColour(colour, PCShaderState_KitMatrix(frame ? *frame : MATH_IdentityMatrix));
}

void PCWaterPass::End() {
    d3d::Device *device = g_water.device;
    g_PCRenderState.SetEnabled(true);
    g_PCShaderState.SetWater(false);
    // Left on, the projection would divide the coordinates of later draws that use these stages.
    for (uint32_t stage = 1; stage <= 3; ++stage)
        device->SetTextureStageState(stage, d3d::TSS_TEXTURETRANSFORMFLAGS, d3d::TTFF_DISABLE);
    g_PCRenderState.Invalidate();
    g_PCShaderState.ResetKey();
    g_PixelShaders.Select(0);
}

// The strip order (x0 y0, x0 y1, x1 y0, x1 y1) makes two triangles sharing the middle edge, each
// corner with its own height. Colour and coordinates stay zero because the water vertex shader
// declares them but reads only position and normal.
void PCWaterPass::DrawQuad(const PCWaterQuad &q) {
    if (!g_PCRender.HasDevice()) return;
    PCDynVertexBuffer *buffer = g_PCRender.DynamicBuffer();
    auto *v = reinterpret_cast<WaterQuadVertex *>(buffer->Reserve(4));
    const MATH_tdst_Vector up{0.0f, 0.0f, 1.0f};
    v[0] = {{q.x0, q.y0, q.z00}, up, 0, 0.0f, 0.0f};
    v[1] = {{q.x0, q.y1, q.z01}, up, 0, 0.0f, 0.0f};
    v[2] = {{q.x1, q.y0, q.z10}, up, 0, 0.0f, 0.0f};
    v[3] = {{q.x1, q.y1, q.z11}, up, 0, 0.0f, 0.0f};
    g_PCStream.SetDrawMode(kDrawModeElement, nullptr, nullptr);
    g_PCShaderState.Flush();
    g_PCRender.DrawDynamic(d3d::PT_TRIANGLESTRIP, 2);
}

// A render target lives in the default pool, so Direct3D needs it released before a device reset
// and made again afterwards; this pair does the two halves.
void PCRender::CreateWaterTarget() { PCWaterPass::Init(); }
void PCRender::ReleaseWaterTarget() { PCWaterPass::Release(); }
