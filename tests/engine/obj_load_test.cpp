/*
 * Builds game object files in memory with the datakit writers, loads them with the engine and
 * compares the result with what was written. The TEST cases hand bytes straight to
 * OBJ_GameObject_Load. The GaoArchiveTest cases put files into an archive or stream, queue a key
 * with LOA_AddPendingRef and let LOA_Resolve fill in the pointers, which also covers references
 * between files. FullObject and ExpectLoadedAsWritten form a pair: the second holds the loaded
 * values of the first as constants, so they change together. Loader state, light pages and the
 * type table are global, so tests that load repeatedly put them back between passes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "base/memory/address32.h"
#include "engine/OBJects/OBJcreate.h"
#include "engine/OBJects/OBJduplicate.h"
#include "engine/OBJects/OBJidentity.h"
#include "engine/OBJects/OBJload.h"
#include "engine/OBJects/OBJpositionsource.h"
#include "engine/OBJects/OBJreset.h"
#include "engine/OBJects/OBJsound.h"
#include "engine/events/EVEstruct.h"
#include "engine/render/object_lights.h"
#include "graphics/graphic_object.h"
#include "graphics/light.h"
#include "graphics/pc/buffers.h"
#include "graphics/textures.h"
#include "graphics/textures/lightmap.h"
#include "graphics/textures/texture_list.h"
#include "tools/datakit/archive_writer.h"
#include "tools/datakit/geometry_blocks_writer.h"
#include "sdk/BIGfiles/BIGread.h"
#include "sdk/BIGfiles/LOAding/LOAdefs.h"
#include "tests/engine/translation_matrix.h"
#include "tests/sdk/big_test_support.h"
#include "support/log_capture.h"
#include "tools/datakit/gao_writer.h"
#include "tools/datakit/light_writer.h"
#include "tools/datakit/graphic_object_writer.h"
#include "tools/datakit/track_writer.h"

namespace {

using datakit::GaoObject;

// Fills the fields with distinct values, several of them with bits the loader must drop or change,
// so that a mixed-up or unmasked field shows up in ExpectLoadedAsWritten. The identity flags
// decide which records the loaded object gets, so a field set here without its flag would not be
// tested.
GaoObject FullObject(uint32_t version) {
    GaoObject o;
    o.version = version;
    o.identity = 0x1000 | 0x2000 | 0x4000 | 0x200000 | 0x10000 | 0x80000 | 0x40 | 0x4000000 | 0x8000;
    o.name = "Crate_01";
    o.controlFlags = 0x20000000 | 0x1200 | 0x80 | 0x4; // initially hidden, file byte bits, 0x80; 0x4 dropped
    // Gives 0x1F, of which 0x10 alone is expected after loading.
    o.miscFlags = 0x10 | 0x0F;
    // Zero is the special case here: the loaded object is expected to hold 16.
    o.param = 0;
    o.displaySize = 200, o.fileByte = 7, o.kindBits = 0x81, o.statusByte = 0xFF;
    o.matrix = Translation(1, 2, 3);
    o.box = {-1, -2, -3, 1, 2, 3};
    o.largeBox = {-4, -5, -6, 4, 5, 6};
    o.visual.flags = 0xFFFFFFFF;
    o.visual.secondByte = 9, o.visual.firstByte = 8;
    o.visual.word = 12; // index 12 - 16
    o.visual.table = {5, 6, 7};
    o.addMatrices = {Translation(7, 8, 9), Translation(-1, 0, 0)};
    o.fileWord = 0xCAFE, o.reserved = 0x1234;
    o.customBits = 0x0F0F;
    o.aiPriority = 3, o.extFileByte = 4;
    // Bit 0x8 is expected to be dropped in each version tested, while 0x1 and 0x2 survive only
    // from versions 8 and 6 on.
    o.extFlags = 0x00FF;
    // Each word carries its own index, so a shift shows in the value: slot 14 must load as 114,
    // but slot 19 as 120, one file word further on.
    for (uint32_t i = 0; i < 22; ++i) o.design[i] = 100 + i;
    return o;
}

// Compares the sixteen floats from Ix on bit by bit, so 0.0 and -0.0 would differ. The type word
// lType is not part of the comparison and needs its own check.
void ExpectMatrixEq(const MATH_tdst_Matrix &a, const MATH_tdst_Matrix &b) {
    EXPECT_EQ(std::memcmp(&a.Ix, &b.Ix, 16 * sizeof(float)), 0);
}

// Takes version, identity, matrices and boxes from the input but has the other expectations
// written out, so it fits objects made by FullObject and not arbitrary ones. Fields added
// afterwards, such as the lightmap keys, are for the caller to check.
void ExpectLoadedAsWritten(const GaoObject &in, const OBJ_tdst_GameObject *o) {
    const uint32_t v = in.version;
    EXPECT_EQ(o->ul_IdentityFlags, in.identity);
    // The file holds 0x20001284. Loading removes 0x4 and adds 0x200000, which gives 0x20201280.
    EXPECT_EQ(o->ul_ControlFlags, 0x20000000u | 0x200000u | 0x1200u | 0x80u);
    EXPECT_EQ(o->uc_MiscFlags, 0x10);
    EXPECT_EQ(o->uc_Param, 16);
    EXPECT_EQ(o->uc_DisplaySize, 200);
    EXPECT_EQ(o->uc_FileByte, 7);
    EXPECT_EQ(o->uc_KindBits, 0x81);
    // The file byte is 0xFF, so this shows that the upper four bits are not taken from the file.
    EXPECT_EQ(o->uc_StatusFlags, 0x0F);
    ExpectMatrixEq(o->pst_Matrices[0], in.matrix);
    // The single matrix in the file has to fill both slots.
    ExpectMatrixEq(o->pst_Matrices[1], in.matrix);
    EXPECT_EQ(o->pst_Matrices[0].lType & MATH_Ci_Translation, MATH_Ci_Translation);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(o->pst_BV[i], in.box[i]);
        // The eighteen floats hold the normal box twice, at 0 and at 6, and then the large box at
        // 12.
        EXPECT_EQ(o->pst_BV[6 + i], in.box[i]);
        EXPECT_EQ(o->pst_BV[12 + i], in.largeBox[i]);
    }
    auto *visual = static_cast<const OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
    // All bits are set in the file, so each bit missing here is one the loader clears for an older
    // format. Versions 1 and 3 lose both groups and end at 0xFFE3FDFF, while version 10 keeps
    // 0xFFFFFFFF. The index word 12 has none of the switch bits that would change the flags of old
    // versions further.
    uint32_t flags = 0xFFFFFFFF;
    if (v < 9) flags &= ~0x100000u;
    if (v < 10) flags &= ~(0x200u | 0x40000u | 0x80000u);
    EXPECT_EQ(visual->ul_VisualFlags, flags);
    EXPECT_EQ(visual->uc_DrawOptions, v >= 3 ? 9 : 0);
    EXPECT_EQ(visual->uc_LightExclusionMask, v >= 5 ? 8 : 0);
    EXPECT_EQ(visual->c_SortLayer, -4);
    ASSERT_NE(visual->pul_Table, nullptr);
    // The loaded table starts with its length, so the three entries 5, 6, 7 sit in slots 1 to 3.
    EXPECT_EQ(visual->pul_Table[0], 3u);
    EXPECT_EQ(visual->pul_Table[3], 7u);
    const OBJ_tdst_AddMatrices *add = o->pst_Base->pst_AddMatrices;
    ASSERT_EQ(add->l_Count, 2);
    ExpectMatrixEq(static_cast<const MATH_tdst_Matrix *>(add->p_Entries)[0], in.addMatrices[0]);
    ExpectMatrixEq(static_cast<const MATH_tdst_Matrix *>(add->p_Entries)[1], in.addMatrices[1]);
    const OBJ_tdst_Extended *ext = o->pst_Extended;
    EXPECT_EQ(ext->ul_FileWord, 0xCAFEu);
    // The file has 0x1234 here; the value is read past and not kept.
    EXPECT_EQ(ext->ul_Reserved, 0u);
    EXPECT_EQ(ext->uw_CustomBits, 0x0F0F);
    EXPECT_EQ(ext->uw_InitialCustomBits, 0x0F0F);
    EXPECT_EQ(ext->uc_AIPriority, 3);
    EXPECT_EQ(ext->uc_ExtFileByte, 4);
    // Starts from 0x00FF without 0x8. Version 10 keeps 0x00F7, and versions 1 and 3 lose two more
    // bits and end at 0x00F4.
    uint16_t extFlags = 0x00F7;
    if (v < 6) extFlags &= ~0x2;
    if (v < 8) extFlags &= ~0x1;
    EXPECT_EQ(ext->uw_Flags, extFlags);
    EXPECT_EQ(ext->w_Id1, -1);
    EXPECT_EQ(ext->w_Id2, -1);
    ASSERT_NE(ext->pst_Design, nullptr);
    EXPECT_EQ(ext->pst_Design->aul_Words[0], 100u);
    EXPECT_EQ(ext->pst_Design->aul_Words[14], 114u);
    EXPECT_EQ(ext->pst_Design->aul_Words[19], 120u);
    EXPECT_NE(ext->pst_Messages, nullptr);
}

TEST(GaoLoad, writerObjectsLoadWithEveryFieldInTheNormalLayout) {
    // Version 1 lies below all the version limits in ExpectLoadedAsWritten, 3 passes just the
    // first of them and 10 passes them all. A limit added there may need another version in this
    // list.
    for (uint32_t version : {1u, 3u, 10u}) {
        SCOPED_TRACE(version);
        GaoObject in = FullObject(version);
        std::vector<uint8_t> bytes = datakit::WriteGao(in);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(o, nullptr);
        ExpectLoadedAsWritten(in, o);
        OBJ_GameObject_Remove(o);
    }
}

// A strict prefix of a good file must give null at whatever field it stops, starting with the
// empty file. The second half keeps the length and damages one word, so the refusal has to come
// from the content.
TEST(GaoLoad, badFilesAreRefusedAtEveryCut) {
    GaoObject in = FullObject(10);
    std::vector<uint8_t> bytes = datakit::WriteGao(in);
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + cut); // exact size, so ASan sees any overread
        EXPECT_EQ(OBJ_GameObject_Load(part.data(), uint32_t(part.size())), nullptr) << cut;
    }
    // Each refusal says why in the log: a file of another kind and a newer
    // format too, which are refused with a line rather than silently, or read
    // on with version 10's layout.
    struct {
        const char *name;
        // Byte offset of the 32-bit word that gets replaced: 0 for the magic, 4 for the version
        // and 12 for the identity flags.
        size_t at;
        uint32_t word;
        // Text expected after the common prefix "OBJ: game object file ". It is searched for as a
        // part of the log, so a row may give just the start of the message.
        const char *line;
    } corruptions[] = {
        {"magic", 0, 0x6F61672F, "refused: no \".gao\" magic"},
        {"version 11", 4, 11, "refused: The gao file format is newer than supported by this version of the editor"},
        {"animation record", 12, in.identity | 0x2, "refused:"},
        {"hierarchy without a base record", 12, 0x400000, "refused: identity flags without the records they need"},
        {"script without an extended record", 12, 0x20, "refused: identity flags without the records they need"},
    };
    for (const auto &c : corruptions) {
        // Each row damages a new copy, so one corruption cannot hide behind another.
        std::vector<uint8_t> bad = bytes;
        std::memcpy(bad.data() + c.at, &c.word, 4);
        LogCapture log;
        EXPECT_EQ(OBJ_GameObject_Load(bad.data(), uint32_t(bad.size())), nullptr) << c.name;
        EXPECT_NE(log.Text().find(std::string("OBJ: game object file ") + c.line), std::string::npos) << c.name;
    }
}

// A count must be checked against the bytes left before it is used as a size. The first value is
// -1 when read as signed, the second is the largest positive one, and 2 is the near miss: after
// the one matrix 64 bytes are left, 4 too few for a second record of 68.
TEST(GaoLoad, hugeCountsAreRefusedBeforeAllocating) {
    GaoObject in;
    in.identity = 0x1000 | 0x200000;
    in.addMatrices = {Translation(0, 0, 0)};
    std::vector<uint8_t> bytes = datakit::WriteGao(in);
    // Counted back from the end: 64 bytes follow the matrix, the matrix record takes 68 and the
    // count itself 4. A change to what the writer puts after the matrices moves this offset.
    size_t countAt = bytes.size() - 4 - 68 - 64;
    for (uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 2u}) {
        std::memcpy(bytes.data() + countAt, &count, 4);
        EXPECT_EQ(OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size())), nullptr) << count;
    }
}

// Adds nothing to its base, which provides Open and OpenStream; it gives the archive cases a suite
// name of their own.
class GaoArchiveTest : public bigtest::KeyLoaderArchiveTest {};

TEST_F(GaoArchiveTest, writerObjectsLoadWithEveryFieldInTheCompactLayout) {
    for (uint32_t version : {1u, 3u, 10u}) {
        SCOPED_TRACE(version);
        GaoObject in = FullObject(version);
        OBJ_tdst_GameObject *o = nullptr;
        OpenStream({{0x100, datakit::WriteGao(in, true)}});
        // The loader keeps the address of o and writes the object there during LOA_Resolve, so o
        // must stay in scope until then and is still null before it.
        LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
        LOA_Resolve();
        ASSERT_NE(o, nullptr);
        ExpectLoadedAsWritten(in, o);
        OBJ_GameObject_Remove(o);
        // The next pass uses key 0x100 again with another version. The stream, the speed mode flag
        // and the archive are therefore put back first, and LOA_Init makes the loader usable again
        // after LOA_Close.
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_Close();
        LOA_Close(); // forgets the loaded address of the position
        LOA_Init();
    }
}

// The child names key 0x10 four times: as father, as matrix owner, as the visual's reference
// object and as position source. The test queues the child alone, so the father is loaded through
// these references, and all four must end at the same address.
TEST_F(GaoArchiveTest, fatherQueuedTwiceYieldsOneObjectAndReferencesResolve) {
    GaoObject father;
    father.matrix = Translation(5, 0, 0);
    GaoObject child;
    child.identity = 0x1000 | 0x2000 | 0x400000 | 0x200000 | 0x1000000 | 0x4000;
    child.fatherKey = 0x10;
    child.addMatrixRefs = {{0x10, 3}, {datakit::kNoKey, 4}};
    child.visual.refObjectKey = 0x10;
    child.miscFlags = 0x10;
    child.positionSourceKey = 0x10;
    datakit::ArchiveWriter writer;
    writer.AddFile(0x10, datakit::WriteGao(father));
    writer.AddFile(0x20, datakit::WriteGao(child));
    Open(writer);

    OBJ_tdst_GameObject *loaded = nullptr;
    LOA_AddPendingRef(0x20, &loaded, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(loaded, nullptr);
    OBJ_tdst_Hierarchy *h = loaded->pst_Base->pst_Hierarchy;
    ASSERT_NE(h->pst_Father, nullptr);
    EXPECT_EQ(h->pst_Father, h->pst_InitialFather);
    // The father's own translation shows that the pointer leads to the loaded file and not to an
    // empty object.
    EXPECT_EQ(h->pst_Father->pst_Matrices->T.x, 5.0f);
    auto *refs = static_cast<OBJ_tdst_AddMatrixRef *>(loaded->pst_Base->pst_AddMatrices->p_Entries);
    // The owner is stored as a 32-bit word rather than a pointer, so the expected address is
    // converted the same way before comparing.
    EXPECT_EQ(refs[0].ul_Owner, Mem_PtrToWord(h->pst_Father));
    EXPECT_EQ(refs[0].ul_Index, 3u);
    // A reference written with kNoKey queues nothing and keeps owner 0.
    EXPECT_EQ(refs[1].ul_Owner, 0u);
    EXPECT_EQ(static_cast<OBJ_tdst_Visual *>(loaded->pst_Base->pst_Visual)->pst_RefObject, h->pst_Father);
    // The cast also checks which class of position source the loader created for a single key.
    auto *source = dynamic_cast<OBJ_SingleObjectSource *>(loaded->pst_Extended->pst_PositionSource);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->m_pLinked, h->pst_Father);
    // h belongs to the loaded child, so the father has to be read from it and removed before the
    // child goes.
    OBJ_GameObject_Remove(h->pst_Father);
    OBJ_GameObject_Remove(loaded);
}

// Objects 0x10 and 0x20 whose visuals name graphic object 0x30 and material
// 0x31; the material file is a bare type-5 object.
void WriteVisualObjects(datakit::ArchiveWriter &writer, std::vector<uint8_t> graphicFile) {
    GaoObject object;
    object.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu;
    object.visual.graphicObjectKey = 0x30;
    object.visual.materialKey = 0x31;
    writer.AddFile(0x10, datakit::WriteGao(object));
    writer.AddFile(0x20, datakit::WriteGao(object));
    // The caller supplies these bytes, so a test can pair a damaged graphic object with an intact
    // material.
    writer.AddFile(0x30, std::move(graphicFile));
    writer.AddFile(0x31, datakit::WriteGraphicObject(GRO_C_TypeMaterial, 1, {}));
}

TEST_F(GaoArchiveTest, visualKeysLoadOneSharedGraphicObjectAndMaterial) {
    // The type table must be ready before LOA_Resolve creates the graphic objects.
    GFX_InitTypeTable();
    datakit::ArchiveWriter writer;
    WriteVisualObjects(writer, datakit::WriteGraphicObject(20, 1, {1, 2, 3, 4}));
    Open(writer);

    OBJ_tdst_GameObject *a = nullptr, *b = nullptr;
    LOA_AddPendingRef(0x10, &a, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_AddPendingRef(0x20, &b, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    const OBJ_tdst_Visual *va = OBJ_pst_GetVisual(a), *vb = OBJ_pst_GetVisual(b);
    ASSERT_NE(va->pst_GraphicObject, nullptr);
    EXPECT_EQ(va->pst_GraphicObject, vb->pst_GraphicObject) << "a shared file loads once";
    EXPECT_EQ(GRO_GetType(va->pst_GraphicObject), GRO_C_TypeBare) << "id 20 lands on row 0";
    ASSERT_NE(va->pst_Material, nullptr);
    EXPECT_EQ(va->pst_Material, vb->pst_Material);
    EXPECT_NE(va->pst_Material, va->pst_GraphicObject);
    // Both objects take their uses before either is removed. Removing a first could release the
    // shared graphic object and material while b still points at them.
    for (OBJ_tdst_GameObject *o : {a, b}) OBJ_RetainSharedRecords(o);
    for (OBJ_tdst_GameObject *o : {a, b}) OBJ_GameObject_Remove(o);
}

// The visual's lightmap page (its colour-block key) and lightmap stream (the
// vertex-data key's file, or inline in the compact layout).
TEST_F(GaoArchiveTest, visualsTakeTheirLightmapPageAndStream) {
    TEX_List_Init();
    datakit::LightStreamRecord stream;
    // Two vertices of 4 bytes account for the eight bytes below, and the loaded buffer must report
    // the same count and stride.
    stream.count = 2;
    stream.stride = 4;
    stream.vertices = {1, 2, 3, 4, 5, 6, 7, 8};
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "compact" : "normal");
        GaoObject in = FullObject(10);
        in.visual.colourBlockKey = 0x900;
        in.visual.vertexDataKey = 0x500;
        if (compact) in.visual.lightStream = datakit::WriteLightStream(stream, datakit::ByteOrder::Little);
        if (compact) {
            OpenStream({{0x100, datakit::WriteGao(in, true)}});
        } else {
            datakit::ArchiveWriter writer;
            writer.AddFile(0x100, datakit::WriteGao(in));
            writer.AddFile(0x500, datakit::WriteLightStream(stream, datakit::ByteOrder::Little));
            Open(writer);
        }
        OBJ_tdst_GameObject *o = nullptr;
        LOA_AddPendingRef(0x100, &o, OBJ_ul_GameObjectCallback, LOA_C_Required);
        LOA_Resolve();
        ASSERT_NE(o, nullptr);
        // Running the full comparison again shows that the lightmap data does not shift the fields
        // that follow the visual.
        ExpectLoadedAsWritten(in, o);
        const OBJ_tdst_Visual *visual = OBJ_pst_GetVisual(o);
        const auto *page = static_cast<const LIGHT_tdst_Page *>(visual->pst_ColourBlock);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->ul_Key, 0x900u);
        EXPECT_EQ(page->w_Use, 1);
        const auto *buffer = static_cast<const PCVertexBuffer *>(visual->pst_VertexData);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(buffer->Capacity(), 2u);
        EXPECT_EQ(buffer->Stride(), 4u);
        OBJ_GameObject_Remove(o);
        EXPECT_EQ(LIGHT_gpst_Pages, nullptr) << "the removed visual gives its page back";
        LOA_ResetStream();
        LOA_gb_SpeedMode = false;
        BIG_Close();
        LOA_Close();
        LOA_Init();
    }
    TEX_List_Close();
}

// Two objects name light 0x40 and a third has the light flag with key 0. The first two must end
// with the same pointer, the third with null.
TEST_F(GaoArchiveTest, aLightKeyLoadsOneSharedLightWithAUseForEachObject) {
    GFX_InitTypeTable();
    Light_Register();
    GaoObject lamp;
    lamp.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Lights;
    lamp.lightKey = 0x40;
    GaoObject plain = lamp;
    plain.lightKey = 0; // not queued
    datakit::LightRecord record;
    record.flags = 0x200201;
    record.colour = 0x00123456;
    datakit::ArchiveWriter writer;
    writer.AddFile(0x10, datakit::WriteGao(lamp));
    writer.AddFile(0x20, datakit::WriteGao(lamp));
    writer.AddFile(0x30, datakit::WriteGao(plain));
    writer.AddFile(0x40, datakit::WriteLight(9, record));
    Open(writer);
    OBJ_tdst_GameObject *a = nullptr, *b = nullptr, *c = nullptr;
    LOA_AddPendingRef(0x10, &a, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_AddPendingRef(0x20, &b, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_AddPendingRef(0x30, &c, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_TRUE(a && b && c);
    const Light *light = Light_OfObject(a);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(Light_OfObject(b), light) << "one shared light";
    EXPECT_EQ(light->ul_Color, 0x00123456u);
    for (OBJ_tdst_GameObject *o : {a, b, c}) OBJ_RetainSharedRecords(o);
    // Three objects were passed to OBJ_RetainSharedRecords, but c has no light to count, so the
    // total is 2 and not 3.
    EXPECT_EQ(light->st_Header.l_UseCount, 2) << "a use for each object prepared";
    EXPECT_EQ(c->pst_Extended->pst_Light, nullptr) << "key 0 names no light";
    for (OBJ_tdst_GameObject *o : {a, b, c}) OBJ_GameObject_Remove(o);
}

// The graphic object file has just four bytes. Its failure must stay local: the game object and
// its material still load, and the later retain and remove calls have to cope with the null
// pointer.
TEST_F(GaoArchiveTest, aGraphicObjectFileShorterThanItsHeaderLeavesTheReferenceNull) {
    GFX_InitTypeTable();
    datakit::ArchiveWriter writer;
    WriteVisualObjects(writer, {1, 0, 0, 0});
    Open(writer);
    OBJ_tdst_GameObject *loaded = nullptr;
    LOA_AddPendingRef(0x10, &loaded, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(OBJ_pst_GetVisual(loaded)->pst_GraphicObject, nullptr);
    EXPECT_NE(OBJ_pst_GetVisual(loaded)->pst_Material, nullptr) << "loading goes on";
    OBJ_RetainSharedRecords(loaded);
    OBJ_GameObject_Remove(loaded);
}

TEST(GaoLoad, soundRecordsReadBackAndCopiesClearTheSixthValue) {
    struct Case {
        const char *name;
        // The first number decides how many values are read. With 12 the writer is still given 0.5
        // and 0.25, but the loaded record must show -1.0 in both places.
        datakit::GaoSound sound;
        OBJ_tdst_SoundRecord expected;
    } cases[] = {
        {"five values", {16, 7, 8.0f, 9.5f, 0.5f, 0.25f}, {7, 8.0f, 9.5f, 0.5f, 0.25f, 0}},
        {"three values", {12, -3, 1.0f, 2.0f, 0.5f, 0.25f}, {-3, 1.0f, 2.0f, -1.0f, -1.0f, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GaoObject in;
        in.identity = OBJ_C_IdentityFlag_ExtendedObject | OBJ_C_IdentityFlag_Sound | OBJ_C_IdentityFlag_Lights;
        in.sound = c.sound;
        std::vector<uint8_t> bytes = datakit::WriteGao(in);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(o, nullptr) << "the light key after the block is found where it belongs";
        const OBJ_tdst_SoundRecord *record = o->pst_Extended->pst_Sound;
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(std::memcmp(record, &c.expected, sizeof *record), 0);
        // Set to a value that differs from the expected 0, so that a plain byte copy of the record
        // would be caught in the duplicate.
        o->pst_Extended->pst_Sound->ul_Sixth = 33;
        OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(nullptr, o, 0, 0, nullptr);
        // The copy needs a record of its own, since both objects are removed separately below.
        ASSERT_NE(copy->pst_Extended->pst_Sound, record);
        EXPECT_EQ(std::memcmp(copy->pst_Extended->pst_Sound, &c.expected, sizeof *record), 0);
        OBJ_GameObject_Remove(copy);
        OBJ_GameObject_Remove(o);
    }
    OBJ_tdst_GameObject *o = OBJ_GameObject_Create(0);
    // The last argument is the mask of flags that may change, here all of them. Sound alone is
    // requested, yet the extended record must exist afterwards, because the sound record hangs
    // from it.
    OBJ_ChangeIdentityFlags(o, OBJ_C_IdentityFlag_Sound, 0xFFFFFFFFu);
    const OBJ_tdst_SoundRecord defaults{-1, 0, 0, -1.0f, -1.0f, 0};
    ASSERT_NE(o->pst_Extended->pst_Sound, nullptr);
    EXPECT_EQ(std::memcmp(o->pst_Extended->pst_Sound, &defaults, sizeof defaults), 0);
    // The sound interface stores the scripts' value in the sixth word.
    bool extended = false;
    int32_t *value = OBJ_SoundRecordValue(o, &extended);
    EXPECT_TRUE(extended);
    ASSERT_EQ(value, reinterpret_cast<int32_t *>(&o->pst_Extended->pst_Sound->ul_Sixth));
    // No flags under a full mask clears everything. The sound record goes, but the extended record
    // is still read on the next line, so a non-null pst_Extended does not mean that the object
    // still has the extended flag.
    OBJ_ChangeIdentityFlags(o, 0, 0xFFFFFFFFu);
    EXPECT_EQ(o->pst_Extended->pst_Sound, nullptr);
    EXPECT_EQ(OBJ_SoundRecordValue(o, &extended), nullptr);
    EXPECT_FALSE(extended) << "every identity flag went, the extended one too";
    OBJ_GameObject_Remove(o);
    EXPECT_EQ(OBJ_SoundRecordValue(nullptr, &extended), nullptr);
    EXPECT_FALSE(extended);
}

// In version 3 the index word also carries switches that edit the flags. Bit 0x1000 toggles the
// mask 0x02C1A800: 0x0000000F becomes 0x02C1A80F, and flags equal to the mask become 0. Bit 0x800
// first clears the high bits, so 0x7000000F turns into 0x0000000F and then into 0x02C1A80F. From
// the version 4 row on, the same bits leave the flags alone.
TEST(GaoLoad, oldVisualsReadTheirSwitchesAndFlagChangesFromTheIndexWord) {
    struct Case {
        const char *name;
        uint32_t version, word, flags, expected;
    } cases[] = {
        {"v3 toggle", 3, 0x1000 | 0x05, 0x0000000F, 0x02C1A80F},
        {"v3 toggle clears set bits", 3, 0x1000, 0x02C1A800, 0},
        {"v3 clear high bits then toggle", 3, 0x1800, 0x7000000F, 0x02C1A80F},
        {"v3 every switch off", 3, 0x100 | 0x200 | 0x400 | 0x2000, 0x1, 0x1},
        {"v4 ignores the switch bits", 4, 0x1800 | 0x2700, 0x7000000F, 0x7000000F},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        GaoObject in;
        in.version = c.version;
        in.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Visu | OBJ_C_IdentityFlag_Hierarchy;
        in.visual.word = c.word;
        in.visual.flags = c.flags;
        in.localMatrix = Translation(4, 5, 6);
        std::vector<uint8_t> bytes = datakit::WriteGao(in);
        OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
        ASSERT_NE(o, nullptr);
        auto *visual = static_cast<const OBJ_tdst_Visual *>(o->pst_Base->pst_Visual);
        EXPECT_EQ(visual->ul_VisualFlags, c.expected);
        // Holds for the low bytes used in the table, 5 and 0. It is no general rule: the 12 in
        // FullObject loads as -4, so a row with a larger low byte needs its own expectation.
        EXPECT_EQ(visual->c_SortLayer, c.word & 0xFF ? int8_t(c.word & 0xFF) : 0);
        EXPECT_EQ(o->pst_Base->pst_Hierarchy->st_LocalMatrix.T.y, 5.0f) << "the fields after the visual line up";
        OBJ_GameObject_Remove(o);
    }
}

TEST(GaoLoad, aVersionOneFileEndsWithItsName) {
    GaoObject in;
    in.version = 1;
    in.identity = OBJ_C_IdentityFlag_BaseObject | OBJ_C_IdentityFlag_Hierarchy;
    in.name = "Crate_01";
    std::vector<uint8_t> bytes = datakit::WriteGao(in);
    OBJ_tdst_GameObject *o = OBJ_GameObject_Load(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(o, nullptr);
    OBJ_GameObject_Remove(o);
    // The name has eight characters, so the cuts take 1, 8 and 12 bytes: part of the text, its
    // full length, and four bytes more.
    for (size_t cut : {size_t(1), in.name.size(), in.name.size() + 4}) {
        std::vector<uint8_t> part(bytes.begin(), bytes.end() - cut);
        EXPECT_EQ(OBJ_GameObject_Load(part.data(), uint32_t(part.size())), nullptr) << "the name is read, not left: " << cut;
    }
}

} // namespace

namespace {

// Builds a list with one track of two events, each with a key of 16 bytes: three floats make 12,
// and the key's header takes the other 4.
std::vector<uint8_t> OneTrackList(bool damaged) {
    datakit::TrackList list;
    datakit::TrackRecord track;
    track.flags = 0x8000 | 0x0001; // no object key, auto-start
    track.keySize = 2 * 16;
    for (float x : {0.0f, 4.0f})
        track.events.push_back({30, 0x0080, datakit::KeyFields(16, 1, datakit::FloatFields({x, 0, 0}))});
    // Changed after the events are added, so the file still holds two keys while the track
    // declares 8 bytes instead of 32. The loader must refuse such a list.
    if (damaged) track.keySize = 8;
    list.tracks = {track};
    return datakit::WriteTrackList(list);
}

} // namespace

// Follows one track list through its life: loaded once for two objects, counted per owner, copied
// for a duplicate and freed with the last owner. A third object names the damaged list and must
// load without one.
TEST_F(GaoArchiveTest, objectsShareTheirTrackListAndFreeItWithTheLastOwner) {
    GaoObject a, b, broken;
    for (GaoObject *o : {&a, &b, &broken}) o->identity = 0x1000 | 0x2000 | 0x2000000;
    a.eventsKey = b.eventsKey = 0x30;
    broken.eventsKey = 0x31;
    datakit::ArchiveWriter writer;
    writer.AddFile(0x10, datakit::WriteGao(a));
    writer.AddFile(0x20, datakit::WriteGao(b));
    writer.AddFile(0x21, datakit::WriteGao(broken));
    writer.AddFile(0x30, OneTrackList(false));
    writer.AddFile(0x31, OneTrackList(true));
    Open(writer);
    OBJ_tdst_GameObject *first = nullptr, *second = nullptr, *refused = nullptr;
    LOA_AddPendingRef(0x10, &first, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_AddPendingRef(0x20, &second, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_AddPendingRef(0x21, &refused, OBJ_ul_GameObjectCallback, LOA_C_Required);
    LOA_Resolve();
    ASSERT_TRUE(first && second && refused);
    // Runs after all objects are loaded. The linked flag, the user count and the started run
    // checked below are expected to be in place once it is done.
    for (OBJ_tdst_GameObject *o : {first, second, refused}) OBJ_ResolveAfterLoad(o);

    auto *data = static_cast<EVE_tdst_Data *>(first->pst_Extended->pst_Events);
    EVE_tdst_ListTracks *list = data->pst_ListTracks;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list, static_cast<EVE_tdst_Data *>(second->pst_Extended->pst_Events)->pst_ListTracks);
    EXPECT_EQ(list->l_NbUsers, 2);
    EXPECT_TRUE(list->uw_Flags & EVE_C_ListFlag_Linked);
    ASSERT_EQ(data->uw_NumRuns, 1);
    // The track has the auto-start flag, so its run is already going without a call to start it.
    EXPECT_EQ(data->pst_Runs[0].uw_Flags, EVE_C_RunFlag_Running);
    EXPECT_EQ(static_cast<EVE_tdst_Data *>(refused->pst_Extended->pst_Events)->pst_ListTracks, nullptr);

    OBJ_tdst_GameObject *copy = OBJ_GameObject_Duplicate(nullptr, first, 0, 0, nullptr);
    ASSERT_NE(copy, nullptr);
    auto *copied = static_cast<EVE_tdst_Data *>(copy->pst_Extended->pst_Events);
    ASSERT_NE(copied, nullptr);
    // A duplicate gets its own list with one user, so it does not keep the shared one alive in the
    // removals below.
    EXPECT_NE(copied->pst_ListTracks, list);
    EXPECT_EQ(copied->pst_ListTracks->l_NbUsers, 1);

    // Moves the run forward by hand, so that the 0 after OBJ_Reinit proves a rewind and not an
    // untouched value.
    data->pst_Runs[0].uw_CurrentEvent = 1;
    OBJ_Reinit(first, 0);
    EXPECT_EQ(data->pst_Runs[0].uw_CurrentEvent, 0);

    // The loader's address table shows whether the list still lives. Its entry must survive the
    // first owner and be gone after the second, although the copy still exists. After that, list
    // serves purely as an address to look up and must not be read through.
    uint32_t position = LOA_FindKeyOfAddress(list);
    EXPECT_NE(position, 0xFFFFFFFFu);
    OBJ_GameObject_Remove(first);
    EXPECT_EQ(LOA_FindKeyOfAddress(list), position);
    OBJ_GameObject_Remove(second);
    EXPECT_EQ(LOA_FindKeyOfAddress(list), 0xFFFFFFFFu);
    OBJ_GameObject_Remove(copy);
    OBJ_GameObject_Remove(refused);
}
