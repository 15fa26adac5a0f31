// A square covered by the surface-sprites modifier, drawn through the PC
// renderer against a golden image.
#include "../../graphics/pc/draw_helpers.h"
#include "modifier_draw_fixture.h"
#include "support/render_fixture.h"

#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/modifiers/MDFsurfacesprites.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/pc_entry_points.h"
#include "graphics/pc/pc_render.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "sdk/MATHs/MATHtables.h"
#include "tools/datakit/surface_sprites_writer.h"

namespace rendertest {
namespace {

using SurfaceSpritesGolden = ModifierDrawTest;

// Four sprite layers over a square split into two triangles, each halved
// three times: every grid point of the square gets one sprite, and the
// layers take the points in turn, each with its own sub-material colour
// (red, green, blue, yellow) and its own size, the largest last.
TEST_F(SurfaceSpritesGolden, fourSpriteLayersOverASquare) {
    ASSERT_TRUE(Open("surface sprites test"));
    Matrix_SetIdentity(&m_display->st_Camera.st_InverseMatrix);
    UseClipSpace();
    m_display->ul_RenderFlags = 0x9;

    MATH_tdst_Vector points[4] = {{-0.7f, -0.7f, 0.5f}, {0.7f, -0.7f, 0.5f}, {-0.7f, 0.7f, 0.5f}, {0.7f, 0.7f, 0.5f}};
    MATH_tdst_Vector normals[4] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    GeometryTriangle triangles[3] = {{{0, 1, 2}, {0, 1, 2}, 0}, {{1, 3, 2}, {1, 3, 2}, 0}, {{0, 0, 0}, {0, 0, 0}, ~0u}};
    GeometryElement element{2, 0, triangles, nullptr, nullptr};
    Geometry geometry{};
    GraphicObject_Init(&geometry.st_Header, GRO_C_TypeGeometry);
    geometry.l_NbPoints = 4;
    geometry.dst_Point = points;
    geometry.dst_Normal = normals;
    geometry.l_NbElements = 1;
    geometry.dst_Element = &element;

    // Sub-materials drawn in their own colour (colour mode 2), without a texture.
    const uint32_t colours[4] = {0xFF2020E0u, 0xFF20E020u, 0xFFE02020u, 0xFF20E0E0u};
    MaterialLayer layers[4] = {};
    Material subs[4] = {};
    GraphicObject *list[4];
    for (int i = 0; i < 4; ++i) {
        layers[i].w_Texture = -1;
        layers[i].ul_Flags = 2u << MAT_C_Layer_ColorModeShift;
        GraphicObject_Init(&subs[i].st_Header, GRO_C_TypeMaterial);
        subs[i].ul_Diffuse = colours[i];
        subs[i].pst_FirstLayer = &layers[i];
        list[i] = &subs[i].st_Header;
    }
    MultiMaterial multi{};
    GraphicObject_Init(&multi.st_Header, GRO_C_TypeMultiMaterial);
    multi.l_NumberOfSubMaterials = 4;
    multi.dpst_SubMaterials = list;

    OBJ_tdst_GameObject *owner = OBJ_GameObject_Create(OBJ_C_IdentityFlag_BaseObject |
                                                       OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Visu);
    owner->pst_Matrices[0] = MATH_IdentityMatrix;
    owner->uc_DisplaySize = 255;
    OBJ_pst_GetVisual(owner)->pst_GraphicObject = &geometry.st_Header;
    OBJ_pst_GetVisual(owner)->pst_Material = &multi.st_Header;

    datakit::SurfaceSpritesSettings s;
    s.size = 0.01f, s.maxLevel = 3, s.flags = 0;
    for (int j = 0; j < 4; ++j) s.layers[j] = {uint32_t(j), 1.5f + float(j), 0.0f, 1.0f};
    std::vector<uint8_t> bytes =
        datakit::ModifierListBuilder().Add(MDF_C_TypeSurfaceSprites, 0, datakit::SurfaceSpritesPayload(s)).Bytes();
    LOA_tdst_Cursor cursor = LOA_Cursor(bytes.data(), uint32_t(bytes.size()));
    MDF_LoadList(reinterpret_cast<MDF_tdst_Modifier **>(&owner->pst_Extended->pst_Modifiers), &cursor, 1, owner);
    ASSERT_FALSE(cursor.b_Failed);

    MATH_tdst_Matrix view = MATH_IdentityMatrix;
    m_display->pst_CurrentMatrix = &view;
    m_display->pst_Object = owner;
    m_display->pst_Vertices = points;
    PCGraphics_Clear(3, 0xFF000000u);
    MDF_UnapplyAll(owner);
    EXPECT_TRUE(golden::MatchesGolden("surface_sprites_four_layers", ReadBack()));

    OBJ_pst_GetVisual(owner)->pst_GraphicObject = nullptr;
    OBJ_pst_GetVisual(owner)->pst_Material = nullptr;
    OBJ_GameObject_Remove(owner);
}

} // namespace
} // namespace rendertest
