// The Direct3D device of the game.
//
// PCRender (one global object, g_PCRender, reached through GetInstance) owns
// the Direct3D object and device: it creates the device for the video mode of
// the game settings, checks the hardware, describes the device in "QOR.LOG",
// sets the states every frame starts from, keeps the back buffer, depth
// surface and viewport, applies gamma, survives device loss and mode changes
// by releasing and restoring every other manager's device objects in one
// fixed order, and saves screenshots. The game settings, the error file and
// the input manager are reached through PCRender_gst_Links (pc_links.h).
// Main thread only.
//
// The renderer is one global object per manager (g_PCRender, g_BufferMgr,
// g_PCStream, g_PCShaderState, g_VertexShaderMgr, g_PixelShaders). It sits
// below the application and reaches the game settings, the error file, the
// game folder, the mouse and the movie quad through PCRender_gst_Links
// (pc_links.h), which APP_InstallRenderLinks fills at start; the graphics kit
// resets the per-object shader key through PCShaderState_ResetKey. A device
// reset walks one ordered table of release and restore steps (pc_render.cpp).
// Every draw goes through a vertex shader written for its feature key
// (vertex_shader_text.cpp); fog comes from the shaders' factor, so the
// launcher writes "ForceVSFog" 1 (the table fog works from pixel depth, which
// with the default range 0 to 1 fogs nearly everything). The bone palette
// holds 50 bones whatever the capability word says; the quad index buffer
// serves at most 16384 quads; a light set after lighting was switched on is
// uploaded at the next flush. Drawing tests (tests/support/render_fixture.h)
// open the renderer on a hidden window and compare pictures with goldens
// (tests/support/golden_image.h).
#pragma once

#include "platform/d3d/d3d_types.h"

#include <cstdint>

struct SDL_Window;
namespace d3d {
class Direct3D;
class Device;
class Surface;
} // namespace d3d
class PCDynVertexBuffer;

// What PCRender::Fill clears.
constexpr uint32_t kFillColour = 0x1, kFillDepth = 0x2, kFillAlpha = 0x4;

// Where CheckCaps reads adapter identifiers: the Direct3D object, or a list a test fills.
class PCAdapterSource {
public:
    virtual ~PCAdapterSource() = default;
    virtual bool GetIdentifier(uint32_t adapter, d3d::AdapterIdentifier &id) = 0;
};

// One step of a device reset: a manager's release or restore of its device objects.
struct PCResetStep {
    const char *name;
    void (*run)();
};

class PCRender {
public:
    static constexpr int32_t kFail = int32_t(0x80004005);
    static constexpr uint32_t kDynamicVertices = 45000;

    PCRender();
    static PCRender *GetInstance();

    int32_t Create(SDL_Window *window, void *display);
    void Release();
    bool HasDevice() const { return m_pDevice != nullptr && m_hasDeviceObjects; }
    d3d::Device *Device() const { return m_pDevice; }
    uint32_t GetBackBufferFormat() const; // 0 without a device

    void ResetDevice();
    bool TestCooperativeLevel();
    int32_t ApplyDisplayMode();
    void SetViewport(const d3d::Viewport *viewport, bool remember);
    void RestoreRenderTarget();
    void DrawDynamic(d3d::PrimitiveType type, uint32_t count);
    // FLAGS: kFillColour, kFillDepth, kFillAlpha.
    void Fill(uint32_t flags, uint32_t colour, float depth, float stencil);
    void SetGamma(float level);
    void SaveBackBufferToFile();
    void LogDeviceCaps();
    bool CheckCaps();
    void SetDefaultStates();

    // The water pass's mask target, made (when the option allows) and released
    // as the water video option changes (PCWaterPass::Init and ::Release).
    void CreateWaterTarget();
    void ReleaseWaterTarget();

    const d3d::PresentParameters &PresentParams() const { return m_PresentParams; }
    const d3d::Caps &GetCaps() const { return m_Caps; }
    const d3d::Viewport &GetViewport() const { return m_Viewport; }
    PCDynVertexBuffer *DynamicBuffer() const { return m_pDynVB; }
    float Gamma() const { return m_fGamma; }

    // Tests: where adapter identifiers come from (null: the Direct3D object),
    // and a function told the name of each reset step as it runs.
    void SetAdapterSource(PCAdapterSource *source) { m_adapters = source; }
    void SetResetTrace(void (*trace)(const char *step)) { m_resetTrace = trace; }

private:
    uint32_t PresentationInterval(bool fullScreen, bool vsyncOff) const;
    void TakeSurfaces();
    void ReleaseSurfaces();
    void RunSteps(const PCResetStep *steps);
    bool ProbeOcclusionQueries();

    d3d::Caps m_Caps{};
    d3d::Direct3D *m_pD3D = nullptr;
    d3d::Device *m_pDevice = nullptr;
    d3d::Surface *m_pBackBuffer = nullptr;
    d3d::Surface *m_pDepthSurface = nullptr;
    SDL_Window *m_window = nullptr;
    bool m_bFullscreen = false;
    d3d::PresentParameters m_PresentParams{};
    d3d::Viewport m_Viewport{};
    float m_fGamma = 0.0f;
    int32_t m_iBitDepth = 0;
    PCDynVertexBuffer *m_pDynVB = nullptr;
    PCDynVertexBuffer *m_pQuadVB = nullptr; // the fill quad's, taken at the first fill
    bool m_hasDeviceObjects = false; // false after a failed reset
    PCAdapterSource *m_adapters = nullptr;
    void (*m_resetTrace)(const char *) = nullptr;
};

extern PCRender g_PCRender;

void PCRender_Screenshot();
uint32_t PCRender_GetBackBufferWidth();
uint32_t PCRender_GetBackBufferHeight();
