// The blocks stored beside geometry and visuals, through the geometry loader
// and the archive the data kit writes: skins, device-buffer blocks (keyed
// files and inline in the compact streamed layout), lightmap streams and
// pages; damaged blocks refused with a line naming the key.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>

#include "engine/OBJects/OBJstruct.h"
#include "graphics/geometry.h"
#include "graphics/material.h"
#include "graphics/pc/buffers.h"
#include "graphics/pc/pc_links.h"
#include "graphics/textures.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "sdk/BIGfiles/LOAding/LOAread.h"
#include "support/log_capture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/geometry_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::DeviceBufferRecord;
using datakit::GeometryRecord;
using datakit::SkinRecord;

// The settings callback installed in SetUp captures nothing, so the caps value it reports lives
// here, where a test can change it between two loads.
uint32_t g_caps = 0;

// Records from the data kit are turned into bytes, loaded through the normal geometry loader and
// then compared field by field. The tests change global state, namely the byte order flag, the
// render links and the type table, and it has to be put back before the next test.
struct Blocks : bigtest::ArchiveTest {
    // One capture serves the whole test, so its text grows over the cases of a loop.
    LogCapture logCapture;
    // The links are copied when the fixture is constructed, before SetUp replaces ReadSettings.
    PCRenderLinks savedLinks = PCRender_gst_Links;

    void SetUp() override {
        ArchiveTest::SetUp();
        // Geometry and material types register in this table, so it is set up ahead of both.
        GFX_InitTypeTable();
        GEO_Register();
        MAT_Register();
        TEX_List_Init();
        LOA_Init();
        g_caps = 0;
        PCRender_gst_Links.ReadSettings = [](PCRenderSettings &out) { out.caps = g_caps; };
    }
    void TearDown() override {
        PCRender_gst_Links = savedLinks;
        LOA_Close();
        TEX_List_Close();
        // The table is set up afresh so that the types registered here do not carry over into
        // other tests.
        GFX_InitTypeTable();
        ArchiveTest::TearDown();
    }
    std::string Log() const { return logCapture.Text(); }
    // The result is null when the loader refuses the geometry, so tests check it before use.
    static Geometry *Load(const std::vector<uint8_t> &file) {
        GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
        return reinterpret_cast<Geometry *>(object);
    }
    // The reference added first gives the release one to take away, so the geometry goes with it.
    // Null is accepted for a refused load.
    static void Drop(Geometry *geometry) {
        if (!geometry) return;
        GRO_AddRef(geometry);
        GRO_Release(geometry);
    }
    // Two triangles over four vertices, one element each.
    static GeometryRecord Quad() {
        GeometryRecord g;
        g.points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        g.uvs = {{0, 0}};
        // The triangles 0-1-2 and 0-2-3 share the diagonal from 0 to 2. The elements have the
        // material ids 0 and 1, which lets a test see where an id was read from.
        g.elements = {{0, {{{0, 1, 2}, {0, 0, 0}, 0}}, {}, 1}, {1, {{{0, 2, 3}, {0, 0, 0}, 0}}, {}, 1}};
        return g;
    }
    static DeviceBufferRecord Buffers(uint32_t format = 0) {
        DeviceBufferRecord block;
        block.format = format;
        block.count = 4;
        block.stride = 8;
        // Four vertices of 8 bytes make 32 bytes. Neighbouring values differ, so swapped bytes
        // would be noticed.
        for (uint8_t i = 0; i < 32; ++i) block.vertices.push_back(uint8_t(i * 3));
        // There is one index list for each element, matching the triangles of Quad.
        block.indices = {{0, 1, 2}, {0, 2, 3}};
        return block;
    }
    // The bone (2 at index `index`) with weights on the vertices.
    static datakit::SkinBoneRecord Bone(uint16_t index, std::vector<std::pair<uint16_t, float>> weights) {
        datakit::SkinBoneRecord bone;
        bone.index = index;
        bone.bind[12] = float(index); // a translation telling the bones apart
        bone.weights = std::move(weights);
        return bone;
    }
};

// The bones are told apart by their indices 7, 8 and 9 and by the translation in their bind
// matrices. The middle one has no weights, which covers the empty case.
TEST_F(Blocks, skinBonesAreStoredLastFirstWithTheirWeights) {
    SkinRecord skin;
    skin.header = 0x1234;
    skin.bones = {Bone(7, {{0, 1.0f}, {1, 0.5f}}), Bone(8, {}), Bone(9, {{1, 0.5f}, {3, 1.0f}})};
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        GeometryRecord g = Quad();
        g.skin = &skin;
        // The flag is set for the load alone and cleared straight after it, so a failed assertion
        // below cannot leave it on.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Geometry *geometry = Load(datakit::WriteGeometry(7, g, order));
        BIG_gb_SwapBytes = false;
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->pst_Skin, nullptr);
        const GEO_tdst_Skin &s = *geometry->pst_Skin;
        EXPECT_EQ(s.uw_Header, 0x1234);
        ASSERT_EQ(s.uw_NumberOfBones, 3);
        // Bone k of B in the file goes to slot B - 1 - k, so with three bones the first one lands
        // in slot 2.
        EXPECT_EQ(s.dpst_Bones[2]->uw_Index, 7) << "the first stored bone is at B - 1";
        EXPECT_EQ(s.dpst_Bones[0]->uw_Index, 9) << "the last at 0";
        EXPECT_EQ(s.dpst_Bones[2]->st_BindMatrix.T.x, 7.0f);
        EXPECT_EQ(s.dpst_Bones[1]->uw_NumberOfWeights, 0);
        EXPECT_EQ(s.dpst_Bones[1]->p_Weights, nullptr) << "a bone without weights has no array";
        const GEO_tdst_Bone &last = *s.dpst_Bones[0];
        ASSERT_EQ(last.uw_NumberOfWeights, 2);
        // A single word packs the vertex index and the weight together, so the weight loses some
        // precision and is compared with a tolerance.
        EXPECT_EQ(GEO_WordIndex(last.p_Weights[1]), 3u);
        EXPECT_NEAR(GEO_WordAsFloat(last.p_Weights[1]), 1.0f, 1e-3f);
        // The array has four words more than the count says: two weights here, then the zero words
        // 2 to 5.
        for (int i = 2; i < 6; ++i) EXPECT_EQ(last.p_Weights[i], 0u) << "four zero words end the weights";
        // The points come after the skin in the file, so a skin read with the wrong length would
        // shift this value.
        EXPECT_EQ(geometry->dst_Point[2].x, 1.0f) << "the positions follow the skin";
        Drop(geometry);
    }
}

TEST_F(Blocks, damagedSkinsLoseTheirBadWeightsOrRefuseTheGeometry) {
    SkinRecord skin;
    // The quad has vertices 0 to 3. The weight on vertex 2 is kept, and those on 4, the first
    // index out of range, and 0xFFFF are dropped.
    skin.bones = {Bone(0, {{2, 1.0f}, {4, 1.0f}, {0xFFFF, 1.0f}})};
    GeometryRecord g = Quad();
    g.skin = &skin;
    Geometry *geometry = Load(datakit::WriteGeometry(7, g));
    ASSERT_NE(geometry, nullptr);
    const GEO_tdst_Bone &bone = *geometry->pst_Skin->dpst_Bones[0];
    ASSERT_EQ(bone.uw_NumberOfWeights, 1) << "weights of vertices beyond the geometry are dropped";
    EXPECT_EQ(GEO_WordIndex(bone.p_Weights[0]), 2u);
    Drop(geometry);

    // One bone is stored while the count claims two or 65535, so the reader would run past the
    // skin. Unlike a bad weight, this refuses the whole geometry.
    for (int64_t bones : {2, 0xFFFF}) {
        SkinRecord broken = skin;
        broken.boneCountOverride = bones;
        // The record keeps only a pointer, so the changed copy must live until the geometry has
        // been written.
        g.skin = &broken;
        EXPECT_EQ(Load(datakit::WriteGeometry(7, g)), nullptr) << bones;
    }
    SkinRecord heavy = skin;
    // The count claims 60000 weights where three are stored.
    heavy.bones[0].weightCountOverride = 60000;
    g.skin = &heavy;
    EXPECT_EQ(Load(datakit::WriteGeometry(7, g)), nullptr);
    EXPECT_NE(Log().find("skin of geometry"), std::string::npos) << Log();
}

// The block lies in a file of its own, and the geometry names it by key. Loading the geometry has
// to fetch that file and hand one index list to each element.
TEST_F(Blocks, keyedDeviceBuffersGiveAVertexBufferAndIndexListsInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        const DeviceBufferRecord block = Buffers();
        GeometryRecord g = Quad();
        g.deviceBuffers = &block;
        g.deviceBufferKey = 0x4400;
        datakit::ArchiveWriter writer(order);
        writer.AddFile(0x4400, datakit::WriteDeviceBuffers(block, order, false));
        // The flag has to match the writer before the archive is opened and the geometry loaded.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);
        Geometry *geometry = Load(datakit::WriteGeometry(7, g, order));
        ASSERT_NE(geometry, nullptr);
        ASSERT_NE(geometry->p_DeviceBuffers, nullptr);
        // The field is 0 when a device buffer was made and 1 when the geometry stays on its
        // arrays.
        EXPECT_EQ(geometry->l_NoDeviceBuffer, 0);
        EXPECT_EQ(geometry->l_VertexFormat, 0);
        EXPECT_EQ(geometry->p_DeviceBuffers->Capacity(), 4u);
        EXPECT_EQ(geometry->p_DeviceBuffers->Stride(), 8u);
        // The 32 vertex bytes are the same in both byte orders, while the counts and indices
        // around them follow the order of the archive.
        EXPECT_EQ(std::memcmp(geometry->p_DeviceBuffers->Data(), block.vertices.data(), 32), 0) << "never swapped";
        for (int e = 0; e < 2; ++e) {
            ASSERT_NE(geometry->dst_Element[e].p_DeviceIndices, nullptr);
            EXPECT_EQ(geometry->dst_Element[e].p_DeviceIndices->Triangles(), 1u);
            EXPECT_EQ(geometry->dst_Element[e].p_DeviceIndices->Buffer()->Data()[2], block.indices[e][2]);
        }
        // The geometry is dropped while the archive is still open, and the flag is cleared for the
        // next round.
        Drop(geometry);
        BIG_Close();
        BIG_gb_SwapBytes = false;
    }
}

TEST_F(Blocks, aMissingBlockFileLeavesTheGeometryOnItsArraysWithoutAMessage) {
    const DeviceBufferRecord block = Buffers();
    GeometryRecord g = Quad();
    g.deviceBuffers = &block;
    g.deviceBufferKey = 0x4401;
    datakit::ArchiveWriter writer;
    // The archive holds one unrelated file, so the lookup of 0x4401 fails in an archive that is
    // otherwise usable.
    writer.AddFile(0x10, {0, 0, 0, 0});
    Open(writer);
    Geometry *geometry = Load(datakit::WriteGeometry(7, g));
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->p_DeviceBuffers, nullptr);
    EXPECT_EQ(geometry->l_NoDeviceBuffer, 1);
    // A missing file counts as an ordinary state, unlike a damaged block, which logs a refusal.
    EXPECT_EQ(Log().find("refused"), std::string::npos);
    Drop(geometry);
}

TEST_F(Blocks, inlineBlocksOfTheCompactLayoutCarryTheElementTable) {
    // The compact layout is read while a stream is open, so this comes before the loads.
    OpenStream({{0x1, {0, 0, 0, 0}}});
    struct Case {
        const char *name;
        // The bone capacity sits in caps from bit 3 upwards. With two bones, 3u << 3 allows three
        // and is enough, while 1u << 3 allows one and is not.
        uint32_t format, caps;
        bool noVertexBlock;
        bool buffer;
        // When the buffer is given up, the vertex format falls back to 0 as well, even if the
        // block said 3.
        int32_t formatAfter, noDeviceBuffer;
    } cases[] = {
        {"plain", 0, 0, false, true, 0, 0},
        {"skinned within the capacity", 3, 3u << 3, false, true, 3, 0},
        {"skinned beyond the capacity", 3, 1u << 3, false, false, 0, 1},
        {"skinned beyond the 50 the constants hold", 3, 63u << 3, false, false, 0, 1},
        {"no vertex block", 0, 0, true, false, 0, 1},
    };
    SkinRecord skin;
    skin.bones = {Bone(0, {{0, 1.0f}}), Bone(1, {{1, 1.0f}})};
    SkinRecord wide;
    // With 51 bones this skin is one over the limit of 50, so a capacity of 63 in caps does not
    // help it.
    for (uint16_t b = 0; b < 51; ++b) wide.bones.push_back(Bone(b, {{0, 1.0f}}));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_caps = c.caps;
        DeviceBufferRecord block = Buffers(c.format);
        block.noVertexBlock = c.noVertexBlock;
        GeometryRecord g = Quad();
        // Skinned cases take the two-bone skin, except the one with capacity 63, which needs the
        // wide skin to pass the fixed limit.
        g.skin = c.format == 3 ? (c.caps == (63u << 3) ? &wide : &skin) : nullptr;
        g.deviceBuffers = &block;
        Geometry *geometry = Load(datakit::WriteGeometry(7, g, ByteOrder::Little, true));
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->p_DeviceBuffers != nullptr, c.buffer);
        EXPECT_EQ(geometry->l_VertexFormat, c.formatAfter);
        EXPECT_EQ(geometry->l_NoDeviceBuffer, c.noDeviceBuffer);
        EXPECT_EQ(geometry->dst_Element[1].p_DeviceIndices != nullptr, c.buffer)
            << "index lists only over a vertex buffer";
        // Quad gives this element the material id 1, so reading 0 shows that the value came from
        // the table in the block.
        EXPECT_EQ(geometry->dst_Element[1].l_MaterialId, 0) << "from the inline table";
        Drop(geometry);
    }
}

// A block that contradicts itself costs the geometry its device buffer but not its arrays. A table
// that contradicts the elements is worse and refuses the geometry as a whole.
TEST_F(Blocks, damagedDeviceBufferBlocksAreRefusedAndTheGeometryDrawsFromItsArrays) {
    OpenStream({{0x1, {0, 0, 0, 0}}});
    struct Case {
        const char *name;
        // Each function spoils one thing in a fresh, valid block. A count of 5 needs 5 x 8 = 40
        // bytes where 32 are stored, and index 4 is the first one beyond four vertices.
        void (*damage)(DeviceBufferRecord &);
        const char *why;
    } cases[] = {
        {"vertex data larger than its block", [](DeviceBufferRecord &b) { b.count = 5; },
         "vertex data larger than its block"},
        {"block size past the file", [](DeviceBufferRecord &b) { b.sizeOverride = 4000; },
         "vertex block does not fit the file"},
        {"index equal to the vertex count", [](DeviceBufferRecord &b) { b.indices[1][2] = 4; },
         "an index is beyond the vertex buffer"},
        {"indices cut short",
         [](DeviceBufferRecord &b) {
             // The second list keeps two of its three indices.
             b.indices[1].pop_back();
             // The table is spelled out so that it still announces one triangle for each element.
             // It agrees with the geometry, and the shortage shows up only in the index data.
             b.elementTable = {{0, 1}, {1, 1}};
         },
         "index lists do not fit the file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBufferRecord block = Buffers();
        c.damage(block);
        GeometryRecord g = Quad();
        g.deviceBuffers = &block;
        Geometry *geometry = Load(datakit::WriteGeometry(7, g, ByteOrder::Little, true));
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->p_DeviceBuffers, nullptr);
        EXPECT_EQ(geometry->l_NoDeviceBuffer, 1);
        // No index list may remain without a vertex buffer, even when the lists themselves were
        // sound.
        EXPECT_EQ(geometry->dst_Element[0].p_DeviceIndices, nullptr);
        EXPECT_EQ(geometry->dst_Element[0].l_NbTriangles, 1) << "the arrays stay";
        // The log keeps the lines of earlier cases, but the four reasons differ, so each search
        // can only be met by its own case.
        EXPECT_NE(Log().find(c.why), std::string::npos) << Log();
        Drop(geometry);
    }
    // A table that disagrees with the elements read refuses the geometry.
    DeviceBufferRecord block = Buffers();
    // Three entries stand against the two elements of the quad.
    block.elementTable = {{0, 1}, {1, 1}, {2, 1}};
    GeometryRecord g = Quad();
    g.deviceBuffers = &block;
    EXPECT_EQ(Load(datakit::WriteGeometry(7, g, ByteOrder::Little, true)), nullptr);
    // The number of entries is right this time, but the second announces two triangles where the
    // element has one.
    block.elementTable = {{0, 1}, {1, 2}};
    EXPECT_EQ(Load(datakit::WriteGeometry(7, g, ByteOrder::Little, true)), nullptr);
    EXPECT_NE(Log().find("element count differs"), std::string::npos);
    EXPECT_NE(Log().find("triangle count differs"), std::string::npos);
}

// One visual goes through all the keyed reads in turn, so their order matters. The first read puts
// a stream in place, the next two must leave it there, and the empty block must remove it.
TEST_F(Blocks, lightStreamsAreReadByKeyOrInline) {
    datakit::LightStreamRecord stream;
    stream.count = 3;
    stream.stride = 4;
    // Three vertices of 4 bytes make the 12 bytes compared below.
    for (uint8_t i = 0; i < 12; ++i) stream.vertices.push_back(uint8_t(0xA0 + i));
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        datakit::ArchiveWriter writer(order);
        writer.AddFile(0x500, datakit::WriteLightStream(stream, order));
        datakit::LightStreamRecord absent;
        absent.present = false;
        writer.AddFile(0x501, datakit::WriteLightStream(absent, order));
        datakit::LightStreamRecord empty;
        writer.AddFile(0x502, datakit::WriteLightStream(empty, order));
        datakit::LightStreamRecord broken = stream;
        // Four vertices would need 16 bytes, but 12 are stored.
        broken.count = 4;
        writer.AddFile(0x503, datakit::WriteLightStream(broken, order));
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);
        OBJ_tdst_Visual visual{};
        // The cursor is empty because these reads find their data by key in the archive.
        LOA_tdst_Cursor none = LOA_Cursor(nullptr, 0);
        VIS_ReadLightStream(&visual, &none, 0x500);
        auto *buffer = static_cast<PCVertexBuffer *>(visual.pst_VertexData);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Capacity(), 3u);
        EXPECT_EQ(buffer->Stride(), 4u);
        EXPECT_EQ(std::memcmp(buffer->Data(), stream.vertices.data(), 12), 0);
        VIS_ReadLightStream(&visual, &none, 0x501);
        EXPECT_EQ(visual.pst_VertexData, buffer) << "an absent block leaves the stream";
        VIS_ReadLightStream(&visual, &none, 0x777);
        EXPECT_EQ(visual.pst_VertexData, buffer) << "a key without a file leaves it too";
        VIS_ReadLightStream(&visual, &none, 0x502);
        EXPECT_EQ(visual.pst_VertexData, nullptr) << "size 0: no stream";
        VIS_ReadLightStream(&visual, &none, 0x503);
        // The stream was already gone before this read, so the check shows that the damaged block
        // did not install one.
        EXPECT_EQ(visual.pst_VertexData, nullptr);
        EXPECT_NE(Log().find("lightmap stream 00000503 refused"), std::string::npos) << Log();
        BIG_Close();
        BIG_gb_SwapBytes = false;
    }
    // With a stream open, the block is taken from the cursor and the key passed below is 0.
    OpenStream({{0x1, {0, 0, 0, 0}}});
    std::vector<uint8_t> inlineBytes = datakit::WriteLightStream(stream, ByteOrder::Little);
    // One extra byte after the block makes it visible where the cursor stops.
    inlineBytes.push_back(0x5A);
    LOA_tdst_Cursor cursor = LOA_Cursor(inlineBytes.data(), uint32_t(inlineBytes.size()));
    OBJ_tdst_Visual visual{};
    VIS_ReadLightStream(&visual, &cursor, 0);
    ASSERT_NE(visual.pst_VertexData, nullptr);
    EXPECT_EQ(LOA_Remaining(&cursor), 1u) << "the cursor moves past the block";
    // The visual is a plain local that does not free its stream, so the test releases it.
    GEO_VertexDataRelease(visual.pst_VertexData);
}

// Pages sit in one global linked list in the order they were made. The test counts uses up and
// down and watches the head of the list and the link to the next page.
TEST_F(Blocks, pagesAreSharedByKeyAndFreedWithTheirLastUse) {
    LIGHT_tdst_Page *first = LIGHT_GetPage(0x900, 1, 1);
    LIGHT_tdst_Page *other = LIGHT_GetPage(0x901, 1, 1);
    LIGHT_tdst_Page *again = LIGHT_GetPage(0x900, 1, 1);
    ASSERT_EQ(first, again);
    EXPECT_EQ(first->w_Use, 2);
    // The mask strips the other bits kept in the same field. The texture's count rises with the
    // page's, one for each counted request.
    EXPECT_EQ(TEX_List_GetTexture(first->w_Texture)->ul_Use & TEX_UseCountMask, 2u) << "two texture uses";
    EXPECT_EQ(LIGHT_GetPage(0x900, 0, 0)->w_Use, 2) << "without add-use nothing changes";
    // Without add-use an unknown key gives null, so such a call is purely a lookup.
    EXPECT_EQ(LIGHT_GetPage(0x902, 0, 1), nullptr);
    // The table is indexed by texture number, so it must be longer than the highest number in use.
    uint8_t used[600] = {};
    LIGHT_MarkPageTextures(used);
    EXPECT_EQ(used[first->w_Texture], 1);
    EXPECT_EQ(used[other->w_Texture], 1);
    LIGHT_ReleasePage(first);
    // Two uses were counted, so the first release leaves the page in the list and at its head.
    EXPECT_EQ(LIGHT_gpst_Pages, first);
    LIGHT_ReleasePage(first);
    EXPECT_EQ(LIGHT_gpst_Pages, other) << "the last use unlinks the page";
    // The key was freed, so asking for it again makes a page that starts at one use instead of
    // finding the old one.
    LIGHT_tdst_Page *fresh = LIGHT_GetPage(0x900, 1, 1);
    EXPECT_EQ(other->pst_Next, fresh) << "a new node at the tail";
    EXPECT_EQ(fresh->w_Use, 1);
    LIGHT_ReleasePage(fresh);
    LIGHT_ReleasePage(other);
    // The list is global, so it has to be empty again when the test ends.
    EXPECT_EQ(LIGHT_gpst_Pages, nullptr);
}

} // namespace
