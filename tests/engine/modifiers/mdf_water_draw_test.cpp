// A water surface (modifier type 21) drawn end to end on the PC renderer: the
// owner's first draw builds the cells, later draws list it for the water pass,
// which steps it, masks it and draws its rippled strips over a striped scene
// with the water shader.
#include "../../graphics/pc/draw_helpers.h"
#include "support/drawable_object.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFwater.h"
#include "engine/render/object_draw.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/vertex_shader_mgr.h"
#include "graphics/pc/water_pass.h"
#include "platform/d3d/device.h"
#include "sdk/MATHs/MATHtables.h"

namespace rendertest {
namespace {

class WaterDraw : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        MDF_InitTypes();
        Settings().water = true;
        Settings().options = 1u << PCOPT_Water;
        PCWaterPass::Init();
        g_VertexShaderMgr.CreateWaterShader();
        TIM_gf_FrameDelta = 1.0f / 30.0f;
    }
    void TearDown() override {
        if (m_owner) OBJ_GameObject_Remove(m_owner);
        PCWaterPass::ResetList();
        MDF_CloseTypes();
        DisplayDrawTest::TearDown();
    }
    // A surface of 2 x 2 quads of 0.6, its middle 2.5 in front of the camera, tilted toward it.
    void MakeSurface() {
        Geometry *grid = Geometry_Create(9, 9, 1, 0);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) grid->dst_Point[r * 3 + c] = {-0.6f + 0.6f * float(c), -0.6f + 0.6f * float(r), 0};
        Material *material = Material_Create(GRO_C_TypeMaterial);
        material->ul_Diffuse = 0xFFFFFFFFu;
        material->ul_RenderFlags = 0x40 | 0x10; // opaque: queued, so the water mark takes it to the water pass
        m_owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_ExtendedObject |
                                        OBJ_C_IdentityFlag_Visu);
        MATH_tdst_Matrix &m = m_owner->pst_Matrices[0];
        m = MATH_IdentityMatrix;
        m.Jy = 0.5f, m.Jz = 0.866f, m.Ky = -0.866f, m.Kz = 0.5f;
        m.T = {0.0f, 0.0f, 2.5f};
        m.lType = MATH_Ci_Translation | MATH_Ci_Rotation;
        m_owner->ul_ControlFlags |= OBJ_C_ControlFlag_InDisplayList;
        OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(m_owner);
        visual->pst_GraphicObject = &grid->st_Header;
        visual->pst_Material = &material->st_Header;
        GRO_AddRef(&grid->st_Header);
        GRO_AddRef(&material->st_Header);
        visual->ul_VisualFlags = kVisualTextured | kVisualVisible | kVisualDepthTest;
        m_owner->pst_Extended->pst_Modifiers = MDF_Create(m_owner, 21, nullptr);
        m_water = static_cast<MDF_tdst_WaterData *>(MDF_GetChain(m_owner)->p_Data);
        m_water->f_NearDistance = 0.0f;
    }
    void DrawStripes() {
        d3d::Device *device = g_PCRender.Device();
        device->Clear(0, nullptr, d3d::CLEAR_TARGET | d3d::CLEAR_ZBUFFER, 0xFF2040C0u, 1.0f, 0);
        for (int32_t x = 0; x < 96; x += 16) {
            const d3d::Rect stripe{x, 0, x + 8, 72};
            device->Clear(1, &stripe, d3d::CLEAR_TARGET, x % 32 ? 0xFF20E020u : 0xFFE02020u, 1.0f, 0);
        }
    }
    // One view: the water's frame start, the scene, the owner drawn, the optional passes.
    golden::Frame Frame() {
        MDF_Water_BeginFrame();
        DrawStripes();
        MatrixStack_Reset(&m_display->st_MatrixStack, nullptr);
        GFX_DrawObject(m_owner);
        DepthList_DrawAll();
        PCGraphics_RenderOptionalPasses();
        return ReadBack();
    }

    OBJ_tdst_GameObject *m_owner = nullptr;
    MDF_tdst_WaterData *m_water = nullptr;
};

TEST_F(WaterDraw, aDisturbedSurfaceRefractsTheSceneAndLeavesTheRestAlone) {
    MakeSurface();
    Frame(); // the ordinary draw builds the cells and marks the visual
    ASSERT_EQ(m_water->b_Built, 1u);
    ASSERT_EQ(m_water->ul_NbCellColumns * m_water->ul_NbCellRows, 4);
    EXPECT_EQ(OBJ_pst_GetVisual(m_owner)->uc_DrawOptions, 0x1);
    DrawStripes();
    const golden::Frame scene = ReadBack();

    const golden::Frame calm = Frame();
    EXPECT_TRUE(PCWaterPass::IsListed(m_owner)) << "listed instead of drawn";
    EXPECT_EQ(m_water->b_Stepped, 1u);
    size_t calmChanged = 0;
    for (size_t i = 0; i < calm.pixels.size(); ++i) calmChanged += calm.pixels[i] != scene.pixels[i];
    EXPECT_GT(calmChanged, 200u) << "the resting cells' flat quads show the water";

    // A drop in the middle: the cells wake and draw their strips.
    const MATH_tdst_Vector at{0.1f, -0.05f, 2.0f};
    float strength = 1.0f;
    MDF_Water_AddRipples(nullptr, &at, &strength, 1);
    golden::Frame rippled;
    for (int frame = 0; frame < 4; ++frame) rippled = Frame();
    bool awake = false;
    for (int i = 0; i < 4; ++i) awake |= !(m_water->dpst_Cells[i]->ul_Flags & MDF_C_WaterCell_Rest);
    EXPECT_TRUE(awake);
    size_t differs = 0;
    for (size_t i = 0; i < rippled.pixels.size(); ++i) {
        differs += rippled.pixels[i] != calm.pixels[i];
        // Outside the surface's box on the screen the scene stays exactly.
        const uint32_t x = uint32_t(i % rippled.width), y = uint32_t(i / rippled.width);
        if (x < 16 || x >= 80 || y < 8 || y >= 64) {
            EXPECT_EQ(rippled.pixels[i], scene.pixels[i]) << x << "," << y;
        }
    }
    EXPECT_GT(differs, 20u) << "the ripples bend nothing";
    EXPECT_TRUE(golden::MatchesGolden("water_surface_rippled", rippled));
}

} // namespace
} // namespace rendertest
