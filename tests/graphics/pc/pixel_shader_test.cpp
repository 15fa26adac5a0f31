// The pixel-shader slots: one full-target draw per case, its centre pixel
// against the colour the slot's contract gives for the inputs.
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_shader_state.h"
#include "graphics/pc/pc_stream.h"
#include "graphics/pc/pixel_shaders.h"
#include "platform/d3d/device.h"
#include "support/render_fixture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace rendertest {
namespace {

using Rgba = std::array<float, 4>;

// Pre-transformed vertex with four coordinate sets (format 0x444, draw mode 10).
struct ScreenVertex {
    // Position in target pixels, not clip space. With rhw at 1 the coordinates are interpolated
    // without perspective.
    float x, y, z, rhw;
    uint32_t colour;
    float uv[4][2];
};
// Four position floats, one colour and eight coordinate floats: 16 + 4 + 32 bytes. The size is
// passed as the vertex stride and the vertices are written through a cast pointer, so padding
// would shift what the device reads.
static_assert(sizeof(ScreenVertex) == 52);

// Clamps first, so a negative or too large value cannot wrap, then rounds halves upward: 0.5 is
// 127.5 and becomes 128.
uint32_t Byte(float v) { return uint32_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
// Packs red, green, blue, alpha into the device's order with alpha on top. {0.5, 0.25, 1, 0.5}
// becomes 0x808040FF.
uint32_t Word(const Rgba &c) { return Byte(c[3]) << 24 | Byte(c[0]) << 16 | Byte(c[1]) << 8 | Byte(c[2]); }
// What a byte-per-channel texel or colour gives back.
Rgba Stored(const Rgba &c) { return {Byte(c[0]) / 255.0f, Byte(c[1]) / 255.0f, Byte(c[2]) / 255.0f, Byte(c[3]) / 255.0f}; }
// Mixes all four channels, alpha included, and does not clamp t or the result. t = 0 gives `from`,
// t = 1 gives `to`.
Rgba Lerp(const Rgba &from, const Rgba &to, float t) {
    Rgba out;
    for (int i = 0; i < 4; ++i) out[i] = from[i] + (to[i] - from[i]) * t;
    return out;
}
float Sat(float v) { return std::clamp(v, 0.0f, 1.0f); }

class PixelShaderTest : public RendererTest {
protected:
    // The device holds its own reference to a bound texture, so the four stages are emptied as
    // well as the test's references released. The device may be missing when the start failed.
    void TearDown() override {
        for (d3d::Texture *t : m_textures) t->Release();
        if (g_PCRender.Device())
            for (uint32_t stage = 0; stage < 4; ++stage) g_PCRender.Device()->SetTexture(stage, nullptr);
        RendererTest::TearDown();
    }

    // Binds a one-texel texture to the stage, so the colour read is the same at every coordinate.
    // Each stage also takes the coordinate set of its own number. The reference is kept in
    // m_textures for TearDown.
    void Texel(uint32_t stage, const Rgba &c) {
        d3d::Device *device = g_PCRender.Device();
        d3d::Texture *texture = nullptr;
        ASSERT_EQ(device->CreateTexture(1, 1, 1, 0, d3d::FMT_A8R8G8B8, d3d::POOL_MANAGED, &texture), d3d::OK);
        d3d::LockedRect locked;
        texture->LockRect(0, &locked, nullptr, 0);
        *static_cast<uint32_t *>(locked.bits) = Word(c);
        texture->UnlockRect(0);
        device->SetTexture(stage, texture);
        device->SetSamplerState(stage, d3d::SAMP_MINFILTER, d3d::TEXF_POINT);
        device->SetSamplerState(stage, d3d::SAMP_MAGFILTER, d3d::TEXF_POINT);
        device->SetTextureStageState(stage, d3d::TSS_TEXCOORDINDEX, stage);
        m_textures.push_back(texture);
    }

    // Draws a full-target quad with slot `slot` and answers its centre pixel.
    uint32_t Draw(uint32_t slot, const Rgba &diffuse, const Rgba &uv0 = {0.5f, 0.5f, 0, 0}) {
        g_PCRender.Fill(7, 0xFF000000u, 1.0f, 0.0f);
        PCDynVertexBuffer *buffer = g_BufferMgr.GetDynamicVertexBuffer(4, sizeof(ScreenVertex), PCFVF_ScreenFourTextures);
        auto *v = reinterpret_cast<ScreenVertex *>(buffer->Reserve(4));
        // In Direct3D 9 pixel centres lie on whole coordinates, so a quad from -0.5 to 63.5 covers
        // pixels 0 to 63 exactly.
        const float corners[4][2] = {{-0.5f, -0.5f}, {63.5f, -0.5f}, {-0.5f, 63.5f}, {63.5f, 63.5f}};
        for (int i = 0; i < 4; ++i) {
            v[i] = {corners[i][0], corners[i][1], 0.5f, 1.0f, Word(diffuse), {{uv0[0], uv0[1]}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}};
        }
        g_PCStream.SetDrawMode(10, buffer, nullptr);
        g_PCShaderState.Flush();
        // Selected after the flush, so the slot under test is the last shader choice before the
        // draw and the flush cannot replace it.
        EXPECT_EQ(g_PixelShaders.Select(slot), d3d::OK);
        g_PCRender.Device()->DrawPrimitive(d3d::PT_TRIANGLESTRIP, buffer->Start(), 2);
        buffer->Release();
        return PixelAt(32, 32);
    }

    void PixelConstant(uint32_t reg, const Rgba &c) { g_PCRender.Device()->SetPixelShaderConstantF(reg, c.data(), 1); }

    std::vector<d3d::Texture *> m_textures;
};

// Each row recomputes a slot's formula on the CPU and compares the drawn pixel with it. The four
// textures, the diffuse colour and the constants all differ, so a slot that reads the wrong input
// gives another colour.
TEST_F(PixelShaderTest, programmableSlotsFollowTheirContracts) {
    ASSERT_TRUE(StartRenderer());
    const Rgba d = {0.8f, 0.4f, 0.2f, 0.6f};
    const Rgba t0 = {0.5f, 0.25f, 1.0f, 0.5f}, t1 = {0.2f, 0.6f, 0.4f, 0.8f}, t2 = {0.4f, 0.2f, 0.8f, 0.3f},
               t3 = {1.0f, 0.5f, 0.0f, 0.9f};
    const Rgba c0 = {0.25f, 0.5f, 0.75f, 0.5f}, c1 = {0.5f, 0.5f, 0.5f, 0.5f}, c2 = {0.1f, 0.2f, 0.3f, 0.4f},
               c3 = {0.2f, 0.2f, 0.2f, 0.2f}, c7 = {0.3f, 0.6f, 0.9f, 1.0f};
    Texel(0, t0), Texel(1, t1), Texel(2, t2), Texel(3, t3);
    for (uint32_t i = 0; i < 4; ++i) PixelConstant(i, std::array{c0, c1, c2, c3}[i]);
    PixelConstant(7, c7);
    // Textures and the diffuse colour pass through bytes, so the expected values use the rounded
    // inputs. The constants reach the shader as floats and are used as they are.
    const Rgba D = Stored(d), T0 = Stored(t0), T1 = Stored(t1), T2 = Stored(t2), T3 = Stored(t3);
    auto each = [](const std::function<float(int)> &f) { return Rgba{Sat(f(0)), Sat(f(1)), Sat(f(2)), Sat(f(3))}; };

    // Colour and alpha often follow different rules, hence the split at i < 3. In slot 0 red is
    // doubled, 2 * 0.5 * 0.8 = 0.8, but alpha is not: 0.5 * 0.6 = 0.3.
    const struct {
        uint32_t slot;
        Rgba expected;
    } cases[] = {
        {0, each([&](int i) { return i < 3 ? 2 * T0[i] * D[i] : T0[i] * D[i]; })},
        {1, each([&](int i) { return i < 3 ? 2 * T0[i] * D[i] : T0[i] * D[i]; })},
        {2, each([&](int i) { return c0[i] * T0[i] + c1[i] * T1[i] + c2[i] * T2[i] + c3[i] * T3[i]; })},
        {3, each([&](int i) { return i < 3 ? D[i] : D[i] * T0[i]; })},
        {4, each([&](int i) { return i < 3 ? T0[i] * D[i] : D[i]; })},
        {5, each([&](int i) { return i < 3 ? T0[i] : D[i]; })},
        {6, each([&](int i) {
             // The first texture's alpha is the weight between two doubled products, each clamped
             // before the mix. Blue is about 0.5 * 0.6 + 0.5 * 0.4 = 0.5. Alpha has its own mix,
             // about 0.5 * 0.8 + 0.5 * 0.5 = 0.65.
             float a = T0[3], b = Sat(2 * T0[i] * D[i]), e = Sat(2 * T1[i] * c0[i]);
             return i < 3 ? a * e + (1 - a) * b : a * T1[3] + (1 - a) * a;
         })},
        {8, c7},
        {9, each([&](int i) { return Sat(2 * c0[i] * T0[i]) + Sat(2 * c0[i] * T1[i]); })},
    };
    for (const auto &c : cases)
        EXPECT_TRUE(ColorNear(Draw(c.slot, d), Word(c.expected), 3)) << "slot " << c.slot;
}

TEST_F(PixelShaderTest, waterSlotMixesRefractionColourAndSpecular) {
    ASSERT_TRUE(StartRenderer());
        // The specular term comes in as texture coordinates (u, v, 0 from two floats).
    const Rgba d = {0.2f, 0.4f, 0.8f, 1.0f}, spec = {0.9f, 0.7f, 0.0f, 0.0f};
    // The second round sets the alpha of t2 to 1: the first mix then gives t2 alone, still with
    // alpha 1, and t1 drops out of the second. With 0.25 the mixed alpha is about 0.625, so t1
    // keeps a share of 0.375.
    for (const Rgba &t2 : {Rgba{0.4f, 0.2f, 0.8f, 0.25f}, Rgba{0.4f, 0.2f, 0.8f, 1.0f}}) {
        const Rgba t1 = {0.1f, 0.6f, 0.3f, 0.5f}, t3 = {0.7f, 0.5f, 0.1f, 0.75f};
        Texel(1, t1), Texel(2, t2), Texel(3, t3);
        const Rgba T1 = Stored(t1), T2 = Stored(t2), T3 = Stored(t3), D = Stored(d);
        Rgba r1 = Lerp(T3, T2, T2[3]);
        for (float &v : r1) v = Sat(v);
        r1 = Lerp(T1, r1, r1[3]);
        // The diffuse colour enters at 8.5 percent and the specular term then at 10 percent of the
        // result, so their order matters. Alpha is expected to be 1 whatever the mixes give.
        r1 = Lerp(r1, D, 0.085f);
        Rgba expected = Lerp(r1, Rgba{spec[0], spec[1], spec[2], 1.0f}, 0.1f);
        expected[3] = 1.0f;
        EXPECT_TRUE(ColorNear(Draw(PCPS_Water, d, {spec[0], spec[1], spec[2], 0}), Word(expected), 3)) << t2[3];
    }
}

// Without the capability, slots 6, 7, 9 and 10 hold no shader, and slots 0, 1, 2 and 8 must still
// draw through fixed-function stages. The constants are set to values that would show if one of
// those draws used them.
TEST_F(PixelShaderTest, withoutPixelShadersTheFixedSetsStandIn) {
    Settings().caps &= ~PCCAPS_PixelShader11;
    ASSERT_TRUE(StartRenderer());
    for (uint32_t slot : {6u, 7u, 9u, 10u}) EXPECT_EQ(g_PixelShaders.Slot(slot), nullptr) << slot;
    const Rgba d = {0.8f, 0.4f, 0.2f, 0.6f};
    const Rgba t = {0.5f, 0.25f, 1.0f, 0.5f};
    Texel(0, t), Texel(1, t), Texel(2, t), Texel(3, t);
    for (uint32_t i = 0; i < 4; ++i) PixelConstant(i, {1.0f, 1.0f, 1.0f, 1.0f});
    PixelConstant(7, {0.0f, 1.0f, 0.0f, 1.0f});
    g_PCRender.Device()->SetRenderState(d3d::RS_TEXTUREFACTOR, 0xFF336699u);

    EXPECT_EQ(Draw(0, d), Draw(1, d));
    EXPECT_TRUE(ColorNear(Draw(0, d), Word({Sat(2 * 0.5f * 0.8f), Sat(2 * Stored(t)[1] * Stored(d)[1]), Sat(2 * 0.2f), Stored(t)[3] * Stored(d)[3]}), 3));
    // Four taps of 0x3F / 255 each, whatever c0..c3 hold; the alpha stages
    // modulate without adding, so alpha is one tap.
    const float w = 63.0f / 255.0f;
    const Rgba T = Stored(t);
    // The four taps add up to 4 * 0.247 = 0.988 of the texel, so red is about 0.496, while alpha
    // stays at one tap, about 0.124. Had c0 to c3 been used, the colour would have saturated.
    EXPECT_TRUE(ColorNear(Draw(2, d), Word({Sat(4 * w * T[0]), Sat(4 * w * T[1]), Sat(4 * w * T[2]), w * T[3]}), 4));
    // Set again so that the check does not depend on what the draws in between left in the texture
    // factor.
    g_PCRender.Device()->SetRenderState(d3d::RS_TEXTUREFACTOR, 0xFF336699u);
    EXPECT_TRUE(ColorNear(Draw(8, d), 0xFF336699u, 1)) << "the texture factor, not c7";
}

} // namespace
} // namespace rendertest
