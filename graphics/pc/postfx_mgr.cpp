// The post-processing manager (see postfx_mgr.h): slots and enabled bits, the
// work targets, the frame's pass over the enabled effects, the screen quad and
// the four-tap blur.
#include "graphics/pc/postfx_mgr.h"

#include "base/log.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/postfx_effects.h"
#include "platform/d3d/device.h"

#include <bit>
#include <cmath>

PostFXMgr g_PostFXMgr;
// Null until Init publishes the device and again after Destroy. PostFX_CreateTarget reads this
// global and fails while it is null.
d3d::Device *g_pPostFXDevice = nullptr;

namespace {

// The quads' buffer holds many: a reservation that wraps to its start
// discards the device's store, which the driver then allocates anew.
constexpr uint32_t kQuadBufferVertices = 4 * 256;
constexpr uint32_t kInitialEnabled = (1u << PostFX_Glow) | (1u << PostFX_SoftFocus);

// Slots 3, 11, 13, 14, 16, 19 and 20 stay empty.
constexpr uint32_t kNoneSlots[] = {0, 2, 5, 6, 7, 8, 9, 10, 12, 15, 18, 23, 24};

// The layout must match PCFVF_ScreenFourTextures: 16 bytes of transformed position, 4 of colour
// and 32 of texture coordinates, 52 in all.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};
static_assert(sizeof(QuadVertex) == 52);

// Not exactly one third: the stored weights.
const float kThird = std::bit_cast<float>(0x3EAAAA9Fu);
// About 0.33398, so three of these taps sum to about 1.002, a touch above one.
const float kWideThird = std::bit_cast<float>(0x3EAB0001u);

// A negative number from a caller arrives as a huge unsigned one (-1 as 4294967295), so this
// single comparison refuses it too.
bool NumberInRange(uint32_t number, const char *caller) {
    if (number < kPostFXEffects) return true;
    LOG_Printf("%s(): no post-processing effect %u\n", caller, number);
    return false;
}

} // namespace

// The three shifts sum to zero along both u and v, so repeated passes soften the picture without
// making it drift.
const PostFXTap PostFX_KernelDiagonal[3] = {{kThird, -1, -1}, {kThird, 1, 0}, {kThird, 0, 1}};
const PostFXTap PostFX_KernelHorizontal[3] = {{kWideThird, -1, 0}, {kWideThird, 0, 0}, {kWideThird, 1, 0}};
const PostFXTap PostFX_KernelVertical[3] = {{kWideThird, 0, -1}, {kWideThird, 0, 0}, {kWideThird, 0, 1}};

// Both outputs are nulled first, so that the release on failure meets either null or an object
// made here. A texture whose surface cannot be fetched is therefore given back as well.
bool PostFX_CreateTarget(uint32_t width, uint32_t height, const char *caller, d3d::Texture *&texture,
                         d3d::Surface *&surface) {
    texture = nullptr;
    surface = nullptr;
    d3d::Device *device = g_pPostFXDevice;
    auto format = d3d::Format(g_PCRender.GetBackBufferFormat());
    if (device && device->CreateTexture(width, height, 1, d3d::USAGE_RENDERTARGET, format, d3d::POOL_DEFAULT,
                                        &texture) == d3d::OK &&
        texture->GetSurfaceLevel(0, &surface) == d3d::OK)
        return true;
    LOG_Printf("%s(): cannot create a %u x %u render target\n", caller, width, height);
    PostFX_ReleaseTarget(texture, surface);
    return false;
}

// The surface carries a reference of its own from GetSurfaceLevel, so both must be released before
// the texture can go. Nulling the pointers makes a second call harmless.
void PostFX_ReleaseTarget(d3d::Texture *&texture, d3d::Surface *&surface) {
    if (surface) surface->Release();
    if (texture) texture->Release();
    surface = nullptr;
    texture = nullptr;
}

PostFXMgr::PostFXMgr() = default;
PostFXMgr::~PostFXMgr() = default;

void PostFXMgr::Init(d3d::Device *device, DisplayData *) {
    if (m_ready) return;
    m_device = device;
    // Must come before CreateTargets, because PostFX_CreateTarget takes the device from the global
    // and not from the manager.
    g_pPostFXDevice = device;
    m_workWidth = m_workHeight = kWorkSize;
    CreateTargets();
    for (auto &effect : m_effects) effect.reset();
    for (uint32_t n : kNoneSlots) m_effects[n] = std::make_unique<PostFXNone>(this);
    m_effects[PostFX_Trail] = std::make_unique<PostFXTrail>(this);
    m_effects[PostFX_CameraBlur] = std::make_unique<PostFXCameraBlur>(this);
    m_effects[PostFX_Distortion] = std::make_unique<PostFXDistortion>(this);
    m_effects[PostFX_Glow] = std::make_unique<PostFXGlow>(this);
    m_effects[PostFX_SoftFocus] = std::make_unique<PostFXSoftFocus>(this);
    // Added to the set rather than assigned, so effects switched on before Init stay on.
    m_enabled |= kInitialEnabled;
    m_ready = TargetsMade();
}

void PostFXMgr::CreateTargets() {
    for (uint32_t w = 0; w < WorkCount; ++w)
        PostFX_CreateTarget(m_workWidth, m_workHeight, "PostFXMgr::CreateTargets", m_work[w], m_workSurface[w]);
    // Borrowed from the buffer manager, so it is not released here. TargetsMade does not look at
    // it; DrawQuadVertices tests it for null before drawing.
    m_quadIndices = g_BufferMgr.GetQuadIndexBuffer(1);
    if (!m_quadVertices)
        m_quadVertices =
            g_BufferMgr.GetDynamicVertexBuffer(kQuadBufferVertices, sizeof(QuadVertex), PCFVF_ScreenFourTextures);
}

void PostFXMgr::ReleaseTargets() {
    if (m_quadVertices) m_quadVertices->Release();
    m_quadVertices = nullptr;
    m_quadIndices = nullptr; // the buffer manager's shared one
    for (uint32_t w = 0; w < WorkCount; ++w) PostFX_ReleaseTarget(m_work[w], m_workSurface[w]);
    // Direct3D 9 refuses to reset a device while a reference to its back buffer is held, so the
    // one kept by StoreBackBuffer must go with the targets.
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = nullptr;
    m_ready = false;
}

// ReleaseDevice leaves m_device set and Destroy nulls it, which is how a reset is told from a
// closed manager here. The work targets come back before the effects restore their own objects.
void PostFXMgr::Restore() {
    if (!m_device) return; // never started, or closed
    CreateTargets();
    for (auto &effect : m_effects)
        if (effect) effect->Restore();
    m_ready = TargetsMade();
    if (!m_ready) LOG_Printf("PostFXMgr::Restore(): post-processing stays off\n");
}

void PostFXMgr::ReleaseDevice() {
    for (auto &effect : m_effects)
        if (effect) effect->Release();
    ReleaseTargets();
}

// The effects go first, while the device pointers are still set. ReleaseTargets clears m_ready,
// which lets a later Init run in full; the enabled bits keep their values.
void PostFXMgr::Destroy() {
    for (auto &effect : m_effects) effect.reset();
    ReleaseTargets();
    m_device = nullptr;
    g_pPostFXDevice = nullptr;
}

PostFXEffect *PostFXMgr::Effect(uint32_t number) const {
    return number < kPostFXEffects ? m_effects[number].get() : nullptr;
}

void PostFXMgr::SetEffectEnabled(uint32_t number, bool on) {
    if (!NumberInRange(number, "PostFXMgr::SetEffectEnabled")) return;
    // Tested before the bit changes, so only a real switch from off to on skips a frame. Enabling
    // a trail that already runs keeps its blending unbroken.
    if (number == PostFX_Trail && !IsEnabled(PostFX_Trail) && on)
        if (auto *trail = dynamic_cast<PostFXTrail *>(Effect(PostFX_Trail))) trail->Skip();
    // The glow stays on; its parameter 0 turns it into a plain downsample.
    if (number != PostFX_Glow) m_enabled = on ? m_enabled | (1u << number) : m_enabled & ~(1u << number);
    // Sent on switching off as well as on, whatever the earlier state was.
    if (number == PostFX_CameraBlur)
        if (PostFXEffect *blur = Effect(PostFX_CameraBlur)) blur->SetParam(1, 0.0f);
}

// Runs the effects in slot order, so the soft focus (22) works on a frame that already holds the
// glow (21). Raising m_copyPending makes the first BeginEffect of the frame take a fresh copy.
void PostFXMgr::Render() {
    if (!m_ready) return;
    m_copyPending = true;
    for (uint32_t n = 0; n < kPostFXEffects; ++n)
        if (IsEnabled(n) && m_effects[n] && PCGraphics_GetCaps(n)) m_effects[n]->Render();
    // C carries this frame into the next one's trail.
    if (IsEnabled(PostFX_Trail) && PCGraphics_GetCaps(PostFX_Trail)) CopyBackBuffer(m_workSurface[WorkC]);
    // Blur leaves its destination bound and the depth surface detached, so the frame's own target
    // has to be put back before anything else draws.
    g_PCRender.RestoreRenderTarget();
    g_PixelShaders.Select(PCPS_Modulate2x);
}

// GetBackBuffer adds a reference, so the previous one is dropped first. The new one is held until
// the next call or ReleaseTargets.
void PostFXMgr::StoreBackBuffer() {
    if (m_backBuffer) m_backBuffer->Release();
    m_backBuffer = nullptr;
    m_device->GetBackBuffer(0, 0, 0, &m_backBuffer);
}

// Null rectangles stretch the whole back buffer over the whole destination, whatever the two sizes
// are.
void PostFXMgr::CopyBackBuffer(d3d::Surface *destination) {
    StoreBackBuffer();
    if (m_backBuffer && destination) m_device->StretchRect(m_backBuffer, nullptr, destination, nullptr, d3d::TEXF_NONE);
    ++m_copies;
}

// Later effects of the frame return at the first line and share A and the states set here. With
// force, A is copied again and so includes what earlier effects have drawn.
void PostFXMgr::BeginEffect(bool force) {
    if (!m_copyPending && !force) return;
    CopyBackBuffer(m_workSurface[WorkA]);
    d3d::Device *device = m_device;
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(d3d::RS_ALPHATESTENABLE, 0);
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, kColourWriteRGB);
    device->SetRenderState(d3d::RS_CULLMODE, d3d::CULL_NONE);
    device->SetRenderState(d3d::RS_FOGENABLE, 0);
    device->SetRenderState(d3d::RS_ZENABLE, 0);
    for (uint32_t stage = 0; stage < 4; ++stage) {
        device->SetTextureStageState(stage, d3d::TSS_COLOROP, d3d::TOP_DISABLE);
        device->SetTextureStageState(stage, d3d::TSS_ALPHAOP, d3d::TOP_DISABLE);
        // Shifted taps read past the edge: a shift of -1 on a 512 texel source starts at u =
        // -1/512. Clamping repeats the border texel there, where wrapping would bring in the
        // opposite side.
        device->SetSamplerState(stage, d3d::SAMP_ADDRESSU, d3d::TADDRESS_CLAMP);
        device->SetSamplerState(stage, d3d::SAMP_ADDRESSV, d3d::TADDRESS_CLAMP);
        device->SetSamplerState(stage, d3d::SAMP_BORDERCOLOR, 0);
        device->SetSamplerState(stage, d3d::SAMP_MAGFILTER, d3d::TEXF_LINEAR);
        device->SetSamplerState(stage, d3d::SAMP_MINFILTER, d3d::TEXF_LINEAR);
        device->SetSamplerState(stage, d3d::SAMP_MIPFILTER, d3d::TEXF_NONE);
    }
    g_PCShaderState.ResetKey();
    g_PCShaderState.Flush();
    m_copyPending = false;
}

namespace {

// Four vertices of the manager's buffer as two indexed triangles.
void DrawQuadVertices(PCDynVertexBuffer *buffer, PCIndexBuffer *indices, const QuadVertex (&quad)[4]) {
    // Reserve comes before Start is read: the draw passes Start as base vertex, which moves
    // indices 0 to 3 onto the four vertices just written.
    auto *v = reinterpret_cast<QuadVertex *>(buffer->Reserve(4));
    for (int i = 0; i < 4; ++i) v[i] = quad[i];
    g_PCStream.SetDrawMode(kDrawModeFourTextures, buffer, nullptr);
    g_PCShaderState.Flush();
    // Asked after the flush, once the draw mode and shader state are settled. On refusal the
    // reserved vertices simply go undrawn.
    if (!indices || !g_PCShaderState.CanDraw()) return;
    indices->Upload();
    d3d::Device *device = g_PCRender.Device();
    device->SetIndices(indices->DeviceBuffer());
    device->DrawIndexedPrimitive(d3d::PT_TRIANGLELIST, int32_t(buffer->Start()), 0, 4, 0, 2);
}

} // namespace

void PostFXMgr::DrawQuad(float x0, float y0, float x1, float y1, uint32_t colour, const float uv[4][4]) {
    if (!m_ready || !g_PCRender.HasDevice()) return;
    QuadVertex quad[4];
    // Texels map to pixels half a pixel up and left.
    const float corners[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    // Corner i takes its u from uv[s][us[i]] and its v from uv[s][vs[i]], going round from the top
    // left. Corner 1 reads entries 2 and 1, that is (u1, v0), and corner 3 reads (u0, v1).
    const int us[4] = {0, 2, 2, 0}, vs[4] = {1, 1, 3, 3};
    for (int i = 0; i < 4; ++i) {
        quad[i] = {corners[i][0] - 0.5f, corners[i][1] - 0.5f, 0.0f, 1.0f, PC_ABGRToARGB(colour), {}};
        for (int s = 0; s < 4; ++s) quad[i].uv[s][0] = uv[s][us[i]], quad[i].uv[s][1] = uv[s][vs[i]];
    }
    DrawQuadVertices(m_quadVertices, m_quadIndices, quad);
    g_PCRenderState.Invalidate();
}

// Here dw and dh size the quad, sw and sh only set the length of a texel step, and ue and ve give
// the part of the source read, 1 being all of it. The two textures must differ, since Direct3D 9
// cannot sample a texture while rendering into it. Target, depth surface, textures and blend
// states stay changed on return.
void PostFXMgr::Blur(d3d::Texture *dst, uint32_t dw, uint32_t dh, d3d::Texture *src, uint32_t sw, uint32_t sh,
                     const PostFXTap *kernel, uint32_t taps, float offset, float ue, float ve) {
    if (!m_ready || !dst || !src || !g_PCRender.HasDevice()) return;
    d3d::Device *device = m_device;
    d3d::Surface *target = nullptr;
    if (dst->GetSurfaceLevel(0, &target) != d3d::OK) return;
    device->SetRenderTarget(0, target);
    // The device keeps its own reference to a bound target, so the one from GetSurfaceLevel can be
    // dropped at once.
    target->Release();
    device->SetDepthStencilSurface(nullptr);
    for (uint32_t stage = 0; stage < 4; ++stage) device->SetTexture(stage, src);
    g_PixelShaders.Select(PCPS_FourTaps);
    // Off for the first group, so that it overwrites whatever the destination held. The blend
    // factors below take effect from the second group on.
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    device->SetRenderState(d3d::RS_BLENDOP, d3d::BLENDOP_ADD);
    device->SetRenderState(d3d::RS_SRCBLEND, d3d::BLEND_ONE);
    device->SetRenderState(d3d::RS_DESTBLEND, d3d::BLEND_ONE);

    const float corners[4][2] = {{-0.5f, -0.5f}, {dw - 0.5f, -0.5f}, {dw - 0.5f, dh - 0.5f}, {-0.5f, dh - 0.5f}};
    // One source texel in texture coordinates: with ue = 1 and sw = 512, a shift of 1 moves the
    // tap by 1/512.
    const float su = ue / float(sw), sv = ve / float(sh);
    // Six taps take two passes, 0 to 3 and then 4 and 5 with two slots spare. The three-tap
    // kernels take one pass with one slot spare. Zero taps draw nothing.
    for (uint32_t first = 0; first < taps; first += 4) {
        float weights[4][4] = {};
        float rect[4][4] = {};
        for (uint32_t k = 0; k < 4; ++k) {
            bool real = first + k < taps;
            // A spare slot borrows the last tap's shift, which keeps the index inside the kernel;
            // its weight stays zero.
            const PostFXTap &tap = kernel[real ? first + k : taps - 1];
            if (real) {
                float w = std::fabs(tap.weight + offset);
                for (float &component : weights[k]) component = w;
            } else {
                // Spare slots occur only in the last group, so no later pass misses the texture
                // unbound here.
                device->SetTexture(k, nullptr);
            }
            rect[k][0] = tap.du * su;
            rect[k][1] = tap.dv * sv;
            rect[k][2] = ue + tap.du * su;
            rect[k][3] = ve + tap.dv * sv;
        }
        device->SetPixelShaderConstantF(0, &weights[0][0], 4);
        QuadVertex quad[4];
        const int us[4] = {0, 2, 2, 0}, vs[4] = {1, 1, 3, 3};
        for (int i = 0; i < 4; ++i) {
            quad[i] = {corners[i][0], corners[i][1], 0.0f, 1.0f, 0xFFFFFFFFu, {}};
            for (int s = 0; s < 4; ++s) quad[i].uv[s][0] = rect[s][us[i]], quad[i].uv[s][1] = rect[s][vs[i]];
        }
        DrawQuadVertices(m_quadVertices, m_quadIndices, quad);
        // Later groups add to the first.
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
    }
    g_PixelShaders.Select(PCPS_Modulate2x);
}

void PostFX_SetEffectEnabled(uint32_t number, int32_t on) { g_PostFXMgr.SetEffectEnabled(number, on != 0); }

namespace {

// Tells a number out of range from an empty slot in the log; callers get null for both.
PostFXEffect *FilledSlot(uint32_t number, const char *caller) {
    if (!NumberInRange(number, caller)) return nullptr;
    PostFXEffect *effect = g_PostFXMgr.Effect(number);
    if (!effect) LOG_Printf("%s(): post-processing slot %u is empty\n", caller, number);
    return effect;
}

} // namespace

void PostFX_SetEffectParam(uint32_t number, uint32_t parameter, float value) {
    if (PostFXEffect *effect = FilledSlot(number, "PostFX_SetEffectParam")) effect->SetParam(parameter, value);
}

float PostFX_GetEffectValue(uint32_t number, uint32_t parameter) {
    PostFXEffect *effect = FilledSlot(number, "PostFX_GetEffectValue");
    return effect ? effect->GetValue(parameter) : 0.0f;
}

// The switch comes first because enabling the camera blur sets its parameter 1 to zero; the
// caller's value must land after that.
void PostFX_EnableAndSetParam(uint32_t number, int32_t on, uint32_t parameter, float value) {
    g_PostFXMgr.SetEffectEnabled(number, on != 0);
    if (PostFXEffect *effect = FilledSlot(number, "PostFX_EnableAndSetParam")) effect->SetParam(parameter, value);
}

int32_t PostFX_IsEffectEnabled(uint32_t number) {
    return NumberInRange(number, "PostFX_IsEffectEnabled") && g_PostFXMgr.IsEnabled(number) ? 1 : 0;
}
