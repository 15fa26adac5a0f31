// The demo's drawn objects as the engine loads them from the demo archive's
// start world: the cube's two textured sub-materials and the panel's device
// buffers, lightmap page and lightmap stream.
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJstruct.h"
#include "engine/WORld/WORsuperworld.h"
#include "engine/WORld/WORworld.h"
#include "engine/world.h"
#include "graphics/geometry.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/display.h"
#include "graphics/textures/lightmap.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/wow_start_world.h"
#include "tools/mkdemo/demo_folder.h"
#include "tools/mkdemo/demo_scenery.h"

namespace {

class DemoScenery : public bigtest::KeyLoaderArchiveTest {
protected:
    void SetUp() override {
        KeyLoaderArchiveTest::SetUp();
        GFX_Init();
        WOR_InitModule();
    }
    void TearDown() override {
        WOR_CloseModule();
        GFX_Close();
        KeyLoaderArchiveTest::TearDown();
    }
    void StartWorld() {
        Open(mkdemo::DemoArchive());
        WOR_StartFromKey(datakit::kStartWorldKey);
    }
    // The visual of the world's object loaded from key.
    static const OBJ_tdst_Visual *VisualOf(uint32_t key) {
        auto *object = static_cast<OBJ_tdst_GameObject *>(
            LOA_FindAddressLoadedBy(BIG_FindKeyIndex(key), OBJ_ul_GameObjectCallback));
        return object ? OBJ_pst_GetVisual(object) : nullptr;
    }
};

const Geometry *GeometryOf(const OBJ_tdst_Visual *visual) {
    return GraphicObject_GetGeometry(static_cast<GraphicObject *>(visual->pst_GraphicObject));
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

} // namespace
