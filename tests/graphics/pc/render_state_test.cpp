// The render-state cache against a log of the device calls it makes, and the
// fill quads and untextured draws that go through it.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/display.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/pc/pixel_shaders.h"
#include "graphics/pc/texture_mgr.h"
#include "platform/d3d/device.h"

#include <string>
#include <vector>

namespace rendertest {
namespace {

// Checks which device calls the render-state cache sends, and what untextured draws and fills
// leave in the frame. RenderStateTest installs Record as the cache's trace, so calls made through
// g_PCRenderState land in the shared log g_calls. A typical test sets a material, empties the log,
// calls Apply with draw flags and then reads the log back through Sent or by comparing entries.
// SetMaterial must come before Apply, and the log must be emptied between the two parts of a test,
// or older calls can answer for newer ones. The last two tests draw or fill and compare pixels.
struct Call {
    std::string kind;
    uint32_t a, b, c;
    bool operator==(const Call &) const = default;
};
std::vector<Call> g_calls;
// For the "render", "stage" and "sampler" kinds, b holds the state and c its value, which is how
// the lookups below search the log.
void Record(const char *kind, uint32_t a, uint32_t b, uint32_t c) { g_calls.push_back({kind, a, b, c}); }

Call Stage(uint32_t state, uint32_t value) { return {"stage", 0, state, value}; }

// The render-state value the log last sent for state, or -1.
int64_t Sent(uint32_t state) {
    // Held in 64 bits so that "not sent" differs from any 32-bit value: a sent 0xFFFFFFFF comes
    // back as 4294967295, not -1.
    int64_t value = -1;
    for (const Call &call : g_calls)
        if (call.kind == "render" && call.b == state) value = call.c;
    return value;
}

class RenderStateTest : public RendererTest {
protected:
    void SetUp() override {
        RendererTest::SetUp();
        ASSERT_TRUE(StartRenderer());
        g_PCTextureMgr.Init(g_PCRender.Device(), PCTextureMgr::kTextures, PCTextureMgr::kPalettes);
        g_PCRenderState.SetTrace(Record);
        // The log is global and TearDown leaves it filled, so calls from an earlier test would
        // otherwise still be in it.
        g_calls.clear();
    }
    void TearDown() override {
        g_PCRenderState.SetTrace(nullptr);
        g_PCTextureMgr.Clear();
        RendererTest::TearDown();
    }
};

TEST_F(RenderStateTest, shouldSendOnlyTextureAndOperationsForSecondIdenticalDraw) {
    const uint32_t flags = 0x4 | 0x10 | (1u << PCMAT_BlendShift) | 0x400;
    g_PCRenderState.SetMaterial(flags, 0x40, 3);
    g_PCRenderState.Apply(0x1000000);
    // Shows that the first draw really sent its state; without this, a short log for the second
    // draw would prove nothing about caching.
    EXPECT_GT(g_calls.size(), 10u);
    g_calls.clear();
    g_PCRenderState.SetMaterial(flags, 0x40, 3);
    g_PCRenderState.Apply(0x1000000);
    // Vector equality fixes the number and order of the calls as well as their values. The 3 is
    // the texture number given to SetMaterial.
    EXPECT_EQ(g_calls, (std::vector<Call>{{"texture", 0, 3, 0},
                                          Stage(d3d::TSS_COLOROP, d3d::TOP_MODULATE2X),
                                          Stage(d3d::TSS_ALPHAOP, d3d::TOP_MODULATE)}));
}

TEST_F(RenderStateTest, shouldBlendByModeVariantAndInversion) {
    using namespace d3d;
    // None stands in the table for a factor that must not reach the device; the checks turn it
    // into the -1 that Sent returns.
    constexpr uint32_t F = 0x1000, I = 0x80, None = 0xFFFF;
    struct Case {
        uint32_t mode, extra;
        uint32_t enable, source, dest; // None: not sent
    } cases[] = {
        {0, 0, 0, BLEND_ONE, BLEND_ZERO},
        {0, F | I, 0, BLEND_ONE, BLEND_ZERO},
        {1, 0, 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA},
        {1, I, 1, BLEND_INVSRCALPHA, BLEND_SRCALPHA},
        {1, F, 0, None, None},
        {1, F | I, 0, None, None},
        {2, 0, 1, BLEND_ONE, BLEND_SRCALPHA},
        {2, F, 1, BLEND_ONE, BLEND_DESTALPHA},
        {3, 0, 1, BLEND_ZERO, BLEND_SRCALPHA},
        {3, I, 1, BLEND_ZERO, BLEND_INVSRCALPHA},
        {3, F, 1, BLEND_ZERO, BLEND_DESTALPHA},
        {3, F | I, 1, BLEND_ZERO, BLEND_INVDESTALPHA},
        {4, F | I, 1, BLEND_ONE, BLEND_ONE},
        {5, 0, 1, BLEND_ZERO, BLEND_INVSRCCOLOR},
        {15, F, 1, BLEND_ZERO, BLEND_INVSRCCOLOR},
        {6, 0, 1, BLEND_SRCALPHA, BLEND_ONE},
        {6, F, 1, BLEND_DESTALPHA, BLEND_ONE},
        {7, 0, 1, BLEND_ZERO, BLEND_SRCCOLOR},
        {7, I, 1, BLEND_ZERO, BLEND_INVSRCCOLOR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " extra 0x" << std::hex << c.extra);
        // Makes the cache send its states afresh. The first two rows expect the same three values,
        // so without this the second could find nothing in the log and read -1.
        g_PCRenderState.Invalidate();
        g_PCRenderState.SetMaterial((c.mode << PCMAT_BlendShift) | c.extra, 0, -1);
        g_calls.clear();
        g_PCRenderState.Apply(0);
        EXPECT_EQ(Sent(RS_ALPHABLENDENABLE), c.enable);
        EXPECT_EQ(Sent(RS_SRCBLEND), c.source == None ? -1 : int64_t(c.source));
        EXPECT_EQ(Sent(RS_DESTBLEND), c.dest == None ? -1 : int64_t(c.dest));
    }
    // Modes 8 to 14 leave blending alone, even right after another mode.
    for (uint32_t mode = 8; mode <= 14; ++mode) {
        // Mode 4 first turns blending on with ONE and ONE, so a mode that did touch blending would
        // have something to change.
        g_PCRenderState.SetMaterial(4u << PCMAT_BlendShift, 0, -1);
        g_PCRenderState.Apply(0);
        g_PCRenderState.SetMaterial(mode << PCMAT_BlendShift, 0, -1);
        // The change of mode has been noticed, so the silence checked below comes from how Apply
        // treats these modes, not from a clean cache.
        EXPECT_TRUE(g_PCRenderState.Dirty() & PCRS_Blend);
        g_calls.clear();
        g_PCRenderState.Apply(0);
        EXPECT_EQ(Sent(RS_ALPHABLENDENABLE), -1) << mode;
        EXPECT_EQ(Sent(RS_SRCBLEND), -1) << mode;
    }
}

TEST_F(RenderStateTest, shouldTurnDepthTestOffAndCullClockwiseAfterInvalidate) {
    // The last row sets both culling flags: no culling wins over counter-clockwise.
    struct Case {
        uint32_t drawFlags, depth, cull;
    } cases[] = {{0, 0, d3d::CULL_CW},
                 {PCDRAW_DepthTest, 1, d3d::CULL_CW},
                 {PCDRAW_CullCounterClockwise, 0, d3d::CULL_CCW},
                 {PCDRAW_NoCulling | PCDRAW_CullCounterClockwise | PCDRAW_DepthTest, 1, d3d::CULL_NONE}};
    for (const Case &c : cases) {
        g_PCRenderState.Invalidate();
        g_calls.clear();
        g_PCRenderState.Apply(c.drawFlags);
        EXPECT_EQ(Sent(d3d::RS_ZENABLE), c.depth) << c.drawFlags;
        EXPECT_EQ(Sent(d3d::RS_CULLMODE), c.cull) << c.drawFlags;
    }
    Settings().caps2 = PCCAPS2_ZEnableFix;
    g_PCRenderState.Invalidate();
    g_PCRenderState.Apply(PCDRAW_DepthTest);
    // The log still holds the 1 from the last row; Sent returns the newest entry, so 255 can only
    // come from this Apply.
    EXPECT_EQ(Sent(d3d::RS_ZENABLE), 255);
}

TEST_F(RenderStateTest, shouldKeepAdditiveDrawsUnfoggedWithFogOn) {
    Settings().caps |= PCCAPS_PixelFog;
    Settings().options = 1u << PCOPT_Fog;
    g_PCRenderState.SetFogEnable(true);
    struct Case {
        uint32_t mode, drawFlags;
        int64_t fog;
    } cases[] = {{0, PCDRAW_Fog, 1}, {4, PCDRAW_Fog, 0}, {7, PCDRAW_Fog, 1}, {5, PCDRAW_Fog, 0}, {1, 0, 0}};
    // Nothing is invalidated between rows. The last two both expect 0 rather than -1, so the fog
    // state must be sent again after a change of mode even when its value stays the same.
    for (const Case &c : cases) {
        g_PCRenderState.SetMaterial(c.mode << PCMAT_BlendShift, 0, -1);
        g_calls.clear();
        g_PCRenderState.Apply(c.drawFlags);
        EXPECT_EQ(Sent(d3d::RS_FOGENABLE), c.fog) << c.mode;
    }
    Settings().options = 0; // the fog option off
    // Drawing with mode 4 first makes the return to mode 0 a real change, so the fog state is sent
    // again and reads 0, not -1.
    g_PCRenderState.SetMaterial(4u << PCMAT_BlendShift, 0, -1);
    g_PCRenderState.Apply(0);
    g_PCRenderState.SetMaterial(0, 0, -1);
    g_calls.clear();
    g_PCRenderState.Apply(PCDRAW_Fog);
    EXPECT_EQ(Sent(d3d::RS_FOGENABLE), 0);
}

TEST_F(RenderStateTest, shouldSendSamplerWriteMaskAlphaTestAndFactorFromFlags) {
    Settings().textureFilter = 1;
    GFX_gpst_CurrentDisplay = nullptr;
    g_PCRenderState.SetMaterial(0x1 | 0x4 | 0x10 | 0x80 | 0x40 | 0x8 | 0x200 | (2u << PCMAT_ColourArgShift), 0x33, 0);
    g_PCRenderState.Apply(0);
    // Both lookups work like Sent for their own kind of call, the last match winning; they ignore
    // the field a.
    auto sampler = [](uint32_t state) {
        int64_t value = -1;
        for (const Call &call : g_calls)
            if (call.kind == "sampler" && call.b == state) value = call.c;
        return value;
    };
    auto stage = [](uint32_t state) {
        int64_t value = -1;
        for (const Call &call : g_calls)
            if (call.kind == "stage" && call.b == state) value = call.c;
        return value;
    };
    EXPECT_EQ(sampler(d3d::SAMP_ADDRESSU), d3d::TADDRESS_WRAP);
    EXPECT_EQ(sampler(d3d::SAMP_ADDRESSV), d3d::TADDRESS_CLAMP);
    EXPECT_EQ(sampler(d3d::SAMP_MAGFILTER), d3d::TEXF_LINEAR);
    EXPECT_EQ(sampler(d3d::SAMP_MIPFILTER), d3d::TEXF_POINT);
    EXPECT_EQ(Sent(d3d::RS_COLORWRITEENABLE), d3d::COLORWRITE_ALPHA);
    EXPECT_EQ(Sent(d3d::RS_ALPHAFUNC), d3d::CMP_LESS);
    EXPECT_EQ(Sent(d3d::RS_ALPHAREF), 0x33);
    EXPECT_EQ(Sent(d3d::RS_ALPHATESTENABLE), 1);
    EXPECT_EQ(Sent(d3d::RS_ZWRITEENABLE), 0);
    EXPECT_EQ(stage(d3d::TSS_COLORARG2), d3d::TA_TFACTOR);
    EXPECT_EQ(stage(d3d::TSS_ALPHAARG2), d3d::TA_DIFFUSE);

    // Flag 0x400: alpha from the factor, whose alpha the colour-OR mask forces.
    g_PCRenderState.SetMaterial(0x400, 0, 0);
    // The mask is ready straight after SetMaterial, before Apply. ORing it into 0x00123456, for
    // example, gives 0xFF123456, which is full alpha.
    EXPECT_EQ(g_PCRenderState.ColourOrMask(), 0xFF000000u);
    g_calls.clear();
    g_PCRenderState.Apply(0);
    EXPECT_EQ(stage(d3d::TSS_ALPHAARG2), d3d::TA_TFACTOR);
    EXPECT_EQ(stage(d3d::TSS_COLORARG2), d3d::TA_DIFFUSE);
    EXPECT_EQ(Sent(d3d::RS_TEXTUREFACTOR), 0xFF000000);
    // The two filters have swapped while textureFilter is still 1, so they depend on the material
    // flags too.
    EXPECT_EQ(sampler(d3d::SAMP_MAGFILTER), d3d::TEXF_POINT);
    EXPECT_EQ(sampler(d3d::SAMP_MIPFILTER), d3d::TEXF_LINEAR);
}

TEST_F(RenderStateTest, shouldDrawVertexColourAloneWithoutTexture) {
    UseClipSpace();
    g_PixelShaders.Select(PCPS_Modulate2x);
    g_PCRenderState.SetMaterial(0, 0, -1);
    g_PCRenderState.Apply(PCDRAW_NoCulling);
    // SELECTARG2 passes the second argument through unmodified, so the selected Modulate2x has no
    // effect without a texture. The fixed indices rely on the operations directly following the
    // first logged call.
    EXPECT_EQ(g_calls[1], Stage(d3d::TSS_COLOROP, d3d::TOP_SELECTARG2));
    EXPECT_EQ(g_calls[2], Stage(d3d::TSS_ALPHAOP, d3d::TOP_SELECTARG2));
    // Mid grey exposes doubling: 0x80 times two would saturate to 0xFF and give white.
    DrawElementQuad(-1, -1, 1, 1, 0xFF808080u);
    // Flags 0 write no alpha: the colour alone is compared.
    EXPECT_TRUE(ColorNear(PixelAt(32, 32) | 0xFF000000u, 0xFF808080u)) << "not doubled";
}

TEST_F(RenderStateTest, shouldFillAlphaOnlyOrColourOnly) {
    g_PCRenderState.SetTrace(nullptr);
    // Four different bytes, so a fill that touches the wrong channel shows up in the pixel.
    g_PCRender.Device()->Clear(0, nullptr, d3d::CLEAR_TARGET, 0x11223344u, 1.0f, 0);
    // Only the alpha byte changes, 0x11 to 0x80; the black in the fill colour must not reach
    // 223344.
    g_PCRender.Fill(4, 0x80000000u, 1.0f, 0.0f);
    golden::Frame frame = ReadBack();
    for (uint32_t pixel : frame.pixels) ASSERT_TRUE(ColorNear(pixel, 0x80223344u, 1));
    // Red sits in the low byte here but reads back as 0x00FF0000. Alpha must stay 0x80 from the
    // fill before, although this colour carries 0xFF.
    g_PCRender.Fill(1, 0xFF0000FFu, 1.0f, 0.0f); // red, kit order
    frame = ReadBack();
    for (uint32_t pixel : frame.pixels) ASSERT_TRUE(ColorNear(pixel, 0x80FF0000u, 1));
}

} // namespace
} // namespace rendertest
