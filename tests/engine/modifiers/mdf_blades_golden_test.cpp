// A small blades field drawn through the PC renderer, against a golden image.
#include "../../graphics/pc/draw_helpers.h"
#include "modifier_draw_fixture.h"
#include "support/render_fixture.h"

#include "engine/OBJects/OBJcreate.h"
#include "engine/frame_time.h"
#include "engine/modifiers/MDFblades.h"
#include "engine/modifiers/MDFstruct.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "graphics/pc/pc_render_state.h"
#include "graphics/visual.h"
#include "platform/window.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"
#include "tools/datakit/blades_writer.h"

namespace rendertest {
namespace {

using BladesGolden = ModifierDrawTest;

// A 10 x 2 grid of blades growing up the picture from a strip along its
// foot, green at the base and yellow at the tip, their widths and shades
// varied by noise, each with a dark ground quad.
TEST_F(BladesGolden, aSmallFieldOfShadedBlades) {
    ASSERT_TRUE(Open("blades test"));
    // Clip space: the camera's world-to-view matrix is the identity and so is the projection.
    Matrix_SetIdentity(&m_display->st_Camera.st_InverseMatrix);
    UseClipSpace();
    m_display->ul_RenderFlags = 0x1;

    // Base strip at the foot, tip strip 1.2 higher, both at depth 0.5.
    MATH_tdst_Vector points[7] = {{-0.8f, -0.8f, 0.5f}, {0.8f, -0.8f, 0.5f}, {-0.8f, -0.6f, 0.5f}, {0, 0, 0.5f},
                                  {-0.8f, 0.4f, 0.5f},  {0.8f, 0.4f, 0.5f},  {-0.8f, 0.6f, 0.5f}};
    Geometry geometry{};
    GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
    geometry.l_NbPoints = 7;
    geometry.dst_Point = points;
    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                       OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Visu);
    owner->pst_Matrices[0] = MATH_IdentityMatrix;
    OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geometry.st_Header;

    datakit::BladesSettings s;
    s.a = 10, s.b = 2, s.flags = MDF_C_Blades_Ground;
    s.params[MDF_Blades_Width] = 0.02f;
    s.params[MDF_Blades_WidthNoiseAmp] = 0.03f, s.params[MDF_Blades_WidthNoiseFreq] = 7.3f;
    s.params[MDF_Blades_LengthNoiseAmp] = 0.6f, s.params[MDF_Blades_LengthNoiseFreq] = 3.7f;
    s.params[MDF_Blades_ShadeNoiseAmp] = 0.5f, s.params[MDF_Blades_ShadeNoiseFreq] = 4.1f;
    s.colours[0] = 0xFF20A030u, s.colours[1] = 0xFFF0E040u, s.colours[2] = 0xFF403020u;
    std::vector<uint8_t> list =
        datakit::ModifierListBuilder().Add(MDF_C_TypeBlades, 0, datakit::BladesPayload(s)).Bytes();
    LOA_tdst_Cursor cursor = LOA_Cursor(list.data(), uint32_t(list.size()));
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    ASSERT_FALSE(cursor.b_Failed);
    Material *material = Material_Create(GRO_C_TypeMaterial);
    GRO_AddRef(material);
    static_cast<MDF_tdst_BladesData *>(MDF_GetChain(owner)->p_Data)->pst_Material = &material->st_Header;

    MATH_tdst_Matrix view = MATH_IdentityMatrix;
    m_display->pst_CurrentMatrix = &view;
    m_display->pst_Object = owner;
    TIM_gf_FrameDelta = 1.0f / 30.0f;
    PCGraphics_Clear(3, 0xFF000000u);
    MDF_UnapplyAll(owner);
    ASSERT_EQ(MDF_Blades_Recorded(), 1u);
    MDF_Blades_DrawFrame();
    EXPECT_TRUE(golden::MatchesGolden("blades_small_field", ReadBack()));
    OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
    OBJ_GameObject_Remove(owner);
    MDF_Blades_SetWindClock(0.0f);
    MDF_CloseTypes();
}

} // namespace
} // namespace rendertest
