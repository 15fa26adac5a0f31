// The flat screen effects drawn through the effect pass and the PC display
// driver on a real device, compared with golden images: a bevelled bar over
// a framed box that dims the view behind it, both in the owner's material;
// two letters of a screen text through a four-colour glyph texture beside a
// cell grid of palette colours.
#include "draw_helpers.h"
#include "support/render_fixture.h"

#include "base/memory/allocator.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/frame_time.h"
#include "graphics/camera.h"
#include "graphics/display.h"
#include "graphics/display_links.h"
#include "graphics/effects.h"
#include "graphics/effects/effect.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"

namespace rendertest {
namespace {

class ScreenPanelDrawTest : public DisplayDrawTest {
protected:
    void SetUp() override {
        DisplayDrawTest::SetUp();
        Camera_ComputeViewport(&m_display->st_Viewport, &m_display->st_Camera, 96, 72);
        Matrix_SetIdentity(&m_display->st_Camera.st_Matrix);
        Matrix_SetIdentity(&m_display->st_Camera.st_InverseMatrix);
        // The screen text lies at depth 0.06.
        m_display->st_Camera.f_Near = 0.05f;
        PCGraphics_SetCamera(&m_display->st_Camera);
        TextObj_InitModule();
        // Textures: 0 white, 1 orange, 2 blue, 3 four colours (red, green / blue, yellow).
        ASSERT_TRUE(LoadSolidTexture(0, 0xFFFFFFFFu));
        ASSERT_TRUE(LoadSolidTexture(1, 0xFF2090F0u));
        ASSERT_TRUE(LoadSolidTexture(2, 0xFFF04020u));
        const uint32_t quarters[4] = {0xFF2020F0u, 0xFF20F020u, 0xFFF02020u, 0xFF20F0F0u};
        ASSERT_TRUE(LoadTexels(3, quarters));
    }
    void TearDown() override {
        SpecialEffect **keyed = &m_keyed;
        Effect_DestroyList(keyed, 0);
        Effect_FreeScratchGeometry();
        TextObj_CloseModule();
        TIM_gf_FrameDelta = 0.0f;
        DisplayDrawTest::TearDown();
    }
    Material *Textured(int16_t texture) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        material->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        material->pst_FirstLayer->w_Texture = texture;
        material->pst_FirstLayer->ul_Flags = kColourModeGeometry | (1u << MAT_C_Layer_BlendModeShift);
        Material_ComputeRenderFlags(material);
        Hold(&material->st_Header);
        return material;
    }
    void Hold(GraphicObject *object) {
        GRO_AddRef(object);
        m_owned.push_back(object);
    }
    // An owner whose visual holds the graphic object and the material.
    OBJ_tdst_GameObject *Owner(void *graphic, GraphicObject *material) {
        Matrix_SetIdentity(&m_matrix);
        m_visual.pst_GraphicObject = graphic;
        m_visual.pst_Material = material;
        m_base.pst_Visual = &m_visual;
        m_owner.ul_IdentityFlags = OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_BaseObject;
        m_owner.pst_Matrices = &m_matrix;
        m_owner.pst_Base = &m_base;
        return &m_owner;
    }
    void Create(int type, int key, OBJ_tdst_GameObject *owner) {
        ASSERT_EQ(Effect_CreateWithKey(&m_keyed, type, key, owner), key);
        Effect_SetActiveBit(&m_keyed, key, 0, 1);
    }
    golden::Frame Pass(int frames, float delta, uint32_t background) {
        TIM_gf_FrameDelta = delta;
        for (int f = 0; f < frames; ++f) {
            PCGraphics_Clear(3, background);
            PCGraphics_SetDefaultRenderState();
            Effect_RenderList(&m_keyed, 1);
        }
        return ReadBack();
    }

    SpecialEffect *m_keyed = nullptr;
    MATH_tdst_Matrix m_matrix;
    OBJ_tdst_Base m_base{};
    OBJ_tdst_Visual m_visual{};
    OBJ_tdst_GameObject m_owner{};
};

TEST_F(ScreenPanelDrawTest, bevelledBarOverADimmingFramedBox) {
    // Sub-materials 0 to 3 of the four textures.
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 4);
    for (int i = 0; i < 4; ++i) {
        multi->dpst_SubMaterials[i] = &Textured(int16_t(i))->st_Header;
    }
    Hold(&multi->st_Header); // and through it a use of each sub-material
    OBJ_tdst_GameObject *owner = Owner(nullptr, &multi->st_Header);
    // Key 2 draws first: the box dims the grey behind it at 0.8 opacity.
    Create(23, 2, owner);
    const float box[6] = {0.0f, 0.0f, 0.7f, 0.6f, 0.0f, 0.8f};
    for (int i = 0; i < 6; ++i) Effect_SetFloatParam(&m_keyed, 2, 23000 + i, box[i]);
    Effect_SetIntParam(&m_keyed, 2, 23100, 3);
    Effect_SetIntParam(&m_keyed, 2, 23101, -3);
    Create(23, 1, owner);
    const float bar[6] = {0.1f, 0.05f, 0.8f, 0.15f, 0.0f, 1.0f};
    for (int i = 0; i < 6; ++i) Effect_SetFloatParam(&m_keyed, 1, 23000 + i, bar[i]);
    Effect_SetIntParam(&m_keyed, 1, 23100, 1);
    Effect_SetIntParam(&m_keyed, 1, 23101, -2);
    EXPECT_TRUE(golden::MatchesGolden("effect_panel_bar_and_box", Pass(1, 0.02f, 0xFF807870u)));
}

TEST_F(ScreenPanelDrawTest, screenTextBesideACellGrid) {
    // The font: glyph 'A' the texture's top left quarter, 'B' its bottom right.
    const uint32_t fontKey = 0x7000;
    const int16_t fontTexture = TEX_List_AddTexture(fontKey, false);
    TEX_tdst_FileInfo info{};
    info.uw_Width = info.uw_Height = 2;
    TEX_Font_Load(fontKey, &info);
    TEX_tdst_Font &font = TEX_gdst_Fonts[TEX_gl_FontCount - 1];
    font.ast_Glyph['A' - 32] = {0.0f, 0.5f, 0.0f, 0.5f};
    font.ast_Glyph['B' - 32] = {0.5f, 1.0f, 0.5f, 1.0f};
    Material *fontMaterial = Material_Create(GRO_C_TypeMaterial);
    fontMaterial->pst_FirstLayer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
    fontMaterial->pst_FirstLayer->w_Texture = fontTexture;
    TEX_List_IncRef(fontTexture);
    Hold(&fontMaterial->st_Header);

    // "ABA" at (0.05, 0.1), letters 96 x 144 reference pixels of 640 x 480.
    TextObj_tdst_Data *text = TextObj_Create();
    text->l_LetterCapacity = 4;
    text->dst_Letter = static_cast<TextObj_tdst_Letter *>(Mem_AllocZeroed(4 * sizeof(TextObj_tdst_Letter)));
    Hold(&text->st_Header);
    TextObj_tdst_String &string = text->dst_String[0];
    string.uw_Count = 3;
    string.f_X = 0.05f;
    string.f_Y = 0.1f;
    const char letters[] = "ABA";
    for (int i = 0; i < 3; ++i) text->dst_Letter[i] = {uint32_t(letters[i]), int16_t(96 * i), 0, 96, 144, 0xFFFFFFFF};
    OBJ_tdst_GameObject *owner = Owner(text, &fontMaterial->st_Header);
    Create(19, 2, owner);
    TextObj_UseMaterialOf(text, owner);
    Effect_SetIntParam(&m_keyed, 2, 19100, 0);
    Effect_SetIntParam(&m_keyed, 2, 19102, int32_t(0xFF404040));
    Effect_SetMaterial(&m_keyed, 2, &Textured(3)->st_Header);

    // A 3 x 4 grid in the lower right at depth 2, each row's cells of one palette slot.
    Create(7, 1, nullptr);
    Effect_SetMaterial(&m_keyed, 1, &Textured(0)->st_Header);
    Effect_SetIntParam(&m_keyed, 1, 7101, 3);
    Effect_SetIntParam(&m_keyed, 1, 7102, 4);
    const uint32_t palette[3] = {0xFF3050E0u, 0xFF40C040u, 0xFFE07030u};
    for (int i = 0; i < 3; ++i) Effect_SetIntParam(&m_keyed, 1, 7103 + i, int32_t(palette[i]));
    const MATH_tdst_Vector position{0.5f, 0.5f, 2.0f}, heights{-1, 0.12f, 0}, wide{2, 0.16f, 0};
    Effect_SetVectorParam(&m_keyed, 1, 7200, &position);
    Effect_SetVectorParam(&m_keyed, 1, 7201, &heights);
    Effect_SetVectorParam(&m_keyed, 1, 7202, &wide);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const MATH_tdst_Vector cell{float(r), float(c), float((r + c) % 3)};
            Effect_SetVectorParam(&m_keyed, 1, 7203, &cell);
        }
    // Three frames of 0.1 s: the text's fade-in is over.
    EXPECT_TRUE(golden::MatchesGolden("effect_screen_text_and_cell_grid", Pass(3, 0.1f, 0xFF202830u)));
}

} // namespace
} // namespace rendertest
