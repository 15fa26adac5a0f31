// Special effects and text objects drawn through the effect pass, the text
// render and the PC display driver on a real device, compared with golden
// images: a screen fade half way in over a lit quad, a screen tint, and the
// text "AB\nCD" of a font whose glyphs are the cells of a two-colour texture.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "graphics/camera.h"
#include "graphics/depth_list.h"
#include "graphics/display.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/text/text_ops.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/visual.h"
#include "platform/window.h"
#include "sdk/MATHs/MATHtables.h"

#include <vector>

namespace rendertest {
namespace {

class EffectDrawTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        Camera_ComputeViewport(&m_display->st_Viewport, &m_display->st_Camera, 96, 72);
        PCGraphics_SetCamera(&m_display->st_Camera);
        TextObj_InitModule();
        TIM_gf_FrameDelta = 0.5f;
    }
    void TearDown() override {
        Effect_DestroyList(&m_list, 0);
        for (GraphicObject *object : m_owned) GRO_Release(object);
        m_owned.clear();
        TextObj_CloseModule();
        Effect_FreeScratchGeometry();
        TIM_gf_FrameDelta = 0.0f;
        DisplayDrawTest::TearDown();
    }
    golden::Frame Pass(int frames) {
        for (int f = 0; f < frames; ++f) {
            PCGraphics_Clear(3, 0xFF204060u);
            PCGraphics_SetDefaultRenderState();
            Effect_RenderList(&m_list, 1);
        }
        return ReadBack();
    }

    SpecialEffect *m_list = nullptr;
};

TEST_F(EffectDrawTest, screenFadeHalfWayIn) {
    ASSERT_EQ(Effect_CreateWithKey(&m_list, 25, 1, nullptr), 1);
    Effect_SetIntParam(&m_list, 1, 25100, int32_t(0x00F0C020));
    Effect_SetFloatParam(&m_list, 1, 25000, 1.0f);
    Effect_SetFloatParam(&m_list, 1, 25001, 5.0f);
    // t = 0 (alpha 0), then t = 0.5: alpha 127 over the clear colour.
    EXPECT_TRUE(golden::MatchesGolden("effect_screen_fade_half", Pass(2)));
}

TEST_F(EffectDrawTest, screenTintInItsHold) {
    ASSERT_EQ(Effect_CreateWithKey(&m_list, 11, 1, nullptr), 1);
    Effect_SetActiveBit(&m_list, 1, 0, 1);
    Effect_SetIntParam(&m_list, 1, 11100, int32_t(0xFF000000));
    Effect_SetIntParam(&m_list, 1, 11101, int32_t(0x8000A0FF));
    Effect_SetFloatParam(&m_list, 1, 11001, 0.5f);
    Effect_SetFloatParam(&m_list, 1, 11002, 5.0f);
    EXPECT_TRUE(golden::MatchesGolden("effect_screen_tint_hold", Pass(3)));
}

TEST_F(EffectDrawTest, textOfTwoLines) {
    // A 2 x 2 texture: every glyph is its top-left (white) texel, so each letter is a quad.
    const uint32_t texels[4] = {0xFFFFFFFFu, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u};
    ASSERT_TRUE(LoadTexels(0, texels));
    const int16_t texture = TEX_List_AddTexture(0x7100, false);
    ASSERT_EQ(texture, 0);
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 2;
    TEX_Font_Load(0x7100, &info);
    for (TEX_tdst_FontGlyph &glyph : TEX_gdst_Fonts[0].ast_Glyph) glyph = {0.1f, 0.4f, 0.1f, 0.4f};
    Material *material = Material_Create(GRO_C_TypeMaterial);
    material->ul_RenderFlags = 0x10;
    material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
    material->pst_FirstLayer->w_Texture = texture;
    material->pst_FirstLayer->ul_Flags = 3u << MAT_C_Layer_ColorModeShift; // the vertex colours
    GRO_AddRef(material);
    m_owned.push_back(&material->st_Header);

    TextObj_tdst_Data *text = TextObj_Create();
    text->l_LetterCapacity = 16;
    text->dst_Letter = static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(16 * sizeof(TextObj_tdst_Letter)));
    GRO_AddRef(text);
    m_owned.push_back(&text->st_Header);
    MATH_tdst_Matrix matrix;
    Matrix_SetIdentity(&matrix);
    OBJ_tdst_Base base{};
    OBJ_tdst_Visual visual{};
    OBJ_tdst_GameObject object{};
    visual.pst_GraphicObject = text;
    visual.pst_Material = material;
    base.pst_Visual = &visual;
    object.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
    object.pst_Matrices = &matrix;
    object.pst_Base = &base;
    TextObj_SetString(&object, 0, "AB\nCD");
    text->dst_String[0].f_X = 0.3f;
    text->dst_String[0].f_Y = 0.3f;
    TextObj_SetLettersColor(text, 0, 1, 1, 0xFF4040FFu);
    // Sizes are reference pixels (640 x 480 until the first draw): 16 x 16 here.
    TextObj_SetLettersSize(&object, 0, 0, 0, {0.025f, 0.0333f});
    PCGraphics_Clear(3, 0xFF204060u);
    PCGraphics_SetDefaultRenderState();
    TextObj_Render(&object);
    EXPECT_TRUE(golden::MatchesGolden("text_ab_cd", ReadBack()));
}

} // namespace
} // namespace rendertest
