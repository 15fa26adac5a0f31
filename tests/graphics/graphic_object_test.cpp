// Graphic objects: the type table, use counts, the file header and the draw
// of one game object's visual through its row; visuals copied and cleared;
// the light record and the display's light list.
#include <cmath>

#include "base/memory/allocator.h"
#include "engine/render/object_draw.h"
#include "graphics/light.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "tests/graphics/kit_fixture.h"
#include "tools/datakit/graphic_object_writer.h"

namespace {

using Names = std::vector<std::string>;
using datakit::ByteOrder;

// Pins what a row does before any kind registers itself: no render, no texture marking, the shared
// release, and duplicate and material-flag calls that can be made with null. Code that goes
// through a row can therefore call these last three without checking the pointer first.
TEST(GraphicObjectTable, shouldFillEveryRowWithTheDefaults) {
    GFX_InitTypeTable();
    for (int i = 0; i < GRO_C_TypeCount; ++i) {
        const GraphicObjectType &row = GFX_gast_TypeTable[i];
        EXPECT_EQ(row.l_Type, i);
        EXPECT_EQ(row.pfn_Render, nullptr);
        EXPECT_EQ(row.pfn_MarkTextures, nullptr);
        EXPECT_EQ(row.pfn_Release, GraphicObject_Release);
        EXPECT_EQ(row.pfn_Duplicate(nullptr), nullptr);
        EXPECT_EQ(row.pfn_MaterialFlags(nullptr, -1), 0u);
    }
    GraphicObject *bare = GraphicObject_CreateByType(GRO_C_TypeMaterial);
    EXPECT_EQ(GRO_GetType(bare), GRO_C_TypeBare) << "the default create makes a bare object on row 0";
    EXPECT_EQ(bare->l_UseCount, 0);
    // Preset to a real object so that the check below proves the default query clears the pointer,
    // besides returning 0.
    GraphicObject *out = bare;
    EXPECT_EQ(bare->pst_Type->pfn_Query(nullptr, &out), 0);
    EXPECT_EQ(out, nullptr);
    GRO_Release(bare); // never retained: the first release frees it
    // The calls on null must do nothing, and the type of null reads as 0, so callers may pass an
    // empty visual's pointer without a test.
    EXPECT_EQ(GRO_GetType(nullptr), 0);
    GRO_AddRef(nullptr);
    GRO_Release(nullptr);
    GRO_Reinit(nullptr);
}

TEST(GraphicObjectTable, shouldCountUsesAndFreeOnTheLastRelease) {
    GFX_InitTypeTable();
    GraphicObject *light = static_cast<GraphicObject *>(GRO_CreateLight());
    ASSERT_NE(light, nullptr);
    // A new object starts with a count of 0, so every holder, the first included, has to add its
    // own use. Two holders give 2, and the second release is the one that frees.
    GRO_AddRef(light);
    GRO_AddRef(light);
    EXPECT_EQ(light->l_UseCount, 2);
    GRO_Release(light);
    EXPECT_EQ(light->l_UseCount, 1);
    GRO_Release(light); // freed; the sanitizer build sees any later use
}

TEST(GraphicObjectTable, shouldReleaseThroughAKindsRowOnlyItsOwnObjects) {
    GFX_InitTypeTable();
    // Built by hand because the table has only its defaults here, and the default create would
    // give a bare object on row 0 instead of a geometry.
    GraphicObject *object = static_cast<GraphicObject *>(Mem_AllocZeroed(sizeof(GraphicObject)));
    GraphicObject_Init(object, GRO_C_TypeGeometry);
    GraphicObject_Retain(object);
    // A return of 1 means the kinds differ and the count was left alone; 0 means the release was
    // carried out. The object must not be read after the second call, which gives up its only use.
    EXPECT_EQ(GraphicObject_ReleaseOfKind(object, GRO_C_TypeLight), 1) << "another kind's release does nothing";
    EXPECT_EQ(object->l_UseCount, 1);
    EXPECT_EQ(GraphicObject_ReleaseOfKind(object, GRO_C_TypeGeometry), 0);
}

TEST(GraphicObjectFile, shouldReadTheHeaderInBothByteOrdersAndLandUnknownIdsOnRowZero) {
    GFX_InitTypeTable();
    struct Case {
        uint32_t type;
        ByteOrder order;
        int row;
    };
    // Ids 5 and 13 keep their own rows, while 14, the next id up, and 20 land on row 0. Id 5 comes
    // in both byte orders, since a type word read the wrong way round would be a huge id and also
    // end on row 0.
    const Case cases[] = {{5, ByteOrder::Little, 5}, {5, ByteOrder::Big, 5}, {13, ByteOrder::Little, 13},
                          {14, ByteOrder::Little, 0}, {20, ByteOrder::Big, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        BIG_gb_SwapBytes = c.order == ByteOrder::Big;
        const std::vector<uint8_t> file = datakit::WriteGraphicObject(c.type, 7, {1, 2, 3}, c.order);
        LOA_tdst_Cursor cursor = LOA_Cursor(file.data(), uint32_t(file.size()));
        GraphicObject header;
        uint32_t version = 0;
        // The header is two words, type and version, so 8 bytes are consumed and the 3 payload
        // bytes of the 11-byte file are left for the kind's own reader.
        EXPECT_EQ(GraphicObject_ReadHeader(&header, &cursor, &version), 8u);
        EXPECT_EQ(version, 7u);
        EXPECT_EQ(header.pst_Type->l_Type, c.row);
        EXPECT_EQ(LOA_Remaining(&cursor), 3u);
    }
    // There is no fixture here to restore the global flag, and the last case leaves it set to
    // big-endian.
    BIG_gb_SwapBytes = false;
}

TEST(GraphicObjectFile, shouldRefuseAFileShorterThanItsHeader) {
    GFX_InitTypeTable();
    const std::vector<uint8_t> file = datakit::WriteGraphicObject(1, 0, {});
    // An empty payload makes the file exactly 8 bytes, so 7 is the longest size that must be
    // refused. The size is recorded even though the load fails.
    EXPECT_EQ(GFX_LoadGraphicObjectData(file.data(), 7, nullptr), nullptr);
    EXPECT_EQ(GFX_gul_LastFileSize, 7u);
    EXPECT_EQ(GFX_LoadGraphicObjectData(file.data(), 0, nullptr), nullptr);
}

// Adds nothing to the kit fixture; it only gives these tests a suite name of their own.
struct DrawFixture : KitFixture {};

TEST_F(DrawFixture, shouldLoadAType20FileAsABareObjectThatIsNeverDrawn) {
    const std::vector<uint8_t> file = datakit::WriteGraphicObject(20, 3, {9, 9, 9, 9});
    GraphicObject *loaded = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(GRO_GetType(loaded), GRO_C_TypeBare);
    // 8 bytes of header and 4 of payload. The payload is not interpreted, because id 20 falls on
    // row 0 and gives a bare object.
    EXPECT_EQ(GFX_gul_LastFileSize, 12u);
    OBJ_tdst_GameObject *object = Make("bare");
    KitObjects()[object]->visual.pst_GraphicObject = loaded;
    GFX_DrawObject(object);
    EXPECT_TRUE(driver.log.empty()) << "no matrix pushed, nothing drawn";
    EXPECT_EQ(display->st_MatrixStack.uw_Depth, 0);
    GRO_Release(loaded);
}

TEST_F(DrawFixture, shouldSetOneMatrixPerDrawAndDropIt) {
    GFX_DrawObject(Make("a", GRO_C_TypeGeometry, 3.0f));
    GFX_DrawObject(Make("b", GRO_C_TypeLOD, 4.0f));
    // The inner parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas between the braces.
    EXPECT_EQ(driver.log, (Names{"SetMatrix", "Render a", "SetMatrix", "Render b"}));
    EXPECT_FLOAT_EQ(driver.matrices[0].T.z, 3.0f);
    EXPECT_EQ(display->st_MatrixStack.uw_Depth, 0);
    // A row with a render but a query that declines: the matrix is set, nothing drawn.
    GFX_gast_TypeTable[GRO_C_TypeFaceSet].pfn_Render = Render;
    // Empties the log so that the next check sees only the third draw.
    driver.Clear();
    GFX_DrawObject(Make("declined", GRO_C_TypeFaceSet));
    EXPECT_EQ(driver.log, (Names{"SetMatrix"}));
}

TEST_F(DrawFixture, shouldCombineTheVisualsRenderFlagsWithTheDisplayMask) {
    display->ul_RenderMask = 0x000000FF;
    OBJ_tdst_GameObject *object = Make("flags");
    KitObjects()[object]->visual.ul_VisualFlags = 0x0F0F0F0F;
    // All bits are set beforehand, so the check below shows which ones a draw keeps. Exactly three
    // must remain, apart from the moved-vertices bit, which is masked out of the comparison.
    display->ul_DrawFlags = 0xFFFFFFFF;
    GFX_DrawObject(object);
    // Bits of 0xF2DDAA00 come from the visual alone, others need the mask too.
    EXPECT_EQ(display->ul_RenderFlags, (0x0F0F0F0Fu & 0xF2DDAA00u) | (0x0F0F0F0Fu & 0xFFu));
    EXPECT_EQ(display->ul_DrawFlags & ~uint32_t(GFX_C_DrawFlag_VerticesMoved),
              uint32_t(GFX_C_DrawFlag_Transparent | GFX_C_DrawFlag_OverlayPass | GFX_C_DrawFlag_DepthList));
}

TEST_F(DrawFixture, shouldTurnACameraFacingObjectTowardsTheCamera) {
    display->st_Camera.st_Matrix.T = {0.0f, 0.0f, 0.0f};
    OBJ_tdst_GameObject *object = Make("sprite", GRO_C_TypeGeometry, 0.0f);
    // The object is 5 units from the camera at the origin, so the unit direction is (3/5, 4/5, 0),
    // or (0.6, 0.8, 0). Turning it must leave its position as it was.
    KitObjects()[object]->matrix.T = {3.0f, 4.0f, 0.0f};
    object->ul_ControlFlags = 0x800000;
    GFX_DrawObject(object);
    ASSERT_EQ(driver.matrices.size(), 1u);
    const MATH_tdst_Matrix &m = driver.matrices[0];
    EXPECT_NEAR(m.Kx, 0.6f, 1e-3f) << "the third axis points from the camera to the object";
    EXPECT_NEAR(m.Ky, 0.8f, 1e-3f);
    EXPECT_FLOAT_EQ(m.T.x, 3.0f);
    EXPECT_FLOAT_EQ(m.T.y, 4.0f);
}

TEST_F(DrawFixture, shouldCarryACameraAttachedObjectWithTheCamera) {
    MATH_tdst_Matrix &camera = display->st_Camera.st_Matrix;
    Matrix_SetIdentity(&camera);
    camera.T = {10.0f, 0.0f, 0.0f};
    // The translation is written straight into T, so the matrix's type word has to be told about
    // it as well.
    camera.lType |= MATH_Ci_Translation;
    OBJ_tdst_GameObject *object = Make("held", GRO_C_TypeGeometry, 2.0f);
    KitObjects()[object]->visual.ul_VisualFlags = 0x40000000;
    const MATH_tdst_Vector scale = {2.0f, 2.0f, 2.0f};
    Matrix_SetScale(object->pst_Matrices, &scale);
    GFX_DrawObject(object);
    ASSERT_EQ(driver.matrices.size(), 1u);
    EXPECT_FLOAT_EQ(driver.matrices[0].T.x, 10.0f);
    // The object's offset of 2 along z is added to the camera's position and is not multiplied by
    // the scale of 2, which would give 4. The scale shows only in the axes.
    EXPECT_FLOAT_EQ(driver.matrices[0].T.z, 2.0f);
    EXPECT_FLOAT_EQ(driver.matrices[0].Ix, 2.0f) << "the object's scale is applied";
}

TEST_F(DrawFixture, shouldCopyAVisualWithItsOwnHoldings) {
    GraphicObject *graphic = GraphicObject_CreateByType(0), *material = GraphicObject_CreateByType(0);
    GraphicObject *oldGraphic = GraphicObject_CreateByType(0);
    GRO_AddRef(graphic);
    GRO_AddRef(material);
    GRO_AddRef(oldGraphic);
    // The first word is the number of colours that follow, so the table is three words long and a
    // copy has to take all three.
    uint32_t colours[3] = {2, 0x11, 0x22};
    OBJ_tdst_Visual source{};
    source.pst_GraphicObject = graphic;
    source.pst_Material = material;
    source.ul_VisualFlags = 0x1234;
    source.pul_Table = colours;
    source.c_SortLayer = -2;
    // Any non-null pointer would do here. It is set so that the copy's null entry proves the word
    // was cleared and not carried over.
    source.ap_Lighting[0] = &source;
    source.st_RefBlock.ul_Flags = 0x8;
    OBJ_tdst_Visual copy{};
    copy.pst_GraphicObject = oldGraphic;
    copy.st_RefBlock.ul_Current = 77;
    Visual_Copy(&source, &copy);
    EXPECT_EQ(copy.pst_GraphicObject, graphic);
    // One use belongs to this test and one to the copy. The copy is a plain struct that gives
    // nothing back by itself, which is why the loop at the end releases each of the two objects
    // twice.
    EXPECT_EQ(graphic->l_UseCount, 2);
    EXPECT_EQ(material->l_UseCount, 2);
    EXPECT_EQ(copy.ul_VisualFlags, 0x1234u);
    EXPECT_EQ(copy.c_SortLayer, -2);
    EXPECT_EQ(copy.st_RefBlock.ul_Flags, 0x8u);
    EXPECT_EQ(copy.ap_Lighting[0], nullptr) << "per-instance words are cleared";
    EXPECT_EQ(copy.pst_ColourBlock, nullptr);
    ASSERT_NE(copy.pul_Table, colours) << "a private copy of the colours";
    EXPECT_EQ(copy.pul_Table[2], 0x22u);
    // Called on the copy alone: the source's table is a local array, not an allocated one.
    Visual_ClearLighting(&copy);
    EXPECT_EQ(copy.pul_Table, nullptr);
    for (GraphicObject *o : {graphic, graphic, material, material}) GRO_Release(o);
}

TEST(Lights, shouldBeMadeWithTheDefaultsAndListedUpToTheCapacity) {
    GFX_InitTypeTable();
    Light *light = Light_Create();
    EXPECT_EQ(GRO_GetType(light), GRO_C_TypeLight);
    EXPECT_EQ(light->ul_Flags, 0x200100u);
    EXPECT_EQ(light->ul_Color, 0xFFFFFFu);
    EXPECT_EQ(light->f_Near, 2.0f);
    EXPECT_EQ(light->f_Far, 5.0f);
    EXPECT_EQ(light->f_Inner, 0.1f);
    EXPECT_EQ(light->f_Outer, 0.2f);
    EXPECT_EQ(light->f_Extra, 1.0f);
    EXPECT_EQ(light->uc_FogIndex, 0);
    // The light was never retained and has no other holder, so its memory is handed back directly
    // instead of through a release.
    Mem_Free(light);

    LightList list;
    LightList_Init(&list, 2);
    OBJ_tdst_GameObject a{}, b{}, c{};
    // Three lights go into a list of two. The third is dropped without any error, and the first
    // two keep the order in which they were added.
    for (OBJ_tdst_GameObject *o : {&a, &b, &c}) LightList_Add(&list, o);
    EXPECT_EQ(list.l_Count, 2) << "a full list drops further lights";
    EXPECT_EQ(list.dpst_Lights[1], &b);
    // Clearing only empties the list, while freeing also gives up its array and leaves the pointer
    // null. The game objects are locals of this test, so the list merely points at them.
    LightList_Clear(&list);
    EXPECT_EQ(list.l_Count, 0);
    LightList_Free(&list);
    EXPECT_EQ(list.dpst_Lights, nullptr);
}

} // namespace
