// Geometry files of every version through the graphic-object loader, index
// clamping, strips and sprite lists, damaged files refused, the flags
// conversion, copies and normals.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/allocator_counts.h"
#include "tools/datakit/geometry_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::GeometryRecord;

// Each test starts from a freshly filled type table. GFX_InitTypeTable must come first because it
// puts defaults in every row, so it would wipe the geometry and material rows if it ran after the
// two register calls. The destructor closes the loader and the texture list, then resets the table
// and the swap flag. Both are globals that would otherwise carry over into the next test.
struct Geometries : testing::Test {
    Geometries() {
        GFX_InitTypeTable();
        GEO_Register();
        MAT_Register();
        TEX_List_Init();
        LOA_Init();
    }
    ~Geometries() override {
        LOA_Close();
        TEX_List_Close();
        GFX_InitTypeTable();
        BIG_gb_SwapBytes = false;
    }
    // The order given here must match the one the file was written with, because the loader learns
    // it only from the global swap flag. The flag is set for this one call and then put back to
    // false, so a direct loader call later in a test reads little-endian. A null result passes the
    // type check, which lets the refusal tests use this helper too.
    static Geometry *Load(const std::vector<uint8_t> &file, ByteOrder order = ByteOrder::Little) {
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
        BIG_gb_SwapBytes = false;
        EXPECT_TRUE(!object || GRO_GetType(object) == GRO_C_TypeGeometry);
        return reinterpret_cast<Geometry *>(object);
    }
    // Takes one use and gives it straight back, so the count goes from 0 to 1 to 0 and the
    // geometry is freed. The pointer must not be used afterwards.
    static void Drop(Geometry *geometry) {
        GRO_AddRef(geometry);
        GRO_Release(geometry);
    }
    // A quad of two triangles with normals, colours and texture coordinates,
    // in two elements.
    static GeometryRecord Quad() {
        GeometryRecord g;
        g.flags = 0x2000;
        g.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
        g.colours = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80808080};
        // There are three coordinates for four points on purpose: the last valid coordinate index
        // is 2 while the last valid vertex index is 3, so a test can tell which limit was applied.
        g.uvs = {{0, 0}, {1, 0}, {1, 1}};
        // An element starts with its material id, followed by its triangles, each with three
        // vertex indices, three coordinate indices and a flags word. The second element therefore
        // has material 1 and one triangle over vertices 0, 2, 3 with flags 9.
        g.elements = {{3, {{{0, 1, 2}, {0, 1, 2}, 7}}, {}, 1}, {1, {{{0, 2, 3}, {0, 2, 1}, 9}}, {}, 1}};
        return g;
    }
};

// Runs sixteen loads, eight versions in two byte orders, against the same record. Only the
// normals, the colours and the flags may differ between versions; everything else has to come out
// the same.
TEST_F(Geometries, everyVersionLoadsInBothByteOrders) {
    for (uint32_t version = 0; version <= 7; ++version)
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            SCOPED_TRACE(testing::Message() << "version " << version << " big " << (order == ByteOrder::Big));
            const GeometryRecord record = Quad();
            Geometry *g = Load(datakit::WriteGeometry(version, record, order), order);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->l_NbPoints, 4);
            EXPECT_EQ(g->dst_Point[2].x, 1.0f);
            EXPECT_EQ(g->dst_Point[3].y, 1.0f);
            // Before version 3 there is no colours-present or normals-present word.
            if (version >= 3) {
                ASSERT_NE(g->dst_Normal, nullptr);
                EXPECT_EQ(g->dst_Normal[1].z, 1.0f);
                ASSERT_NE(g->dul_Colors, nullptr);
                EXPECT_EQ(Geometry_ColorCount(g), 4);
                // Vertex colours sit one slot up: the colour of vertex v is at index v + 1. The
                // fourth colour of the record, 0x80808080, is therefore read at index 4, although
                // the colour count is 4.
                EXPECT_EQ(g->dul_Colors[4], 0x80808080u);
            } else {
                EXPECT_EQ(g->dst_Normal, nullptr);
                EXPECT_EQ(g->dul_Colors, nullptr);
            }
            // The record's 0x2000 becomes 0x3000 through the flags conversion, but only from
            // version 4 on. Version 3 already has normals and colours and still gives 0.
            EXPECT_EQ(g->ul_GeoFlags, version >= 4 ? 0x3000u : 0u);
            ASSERT_EQ(g->l_NbUVs, 3);
            EXPECT_EQ(g->dst_UV[1].fU, 1.0f);
            ASSERT_EQ(g->l_NbElements, 2);
            EXPECT_EQ(g->dst_Element[0].l_MaterialId, 3);
            EXPECT_EQ(g->dst_Element[1].l_MaterialId, 1);
            const GeometryTriangle &t = g->dst_Element[1].dst_Triangle[0];
            EXPECT_EQ(t.auw_Index[2], 3);
            EXPECT_EQ(t.auw_UV[1], 2);
            EXPECT_EQ(t.ul_Flags, 9u);
            EXPECT_EQ(g->dst_Element[1].dst_Triangle[1].ul_Flags, 0xFFFFFFFFu); // the extra entry
            EXPECT_EQ(g->l_NoDeviceBuffer, 1);
            EXPECT_EQ(GEO_GetVertexCount(&g->st_Header), 4);
            EXPECT_EQ(GEO_GetTriangleElementCount(&g->st_Header), 2);
            EXPECT_EQ(GEO_GetTriangleElementMaterial(&g->st_Header, 0), 3);
            // The getter hands out the geometry's own array, not a copy. The comparison also holds
            // for versions 0 to 2, where both sides are null.
            EXPECT_EQ(GEO_GetNormals(&g->st_Header), g->dst_Normal);
            Drop(g);
        }
}

TEST_F(Geometries, indicesAtOrAboveTheirCountPointAtTheLastEntry) {
    GeometryRecord record = Quad();
    // The values 4 and 3 are the first ones out of range for four vertices and three coordinates,
    // which tests the exact limit, while 900 and 60000 lie far beyond it. The indices 1 and 0 are
    // in range and must pass through unchanged.
    record.elements[0].triangles[0] = {{4, 900, 1}, {3, 60000, 0}, 0};
    Geometry *g = Load(datakit::WriteGeometry(5, record));
    ASSERT_NE(g, nullptr);
    const GeometryTriangle &t = g->dst_Element[0].dst_Triangle[0];
    EXPECT_EQ(t.auw_Index[0], 3);
    EXPECT_EQ(t.auw_Index[1], 3);
    EXPECT_EQ(t.auw_Index[2], 1);
    EXPECT_EQ(t.auw_UV[0], 2);
    EXPECT_EQ(t.auw_UV[1], 2);
    EXPECT_EQ(t.auw_UV[2], 0);
    Drop(g);
}

TEST_F(Geometries, fewerColoursThanVerticesLeaveTheRestWhite) {
    GeometryRecord record = Quad();
    // Two colours for four vertices fill slots 1 and 2. Slots 3 and 4 must then read as opaque
    // white, and the count stays at 4 because it follows the vertices and not the colours in the
    // file.
    record.colours = {0x11223344, 0x55667788};
    Geometry *g = Load(datakit::WriteGeometry(5, record));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(Geometry_ColorCount(g), 4);
    EXPECT_EQ(g->dul_Colors[1], 0x11223344u);
    EXPECT_EQ(g->dul_Colors[2], 0x55667788u);
    EXPECT_EQ(g->dul_Colors[3], 0xFFFFFFFFu);
    EXPECT_EQ(g->dul_Colors[4], 0xFFFFFFFFu);
    Drop(g);
}

TEST_F(Geometries, stripsOfBothCountFormsArePackedAndClamped) {
    GeometryRecord record = Quad();
    record.useStrips = true;
    // The bool picks the form in which the strip's count is written, and each pair is a vertex
    // index followed by a coordinate index. The second strip has one bad value of each kind:
    // coordinate 9 and vertex 7.
    record.elements[0].strips = {{false, {{0, 0}, {1, 1}, {2, 2}}}, {true, {{3, 9}, {7, 1}}}};
    record.elements[1].strips = {};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        Geometry *g = Load(datakit::WriteGeometry(7, record, order), order);
        ASSERT_NE(g, nullptr);
        const GeometryStripData *strips = g->dst_Element[0].pst_Strips;
        ASSERT_NE(strips, nullptr);
        EXPECT_EQ(g->dst_Element[0].dst_Triangle, nullptr); // strips replace the triangles
        EXPECT_EQ(g->dst_Element[0].l_NbTriangles, 0);
        ASSERT_EQ(strips->ul_NbStrips, 2u);
        EXPECT_EQ(strips->pst_Strips[0].ul_NbVertices, 3u);
        EXPECT_EQ(strips->pst_Strips[1].ul_NbVertices, 2u);
        EXPECT_EQ(strips->pst_Strips[0].pst_Pairs, strips->pst_AllPairs);
        // All pairs of an element share one array and each strip points into it. The first strip
        // has three pairs, so the second begins at entry 3, and the clamped pairs checked below
        // are entries 3 and 4.
        EXPECT_EQ(strips->pst_Strips[1].pst_Pairs, strips->pst_AllPairs + 3);
        EXPECT_EQ(strips->pst_AllPairs[2].uw_Vertex, 2);
        EXPECT_EQ(strips->pst_AllPairs[3].uw_UV, 2);     // 9 clamped to the last coordinate
        EXPECT_EQ(strips->pst_AllPairs[4].uw_Vertex, 3); // 7 clamped to the last vertex
        // An element without strips in a strip file still gets a strip block, with a count of 0. A
        // non-null pst_Strips therefore does not mean that there is anything to draw.
        ASSERT_NE(g->dst_Element[1].pst_Strips, nullptr);
        EXPECT_EQ(g->dst_Element[1].pst_Strips->ul_NbStrips, 0u);
        Drop(g);
    }
}

TEST_F(Geometries, spriteListsAreStoredLastFirstWithoutStrayCentres) {
    GeometryRecord record = Quad();
    // A sprite is one word, with the upper half of a float size on top and the centre vertex index
    // below. 2.0f is 0x40000000, so the mask loses nothing here and vertex 9 gives 0x40000009.
    const uint32_t size = std::bit_cast<uint32_t>(2.0f) & 0xFFFF0000u;
    record.spriteLists = {{1.5f, 2.0f, 4, {size | 1, size | 9, size | 3}}, {0.5f, 1.0f, 2, {size | 0}}};
    Geometry *g = Load(datakit::WriteGeometry(7, record));
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->l_NbSprites, 2);
    // The lists are stored in reverse: the second list of the record, with material 2, is at index
    // 0 and the first, with material 4, is at index 1.
    EXPECT_EQ(g->dst_Sprites[0].l_MaterialId, 2);
    const GeometrySpriteList &first = g->dst_Sprites[1];
    EXPECT_EQ(first.l_MaterialId, 4);
    EXPECT_EQ(first.f_Stretch, 1.5f);
    EXPECT_EQ(first.f_SizeScale, 2.0f);
    ASSERT_EQ(first.ul_NbSprites, 2u); // the sprite centred on vertex 9 is dropped
    EXPECT_EQ(first.pul_Sprites[0], size | 1);
    EXPECT_EQ(first.pul_Sprites[1], size | 3);
    Drop(g);

    // A count of 256 lists is not treated as damage. The geometry loads, but with no sprite lists
    // and a null array, unlike the oversized counts in the next test, which refuse the whole file.
    record.spriteLists.assign(256, {});
    g = Load(datakit::WriteGeometry(7, record));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->l_NbSprites, 0);
    EXPECT_EQ(g->dst_Sprites, nullptr);
    Drop(g);
}

TEST_F(Geometries, damagedFilesAreRefusedWithoutReadingPastTheirEnd) {
    // Taken before the first load and compared at the end, so a refused load that keeps hold of
    // anything it had already allocated fails the test.
    const AllocatorCounts start = DefaultAllocatorCounts();
    struct Case {
        const char *name;
        GeometryRecord record;
    };
    GeometryRecord hugeVertices = Quad(), hugeElements = Quad(), triangleless = Quad(), hugeStrip = Quad();
    // The override changes the count word without adding data. At 12 bytes a point this count asks
    // for 25,769,803,764 bytes, which does not fit in 32 bits, so a size check done in 32-bit
    // arithmetic could wrap round and pass.
    hugeVertices.vertexCountOverride = 0x7FFFFFFF;
    hugeElements.elementCountOverride = 0x10000000;
    // With no vertices there is no last entry to clamp an index to, so the triangles cannot be
    // repaired and the file has to be refused.
    triangleless.vertexCountOverride = 0;
    triangleless.points.clear();
    triangleless.normals.clear();
    triangleless.colours.clear();
    hugeStrip.useStrips = true;
    hugeStrip.elements[0].strips = {{true, {{0, 0}}}};
    std::vector<Case> cases = {{"vertex count", hugeVertices},
                               {"element count", hugeElements},
                               {"triangles without vertices", triangleless}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Load(datakit::WriteGeometry(7, c.record)), nullptr);
    }
    // A triangle count beyond the file, written into the element header.
    std::vector<uint8_t> file = datakit::WriteGeometry(7, Quad());
    // The sum is 8 + 40 + 96 + 16 + 24 = 184, the offset of the first element's header. It depends
    // on the sizes of the quad's arrays and must be worked out again if Quad changes.
    const size_t header = 8 + 4 * 10 + 12 * 4 * 2 + 4 * 4 + 8 * 3; // after the words, points, normals, colours, uvs
    file[header] = 0xFF;
    file[header + 1] = 0xFF;
    EXPECT_EQ(Load(file), nullptr);
    // A strip vertex count beyond the file, written with its sign bit.
    file = datakit::WriteGeometry(7, hugeStrip);
    // Counted back from the end: 16 + 4 + 8 + 4 + 4 = 36 bytes, where the last 4 are the count
    // word itself. Only its two low bytes are overwritten, so the sign bit in the top byte stays
    // set.
    const size_t stripCount = file.size() - 4 * 4 - 4 - 2 * 4 - 4 - 4; // before trailer, sprites, element 1, its pair
    file[stripCount] = 0xFF;
    file[stripCount + 1] = 0xFF;
    EXPECT_EQ(Load(file), nullptr);
    // Every cut of a good file is refused.
    const std::vector<uint8_t> whole = datakit::WriteGeometry(7, Quad());
    // Starts at 8, the size of the object header, and stops one byte short of the whole file. The
    // loader is called directly because Load passes the full size of its vector.
    for (size_t length = 8; length < whole.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(GFX_LoadGraphicObjectData(whole.data(), uint32_t(length), nullptr), nullptr);
    }
    // A skin block is not read yet: the file is refused.
    std::vector<uint8_t> skinned = datakit::WriteGeometry(7, Quad());
    // Offset 40 is the ninth word after the 8-byte object header. Putting the marker there makes
    // an otherwise good file announce a skin block.
    const size_t marker = 8 + 4 * 8;
    const uint32_t word = GEO_C_SkinMarker;
    std::memcpy(&skinned[marker], &word, 4);
    EXPECT_EQ(Load(skinned), nullptr);
    EXPECT_EQ(DefaultAllocatorCounts(), start);
}

TEST_F(Geometries, flagsAreConvertedFromTheFileWord) {
    // Each pair is a word as stored in the file and the flags expected from it. Source bits stay
    // set when they add another bit, as in 0x40 to 0x50. In the 0x34 case, bit 0x4 is removed even
    // though the file itself has it, which leaves 0x30.
    const struct {
        uint32_t file, flags;
    } cases[] = {
        {0x2000, 0x3000},          // 0x2000 gives 0x1000
        {0x1000 | 0x4000, 0x4000}, // unless 0x4000
        {0x10000, 0x18000},        // 0x10000 gives 0x8000
        {0x40, 0x50},              // 0x40 gives 0x10
        {0x20, 0x24},              // 0x20 gives 0x4
        {0x24 | 0x10, 0x30},       // not with 0x10
        {0x80 | 0x200, 0x200},     // 0x80 cleared by 0x200
        {0x80, 0x80},
        {0x100 | 0x400, 0x400}, // 0x100 cleared by 0x400
        {0x100, 0x100},
    };
    for (const auto &c : cases) EXPECT_EQ(Geometry_ConvertFlags(c.file), c.flags) << std::hex << c.file;
}

TEST_F(Geometries, createdAndDuplicatedGeometriesOwnTheirArrays) {
    Geometry *created = Geometry_Create(3, 2, 1, 3);
    EXPECT_EQ(GRO_GetType(created), GRO_C_TypeGeometry);
    EXPECT_EQ(created->l_NoDeviceBuffer, 1);
    ASSERT_NE(created->dst_Normal, nullptr);
    ASSERT_EQ(Geometry_ColorCount(created), 3);
    // The count has to be set before the call, since Element_AllocTriangles receives only the
    // element and has no other way to learn the size.
    created->dst_Element[0].l_NbTriangles = 1;
    Element_AllocTriangles(&created->dst_Element[0]);
    // One triangle was asked for, yet entry 1 may be read: the array has one entry past
    // l_NbTriangles, marked by flags of all ones.
    EXPECT_EQ(created->dst_Element[0].dst_Triangle[1].ul_Flags, 0xFFFFFFFFu);
    Drop(created);

    GeometryRecord record = Quad();
    record.useStrips = true;
    record.elements[1].strips = {{true, {{0, 0}, {2, 1}, {3, 2}}}};
    record.spriteLists = {{1.0f, 1.0f, 0, {2}}};
    Geometry *g = Load(datakit::WriteGeometry(7, record));
    ASSERT_NE(g, nullptr);
    auto *copy = reinterpret_cast<Geometry *>(Geometry_Duplicate(&g->st_Header));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy->dst_Point, g->dst_Point);
    EXPECT_NE(copy->dul_Colors, g->dul_Colors);
    EXPECT_EQ(copy->dul_Colors[3], g->dul_Colors[3]);
    const GeometryStripData *strips = copy->dst_Element[1].pst_Strips;
    ASSERT_NE(strips, nullptr);
    EXPECT_NE(strips, g->dst_Element[1].pst_Strips);
    // The strips of the copy must point into the copy's own pair array. Copying the strip records
    // as they are would leave them pointing into the original, which is freed below.
    EXPECT_EQ(strips->pst_Strips[0].pst_Pairs, strips->pst_AllPairs);
    EXPECT_EQ(strips->pst_AllPairs[2].uw_Vertex, 3);
    EXPECT_EQ(copy->dst_Sprites[0].pul_Sprites[0], 2u);
    EXPECT_NE(copy->dst_Sprites[0].pul_Sprites, g->dst_Sprites[0].pul_Sprites);
    Drop(g);
    EXPECT_EQ(copy->dst_Point[2].x, 1.0f); // still whole after the original went
    Drop(copy);
    EXPECT_EQ(Geometry_Duplicate(nullptr), nullptr);
}

// Elements mark their sub-material (sub-material 0 for an index outside the
// list); sprite lists only a sub-material inside it.
TEST_F(Geometries, texturesAreMarkedThroughTheSubMaterialsInUse) {
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 4);
    for (int i = 0; i < 4; ++i) {
        Material *single = Material_Create(GRO_C_TypeMaterial);
        auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
        // The fixture starts with an empty texture list, so the four textures get indices 0 to 3,
        // the same as their sub-materials. The expected marks further down rely on that match.
        layer->w_Texture = TEX_List_AddTexture(0x0A000000u + uint32_t(i), false);
        TEX_List_IncRef(layer->w_Texture);
        single->pst_FirstLayer = layer;
        multi->dpst_SubMaterials[i] = &single->st_Header;
    }
    // This use is given back by the release at the end of the test and keeps the material alive
    // through both marking calls.
    GRO_AddRef(multi);
    GeometryRecord record = Quad();
    record.elements[0].materialId = 7; // outside: sub-material 0
    record.elements[1].materialId = 1;
    record.spriteLists = {{1.0f, 1.0f, 9, {0}}, {1.0f, 1.0f, 3, {1}}}; // 9 is outside: nothing
    Geometry *g = Load(datakit::WriteGeometry(7, record));
    ASSERT_NE(g, nullptr);
    uint8_t used[8] = {};
    Geometry_MarkTextures(&g->st_Header, used, &multi->st_Header);
    // Element material 7 falls back to sub-material 0, element material 1 marks 1, sprite material
    // 3 marks 3 and sprite material 9 marks nothing. Texture 2 stays clear because nothing refers
    // to it.
    const uint8_t expected[8] = {1, 1, 0, 1, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(used[i], expected[i]) << i;
    uint8_t single[8] = {};
    // A plain material has no sub-materials to choose from, so its own texture is marked whatever
    // ids the elements and sprite lists carry.
    Geometry_MarkTextures(&g->st_Header, single, multi->dpst_SubMaterials[2]);
    EXPECT_EQ(single[2], 1);
    EXPECT_EQ(single[0] + single[1] + single[3], 0);
    Drop(g);
    GRO_Release(multi);
}

TEST_F(Geometries, normalsAreRecomputedFromPositions) {
    Geometry *g = Load(datakit::WriteGeometry(5, Quad()));
    ASSERT_NE(g, nullptr);
    // The file's normals all point along z and these positions lie in the plane x = 0, so stale
    // normals cannot pass. For the first triangle the edges (0, 0, 2) and (0, 2, 2) have the cross
    // product (-4, 0, 0), which is (-1, 0, 0) at unit length.
    MATH_tdst_Vector moved[4] = {{0, 0, 0}, {0, 0, 2}, {0, 2, 2}, {0, 2, 0}}; // the quad turned into the y-z plane
    for (bool flipped : {false, true}) {
        Geometry_ComputeNormals(g, moved, flipped);
        for (int v = 0; v < 4; ++v) {
            SCOPED_TRACE(v);
            // The absolute value accepts either direction, so this test checks the axis and the
            // length for both values of flipped but not which way the normal points.
            EXPECT_NEAR(std::fabs(g->dst_Normal[v].x), 1.0f, 1e-5f);
            EXPECT_NEAR(g->dst_Normal[v].y, 0.0f, 1e-5f);
            EXPECT_NEAR(g->dst_Normal[v].z, 0.0f, 1e-5f);
        }
    }
    Drop(g);
}

} // namespace
