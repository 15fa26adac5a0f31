// The shader water pass on a real device opened through PCGraphics_Init: its
// list, the mask target's life, the mask pass's states, and a water quad over
// a striped scene against a golden image. The water surface is a stand-in
// drawn through the engine links: one flat quad through PCWaterPass::DrawQuad.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/postfx_mgr.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "graphics/pc/water_pass.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHtables.h"

#include <vector>

namespace rendertest {
namespace {

// What the device looked like at the moment the pass asked for one surface: the colour write mask,
// and whether the mask target was bound.
struct Draw {
    OBJ_tdst_GameObject *object;
    uint32_t colourWrites;
    bool toMask;
};

// Kept at file scope because the engine links are plain function pointers and cannot carry the
// fixture with them. SetUp empties the lists for each test.
std::vector<Draw> g_draws;
std::vector<OBJ_tdst_GameObject *> g_applied, g_cleared;

// The stand-in surface: a quad of 1.2 x 1.2 around the object's origin.
void DrawSurface(OBJ_tdst_GameObject *object) {
    d3d::Device *device = g_PCRender.Device();
    uint32_t writes = 0;
    device->GetRenderState(d3d::RS_COLORWRITEENABLE, &writes);
    d3d::Surface *target = nullptr;
    // GetRenderTarget hands back a counted reference, so it is released once it has been compared.
    // A reference left behind would keep the surface alive across a device reset.
    device->GetRenderTarget(0, &target);
    g_draws.push_back({object, writes, target == PCWaterPass::MaskTarget()});
    if (target) target->Release();
    PCWaterPass::DrawQuad({-0.6f, 0.6f, -0.6f, 0.6f, 0, 0, 0, 0});
}

class WaterPassTest : public DisplayDrawTest {
protected:
    // The whole link table is saved before five entries are replaced, and TearDown puts it back
    // before the base class closes down. The pass then reaches only these hooks, which never look
    // inside the object pointers they get.
    void SetUp() override {
        DisplayDrawTest::SetUp();
        m_links = GFX_gst_EngineLinks;
        GFX_gst_EngineLinks.pfnv_ApplyModifiers = [](OBJ_tdst_GameObject *o) { g_applied.push_back(o); };
        GFX_gst_EngineLinks.pfnv_WaterDraw = DrawSurface;
        GFX_gst_EngineLinks.pfnv_WaterClearDrawn = [](OBJ_tdst_GameObject *o) { g_cleared.push_back(o); };
        GFX_gst_EngineLinks.pfnpst_WaterTexGenFrame = [](OBJ_tdst_GameObject *) -> const MATH_tdst_Matrix * {
            return nullptr;
        };
        GFX_gst_EngineLinks.pfnpst_ObjectVisual = [](OBJ_tdst_GameObject *) -> OBJ_tdst_Visual * { return nullptr; };
        g_draws.clear(), g_applied.clear(), g_cleared.clear();
        SwitchWater(true);
    }
    void TearDown() override {
        // The list outlives the fixture and would otherwise keep pointers into its m_objects.
        PCWaterPass::ResetList();
        GFX_gst_EngineLinks = m_links;
        DisplayDrawTest::TearDown();
    }
    // The water option and both shader models, and the target and shader they allow.
    void SwitchWater(bool on) {
        // The settings come first because Init and CreateWaterShader decide from them whether to
        // make anything. Calling this with false therefore takes away what SetUp made.
        Settings().water = on;
        Settings().options = on ? 1u << PCOPT_Water : 0;
        PCWaterPass::Init();
        g_VertexShaderMgr.CreateWaterShader();
    }
    // Vertical stripes of 8 pixels, red and green alternating, over a blue ground.
    void DrawStripes() {
        d3d::Device *device = g_PCRender.Device();
        device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF2040C0u, 1.0f, 0);
        // Stripes start every 16 pixels and are 8 wide, so the ground shows between them: red at
        // 0, 32 and 64, green at 16, 48 and 80.
        for (int32_t x = 0; x < 96; x += 16) {
            const d3d::Rect stripe{x, 0, x + 8, 72};
            device->Clear(1, &stripe, d3d::CLEAR_TARGET, x % 32 ? 0xFF20E020u : 0xFFE02020u, 1.0f, 0);
        }
    }
    // An object 3 in front of the camera, tilted toward it so that the refraction bends.
    static MATH_tdst_Matrix InFront() {
        MATH_tdst_Matrix m = MATH_IdentityMatrix;
        m.Jy = 0.5f, m.Jz = 0.866f, m.Ky = -0.866f, m.Kz = 0.5f;
        m.T = {0.0f, 0.0f, 3.0f};
        m.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
        return m;
    }

    GFX_tdst_EngineLinks m_links{};
    // Only the addresses serve, as twelve distinct object pointers, two more than the list holds.
    // Nothing may read them as real objects.
    int m_objects[12] = {};
    OBJ_tdst_GameObject *Object(int i) { return reinterpret_cast<OBJ_tdst_GameObject *>(&m_objects[i]); }
};

TEST_F(WaterPassTest, anEmptyListDoesNothingAtAll) {
    d3d::Device *device = g_PCRender.Device();
    // Neither of the masks the pass draws with, alpha alone or 0x7, equals 0x5, so a pass that
    // touched the state would show.
    device->SetRenderState(d3d::RS_COLORWRITEENABLE, 0x5);
    DrawStripes();
    const golden::Frame before = ReadBack();
    const uint32_t copies = g_PostFXMgr.BackBufferCopies();
    PCWaterPass::ResetList();
    PCWaterPass::Render();
    uint32_t writes = 0;
    device->GetRenderState(d3d::RS_COLORWRITEENABLE, &writes);
    EXPECT_EQ(writes, 0x5u) << "a state changed";
    EXPECT_EQ(g_PostFXMgr.BackBufferCopies(), copies) << "the picture was copied";
    EXPECT_TRUE(g_applied.empty() && g_draws.empty());
    EXPECT_EQ(ReadBack().pixels, before.pixels);
}

TEST_F(WaterPassTest, theListHoldsTenObjectsAFrame) {
    const MATH_tdst_Matrix m = InFront();
    PCWaterPass::AddObject(Object(0), &m);
    EXPECT_TRUE(PCWaterPass::IsListed(Object(0)));
    EXPECT_FALSE(PCWaterPass::IsListed(Object(1)));
    // Objects 1 to 9 fill the remaining places; 10 and 11 are both refused. Two refusals are
    // needed to show that the log line is written once.
    for (int i = 1; i < 12; ++i) PCWaterPass::AddObject(Object(i), &m);
    EXPECT_EQ(PCWaterPass::ListedCount(), kWaterListSize);
    EXPECT_TRUE(PCWaterPass::IsListed(Object(9)));
    EXPECT_FALSE(PCWaterPass::IsListed(Object(10))) << "the 11th of a frame";
    const std::string log = LogText();
    const std::string line = "more than 10 water surfaces in a frame";
    EXPECT_NE(log.find(line), std::string::npos);
    EXPECT_EQ(log.find(line), log.rfind(line)) << "one line a frame";
    PCWaterPass::ResetList();
    EXPECT_FALSE(PCWaterPass::IsListed(Object(0)));
    EXPECT_EQ(PCWaterPass::ListedCount(), 0u);
}

// Two surfaces give four draws: both into the mask, then both into the view in the same order,
// with the drawn marks cleared in between so that the second round is not skipped.
TEST_F(WaterPassTest, eachSurfaceIsAppliedMaskedWithAlphaOnlyThenDrawnIntoTheView) {
    DrawStripes();
    const MATH_tdst_Matrix m = InFront();
    PCWaterPass::AddObject(Object(0), &m);
    PCWaterPass::AddObject(Object(1), &m);
    PCWaterPass::Render();
    EXPECT_EQ(g_applied, (std::vector<OBJ_tdst_GameObject *>{Object(0), Object(1)}));
    EXPECT_EQ(g_cleared, g_applied) << "the drawn marks are cleared between the two draws";
    ASSERT_EQ(g_draws.size(), 4u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(g_draws[size_t(i)].toMask);
        EXPECT_EQ(g_draws[size_t(i)].colourWrites, uint32_t(d3d::COLORWRITE_ALPHA));
        EXPECT_FALSE(g_draws[size_t(i) + 2].toMask);
        // 0x7 is red, green and blue: the view's alpha is left alone, while the mask round writes
        // nothing but alpha.
        EXPECT_EQ(g_draws[size_t(i) + 2].colourWrites, 0x7u);
    }
    EXPECT_EQ(g_draws[2].object, Object(0));
}

TEST_F(WaterPassTest, stripesAreRefractedBehindTheWaterAndTheRestIsTheScene) {
    DrawStripes();
    const golden::Frame scene = ReadBack();
    const MATH_tdst_Matrix m = InFront();
    PCWaterPass::AddObject(Object(0), &m);
    PCWaterPass::Render();
    const golden::Frame frame = ReadBack();
    ASSERT_EQ(frame.pixels.size(), scene.pixels.size());
    // The quad covers about the middle third of the picture; outside it, every pixel is the scene's.
    size_t changed = 0, outsideChanged = 0;
    for (uint32_t y = 0; y < frame.height; ++y)
        for (uint32_t x = 0; x < frame.width; ++x) {
            const size_t i = size_t(y) * frame.width + x;
            if (frame.pixels[i] == scene.pixels[i]) continue;
            ++changed;
            // The box is columns 24 to 71 and rows 12 to 59 of the 96 x 72 picture, with some room
            // around the tilted quad. Refraction may change colours inside it only.
            if (x < 24 || x >= 72 || y < 12 || y >= 60) ++outsideChanged;
        }
    EXPECT_GT(changed, 100u) << "the water changed nothing";
    EXPECT_EQ(outsideChanged, 0u);
    EXPECT_TRUE(golden::MatchesGolden("water_pass_stripes", frame));
}

TEST_F(WaterPassTest, withoutTheOptionOrTheShadersNoTargetOrShaderIsMade) {
    SwitchWater(false);
    EXPECT_EQ(PCWaterPass::MaskTarget(), nullptr);
    Settings().water = true;
    Settings().options = 1u << PCOPT_Water;
    // The option is on again, so the missing pixel shader capability is the only reason left for
    // Init to make no target.
    Settings().caps &= ~PCCAPS_PixelShader11;
    PCWaterPass::Init();
    EXPECT_EQ(PCWaterPass::MaskTarget(), nullptr);
    EXPECT_FALSE(GFX_WaterShaderAvailable()) << "the geometry render lists nothing";
    // A listed object is not drawn without the target.
    const MATH_tdst_Matrix m = InFront();
    PCWaterPass::AddObject(Object(0), &m);
    PCWaterPass::Render();
    EXPECT_TRUE(g_draws.empty());
}

// A reset loses the device's own resources, so the target and the shader must both be made again.
// One listed object then gives two draws, mask and view, which shows that the pass still works
// with them.
TEST_F(WaterPassTest, aDeviceResetRestoresTheMaskTarget) {
    ASSERT_NE(PCWaterPass::MaskTarget(), nullptr);
    EXPECT_TRUE(g_VertexShaderMgr.HasWaterShader());
    g_PCRender.ResetDevice();
    EXPECT_NE(PCWaterPass::MaskTarget(), nullptr);
    EXPECT_TRUE(g_VertexShaderMgr.HasWaterShader());
    DrawStripes();
    const MATH_tdst_Matrix m = InFront();
    PCWaterPass::AddObject(Object(0), &m);
    PCWaterPass::Render();
    EXPECT_EQ(g_draws.size(), 2u);
}

} // namespace
} // namespace rendertest
