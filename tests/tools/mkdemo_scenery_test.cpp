// The demo's drawn objects as the engine loads them from the demo archive's
// start world: the cube's two textured sub-materials, the panel's device
// buffers, lightmap page and lightmap stream, the text object with its
// font, the HUD manager's pictures, and the shadows of the falling box over the floor and of the tile
// over the ground.
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/modifiers/MDFshadow.h"
#include "engine/modifiers/MDFstruct.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/display.h"
#include "graphics/text/font.h"
#include "graphics/text/text_object.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "logic/interface/GameInterfaceManager.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_collision.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_hud.h"
#include "tools/mkdemo/demo_scenery.h"
#include "tools/mkdemo/demo_text.h"

#include <cstring>
#include <set>

namespace {

class DemoScenery : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        GFX_Init();
        MDF_InitTypes();
        WOR_InitModule();
    }
    void TearDown() override {
        WOR_CloseModule();
        MDF_CloseTypes();
        GFX_Close();
        KeyLoaderArchiveTest::TearDown();
    }
    void StartWorld() {
        Open(mkdemo::DemoArchive());
        WOR_StartFromKey(datakit::kStartWorldKey);
    }
    // The world's object loaded from key, and its visual.
    static OBJ_tdst_GameObject *ObjectOf(uint32_t key) {
        return static_cast<OBJ_tdst_GameObject *>(
            LOA_FindAddressLoadedBy(BIG_FindKeyIndex(key), OBJ_ul_GameObjectCallback));
    }
    static const OBJ_tdst_Visual *VisualOf(uint32_t key) {
        OBJ_tdst_GameObject *object = ObjectOf(key);
        return object ? OBJ_pst_GetVisual(object) : nullptr;
    }
};

const Geometry *GeometryOf(const OBJ_tdst_Visual *visual) {
    return GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject));
}

// Each caster, the falling box and the tile, is drawn depth tested and
// carries a fresh shadow modifier whose colour darkens; the floor under the
// box and the ground under the tile are drawn depth tested as receivers whose
// materials receive.
TEST_F(DemoScenery, theBoxAndTheTileCastShadowsOntoTheFloorAndTheGround) {
    StartWorld();
    struct Case {
        const char *name;
        uint32_t caster, receiver;
    } cases[] = {{"the box over the floor", mkdemo::kDemoBoxKey, mkdemo::kDemoFloorKey},
                 {"the tile over the ground", mkdemo::kDemoTileKey, mkdemo::kDemoGroundKey}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OBJ_tdst_GameObject *caster = ObjectOf(c.caster);
        ASSERT_NE(caster, nullptr);
        const OBJ_tdst_Visual *casterVisual = OBJ_pst_GetVisual(caster);
        ASSERT_NE(casterVisual, nullptr);
        EXPECT_EQ(casterVisual->ul_VisualFlags & 0x1000008, 0x1000008u) << "drawn, depth tested";
        EXPECT_NE(GeometryOf(casterVisual), nullptr);
        ASSERT_NE(caster->pst_Extended, nullptr);
        const auto *modifier = static_cast<const MDF_tdst_Modifier *>(caster->pst_Extended->pst_Modifiers);
        ASSERT_NE(modifier, nullptr);
        EXPECT_EQ(modifier->pst_Type->ul_Id, 6u);
        const auto *shadow = static_cast<const MDF_tdst_ShadowData *>(modifier->p_Data);
        ASSERT_NE(shadow, nullptr);
        EXPECT_EQ(shadow->pst_Owner, caster);
        EXPECT_EQ(shadow->l_Texture, -1) << "no texture of its own";
        EXPECT_NE(shadow->ul_Colour & 0xFFFFFF, 0u) << "a colour that darkens what receives the shadow";
        bool listed = false;
        for (const MDF_tdst_ShadowData *d = MDF_gpst_ShadowList; d; d = d->pst_Next) listed = listed || d == shadow;
        EXPECT_TRUE(listed) << "on the shadow list";

        const OBJ_tdst_Visual *receiver = VisualOf(c.receiver);
        ASSERT_NE(receiver, nullptr);
        EXPECT_EQ(receiver->ul_VisualFlags & 0x1010008, 0x1010008u) << "drawn, depth tested, as a receiver";
        ASSERT_NE(GeometryOf(receiver), nullptr);
        ASSERT_EQ(GRO_GetType(receiver->pst_Material), GRO_C_TypeMaterial);
        const auto *material = static_cast<const Material *>(receiver->pst_Material);
        EXPECT_EQ(material->ul_Flags & 0xC0, 0x80u) << "receives shadows";
    }
}

TEST_F(DemoScenery, theCubeDrawsItsSidesAndCapsWithTwoTexturedSubMaterials) {
    StartWorld();
    const OBJ_tdst_Visual *visual = VisualOf(mkdemo::kDemoCubeKey);
    ASSERT_NE(visual, nullptr);
    EXPECT_TRUE(visual->ul_VisualFlags & 0x8) << "drawn";
    const Geometry *geometry = GeometryOf(visual);
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->l_NbPoints, int32_t(mkdemo::kDemoCubeVertices));
    ASSERT_EQ(geometry->l_NbElements, 2);
    EXPECT_EQ(geometry->dst_Element[0].l_NbTriangles, 8) << "four sides";
    EXPECT_EQ(geometry->dst_Element[1].l_NbTriangles, 4) << "top and bottom";
    EXPECT_EQ(geometry->dst_Element[1].l_MaterialId, 1);
    ASSERT_NE(visual->pst_Material, nullptr);
    ASSERT_EQ(GRO_GetType(visual->pst_Material), GRO_C_TypeMultiMaterial);
    const auto *multi = static_cast<const MultiMaterial *>(visual->pst_Material);
    ASSERT_EQ(multi->l_NumberOfSubMaterials, 2);
    int16_t textures[2];
    for (int i = 0; i < 2; ++i) {
        const auto *sub = reinterpret_cast<const Material *>(multi->dpst_SubMaterials[i]);
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->pst_FirstLayer, nullptr);
        textures[i] = sub->pst_FirstLayer->w_Texture;
        EXPECT_GE(textures[i], 0) << "sub-material " << i << " names its texture";
    }
    EXPECT_NE(textures[0], textures[1]);
}

// The HUD's elements draw in its object's material by the numbers its script
// gives: each of them holds a textured layer (8 is used by none and stays
// empty), and the object's own geometry, never drawn, reaches every texture,
// so the world loads them all.
TEST_F(DemoScenery, theHudObjectHoldsAPictureForEveryNumberItsScriptDrawsIn) {
    StartWorld();
    OBJ_tdst_GameObject *hud = ObjectOf(GameInterfaceManager_C_ObjectKey);
    ASSERT_NE(hud, nullptr);
    EXPECT_TRUE(hud->ul_ControlFlags & 0x200000) << "kept out of the world's display list";
    const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(hud);
    ASSERT_NE(visual, nullptr);
    ASSERT_EQ(GRO_GetType(visual->pst_Material), GRO_C_TypeMultiMaterial);
    const auto *multi = static_cast<const MultiMaterial *>(visual->pst_Material);
    ASSERT_EQ(multi->l_NumberOfSubMaterials, mkdemo::kDemoHudSubMaterials);
    const auto textureOf = [&](int i) -> int16_t {
        const auto *sub = reinterpret_cast<const Material *>(multi->dpst_SubMaterials[i]);
        return sub && sub->pst_FirstLayer ? sub->pst_FirstLayer->w_Texture : int16_t(-1);
    };
    std::set<int16_t> pictures;
    for (int i = 0; i < mkdemo::kDemoHudSubMaterials; ++i) {
        if (i == 8) {
            EXPECT_EQ(multi->dpst_SubMaterials[i], nullptr);
            continue;
        }
        EXPECT_GE(textureOf(i), 0) << "sub-material " << i;
        pictures.insert(textureOf(i));
    }
    const Geometry *geometry = GeometryOf(visual);
    ASSERT_NE(geometry, nullptr);
    std::set<int16_t> reached;
    for (int e = 0; e < geometry->l_NbElements; ++e) reached.insert(textureOf(geometry->dst_Element[e].l_MaterialId));
    EXPECT_EQ(reached, pictures);
    EXPECT_GT(pictures.size(), 4u) << "bodies, fills and flashes in pictures of their own";
}

TEST_F(DemoScenery, thePanelDrawsFromDeviceBuffersWithItsLightmapPageAndStream) {
    StartWorld();
    const OBJ_tdst_Visual *visual = VisualOf(mkdemo::kDemoPanelKey);
    ASSERT_NE(visual, nullptr);
    const Geometry *geometry = GeometryOf(visual);
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(geometry->p_DeviceBuffers, nullptr) << "the keyed device-buffer block was taken";
    EXPECT_EQ(geometry->p_DeviceBuffers->Capacity(), mkdemo::kDemoPanelVertices);
    EXPECT_EQ(geometry->l_NoDeviceBuffer, 0);
    ASSERT_EQ(geometry->l_NbElements, 1);
    EXPECT_NE(geometry->dst_Element[0].p_DeviceIndices, nullptr);
    const auto *page = static_cast<const LIGHT_tdst_Page *>(visual->pst_ColourBlock);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->ul_Key, mkdemo::kDemoLightmapPageKey);
    EXPECT_GE(page->w_Texture, 0);
    const auto *stream = static_cast<const PCVertexBuffer *>(visual->pst_VertexData);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->Capacity(), mkdemo::kDemoPanelVertices) << "one lightmap vertex a drawn vertex";
}

// The text object holds no letters until its script runs; its material's
// one layer names the font texture, whose descriptor gives every character
// of the font its cell (the half texel added on the left and top edges), and
// the cells hold the fixture font's glyphs: coverage in 'H', none in the space.
TEST_F(DemoScenery, theTextObjectDrawsWithTheFixtureFontLaidOutInCells) {
    StartWorld();
    const OBJ_tdst_Visual *visual = VisualOf(mkdemo::kDemoTextKey);
    ASSERT_NE(visual, nullptr);
    EXPECT_TRUE(visual->ul_VisualFlags & 0x8) << "drawn";
    auto *graphic = static_cast<GraphicObject *>(visual->pst_GraphicObject);
    ASSERT_NE(graphic, nullptr);
    ASSERT_EQ(GRO_GetType(graphic), GRO_C_TypeText);
    const auto *text = reinterpret_cast<const TextObj_tdst_Data *>(graphic);
    EXPECT_EQ(text->l_LetterCapacity, int32_t(mkdemo::kDemoTextLetters));
    for (int i = 0; i < TextObj_C_Strings; ++i) EXPECT_EQ(text->dst_String[i].uw_Count, 0) << "string " << i;

    ASSERT_NE(visual->pst_Material, nullptr);
    ASSERT_EQ(GRO_GetType(visual->pst_Material), GRO_C_TypeMaterial);
    const auto *material = static_cast<const Material *>(visual->pst_Material);
    ASSERT_NE(material->pst_FirstLayer, nullptr);
    const int16_t texture = material->pst_FirstLayer->w_Texture;
    ASSERT_GE(texture, 0);
    EXPECT_EQ(TEX_List_GetTexture(texture)->ul_Key, mkdemo::kDemoTextFontTextureKey);

    TEX_tdst_FileInfo info{};
    ASSERT_TRUE(TEX_File_GetInfo(mkdemo::kDemoTextFontTextureKey, &info, false));
    ASSERT_TRUE(TEX_File_LoadPixels(mkdemo::kDemoTextFontTextureKey, &info));
    ASSERT_EQ(TEX_gl_FontCount, 1) << "the texture is a font";
    const TEX_tdst_Font &font = TEX_gdst_Fonts[0];
    EXPECT_EQ(TEX_Font_GetForMaterial(static_cast<GraphicObject *>(visual->pst_Material), 0), &font);
    const float width = info.uw_Width, height = info.uw_Height;
    const int cellW = mkdemo::kDemoTextCellWidth, cellH = mkdemo::kDemoTextCellHeight;
    // A cell's left column and lowest stored row: 16 cells a row from the image's top, rows stored bottom-up.
    auto cellOf = [&](uint32_t code) {
        const int cell = int(code - mkdemo::kDemoTextFirstChar);
        return std::pair<int, int>{cell % 16 * cellW, int(info.uw_Height) - (cell / 16 + 1) * cellH};
    };
    for (uint32_t code = mkdemo::kDemoTextFirstChar; code <= mkdemo::kDemoTextLastChar; ++code) {
        const TEX_tdst_FontGlyph &glyph = font.ast_Glyph[code - TEX_C_FontFirstChar];
        const auto [x, y] = cellOf(code);
        EXPECT_FLOAT_EQ(glyph.f_ULeft, (float(x) + 0.5f) / width) << code;
        EXPECT_FLOAT_EQ(glyph.f_VTop, (float(y) + 0.5f) / height) << code;
        EXPECT_FLOAT_EQ(glyph.f_URight, float(x + cellW) / width) << code;
        EXPECT_FLOAT_EQ(glyph.f_VBottom, float(y + cellH) / height) << code;
    }
    EXPECT_EQ(font.ast_Glyph[mkdemo::kDemoTextLastChar + 1 - TEX_C_FontFirstChar].f_URight, 0.0f) << "past the set";

    ASSERT_NE(info.p_Pixels, nullptr);
    const auto *pixels = static_cast<const uint8_t *>(info.p_Pixels);
    auto covered = [&](uint32_t code) {
        const auto [x0, y0] = cellOf(code);
        int count = 0;
        for (int y = y0; y < y0 + cellH; ++y)
            for (int x = x0; x < x0 + cellW; ++x)
                count += pixels[(size_t(y) * info.uw_Width + size_t(x)) * 4 + 3] > 128;
        return count;
    };
    EXPECT_GT(covered('H'), cellH) << "two strokes and a bar";
    EXPECT_EQ(covered(' '), 0);
    TEX_File_FreeBuffers(&info);
}

} // namespace
