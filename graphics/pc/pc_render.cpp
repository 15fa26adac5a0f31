// Device creation, the hardware check, the device log, default states and the
// device reset (see pc_render.h).
#include "graphics/pc/pc_render.h"

#include "base/log.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/d3d_error.h"
#include "graphics/pc/pc_device.h"
#include "graphics/pc/pc_links.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/pc/shadow_mgr.h"
#include "graphics/pc/texture_mgr.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "graphics/pc/occlusion_queries.h"
#include "graphics/pc/water_pass.h"
#include "platform/d3d/device.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHscalar.h"

#include <cmath>

PCRender g_PCRender;
// A borrowed copy of g_PCRender's device for the other managers, set once the caps check has
// passed and cleared by PCRender::Release. It holds no reference of its own.
d3d::Device *g_pD3DDevice = nullptr;

namespace {

constexpr uint32_t kCreateFpuPreserve = 0x2, kCreateMultithreaded = 0x4, kCreatePureDevice = 0x10,
                   kCreateHardwareVertexProcessing = 0x40;
constexpr uint32_t kVendorNvidia = 0x10DE, kVendorAti = 0x1002, kVendorMatrox = 0x102B;
const char *const kRule = "  --------------------------------------------------\n";

class Direct3DAdapters final : public PCAdapterSource {
public:
    explicit Direct3DAdapters(d3d::Direct3D *d3d) : m_d3d(d3d) {}
    bool GetIdentifier(uint32_t adapter, d3d::AdapterIdentifier &id) override {
        return m_d3d && adapter < m_d3d->GetAdapterCount() && m_d3d->GetAdapterIdentifier(adapter, 0, &id) == d3d::OK;
    }

private:
    d3d::Direct3D *m_d3d;
};

// Adapters whose occlusion queries are known to be unusable.
bool OcclusionBlacklisted(uint32_t vendor, uint32_t device) {
    // Device ids below 0x250 are refused, so 0x24F is listed and 0x250 is not. The ranges for the
    // other vendor include both their ends, and vendors other than these two are never listed.
    if (vendor == kVendorNvidia) return device < 0x250;
    if (vendor != kVendorAti) return false;
    return (device >= 0x5941 && device <= 0x5964) || (device >= 0x5148 && device <= 0x516D) ||
           (device >= 0x4242 && device <= 0x496F);
}

// The step tables hold functions without arguments, so these wrappers bind the managers' global
// objects. Reset keeps the same device object, so g_pD3DDevice still points to it when the
// restoring ones run.
void ReleaseBuffers() { g_BufferMgr.ReleaseDeviceObjects(); }
void ReleaseDeclarations() { g_PCStream.Release(); }
void ReleaseVertexShaders() { g_VertexShaderMgr.Release(); }
void ReleasePixelShaders() { g_PixelShaders.ReleaseAll(); }
void RestoreDeclarations() { g_PCStream.Init(g_pD3DDevice); }
void RestoreVertexShaders() { g_VertexShaderMgr.Init(g_pD3DDevice); }
void RestorePixelShaders() { g_PixelShaders.Init(g_pD3DDevice); }
void RestoreShaderState() { g_PCShaderState.SetDevice(g_pD3DDevice); }
void RestoreBuffers() { g_BufferMgr.RestoreDeviceObjects(); }
void ReleaseTextures() { g_PCTextureMgr.ReleaseDeviceObjects(); }
void RestoreTextures() { g_PCTextureMgr.RestoreDeviceObjects(); }
void ReleasePostFX() { g_PostFXMgr.ReleaseDevice(); }
void RestorePostFX() { g_PostFXMgr.Restore(); }
void RestoreShadows() { g_ShadowMgr.RestoreDevice(); }

// Direct3D 9 refuses Reset while resources in the default pool are alive, so a manager that gains
// such resources needs a step here and one in the restore table. The null name ends the list for
// RunSteps.
const PCResetStep kReleaseSteps[] = {
    {"buffers", ReleaseBuffers},
    {"post-processing", ReleasePostFX},
    {"vertex declarations", ReleaseDeclarations},
    {"vertex shaders", ReleaseVertexShaders},
    {"pixel shaders", ReleasePixelShaders},
    {"water pass", PCWaterPass::ReleaseDeviceObjects},
    {"occlusion queries", PCOcclusionQueries::ReleaseDeviceObjects},
    {"textures", ReleaseTextures},
    {nullptr, nullptr},
};

// This is not the release order reversed: declarations and shaders return first, buffers and
// post-processing last. ResetDevice runs it after the new surfaces are taken and HasDevice answers
// true again, so a step may rely on both.
const PCResetStep kRestoreSteps[] = {
    {"vertex declarations", RestoreDeclarations},
    {"vertex shaders", RestoreVertexShaders},
    {"pixel shaders", RestorePixelShaders},
    {"textures", RestoreTextures},
    {"shader constants", RestoreShaderState},
    {"water pass", PCWaterPass::RestoreDeviceObjects},
    {"occlusion queries", PCOcclusionQueries::RestoreDeviceObjects},
    {"shadows", RestoreShadows},
    {"buffers", RestoreBuffers},
    {"post-processing", RestorePostFX},
    {nullptr, nullptr},
};

} // namespace

// Create replaces the windowed flag and the interval from the settings and adds size and window.
// The depth format must keep its stencil bits, because Fill clears depth and stencil together.
PCRender::PCRender() {
    m_PresentParams = d3d::PresentParameters{};
    m_PresentParams.windowed = false;
    m_PresentParams.presentationInterval = d3d::PRESENT_INTERVAL_DEFAULT;
    m_PresentParams.backBufferFormat = d3d::FMT_A8R8G8B8;
    m_PresentParams.backBufferCount = 1;
    m_PresentParams.swapEffect = d3d::SWAPEFFECT_DISCARD;
    m_PresentParams.enableAutoDepthStencil = true;
    m_PresentParams.autoDepthStencilFormat = d3d::FMT_D24S8;
    m_PresentParams.flags = 0;
}

PCRender *PCRender::GetInstance() { return &g_PCRender; }


uint32_t PCRender::GetBackBufferFormat() const { return m_pDevice ? uint32_t(m_PresentParams.backBufferFormat) : 0; }

// A window takes the default interval whatever the option says. That value is neither ONE nor
// IMMEDIATE, and ApplyDisplayMode relies on this to ignore a vsync change in windowed mode.
uint32_t PCRender::PresentationInterval(bool fullScreen, bool vsyncOff) const {
    if (!fullScreen) return d3d::PRESENT_INTERVAL_DEFAULT;
    return vsyncOff ? d3d::PRESENT_INTERVAL_IMMEDIATE : d3d::PRESENT_INTERVAL_ONE;
}

// On success the scene is already open and the default states are set. On kFail the Direct3D
// object and the device have been released and their pointers are null.
int32_t PCRender::Create(SDL_Window *window, void *) {
    PCRenderSettings settings = PCRender_ReadSettings();
    m_PresentParams.backBufferWidth = settings.width;
    m_PresentParams.backBufferHeight = settings.height;
    m_bFullscreen = settings.fullScreen;
    m_window = window;
    m_PresentParams.deviceWindow = window;
    m_PresentParams.windowed = !m_bFullscreen;
    m_PresentParams.fullScreenRefreshRate = 0;
    m_PresentParams.presentationInterval = PresentationInterval(m_bFullscreen, settings.vsyncOff);

    m_pD3D = d3d::Direct3D::Create();
    if (!m_pD3D) return kFail;
    uint32_t behaviour = kCreateHardwareVertexProcessing | kCreateMultithreaded | kCreateFpuPreserve;
    if (settings.caps & PCCAPS_PureDevice) behaviour |= kCreatePureDevice;
    d3d::Result result = d3d::ERR_NOTAVAILABLE;
    // Adapters are tried in order until one gives a device. The pointer is cleared after a failure
    // because the loop condition and the test below read it; the last error is kept for the log.
    for (uint32_t adapter = 0; adapter < m_pD3D->GetAdapterCount() && !m_pDevice; ++adapter) {
        result = m_pD3D->CreateDevice(adapter, d3d::DEVTYPE_HAL, window, behaviour, &m_PresentParams, &m_pDevice);
        if (result != d3d::OK) m_pDevice = nullptr;
    }
    if (!m_pDevice) {
        D3DError("PCRender::Create", "IDirect3D9::CreateDevice", result);
        m_pD3D->Release();
        m_pD3D = nullptr;
        return kFail;
    }
    m_pDevice->GetDeviceCaps(&m_Caps);
    LogDeviceCaps();
    if (!CheckCaps()) {
        Release();
        return kFail;
    }
    g_pD3DDevice = m_pDevice;
    m_hasDeviceObjects = true;
    TakeSurfaces();
    g_BufferMgr.Init(m_pDevice);
    m_pDynVB = g_BufferMgr.GetDynamicVertexBuffer(kDynamicVertices, 36, PCFVF_Element);
    PCRender_gst_Links.NotifyScreenSize(m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight);
    SetGamma(m_fGamma);
    m_pDevice->BeginScene();
    SetDefaultStates();
    return d3d::OK;
}

// Both getters add a reference, so each call needs a matching ReleaseSurfaces; a reference left on
// the back buffer makes Reset fail.
void PCRender::TakeSurfaces() {
    m_pDevice->GetDepthStencilSurface(&m_pDepthSurface);
    m_pDevice->GetBackBuffer(0, 0, 0, &m_pBackBuffer);
}

void PCRender::ReleaseSurfaces() {
    if (m_pBackBuffer) m_pBackBuffer->Release();
    if (m_pDepthSurface) m_pDepthSurface->Release();
    m_pBackBuffer = m_pDepthSurface = nullptr;
}

// Closes the scene, then lets go of the buffers and surfaces before the device, and the device
// before the Direct3D object. The pointers are tested and cleared, so a second call does nothing.
void PCRender::Release() {
    if (m_pDevice) m_pDevice->EndScene();
    for (PCDynVertexBuffer **buffer : {&m_pDynVB, &m_pQuadVB}) {
        if (*buffer) (*buffer)->Release();
        *buffer = nullptr;
    }
    ReleaseSurfaces();
    if (m_pDevice) m_pDevice->Release();
    if (m_pD3D) m_pD3D->Release();
    m_pDevice = nullptr;
    m_pD3D = nullptr;
    g_pD3DDevice = nullptr;
    m_hasDeviceObjects = false;
}

void PCRender::LogDeviceCaps() {
    d3d::AdapterIdentifier id{};
    m_pD3D->GetAdapterIdentifier(0, 0, &id);
    LOG_Printf("Device successfully created\n");
    LOG_Printf("\n");
    LOG_Printf("  Device information\n");
    LOG_Printf("%s", kRule);
    LOG_Printf("  Device   : %s\n", id.description);
    // The two version words pack four 16-bit numbers. High 0x0006000E with low 0x000A1234 prints
    // as 6.14.0010.4660.
    LOG_Printf("  Driver   : %s version %u.%02u.%04u.%04u\n", id.driver, id.driverVersionHigh >> 16,
               id.driverVersionHigh & 0xFFFF, id.driverVersionLow >> 16, id.driverVersionLow & 0xFFFF);
    LOG_Printf("  Vendor ID: 0x%x\n", id.vendorId);
    LOG_Printf("  Device ID: 0x%x\n", id.deviceId);
    LOG_Printf("\n");
    LOG_Printf("  Device capabilities\n");
    LOG_Printf("%s", kRule);
    LOG_Printf("  Current mode           : %ux%u [%s] (%s)\n", m_PresentParams.backBufferWidth,
               m_PresentParams.backBufferHeight, D3DFMT_Name(m_PresentParams.backBufferFormat),
               m_PresentParams.windowed ? "windowed" : "fullscreen");
    LOG_Printf("  Max texture size       : %ux%u\n", m_Caps.maxTextureWidth, m_Caps.maxTextureHeight);
    LOG_Printf("  MaxSimultaneousTextures: %u\n", m_Caps.maxSimultaneousTextures);
    LOG_Printf("  MaxTextureBlendStages  : %u\n", m_Caps.maxTextureBlendStages);
    LOG_Printf("  MaxPrimitiveCount      : %u\n", m_Caps.maxPrimitiveCount);
    LOG_Printf("  MaxVertexIndex         : %u\n", m_Caps.maxVertexIndex);
    LOG_Printf("  MaxStreams             : %u\n", m_Caps.maxStreams);
    LOG_Printf("  MaxStreamStride        : %u\n", m_Caps.maxStreamStride);
    LOG_Printf("  VertexShaderVersion    : %u.%u\n", (m_Caps.vertexShaderVersion >> 8) & 0xFF,
               m_Caps.vertexShaderVersion & 0xFF);
    LOG_Printf("  MaxVertexShaderConst   : %u\n", m_Caps.maxVertexShaderConst);
    LOG_Printf("  PixelShaderVersion     : %u.%u\n", (m_Caps.pixelShaderVersion >> 8) & 0xFF,
               m_Caps.pixelShaderVersion & 0xFF);
    LOG_Printf("\n");
    LOG_Printf("  Texture formats\n");
    LOG_Printf("%s", kRule);
    const d3d::Format formats[] = {d3d::FMT_A8R8G8B8, d3d::FMT_X8R8G8B8, d3d::FMT_R5G6B5,
                                   d3d::FMT_A1R5G5B5, d3d::FMT_X1R5G5B5, d3d::FMT_P8,
                                   d3d::FMT_DXT1,     d3d::FMT_DXT3,     d3d::FMT_DXT5};
    for (d3d::Format format : formats) {
        bool ok = m_pD3D->CheckDeviceFormat(0, d3d::DEVTYPE_HAL, d3d::FMT_X8R8G8B8, 0, d3d::RTYPE_TEXTURE, format) ==
                  d3d::OK;
        LOG_Printf("  %-15s: %s\n", D3DFMT_Name(format), ok ? "Yes" : "No");
    }
    LOG_Printf("\n");
}

bool PCRender::ProbeOcclusionQueries() {
    d3d::Query *query = nullptr;
    if (!m_pDevice || m_pDevice->CreateQuery(d3d::QUERYTYPE_OCCLUSION, &query) != d3d::OK) return false;
    query->Release();
    return true;
}

bool PCRender::CheckCaps() {
    Direct3DAdapters direct3d(m_pD3D);
    PCAdapterSource &adapters = m_adapters ? *m_adapters : direct3d;
    d3d::AdapterIdentifier id{};
    bool chosen = false;
    // The loop tests CHOSEN before asking for the next identifier, so ID still describes the first
    // adapter of a known vendor when it ends.
    for (uint32_t adapter = 0; !chosen && adapters.GetIdentifier(adapter, id); ++adapter)
        chosen = id.vendorId == kVendorNvidia || id.vendorId == kVendorAti || id.vendorId == kVendorMatrox;
    // Without a known vendor the first adapter is read again, because the loop may have
    // overwritten ID. The check fails only when that adapter cannot be read.
    if (!chosen && !adapters.GetIdentifier(0, id)) return false;
    bool occlusion = ProbeOcclusionQueries() && !OcclusionBlacklisted(id.vendorId, id.deviceId);
    // The stored occlusion bit is dropped and set afresh from the probe, while the other bits pass
    // through: 0x800003 becomes 0x3 when queries are unusable.
    uint32_t caps = PCRender_ReadSettings().caps & ~PCCAPS_OcclusionQueries;
    PCRender_gst_Links.WriteCaps(caps | (occlusion ? PCCAPS_OcclusionQueries : 0));
    return true;
}

void PCRender::SetDefaultStates() {
    d3d::Device *device = m_pDevice;
    bool vertexFog = (PCRender_ReadSettings().caps & PCCAPS_ForceVSFog) != 0;
    device->SetRenderState(d3d::RS_LIGHTING, 0);
    device->SetRenderState(d3d::RS_DITHERENABLE, 1);
    device->SetRenderState(d3d::RS_ZFUNC, d3d::CMP_LESSEQUAL);
    // SetRenderState takes 32-bit words, so float states are passed as their bit pattern. A plain
    // conversion would turn 100.0 into the integer 100, which read as a float is almost zero.
    device->SetRenderState(d3d::RS_SLOPESCALEDEPTHBIAS, MATH_FloatBits(0.0f));
    device->SetRenderState(d3d::RS_DEPTHBIAS, MATH_FloatBits(0.0f));
    device->SetRenderState(d3d::RS_FOGSTART, MATH_FloatBits(0.0f));
    device->SetRenderState(d3d::RS_FOGEND, MATH_FloatBits(1.0f));
    device->SetRenderState(d3d::RS_FOGTABLEMODE, vertexFog ? d3d::FOG_NONE : d3d::FOG_LINEAR);
    device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
    device->SetSamplerState(0, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    device->SetTextureStageState(0, d3d::TSS_COLOROP, d3d::TOP_MODULATE2X);
    device->SetTextureStageState(0, d3d::TSS_COLORARG1, d3d::TA_TEXTURE);
    device->SetTextureStageState(0, d3d::TSS_COLORARG2, d3d::TA_DIFFUSE);
    device->SetTextureStageState(0, d3d::TSS_ALPHAOP, d3d::TOP_MODULATE);
    device->SetTextureStageState(0, d3d::TSS_ALPHAARG1, d3d::TA_TEXTURE);
    device->SetTextureStageState(0, d3d::TSS_ALPHAARG2, d3d::TA_DIFFUSE);
    device->SetTextureStageState(1, d3d::TSS_COLOROP, d3d::TOP_DISABLE);
    const float constants[5][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}, {0.0f, 1.0f, 0.5f, 2.0f}};
    // Five registers are filled: c12 to c15 hold an identity matrix, and c16 holds 0, 1, 0.5 and
    // 2.
    device->SetVertexShaderConstantF(12, constants[0], 5);
    // Setting a render target makes Direct3D 9 reset the viewport to the whole target, so the
    // viewport must follow. It is remembered as the one SetViewport returns to when given null.
    RestoreRenderTarget();
    d3d::Viewport whole{0, 0, m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight, 0.0f, 1.0f};
    SetViewport(&whole, true);
    device->SetRenderState(d3d::RS_POINTSPRITEENABLE, 1);
    device->SetRenderState(d3d::RS_POINTSIZE_MIN, MATH_FloatBits(0.0f));
    device->SetRenderState(d3d::RS_POINTSIZE_MAX, MATH_FloatBits(100.0f));
}

// The trace is told the name before the step runs, so a step that crashes is the last one named.
// STEPS must end with a null name.
void PCRender::RunSteps(const PCResetStep *steps) {
    for (const PCResetStep *step = steps; step->name; ++step) {
        if (m_resetTrace) m_resetTrace(step->name);
        step->run();
    }
}

// Leaves the scene closed; TestCooperativeLevel and ApplyDisplayMode begin a new one afterwards.
// The present parameters must already hold the wanted mode.
void PCRender::ResetDevice() {
    if (!m_pDevice) return;
    ReleaseSurfaces();
    RunSteps(kReleaseSteps);
    // HasDevice answers false from here, which makes DrawDynamic and Fill return early. After a
    // failed Reset it stays so while the device is kept, so a later call can try again; the
    // release steps then run a second time with nothing restored between.
    m_hasDeviceObjects = false;
    d3d::Result result = m_pDevice->Reset(&m_PresentParams);
    if (result != d3d::OK) {
        D3DError("PCRender::ResetDevice", "IDirect3DDevice9::Reset", result);
        return;
    }
    m_pDevice->GetDeviceCaps(&m_Caps);
    LogDeviceCaps();
    if (!CheckCaps()) {
        Release();
        return;
    }
    TakeSurfaces();
    m_hasDeviceObjects = true;
    RunSteps(kRestoreSteps);
    SetDefaultStates();
    SetGamma(m_fGamma);
    PCRender_gst_Links.NotifyScreenSize(m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight);
    PCRender_gst_Links.RestoreVideoQuad();
    LOG_Printf("\nDevice reset succeeded\n\n");
}

// Only a lost device that can now be reset gives ERR_DEVICENOTRESET. One that is still lost
// reports another code and gets false, like a healthy one, so false does not mean that drawing
// works.
bool PCRender::TestCooperativeLevel() {
    if (!m_pDevice || m_pDevice->TestCooperativeLevel() != d3d::ERR_DEVICENOTRESET) return false;
    ResetDevice();
    m_pDevice->BeginScene();
    return true;
}

// Answers 0 when there is no device or nothing differs from the settings, kFail when the reset
// gave the device up, and otherwise the result of BeginScene.
int32_t PCRender::ApplyDisplayMode() {
    if (!m_pDevice) return 0;
    PCRenderSettings settings = PCRender_ReadSettings();
    uint32_t interval = m_PresentParams.presentationInterval;
    bool vsyncChanged = (interval == d3d::PRESENT_INTERVAL_ONE && settings.vsyncOff) ||
                        (interval == d3d::PRESENT_INTERVAL_IMMEDIATE && !settings.vsyncOff);
    if (settings.fullScreen == m_bFullscreen && settings.bitDepth == m_iBitDepth &&
        settings.width == m_PresentParams.backBufferWidth && settings.height == m_PresentParams.backBufferHeight &&
        !vsyncChanged)
        return 0;
    m_bFullscreen = settings.fullScreen;
    m_PresentParams.backBufferWidth = settings.width;
    m_PresentParams.backBufferHeight = settings.height;
    m_PresentParams.windowed = !m_bFullscreen;
    plat::SetWindowStyle(m_window, m_bFullscreen ? plat::WindowStyle::Borderless : plat::WindowStyle::Captioned);
    m_PresentParams.fullScreenRefreshRate = 0;
    m_PresentParams.presentationInterval = PresentationInterval(m_bFullscreen, settings.vsyncOff);
    m_iBitDepth = settings.bitDepth;
    m_PresentParams.backBufferFormat = m_iBitDepth == 16 ? d3d::FMT_R5G6B5 : d3d::FMT_A8R8G8B8;
    ResetDevice();
    if (!m_pDevice) return kFail;
    d3d::Viewport whole{0, 0, m_PresentParams.backBufferWidth, m_PresentParams.backBufferHeight, 0.0f, 1.0f};
    SetViewport(&whole, true);
    return m_pDevice->BeginScene();
}

// With REMEMBER false the viewport is temporary: a later call with null puts the last remembered
// one back.
void PCRender::SetViewport(const d3d::Viewport *viewport, bool remember) {
    if (!m_pDevice) return;
    if (!viewport) {
        m_pDevice->SetViewport(&m_Viewport);
        return;
    }
    if (remember) m_Viewport = *viewport;
    m_pDevice->SetViewport(viewport);
}

void PCRender::RestoreRenderTarget() {
    if (!m_pDevice) return;
    m_pDevice->SetDepthStencilSurface(m_pDepthSurface);
    m_pDevice->SetRenderTarget(0, m_pBackBuffer);
}

// Without the full-screen gamma bit the call returns before storing LEVEL, so Gamma keeps its
// former value.
void PCRender::SetGamma(float level) {
    if (!m_pDevice || !(PCRender_ReadSettings().caps & PCCAPS_FullscreenGamma)) return;
    level = level < 0.0f ? 0.0f : level > 1.0f ? 1.0f : level;
    // The factor runs from 1 at level 0 to about 1.65 at level 1. Level 0 gives entry 255 the
    // value 65025; at level 1 entry 155 gets 65165 and entry 156 passes 65535, so the ramp is flat
    // from there.
    double g = std::exp(double(level) / 2.0);
    d3d::GammaRamp ramp;
    for (uint32_t i = 0; i < 256; ++i) {
        double value = std::trunc(g * i * 255.0);
        uint16_t entry = value > 65535.0 ? 65535 : uint16_t(value);
        ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
    }
    m_pDevice->SetGammaRamp(0, 0, &ramp);
    m_fGamma = level;
}
