// The Direct3D-9-shaped device over OpenGL (compatibility profile).
//
// `Direct3D` stands for the Direct3D 9 object: one adapter (the OpenGL
// implementation), its identifier, caps and format support, and device
// creation on an SDL window. `Device` owns the window's OpenGL context and is
// driven from the thread that created it (the render thread): every method
// that draws, binds or copies refuses to run elsewhere. Creating, locking and
// releasing resources is allowed from any thread (see resource.h).
//
// Direct3D's conventions are kept exactly: clip z in [0, w]; pixel centres on
// integer coordinates (pre-transformed positions at -0.5 cover pixels exactly);
// row 0 at the top of every target and texture; D3DCOLOR bytes B, G, R, A.
// Every target, the back buffer included, is an OpenGL texture drawn with y
// flipped, so targets, textures and StretchRect agree on row order; Present
// copies the back buffer to the window right side up.
//
// States are recorded as Direct3D values and sent to OpenGL just before a
// draw, group by group, only when they changed. The vertex and fragment
// stages are GLSL programs generated from the current state (fixed-function
// texture stages, alpha test, fog) or linked around the assembler's programs.
//
// OpenGL 4.5 compatibility (Mesa's llvmpipe headless). Every target is a GL
// texture with row 0 at the top, as in Direct3D; clip z is [0, w] through clip
// control; resources made on other threads keep a CPU copy and upload on first
// use on the context's thread. Shader texts assemble to GLSL blobs
// (shader_program.h).
#pragma once

#include "platform/d3d/d3d_types.h"
#include "platform/d3d/resource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <unordered_map>

struct SDL_Window;

namespace d3d {

class GlBackend;

// Sets the OpenGL attributes the device needs; call before creating the window
// (with SDL_WINDOW_OPENGL) on which a device will be made.
void PrepareWindowAttributes();

class Direct3D {
public:
    static Direct3D *Create(); // null when OpenGL cannot be used
    uint32_t AddRef();
    uint32_t Release();
    uint32_t GetAdapterCount() const { return 1; }
    Result GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier *id);
    Result CheckDeviceFormat(uint32_t adapter, DevType type, Format adapterFormat, uint32_t usage, ResourceType rtype,
                             Format format);
    Result GetDeviceCaps(uint32_t adapter, DevType type, Caps *caps);
    Result CreateDevice(uint32_t adapter, DevType type, SDL_Window *window, uint32_t behaviorFlags,
                        PresentParameters *params, class Device **device);

private:
    Direct3D() = default;
    bool Probe();
    uint32_t m_refs = 1;
    AdapterIdentifier m_id{};
    Caps m_caps{};
    bool m_s3tc = false;
};

class Device {
public:
    uint32_t AddRef();
    uint32_t Release();

    // Life cycle and presentation.
    Result TestCooperativeLevel() { return OK; }
    Result Reset(PresentParameters *params);
    Result BeginScene();
    Result EndScene();
    Result Present(const Rect *source, const Rect *dest, SDL_Window *window, const void *dirtyRegion);
    Result Clear(uint32_t count, const Rect *rects, uint32_t flags, Color color, float z, uint32_t stencil);
    Result GetDeviceCaps(Caps *caps) const;
    Result SetGammaRamp(uint32_t swapChain, uint32_t flags, const GammaRamp *ramp);
    void GetGammaRamp(uint32_t swapChain, GammaRamp *ramp) const;

    // Targets and copies.
    Result GetBackBuffer(uint32_t swapChain, uint32_t index, uint32_t type, Surface **surface);
    Result GetDepthStencilSurface(Surface **surface);
    Result SetDepthStencilSurface(Surface *surface);
    Result GetRenderTarget(uint32_t index, Surface **surface);
    Result SetRenderTarget(uint32_t index, Surface *surface);
    Result SetViewport(const Viewport *viewport);
    Result GetViewport(Viewport *viewport) const;
    Result SetScissorRect(const Rect *rect);
    Result StretchRect(Surface *source, const Rect *sourceRect, Surface *dest, const Rect *destRect, TextureFilter filter);
    Result GetRenderTargetData(Surface *target, Surface *dest);
    Result GetFrontBufferData(uint32_t swapChain, Surface *dest);
    Result UpdateTexture(Texture *source, Texture *dest);

    // Resources (any thread).
    Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                         Texture **texture, void *sharedHandle = nullptr);
    Result CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer **buffer,
                              void *sharedHandle = nullptr);
    Result CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer **buffer,
                             void *sharedHandle = nullptr);
    Result CreateRenderTarget(uint32_t width, uint32_t height, Format format, MultiSample ms, uint32_t quality,
                              bool lockable, Surface **surface, void *sharedHandle = nullptr);
    Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, MultiSample ms, uint32_t quality,
                                     bool discard, Surface **surface, void *sharedHandle = nullptr);
    Result CreateOffscreenPlainSurface(uint32_t width, uint32_t height, Format format, Pool pool, Surface **surface,
                                       void *sharedHandle = nullptr);
    Result CreateVertexDeclaration(const VertexElement *elements, VertexDeclaration **decl);
    Result CreateVertexShader(const uint32_t *function, VertexShader **shader);
    Result CreatePixelShader(const uint32_t *function, PixelShader **shader);
    Result CreateQuery(QueryType type, Query **query);

    // Pipeline state.
    Result SetRenderState(RenderState state, uint32_t value);
    Result GetRenderState(RenderState state, uint32_t *value) const;
    Result SetTextureStageState(uint32_t stage, TextureStageState state, uint32_t value);
    Result GetTextureStageState(uint32_t stage, TextureStageState state, uint32_t *value) const;
    Result SetSamplerState(uint32_t sampler, SamplerState state, uint32_t value);
    Result GetSamplerState(uint32_t sampler, SamplerState state, uint32_t *value) const;
    Result SetTexture(uint32_t stage, Texture *texture);
    Result SetStreamSource(uint32_t stream, VertexBuffer *buffer, uint32_t offset, uint32_t stride);
    Result SetIndices(IndexBuffer *buffer);
    Result SetVertexDeclaration(VertexDeclaration *decl);
    Result SetFVF(uint32_t fvf);
    Result SetVertexShader(VertexShader *shader);
    Result SetPixelShader(PixelShader *shader);
    Result SetVertexShaderConstantF(uint32_t start, const float *data, uint32_t count);
    Result SetPixelShaderConstantF(uint32_t start, const float *data, uint32_t count);

    // Draws.
    Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount);
    Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t numVertices,
                                uint32_t startIndex, uint32_t primitiveCount);
    Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void *data, uint32_t stride);

    // Hand-over of the render thread (a movie thread drawing while the main
    // thread waits): the owner releases the context, then another thread
    // acquires it and becomes the render thread.
    Result ReleaseContext();
    Result AcquireContext();

    // Layer internals used by resources.
    bool OnRenderThread() const { return std::this_thread::get_id() == m_owner.load(); }
    const std::shared_ptr<DeviceLink> &link() const { return m_link; }
    uint32_t NextSerial() { return m_serial++; }

private:
    friend class Direct3D;
    Device(SDL_Window *window, void *context, const Caps &caps, bool clipControl, bool s3tc);
    ~Device();
    Result ApplyPresentParameters(const PresentParameters &params);
    void ResetStates();
    bool Ready(); // on the render thread, with released OpenGL names deleted
    // Holds one reference on each bound object, as Direct3D does.
    template <class T> void Rebind(T *&slot, T *object) {
        if (slot == object) return;
        if (object) object->AddRef();
        if (slot) slot->Release();
        slot = object;
    }
    Result ColorSurfaceName(Surface *surface, uint32_t *name);
    void DrawGammaCorrected(int width, int height);

    std::atomic<uint32_t> m_refs{1};
    std::atomic<std::thread::id> m_owner;
    SDL_Window *m_window;
    void *m_context;
    PresentParameters m_params{};
    Caps m_caps;
    bool m_s3tc;
    bool m_inScene = false;
    std::shared_ptr<DeviceLink> m_link;
    std::atomic<uint32_t> m_serial{1};
    std::unique_ptr<GlBackend> m_gl;

    // The implicit swap chain: back buffer, the last presented image, depth.
    Surface *m_backBuffer = nullptr;
    Surface *m_depth = nullptr;
    uint32_t m_frontTexture = 0;
    GammaRamp m_gamma{};
    bool m_gammaByShader = false;
    uint32_t m_gammaProgram = 0, m_gammaTexture = 0;
    uint32_t m_userBuffer = 0; // vertices of user-pointer draws
    std::unordered_map<uint32_t, VertexDeclaration *> m_fvfDecls;
};

} // namespace d3d
