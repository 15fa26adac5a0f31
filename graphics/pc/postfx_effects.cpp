// The post-processing effects (see postfx_effects.h).
#include "graphics/pc/postfx_effects.h"

#include "graphics/display.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_colour.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHmatrix.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Used with a doubling shader, 0x80 in each colour channel means unchanged. The two differ in
// alpha, about one half against full.
constexpr uint32_t kGrey = 0x80808080u, kOpaqueGrey = 0xFF808080u;
constexpr uint32_t kColourWriteAll = kColourWriteRGB | d3d::COLORWRITE_ALPHA;
constexpr uint32_t kMaxBlurPasses = 6;
// One row per texture stage, each holding u0, v0, u1, v1.
constexpr float kWholeUV[4][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};

float BackBufferWidth() { return float(PCRender_GetBackBufferWidth()); }
float BackBufferHeight() { return float(PCRender_GetBackBufferHeight()); }

// Stage 0 holds the texture, stages 1..3 nothing.
void SetSource(d3d::Device *device, d3d::Texture *texture) {
    device->SetTexture(0, texture);
    for (uint32_t stage = 1; stage < 4; ++stage) device->SetTexture(stage, nullptr);
}

// The factors are set even when blending is off, so a caller can set them once and then switch
// RS_ALPHABLENDENABLE alone, as PostFXCameraBlur::Render does.
void SetBlend(d3d::Device *device, bool on, uint32_t source, uint32_t destination) {
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, on ? 1 : 0);
    device->SetRenderState(d3d::RS_SRCBLEND, source);
    device->SetRenderState(d3d::RS_DESTBLEND, destination);
}

// With no surface the target bound before stays in place, and the next quad lands there.
void SetTarget(d3d::Device *device, d3d::Surface *surface) {
    if (surface) device->SetRenderTarget(0, surface);
}

// Stage 0's rectangle as given, the other stages the whole texture.
void StageZero(float (&uv)[4][4], float u0, float v0, float u1, float v1) {
    std::copy(&kWholeUV[0][0], &kWholeUV[0][0] + 16, &uv[0][0]);
    uv[0][0] = u0, uv[0][1] = v0, uv[0][2] = u1, uv[0][3] = v1;
}

// A non-null result also means there is a current display; PostFXCameraBlur::Render relies on this
// when it reads the letterbox height.
const MATH_tdst_Matrix *CameraMatrix() {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    return display ? &display->st_Camera.st_InverseMatrix : nullptr;
}

} // namespace

void PostFXTrail::SetParam(uint32_t number, float value) {
    if (number != 0) return;
    m_alpha = value;
    // Alpha goes to the top byte: 0.5 gives 127, so 0x7F000000. The colour bytes can stay zero
    // because the selected slot takes just alpha from the diffuse. Values are expected from 0 to
    // 1, as the byte cast wraps above that.
    m_colour = uint32_t(uint8_t(int32_t(value * 255.0f))) << 24;
}

float PostFXTrail::GetValue(uint32_t number) { return number == 0 ? m_alpha : 0.0f; }

void PostFXTrail::Render() {
    // The flag suppresses a single Render and clears itself.
    if (m_skip) {
        m_skip = 0;
        return;
    }
    m_manager->BeginEffect(false);
    d3d::Device *device = m_manager->Device();
    g_PixelShaders.Select(PCPS_TextureColour);
    SetTarget(device, m_manager->BackBuffer());
    SetSource(device, m_manager->WorkTexture(PostFXMgr::WorkC));
    SetBlend(device, true, d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA);
    // The back buffer's alpha must survive this blend, so writing is limited to colour here and
    // opened again after the quad for whatever draws next.
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, kColourWriteRGB);
    m_manager->DrawQuad(0, 0, BackBufferWidth(), BackBufferHeight(), m_colour, kWholeUV);
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, kColourWriteAll);
}

// Saves the z components of the camera matrix's three axes as the direction to compare with later.
// Without a display the old reference stays.
void PostFXCameraBlur::TakeReference() {
    if (const MATH_tdst_Matrix *m = CameraMatrix()) {
        m_reference[0] = m->Iz;
        m_reference[1] = m->Jz;
        m_reference[2] = m->Kz;
    }
}

void PostFXCameraBlur::SetParam(uint32_t number, float) {
    // The value is ignored. Taking the reference anew makes the next Render measure the turn from
    // the present camera, so an earlier view adds no blur.
    if (number == 1) TakeReference();
}

// Blurs the picture along the camera's turn since the last reference. Each pass averages two
// copies of the previous result, shifted by plus and minus (l, k), and then halves the shift, so n
// passes blend 2^n samples. The passes alternate between WorkB and WorkC, and the last result is
// copied to the back buffer.
void PostFXCameraBlur::Render() {
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    const MATH_tdst_Matrix *m = CameraMatrix();
    if (!m || display->f_LetterboxHeight > 0.0f) return;
    m_manager->BeginEffect(false);
    d3d::Device *device = m_manager->Device();
    const MATH_tdst_Vector reference{m_reference[0], m_reference[1], m_reference[2]};
    MATH_tdst_Vector d;
    Matrix_TransformVector(&d, m, &reference);
    const float W = float(m_manager->WorkWidth()), H = float(m_manager->WorkHeight());
    uint32_t passes = 0;
    float l = 0.0f, k = 0.0f;
    // Behind or beside the camera the turn has no screen direction (and d.z may be 0).
    if (d.z > 1e-6f) {
        // The perspective divide turns the old direction into a screen offset, scaled to
        // work-texture pixels.
        const float dx = d.x / d.z * W * 0.2f, dy = d.y / d.z * H * 0.25f;
        const float most = std::max(std::fabs(dx) / 2.0f, std::fabs(dy) / 2.0f);
        // Limits the value before the cast, since converting a float too large for uint32_t is
        // undefined.
        const uint32_t whole = most < float(1u << kMaxBlurPasses) ? uint32_t(most) : (1u << kMaxBlurPasses);
        // One pass for each halving until the shift falls below a pixel. With dx = 40 and dy = 0,
        // most is 20 and bit_width(20) gives 5 passes with shifts of 20, 10, 5, 2.5 and 1.25
        // pixels. Below 1 there is no pass; from 64 up the limit of 6 applies.
        passes = std::min<uint32_t>(uint32_t(std::bit_width(whole)), kMaxBlurPasses);
        // Half the offset in texture coordinates, since each pass samples on both sides of the
        // pixel.
        l = dx / (2.0f * W);
        k = dy / (2.0f * H);
    }
    // Blending starts off, but the ONE, ONE factors set here serve the second quad of each pass.
    SetBlend(device, false, d3d::BLEND_ONE, d3d::BLEND_ONE);
    device->SetDepthStencilSurface(nullptr);
    for (uint32_t stage = 1; stage < 4; ++stage) device->SetTexture(stage, nullptr);
    g_PixelShaders.Select(PCPS_DiffuseAlpha);
    for (uint32_t i = 0; i < passes; ++i) {
        // Pass 0 reads WorkA and writes WorkB, pass 1 goes from B to C, pass 2 from C to B, so a
        // pass does not read the texture it is drawing into.
        auto source = i == 0 ? PostFXMgr::WorkA : (i & 1) ? PostFXMgr::WorkB : PostFXMgr::WorkC;
        auto target = (i & 1) ? PostFXMgr::WorkC : PostFXMgr::WorkB;
        SetTarget(device, m_manager->WorkSurface(target));
        device->SetTexture(0, m_manager->WorkTexture(source));
        float uv[4][4];
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        StageZero(uv, -l, -k, 1.0f - l, 1.0f - k);
        // The grey halves the colour because this slot does not double. This quad overwrites the
        // target and the next one adds to it, giving 0.502 + 0.502, or about full brightness.
        m_manager->DrawQuad(0, 0, W, H, kGrey, uv);
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 1);
        StageZero(uv, l, k, 1.0f + l, 1.0f + k);
        m_manager->DrawQuad(0, 0, W, H, kGrey, uv);
        l /= 2.0f;
        k /= 2.0f;
    }
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    SetTarget(device, m_manager->BackBuffer());
    // An odd count ends in WorkB and an even one in WorkC: 5 passes finish with i = 4, which
    // writes B. With no pass the unblurred WorkA is shown.
    auto last = passes == 0 ? PostFXMgr::WorkA : (passes & 1) ? PostFXMgr::WorkB : PostFXMgr::WorkC;
    device->SetTexture(0, m_manager->WorkTexture(last));
    m_manager->DrawQuad(0, 0, BackBufferWidth(), BackBufferHeight(), 0xFFFFFFFFu, kWholeUV);
    // Taken last, so the next frame measures its turn from this one. The early return above skips
    // it and keeps the older reference.
    TakeReference();
}

// The centre is an offset from the middle of the screen as a fraction of its size, the radius a
// fraction of the grid. Unlike the trail's alpha, number 9 is a byte value from 0 to 255.
void PostFXDistortion::SetParam(uint32_t number, float value) {
    switch (number) {
    case 0: m_grid = value; break;
    case 1: m_uShift = value; break;
    case 2: m_vShift = value; break;
    case 3: m_centreX = value; break;
    case 4: m_centreY = value; break;
    case 5: m_exponent = value; break;
    case 6: m_radius = value; break;
    case 7: m_scale = value; break;
    case 8: m_flag = value > 0.5f; break;
    case 9: m_alpha = value; break;
    case 10: m_wireframe = value > 0.5f; break;
    default: break;
    }
}

float PostFXDistortion::GetValue(uint32_t number) {
    // The order must follow the case numbers in SetParam, because the number is used as the index.
    // Flags read back as 0 or 1.
    const float values[] = {m_grid,     m_uShift, m_vShift, m_centreX,      m_centreY,        m_exponent,
                            m_radius,   m_scale,  float(m_flag), m_alpha, float(m_wireframe)};
    return number < std::size(values) ? values[number] : 0.0f;
}

// Draws WorkA over the back buffer as a grid of triangle strips. Points within the radius are
// moved while their texture coordinates stay, and that is what bends the picture.
void PostFXDistortion::Render() {
    const uint32_t alpha = uint32_t(uint8_t(int32_t(m_alpha))) << 24;
    // An exponent of 0 makes every factor f equal to 1, so no point would move. The negated
    // comparison also turns away a NaN grid.
    if (!(m_grid > 0.0f) || m_exponent == 0.0f || alpha == 0) return;
    m_manager->BeginEffect(false);
    d3d::Device *device = m_manager->Device();
    const float G = std::min(m_grid, kMaxGrid), W = BackBufferWidth(), H = BackBufferHeight(), s = m_scale;
    // Centre and radius are converted to grid units, the units in which write receives x and y.
    const float cx = (m_centreX + 0.5f) * G, cy = (m_centreY + 0.5f) * G, R = m_radius * G;
    // The margin that keeps a scaled picture centred: a scale of 0.5 gives 0.25 on either side.
    const float b = (1.0f - s) / 2.0f;
    g_PixelShaders.Select(PCPS_DiffuseAlpha);
    SetTarget(device, m_manager->BackBuffer());
    device->SetDepthStencilSurface(nullptr);
    SetSource(device, m_manager->WorkTexture(PostFXMgr::WorkA));
    uint32_t colour;
    if (!m_wireframe) {
        colour = alpha | 0xFFFFFFu;
        SetBlend(device, true, d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA);
    } else {
        // With blending off and a diffuse of 0, the texture is multiplied away and the grid shows
        // as black lines.
        colour = 0;
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        device->SetRenderState(d3d::RS_FILLMODE, d3d::FILL_WIREFRAME);
    }
    uint32_t columns = 0;
    // Counts grid lines, not cells, hence the <=. A grid of 8 gives 9 columns, so n = 18 vertices
    // and n - 2 = 16 triangles a row.
    for (float i = 0; i <= G; i += 1.0f) ++columns;
    const uint32_t n = 2 * columns;
    struct Vertex {
        float x, y, z, rhw;
        uint32_t colour;
        float u, v;
    };
    // The size must equal the stride of the mode 9 declaration in pc_stream.cpp.
    static_assert(sizeof(Vertex) == 28);
    auto write = [&](Vertex &out, float x, float y) {
        const float dx = x - cx, dy = y - cy, q = dx * dx + dy * dy;
        float mx = x, my = y;
        if (q < R * R) {
            // The angle runs from 0 at the centre to pi / 2 at the rim, where the sine is 1 and
            // the moved points meet the unmoved ones without a gap. The lower limit keeps a
            // negative exponent from raising 0 to it.
            const float a = std::clamp(std::sqrt(q) * float(std::numbers::pi / 2) / R, 1e-7f,
                                       float(std::numbers::pi / 2));
            // With exponent 1, a point at half the radius has the angle pi / 4 and f = 0.707, so
            // it moves in to 0.354 of the radius. Negative exponents push points outwards.
            const float f = std::pow(std::sin(a), m_exponent);
            mx = cx + f * dx, my = cy + f * dy;
        }
        out = {mx * W * s / G + W * (b + m_uShift), my * H * s / G + H * (b + m_vShift), 1.0f, 1.0f,
               PC_ABGRToARGB(colour), x * s / G + b + m_uShift, y * s / G + b + m_vShift};
    };
    // Every row's strip in one reservation: one upload, one draw a row.
    uint32_t rows = 0;
    for (float j = 0; j < G; j += 1.0f) ++rows;
    PCDynVertexBuffer *buffer = g_BufferMgr.GetDynamicVertexBuffer(n * rows, sizeof(Vertex), PCFVF_ScreenTextured);
    auto *v = reinterpret_cast<Vertex *>(buffer->Reserve(n * rows));
    for (uint32_t row = 0; row < rows; ++row)
        for (uint32_t c = 0; c < columns; ++c) {
            // Upper and lower vertex alternate column by column, the order a triangle strip needs.
            write(v[row * n + 2 * c], float(c), float(row));
            write(v[row * n + 2 * c + 1], float(c), float(row) + 1.0f);
        }
    // Has to follow the vertex writes, since it uploads the dirty buffer, and come before Flush,
    // since it changes the shader state. Mode 9 is not remembered in PCStream, so the buffer can
    // be released after the draws.
    g_PCStream.SetDrawMode(kDrawModeScreenTextured, buffer, nullptr);
    g_PCShaderState.Flush();
    if (g_PCShaderState.CanDraw())
        for (uint32_t row = 0; row < rows; ++row)
            device->DrawPrimitive(d3d::PT_TRIANGLESTRIP, buffer->Start() + row * n, n - 2);
    buffer->Release();
    // Undoes the wireframe setting, which would otherwise apply to later draws.
    device->SetRenderState(d3d::RS_FILLMODE, d3d::FILL_SOLID);
}

PostFXGlow::PostFXGlow(PostFXMgr *manager) : PostFXEffect(manager) { Restore(); }

PostFXGlow::~PostFXGlow() { Release(); }

void PostFXGlow::SetParam(uint32_t number, float value) {
    switch (number) {
    case 0: m_on = value >= 0.5f; break;
    case 4: m_level = uint8_t(int32_t(value)); break;
    case 5: m_intensity = uint8_t(int32_t(value)); break;
    case 6: m_blur = value >= 0.5f; break;
    // Inverse of the formula for number 7 in GetValue: setting 8 to 64 stores about 0.526, and
    // reading 7 returns 64 again. Reading 8 returns 0.
    case 8: m_spread = value / 128.0f / 0.95f; break;
    default: break; // 7 is read only: the spread is set through 8
    }
}

float PostFXGlow::GetValue(uint32_t number) {
    switch (number) {
    case 0: return m_on ? 1.0f : 0.0f;
    case 4: return float(m_level);
    case 5: return float(m_intensity);
    case 6: return m_blur ? 1.0f : 0.0f;
    case 7: return m_spread * 128.0f * 0.95f;
    default: return 0.0f;
    }
}

void PostFXGlow::Restore() {
    for (uint32_t k = 0; k < kLevels; ++k) {
        // Each level has half the side of the one before, from 256 at level 0 to 8 at level 5, the
        // smallest that Render composites.
        const uint32_t size = 256u >> k;
        PostFX_CreateTarget(size, size, "PostFXGlow::Restore", m_levels[k], m_levelSurfaces[k]);
        PostFX_CreateTarget(size, size, "PostFXGlow::Restore", m_blurs[k], m_blurSurfaces[k]);
    }
}

void PostFXGlow::Release() {
    for (uint32_t k = 0; k < kLevels; ++k) {
        PostFX_ReleaseTarget(m_levels[k], m_levelSurfaces[k]);
        PostFX_ReleaseTarget(m_blurs[k], m_blurSurfaces[k]);
    }
}

// Copies the picture into level 0, weighted by its alpha when m_on is set, then shrinks it level
// by level with an optional blur. The levels are finally added to the back buffer in pairs.
void PostFXGlow::Render() {
    m_manager->BeginEffect(false);
    d3d::Device *device = m_manager->Device();
    if (m_levelSurfaces[0]) {
        SetTarget(device, m_levelSurfaces[0]);
        // The back buffer's depth surface is larger than the pyramid.
        device->SetDepthStencilSurface(nullptr);
        SetSource(device, m_manager->WorkTexture(PostFXMgr::WorkA));
        // Only the pixels the mask marks pass.
        SetBlend(device, m_on, d3d::BLEND_SRCALPHA, d3d::BLEND_ZERO);
        g_PixelShaders.Select(PCPS_Modulate2xShader);
        // The opaque grey matters: its full alpha passes the texture's alpha on unchanged as the
        // blend weight, where kGrey would halve it.
        m_manager->DrawQuad(0, 0, 256, 256, kOpaqueGrey, kWholeUV);
    }
    for (uint32_t k = 1; k < kLevels; ++k) {
        const uint32_t size = 256u >> k;
        // A level is skipped when its target or its source is absent, so a failed creation costs
        // part of the glow and not the whole effect.
        if (!m_levelSurfaces[k] || !m_levels[k - 1]) continue;
        // Blending may still be on from level 0, and this step must replace the target's contents.
        device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
        SetSource(device, m_levels[k - 1]);
        SetTarget(device, m_levelSurfaces[k]);
        g_PixelShaders.Select(PCPS_Modulate2xShader);
        m_manager->DrawQuad(0, 0, float(size), float(size), kOpaqueGrey, kWholeUV);
        if (m_blur && m_blurs[k]) {
            // The horizontal pass writes the spare texture and the vertical pass writes back, so
            // the result ends in m_levels[k]. The next level shrinks that blurred picture, so the
            // blur widens down the chain.
            m_manager->Blur(m_blurs[k], size, size, m_levels[k], size, size, PostFX_KernelHorizontal, 3, m_spread,
                            1.0f, 1.0f);
            m_manager->Blur(m_levels[k], size, size, m_blurs[k], size, size, PostFX_KernelVertical, 3, m_spread,
                            1.0f, 1.0f);
        }
    }
    SetTarget(device, m_manager->BackBuffer());
    // Becomes c0 of the composite shader, which computes 2 c0 (t0 + t1). An intensity of 128 gives
    // 0.502 and adds each level at about its own brightness.
    const float c = float(m_intensity) / 255.0f, constant[4] = {c, c, c, c};
    device->SetPixelShaderConstantF(0, constant, 1);
    g_PixelShaders.Select(PCPS_GlowComposite);
    SetBlend(device, true, d3d::BLEND_ONE, d3d::BLEND_ONE);
    for (uint32_t pair = 0; pair < 3; ++pair) {
        // The pairs are levels 5 and 4, then 3 and 2, then 1 and 0: two textures a quad, so three
        // full-screen draws add all six.
        device->SetTexture(0, m_levels[5 - 2 * pair]);
        device->SetTexture(1, m_levels[4 - 2 * pair]);
        m_manager->DrawQuad(0, 0, BackBufferWidth(), BackBufferHeight(), kOpaqueGrey, kWholeUV);
    }
    g_PixelShaders.Select(PCPS_Modulate2x);
}

// Shrinks the picture from WorkA through B and C, blurs it down to 128 and back up to 256, and
// blends the result over the back buffer.
void PostFXSoftFocus::Render() {
    m_manager->BeginEffect(false);
    d3d::Device *device = m_manager->Device();
    d3d::Texture *B = m_manager->WorkTexture(PostFXMgr::WorkB), *C = m_manager->WorkTexture(PostFXMgr::WorkC);
    SetTarget(device, m_manager->WorkSurface(PostFXMgr::WorkB));
    device->SetDepthStencilSurface(nullptr);
    SetSource(device, m_manager->WorkTexture(PostFXMgr::WorkA));
    device->SetRenderState(d3d::RS_ALPHABLENDENABLE, 0);
    g_PixelShaders.Select(PCPS_Modulate2xShader);
    m_manager->DrawQuad(0, 0, 512, 512, kGrey, kWholeUV);
    SetTarget(device, m_manager->WorkSurface(PostFXMgr::WorkC));
    device->SetTexture(0, B);
    m_manager->DrawQuad(0, 0, 256, 256, kGrey, kWholeUV);
    // The last two arguments match the used part of the source when the work textures are 512
    // wide: 256 / 512 here and 128 / 512 in the next call.
    m_manager->Blur(B, 128, 128, C, 256, 256, PostFX_KernelDiagonal, 3, 0.0f, 0.5f, 0.5f);
    m_manager->Blur(C, 256, 256, B, 128, 128, PostFX_KernelDiagonal, 3, 0.0f, 0.25f, 0.25f);
    SetTarget(device, m_manager->BackBuffer());
    SetSource(device, C);
    SetBlend(device, true, d3d::BLEND_SRCALPHA, d3d::BLEND_INVSRCALPHA);
    g_PixelShaders.Select(PCPS_DiffuseAlpha);
    float uv[4][4];
    // The blurred picture fills just the upper left quarter of WorkC, so the coordinates stop at
    // 0.5.
    StageZero(uv, 0.0f, 0.0f, 0.5f, 0.5f);
    // Alpha 0x68 is 104 / 255 = 0.41, so the result is about 41 percent blurred picture and 59
    // percent sharp one.
    m_manager->DrawQuad(0, 0, BackBufferWidth(), BackBufferHeight(), 0x68FFFFFFu, uv);
}
