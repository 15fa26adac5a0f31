// Effect types drawn through the effect pass and the PC display driver on a
// real device, compared with golden images: an element effect with a
// flashing bar and its glint, a radial gauge and an image; an image of an
// owner without material, in its own grey whatever an earlier draw left; one seeded
// explosion frame; a capped beam beside a seeded lightning bolt; puffs,
// sparks and a ribbon trail behind a moving emitter; seeded particle-generator
// billboards turning through a 2 x 2 atlas; seeded mesh particles, small
// turning cubes thrown up and falling back; flares of constant and world
// size (and a depth-tested one, which the PC driver never finds visible, so
// it stays faded out), a nine-element flare and a sun glow. The generator is seeded
// and the frame deltas fixed, so every frame is the same on every run.
#include "draw_helpers.h"
#include "support/drawable_object.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/effects/effect_element.h"
#include "graphics/effects/effect_emitters.h"
#include "graphics/effects/effect_flare.h"
#include "graphics/effects/particle_draw.h"
#include "graphics/effects/particle_generator.h"
#include "engine/OBJects/OBJcreate.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render_state.h"
#include "sdk/MATHs/MATHrand.h"

#include <cmath>
#include <vector>

namespace rendertest {
namespace {


// The owner of an element effect: a visual object at the origin whose
// material (or none) the elements draw in.
struct ElementOwner {
    explicit ElementOwner(MultiMaterial *material) {
        Matrix_SetIdentity(&matrix);
        visual.pst_Material = material;
        base.pst_Visual = &visual;
        object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        object.pst_Matrices = &matrix;
        object.pst_Base = &base;
        object.uc_DisplaySize = 1;
    }
    MATH_tdst_Matrix matrix;
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    OBJ_tdst_GameObject object{};
};

class EffectTypesDrawTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        Camera_ComputeViewport(&m_display->st_Viewport, &m_display->st_Camera, 96, 72);
        // The camera at the origin with the world's axes: camera and world space are one.
        Matrix_SetIdentity(&m_display->st_Camera.st_Matrix);
        Matrix_SetIdentity(&m_display->st_Camera.st_InverseMatrix);
        PCGraphics_SetCamera(&m_display->st_Camera);
        GFX_gst_AppLinks.pi_LoopRunning = &m_running;
        MATH_srand(11);
        EffectAnimator_SetTickSource([] { return g_ticks; }, 1000);
        g_ticks = 0;
        // Textures: 0 white, 1 orange, 2 blue, 3 green.
        ASSERT_TRUE(LoadSolidTexture(0, 0xFFFFFFFFu));
        ASSERT_TRUE(LoadSolidTexture(1, 0xFF2090F0u));
        ASSERT_TRUE(LoadSolidTexture(2, 0xFFF04020u));
        ASSERT_TRUE(LoadSolidTexture(3, 0xFF40D040u));
    }
    void TearDown() override {
        for (SpecialEffect *&list : m_lists) Effect_DestroyList(&list, 0);
        Effect_FreeScratchGeometry();
        EffectAnimator_SetTickSource(nullptr, 0);
        GFX_gst_AppLinks.pi_LoopRunning = nullptr;
        TIM_gf_FrameDelta = 0.0f;
        DisplayDrawTest::TearDown();
    }
    // A single material of the texture taking the vertex colours, blended by alpha
    // unless blend mode 0 (opaque) is asked for.
    Material *Textured(int16_t texture, uint32_t blendMode = 1) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        material->pst_FirstLayer->w_Texture = texture;
        material->pst_FirstLayer->ul_Flags = kColourModeGeometry | (blendMode << MAT_C_Layer_BlendModeShift);
        Material_ComputeRenderFlags(material);
        GRO_AddRef(material);
        m_owned.push_back(&material->st_Header);
        return material;
    }
    // Sub-materials 0 to 3 of the four textures.
    MultiMaterial *FourTextures() {
        MultiMaterial *multi = MultiMaterial_Create(GRO_C_TypeMultiMaterial);
        MultiMaterial_SetCount(multi, 4);
        for (int i = 0; i < 4; ++i) {
            multi->dpst_SubMaterials[i] = &Textured(int16_t(i))->st_Header;
        }
        GRO_AddRef(multi); // and through it a use of each sub-material
        m_owned.push_back(&multi->st_Header);
        return multi;
    }
    // Passes of the list with the frame delta; the last frame read back.
    golden::Frame Pass(int list, int frames, float delta, uint32_t background = 0xFF202830u) {
        TIM_gf_FrameDelta = delta;
        for (int f = 0; f < frames; ++f) {
            g_ticks += uint64_t(delta * 1000.0f + 0.5f);
            PCGraphics_Clear(3, background);
            PCGraphics_SetDefaultRenderState();
            Effect_RenderList(&m_lists[list], list);
        }
        return ReadBack();
    }
    SpecialEffect **List(int list) { return &m_lists[list]; }

    static uint64_t g_ticks;
    SpecialEffect *m_lists[3] = {};
    int32_t m_running = 1;
};
uint64_t EffectTypesDrawTest::g_ticks = 0;

TEST_F(EffectTypesDrawTest, cappedBeamAndLightningBolt) {
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 1, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetMaterial(keyed, 1, &Textured(1)->st_Header);
    const MATH_tdst_Vector a{-1, -0.3f, 3}, b{1, -0.5f, 3}, c{-1, 0.5f, 3}, d{1, 0.3f, 3};
    Effect_SetVectorParam(keyed, 1, 1200, &a);
    Effect_SetVectorParam(keyed, 1, 1201, &b);
    Effect_SetFloatParam(keyed, 1, 1000, 0.4f);
    Effect_SetFloatParam(keyed, 1, 1001, 0.5f);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 2, 2, nullptr), 2);
    Effect_SetActiveBit(keyed, 2, 0, 1);
    Effect_SetMaterial(keyed, 2, &Textured(3)->st_Header);
    const MATH_tdst_Vector up{0, 1, 0};
    Effect_SetVectorParam(keyed, 2, 2200, &c);
    Effect_SetVectorParam(keyed, 2, 2201, &d);
    Effect_SetVectorParam(keyed, 2, 2202, &up);
    Effect_SetFloatParam(keyed, 2, 2000, 0.08f);
    Effect_SetFloatParam(keyed, 2, 2001, 1.0f);
    EXPECT_TRUE(golden::MatchesGolden("effect_beam_and_lightning", Pass(1, 3, 0.02f)));
}

TEST_F(EffectTypesDrawTest, barDuringAFlashRadialGaugeAndImage) {
    // The elements draw in the owner's material: sub-materials 0 to 3.
    ElementOwner owner(FourTextures());
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 24, 1, &owner.object), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetFloatParam(keyed, 1, 24001, 1.0f);
    Effect_AttachElementD(keyed, 1, 0, EffectAnimator_C_Drawn, -0.45f, -0.3f, 0.5f, 0.1f, 0, 1);
    Effect_SetAnimatorValue(keyed, 1, 0, 0.7f);
    Effect_SetAnimatorParams(keyed, 1, 0, 255, 255, 2);
    Effect_RestartAnimator(keyed, 1, 0);
    Effect_SetAnimatorFlags(keyed, 1, 0, EffectAnimator_C_Glint, 0);
    Effect_AttachElementF(keyed, 1, 1, EffectAnimator_C_Drawn, 0.25f, -0.15f, 0.3f, 0.3f, 3, 255);
    Effect_SetAnimatorValue(keyed, 1, 1, 0.6f);
    Effect_AttachElementG(keyed, 1, 2, EffectAnimator_C_Drawn, -0.4f, 0.1f, 0.3f, 0.25f, 2, 1);
    Effect_SetAnimatorValue(keyed, 1, 2, 0.5f);
    // 0.25 s into the flash: level 128.
    EXPECT_TRUE(golden::MatchesGolden("effect_element_gauges", Pass(1, 5, 0.05f)));
}

TEST_F(EffectTypesDrawTest, elementOfAnOwnerWithoutMaterialDrawsItsOwnGreyWhateverAnEarlierDrawLeft) {
    // Without a material an element draws untextured in its own colours, 0x808080 at full alpha; the kit's
    // colour array still holds an earlier draw's colours, which must not show.
    ElementOwner owner(nullptr);
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 24, 1, &owner.object), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetFloatParam(keyed, 1, 24001, 1.0f);
    Effect_AttachElementG(keyed, 1, 0, EffectAnimator_C_Drawn, -0.4f, 0.1f, 0.3f, 0.25f, 0, 255);
    uint32_t *left = m_display->pst_WorkBuffer->aul_Colors;
    for (uint32_t leftover : {0xFF000000u, 0xFF30C0FFu}) {
        std::fill(left, left + GFX_C_WorkVertices, leftover);
        const golden::Frame frame = Pass(1, 1, 0.05f);
        const uint32_t pixel = frame.pixels[56 * frame.width + 25];
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int((pixel >> shift) & 0xFF), 0x80, 2) << std::hex << "leftover " << leftover << ", pixel " << pixel;
    }
}

TEST_F(EffectTypesDrawTest, explosionThreeTenthsOfASecondIn) {
    MultiMaterial *material = FourTextures();
    Effect_SpawnExplosion(List(0), 2.0f, 1.0f, {0.0f, -0.3f, 3.0f}, nullptr, &material->st_Header);
    // Over grey: the sparks end black, the smoke white.
    EXPECT_TRUE(golden::MatchesGolden("effect_explosion", Pass(0, 6, 0.05f, 0xFF807870u)));
}

TEST_F(EffectTypesDrawTest, puffsSparksAndARibbonBehindAMovingEmitter) {
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 6, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetMaterial(keyed, 1, &Textured(2)->st_Header);
    Effect_SetIntParam(keyed, 1, 6100, 8);
    Effect_SetFloatParam(keyed, 1, 6002, 0.1f);
    Effect_SetFloatParam(keyed, 1, 6003, 0.4f);
    Effect_SetIntParam(keyed, 1, 6102, int32_t(0x00FFFFFF));
    for (int i = 0; i < 4; ++i) {
        const MATH_tdst_Vector at{-0.8f + 0.25f * float(i), -0.4f, 3.0f}, up{0.0f, 0.3f, 0.0f};
        Effect_SetVectorParam(keyed, 1, 6200, &at);
        Effect_SetVectorParam(keyed, 1, 6201, &up);
        Effect_SetIntParam(keyed, 1, 6103, 0);
    }
    ASSERT_EQ(Effect_CreateWithKey(keyed, 10, 2, nullptr), 2);
    Effect_SetActiveBit(keyed, 2, 0, 1);
    Effect_SetMaterial(keyed, 2, &Textured(1)->st_Header);
    Effect_SetIntParam(keyed, 2, 10100, 6);
    for (int i = 0; i < 6; ++i) {
        Effect_SetIntParam(keyed, 2, 10102, 0);
        const float angle = 0.5f + float(i);
        const MATH_tdst_Vector at{0.4f, -0.2f, 3.0f}, velocity{std::cos(angle), std::sin(angle), 0.0f};
        Effect_SetVectorParam(keyed, 2, 10200, &at);
        Effect_SetVectorParam(keyed, 2, 10201, &velocity);
        Effect_SetFloatParam(keyed, 2, 10000, 2.0f);
        Effect_SetFloatParam(keyed, 2, 10001, 0.3f);
        Effect_SetFloatParam(keyed, 2, 10002, 0.1f);
        Effect_SetFloatParam(keyed, 2, 10003, 0.2f);
        Effect_SetIntParam(keyed, 2, 10103, int32_t(0xFFFFFFFF));
    }
    ASSERT_EQ(Effect_CreateWithKey(keyed, 12, 3, nullptr), 3);
    Effect_SetActiveBit(keyed, 3, 0, 1);
    Effect_SetMaterial(keyed, 3, &Textured(3)->st_Header);
    Effect_SetIntParam(keyed, 3, 12100, 2);
    Effect_SetIntParam(keyed, 3, 12101, 1);
    Effect_SetIntParam(keyed, 3, 12102, 16);
    const MATH_tdst_Vector x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    Effect_SetVectorParam(keyed, 3, 12203, &x);
    Effect_SetVectorParam(keyed, 3, 12204, &y);
    Effect_SetVectorParam(keyed, 3, 12205, &z);
    for (int i = 0; i < 2; ++i) {
        const MATH_tdst_Vector offset{0.0f, 0.15f * float(i), 0.0f};
        Effect_SetIntParam(keyed, 3, 12104, i);
        Effect_SetVectorParam(keyed, 3, 12200, &offset);
        Effect_SetIntParam(keyed, 3, 12109, int32_t(0xFFFFFFFF));
        Effect_SetFloatParam(keyed, 3, 12003, -100.0f);
    }
    Effect_SetIntParam(keyed, 3, 12106, 0);
    Effect_SetIntParam(keyed, 3, 12107, 1);
    Effect_SetFloatParam(keyed, 3, 12002, 1.0f);
    golden::Frame frame;
    for (int f = 0; f < 10; ++f) {
        // The emitter runs along a curve over the upper half.
        const MATH_tdst_Vector origin{-0.8f + 0.16f * float(f), 0.2f + 0.05f * std::sin(float(f)), 3.0f};
        Effect_SetVectorParam(keyed, 3, 12206, &origin);
        if (f == 0) Effect_SetIntParam(keyed, 3, 12103, 1);
        frame = Pass(1, 1, 0.05f);
    }
    EXPECT_TRUE(golden::MatchesGolden("effect_puffs_sparks_ribbon", frame));
}

TEST_F(EffectTypesDrawTest, seededParticleBillboardsThroughAnAtlas) {
    ParticleGen_Register();
    // The atlas: red, green, blue and yellow frames.
    const uint32_t frames[4] = {0xFF2020F0u, 0xFF20F020u, 0xFFF02020u, 0xFF20F0F0u};
    ASSERT_TRUE(LoadTexels(4, frames));
    auto *g = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    GraphicObject_Init(&g->st_Header, GRO_C_TypeParticleGenerator);
    g->l_ParticlesPerInstance = 64;
    g->l_InstanceCapacity = 1;
    g->ul_Flags = ParticleGen_Flag_On | ParticleGen_Flag_Rotate | ParticleGen_Flag_DeathFade;
    g->ul_Flags2 = ParticleGen_Flag2_AtlasLoop;
    g->uc_Shape = 2;
    g->uc_VelocityMode = 2;
    g->uc_AtlasColumns = g->uc_AtlasRows = 2;
    g->uc_FrameDuration = 8;
    g->f_Rate = 40.0f;
    g->l_ImpactSound = -1;
    g->ul_ColorLifeStart = g->ul_ColorLifeEnd = 0xFFFFFFFFu;
    g->ul_ColorDeath = 0x00FFFFFFu;
    float *k = g->af_Params;
    k[ParticleGen_ShapeSize1] = 0.6f;
    k[ParticleGen_SpeedMin] = 0.2f, k[ParticleGen_SpeedMax] = 0.6f;
    k[ParticleGen_SpreadAngle] = k[ParticleGen_SpreadAngle2] = 0.8f;
    k[ParticleGen_SizeAMin] = 0.06f, k[ParticleGen_SizeAMax] = 0.12f;
    k[ParticleGen_SizeBMin] = 0.06f, k[ParticleGen_SizeBMax] = 0.12f;
    k[ParticleGen_LifeMin] = 0.4f, k[ParticleGen_LifeMax] = 0.8f;
    k[ParticleGen_DeathMin] = k[ParticleGen_DeathMax] = 0.2f;
    k[ParticleGen_AngleMax] = 6.28f;
    k[ParticleGen_SpinMin] = -0.1f, k[ParticleGen_SpinMax] = 0.1f;
    OBJ_tdst_GameObject *holder = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    holder->pst_Matrices->T = {0.0f, 0.0f, 3.0f};
    holder->pst_Matrices->lType |= MATH_Ci_Translation;
    holder->uc_DisplaySize = 1;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(holder);
    visual->pst_GraphicObject = g;
    GRO_AddRef(g);
    visual->pst_Material = Textured(4);
    GRO_AddRef(visual->pst_Material);
    TIM_gf_FrameDelta = 0.05f;
    for (int f = 0; f < 12; ++f) {
        ++m_display->ul_FrameCounter;
        PCGraphics_Clear(3, 0xFF202830u);
        PCGraphics_SetDefaultRenderState();
        ParticleGen_Render(holder);
    }
    EXPECT_TRUE(golden::MatchesGolden("particle_billboards_atlas", ReadBack()));
    OBJ_GameObject_Remove(holder);
}

TEST_F(EffectTypesDrawTest, seededMeshParticlesDrawTheirMeshPerParticle) {
    ParticleGen_Register();
    // The mesh: a cube of edge 2, orange faces -x, -y, -z and blue +x, +y, +z,
    // its corners shaded from dark to light so the turns show.
    Geometry *cube = Geometry_Create(8, 1, 2, 8);
    for (int i = 0; i < 8; ++i) {
        cube->dst_Point[i] = {i & 1 ? 1.0f : -1.0f, i & 2 ? 1.0f : -1.0f, i & 4 ? 1.0f : -1.0f};
        const uint32_t grey = 0x50u + 0x10u * uint32_t(i);
        cube->dul_Colors[1 + i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
    }
    cube->dst_UV[0] = {0.5f, 0.5f};
    const uint16_t faces[2][18] = {{0, 2, 6, 0, 6, 4, 0, 4, 5, 0, 5, 1, 0, 1, 3, 0, 3, 2},
                                   {1, 5, 7, 1, 7, 3, 2, 3, 7, 2, 7, 6, 4, 6, 7, 4, 7, 5}};
    for (int e = 0; e < 2; ++e) {
        GeometryElement &element = cube->dst_Element[e];
        element.l_NbTriangles = 6;
        element.l_MaterialId = e;
        Element_AllocTriangles(&element);
        for (int t = 0; t < 6; ++t)
            for (int c = 0; c < 3; ++c) element.dst_Triangle[t].auw_Index[c] = faces[e][3 * t + c];
    }
    GRO_AddRef(cube);
    m_owned.push_back(&cube->st_Header);
    MultiMaterial *two = MultiMaterial_Create(GRO_C_TypeMultiMaterial);
    MultiMaterial_SetCount(two, 2);
    for (int i = 0; i < 2; ++i) {
        two->dpst_SubMaterials[i] = &Textured(int16_t(1 + i), 0)->st_Header;
    }
    GRO_AddRef(two); // and through it a use of each sub-material
    m_owned.push_back(&two->st_Header);
    DrawableObject mesh(&cube->st_Header, &two->st_Header, {0.0f, 0.0f, 0.0f});
    mesh.visual.ul_VisualFlags |= PCDRAW_NoCulling;
    auto *g = static_cast<ParticleGenerator *>(Mem_AllocZeroed(sizeof(ParticleGenerator)));
    GraphicObject_Init(&g->st_Header, GRO_C_TypeParticleGenerator);
    g->l_ParticlesPerInstance = 32;
    g->l_InstanceCapacity = 1;
    g->ul_Flags = ParticleGen_Flag_On | ParticleGen_Flag_Rotate | ParticleGen_Flag_Mesh | ParticleGen_Flag_DeathShrink;
    g->uc_Shape = 2;
    g->uc_VelocityMode = 2;
    g->pst_MeshObject = &mesh.object;
    g->f_Rate = 20.0f;
    g->l_ImpactSound = -1;
    g->ul_ColorLifeStart = g->ul_ColorLifeEnd = g->ul_ColorDeath = 0xFFFFFFFFu;
    float *k = g->af_Params;
    k[ParticleGen_ShapeSize1] = 0.3f;
    k[ParticleGen_SpeedMin] = 1.2f, k[ParticleGen_SpeedMax] = 1.8f;
    k[ParticleGen_SpreadAngle] = k[ParticleGen_SpreadAngle2] = 1.0f;
    k[ParticleGen_SizeAMin] = 0.08f, k[ParticleGen_SizeAMax] = 0.12f;
    k[ParticleGen_LifeMin] = 0.6f, k[ParticleGen_LifeMax] = 0.9f;
    k[ParticleGen_DeathMin] = k[ParticleGen_DeathMax] = 0.3f;
    k[ParticleGen_Acceleration + 1] = -2.5f;
    k[ParticleGen_AngleMax] = 6.28f;
    k[ParticleGen_SpinMin] = -0.2f, k[ParticleGen_SpinMax] = 0.2f;
    const float second[8] = {0.0f, 6.28f, -0.2f, 0.2f, 0.0f, 6.28f, -0.2f, 0.2f};
    std::copy(second, second + 8, g->af_SecondRotation);
    OBJ_tdst_GameObject *holder = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu);
    // Turned a half turn about z, so the emitter's -y (where mode 2 throws) points up.
    Matrix_SetRotationZ(holder->pst_Matrices, 3.1415927f, true);
    holder->pst_Matrices->T = {0.0f, -0.6f, 3.0f};
    holder->pst_Matrices->lType |= MATH_Ci_Translation;
    holder->uc_DisplaySize = 1;
    OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(holder);
    visual->pst_GraphicObject = g;
    GRO_AddRef(g);
    TIM_gf_FrameDelta = 0.05f;
    for (int f = 0; f < 14; ++f) {
        ++m_display->ul_FrameCounter;
        PCGraphics_Clear(3, 0xFF202830u);
        PCGraphics_SetDefaultRenderState();
        ParticleGen_Render(holder);
    }
    EXPECT_TRUE(golden::MatchesGolden("particle_meshes", ReadBack()));
    OBJ_GameObject_Remove(holder);
}

TEST_F(EffectTypesDrawTest, flaresOfConstantAndWorldSizeAndATestedOneFadedOut) {
    SpecialEffect **keyed = List(1);
    struct Flare {
        MATH_tdst_Vector at;
        float size;
        int32_t flags;
        uint32_t colour;
        int16_t texture;
    };
    const Flare flares[3] = {
        {{-0.6f, 0.2f, 3.0f}, 0.8f, 0x02, 0xFFFFFFFFu, 1}, // constant size
        {{0.5f, 0.2f, 1.5f}, 1.0f, 0x06, 0xC0FFFFFFu, 2},  // world size, near
        {{0.0f, -0.3f, 3.0f}, 1.0f, 0x0A, 0xFFFFFFFFu, 3}, // tested: hidden on this driver
    };
    for (int i = 0; i < 3; ++i) {
        const int key = i + 1;
        ASSERT_EQ(Effect_CreateWithKey(keyed, 4, key, nullptr), key);
        Effect_SetActiveBit(keyed, key, 0, 1);
        Effect_SetMaterial(keyed, key, &Textured(flares[i].texture)->st_Header);
        Effect_SetVectorParam(keyed, key, 4200, &flares[i].at);
        Effect_SetFloatParam(keyed, key, 4000, flares[i].size);
        Effect_SetIntParam(keyed, key, 4100, flares[i].flags);
        Effect_SetIntParam(keyed, key, 4102, int32_t(flares[i].colour));
    }
    EXPECT_TRUE(golden::MatchesGolden("effect_flares", Pass(1, 3, 0.05f)));
}

TEST_F(EffectTypesDrawTest, nineElementFlare) {
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 5, 1, nullptr), 1);
    Effect_SetActiveBit(keyed, 1, 0, 1);
    Effect_SetMaterial(keyed, 1, &FourTextures()->st_Header);
    const MATH_tdst_Vector at{0.1f, 0.0f, 3.0f};
    Effect_SetVectorParam(keyed, 1, 4200, &at);
    Effect_SetFloatParam(keyed, 1, 4000, 2.5f);
    Effect_SetIntParam(keyed, 1, 4100, 0x02);
    // The elements' default colours are dim: two brighter ones over them, and
    // the elements past the four sub-materials moved into them.
    Effect_SetIntParam(keyed, 1, 4111, int32_t(0xFFF0F0F0u));
    Effect_SetIntParam(keyed, 1, 4116, int32_t(0xFFFFFF40u));
    for (int i = 5; i < 9; ++i) Effect_SetIntParam(keyed, 1, 4102 + i, i - 5);
    EXPECT_TRUE(golden::MatchesGolden("effect_multi_flare", Pass(1, 2, 0.05f)));
}

TEST_F(EffectTypesDrawTest, sunGlowFan) {
    SpecialEffect **keyed = List(1);
    ASSERT_EQ(Effect_CreateWithKey(keyed, 18, 1, nullptr), 1);
    Effect_SetMaterial(keyed, 1, &Textured(0)->st_Header);
    const MATH_tdst_Vector at{0.0f, 0.0f, 4.0f};
    Effect_SetVectorParam(keyed, 1, 18200, &at);
    // Rays short enough to stay in view, extended three times past the light,
    // and wide enough to cover whole pixels.
    const float sizes[10] = {0.3f, 0.35f, 0.55f, 0.08f, 0.12f, 0.2f, 0.12f, 0.25f, 0.1f, 0.16f};
    for (int i = 0; i < 10; ++i) Effect_SetFloatParam(keyed, 1, 18000 + i, sizes[i]);
    Effect_SetIntParam(keyed, 1, 18101, 48);
    Effect_SetIntParam(keyed, 1, 18100, 0);
    Effect_SetIntParam(keyed, 1, 18102, int32_t(0xFFFFD080u));
    // Untested (this driver reads no depth): the sectors grow to full over the frames.
    Effect_SetIntParam(keyed, 1, 18103, EffectSunGlow_C_AtLight);
    EXPECT_TRUE(golden::MatchesGolden("effect_sun_glow", Pass(1, 12, 0.05f)));
}

} // namespace
} // namespace rendertest
