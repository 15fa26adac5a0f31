// Full-screen post-processing.
//
// PostFXMgr (one global, g_PostFXMgr) runs numbered effects over the back
// buffer once a frame, after the world and before the letterbox bars: 25
// slots, each empty or holding a PostFXEffect (postfx_effects.h), and a set
// of enabled bits that scripts and the kit's screen effect switch through the
// PostFX_ entry points; the video options veto each effect through
// PCGraphics_GetCaps. The manager owns three 512 x 512 work targets (A: the
// frame's scaled copy, B and C: ping-pong targets, C also carrying the frame
// into the next for the trail), the screen quad of four texture sets that the
// effects, the water pass and the letterbox bars draw, and the four-tap blur.
// Effects, their parameters and the enabled bits survive a device reset
// (ReleaseDevice, then Restore). A failed target creation leaves the manager
// not ready, logged: nothing draws until the next good Restore. Main thread
// only.
#pragma once

#include "platform/d3d/d3d_types.h"

#include <cstdint>
#include <memory>

struct DisplayData;
namespace d3d {
class Device;
class Surface;
class Texture;
} // namespace d3d
class PCDynVertexBuffer;
class PCIndexBuffer;
class PostFXMgr;

constexpr uint32_t kPostFXEffects = 25;
// The effects draw colour without touching the target's alpha.
constexpr uint32_t kColourWriteRGB = d3d::COLORWRITE_RED | d3d::COLORWRITE_GREEN | d3d::COLORWRITE_BLUE;

// Slots of the effects the renderer implements.
enum : uint32_t {
    PostFX_Trail = 1,
    PostFX_CameraBlur = 4,
    PostFX_Distortion = 17,
    PostFX_Glow = 21,
    PostFX_SoftFocus = 22,
};

class PostFXEffect {
public:
    explicit PostFXEffect(PostFXMgr *manager) : m_manager(manager) {}
    virtual ~PostFXEffect() = default;
    PostFXEffect(const PostFXEffect &) = delete;
    PostFXEffect &operator=(const PostFXEffect &) = delete;

    virtual void SetParam(uint32_t, float) {}
    virtual float GetValue(uint32_t) { return 0.0f; }
    virtual void Render() = 0;
    // Device objects of the effect's own, around a device reset.
    virtual void Restore() = 0;
    virtual void Release() = 0;

protected:
    PostFXMgr *m_manager;
};

// A blur tap: weight, then the shift in texels along u and v.
struct PostFXTap {
    float weight, du, dv;
};
extern const PostFXTap PostFX_KernelDiagonal[3];
extern const PostFXTap PostFX_KernelHorizontal[3];
extern const PostFXTap PostFX_KernelVertical[3];

class PostFXMgr {
public:
    static constexpr uint32_t kWorkSize = 512;
    enum Work : uint32_t { WorkA, WorkB, WorkC, WorkCount };

    PostFXMgr();
    ~PostFXMgr();
    PostFXMgr(const PostFXMgr &) = delete;
    PostFXMgr &operator=(const PostFXMgr &) = delete;

    // Once: targets, effects, the glow and the soft focus on. A second Init does nothing.
    void Init(d3d::Device *device, DisplayData *display);
    void CreateTargets();
    void ReleaseTargets();
    void Restore();
    void ReleaseDevice();
    void Destroy();

    // Numbers above 24 are refused with a log line. Effect 21 stays on.
    void SetEffectEnabled(uint32_t number, bool on);
    bool IsEnabled(uint32_t number) const { return number < kPostFXEffects && ((m_enabled >> number) & 1u); }
    // The effect of a slot, null when empty or out of range.
    PostFXEffect *Effect(uint32_t number) const;

    void Render();
    // The first effect of a frame (or a forced one) copies the back buffer into A and sets the common states.
    void BeginEffect(bool force);
    void CopyBackBuffer(d3d::Surface *destination);
    // A pre-transformed quad between the edges (x0, y0) and (x1, y1), pixels,
    // in one colour (red in the low byte), with stage s's texture coordinates
    // from uv[s] = (u0, v0, u1, v1); invalidates the render-state cache.
    void DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float uv[4][4]);
    // A weighted sum of shifted copies of src into dst, four taps a pass.
    void Blur(d3d::Texture *dst, uint32_t dw, uint32_t dh, d3d::Texture *src, uint32_t sw, uint32_t sh,
              const PostFXTap *kernel, uint32_t taps, float offset, float ue, float ve);

    bool IsReady() const { return m_ready; }
    d3d::Device *Device() const { return m_device; }
    d3d::Surface *BackBuffer() const { return m_backBuffer; }
    d3d::Texture *WorkTexture(Work w) const { return m_work[w]; }
    d3d::Surface *WorkSurface(Work w) const { return m_workSurface[w]; }
    uint32_t WorkWidth() const { return m_workWidth; }
    uint32_t WorkHeight() const { return m_workHeight; }
    // Back-buffer copies made since construction (tests count the trail's copy).
    uint32_t BackBufferCopies() const { return m_copies; }

private:
    void StoreBackBuffer();
    bool TargetsMade() const { return m_work[WorkA] && m_work[WorkB] && m_work[WorkC] && m_quadVertices; }

    bool m_ready = false;
    bool m_copyPending = false;
    d3d::Device *m_device = nullptr;
    std::unique_ptr<PostFXEffect> m_effects[kPostFXEffects];
    uint32_t m_enabled = 0;
    d3d::Surface *m_backBuffer = nullptr;
    d3d::Texture *m_work[WorkCount] = {};
    d3d::Surface *m_workSurface[WorkCount] = {};
    uint32_t m_workWidth = 0, m_workHeight = 0;
    PCDynVertexBuffer *m_quadVertices = nullptr;
    PCIndexBuffer *m_quadIndices = nullptr;
    uint32_t m_copies = 0;
};

extern PostFXMgr g_PostFXMgr;

// The effects' device, published by PostFXMgr::Init.
extern d3d::Device *g_pPostFXDevice;

// A render-target texture of the back buffer's format and its level-0
// surface; both null (and a log line naming the caller) when creation fails.
bool PostFX_CreateTarget(uint32_t width, uint32_t height, const char *caller, d3d::Texture *&texture,
                         d3d::Surface *&surface);
void PostFX_ReleaseTarget(d3d::Texture *&texture, d3d::Surface *&surface);

// Script and kit entry points; numbers are slots 0..24. An empty slot or a
// number out of range changes nothing and answers 0, logged.
void PostFX_SetEffectEnabled(uint32_t number, int32_t on);
void PostFX_SetEffectParam(uint32_t number, uint32_t parameter, float value);
float PostFX_GetEffectValue(uint32_t number, uint32_t parameter);
void PostFX_EnableAndSetParam(uint32_t number, int32_t on, uint32_t parameter, float value);
int32_t PostFX_IsEffectEnabled(uint32_t number);
