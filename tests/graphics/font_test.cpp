// Font records: descriptor files read through the texture reader and from
// bytes (the refusals of malformed descriptors among them), the lookup of a
// letter's record through a material, and the pending key changes of
// converted paletted fonts.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/graphic_object.h"
#include "graphics/material.h"
#include "graphics/text/font.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "support/log_capture.h"
#include "tests/graphics/texture_fixture.h"
#include "tools/datakit/fontdesc_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::FontGlyph;

// The materials made by a test are kept in `materials` with one reference each, and TearDown gives
// those back. Tests can therefore drop the returned pointers without releasing them.
struct Fonts : textest::TextureArchiveTest {
    void SetUp() override {
        TextureArchiveTest::SetUp();
        // The type table has to be set up before the material type registers in it.
        GFX_InitTypeTable();
        MAT_Register();
        TEX_Font_InitList();
    }
    void TearDown() override {
        // Materials go first, while the font records and the texture list they refer to still
        // exist.
        for (GraphicObject *material : materials) GRO_Release(material);
        TEX_Font_FreeList();
        TextureArchiveTest::TearDown();
    }
    // A single material whose first layer shows texture (-1: no layer).
    GraphicObject *SingleMaterial(int16_t texture) {
        Material *material = Material_Create(GRO_C_TypeMaterial);
        if (texture >= 0) {
            // The zeroed block leaves the layer's other fields empty, so only its texture number
            // needs setting.
            auto *layer = static_cast<MaterialLayer *>(Mem_AllocZeroed(sizeof(MaterialLayer)));
            layer->w_Texture = texture;
            // The layer is filled in by hand, so its use of the texture must be counted by hand
            // too.
            TEX_List_IncRef(texture);
            material->pst_FirstLayer = layer;
        }
        // This is the reference that TearDown releases.
        GRO_AddRef(material);
        materials.push_back(&material->st_Header);
        return &material->st_Header;
    }
    std::vector<GraphicObject *> materials;
};

// Four zero bytes for each pixel. The cast makes the product a size_t before it can overflow an
// int.
std::vector<uint8_t> RawPixels(uint16_t width, uint16_t height) { return std::vector<uint8_t>(size_t(width) * height * 4); }

// Each case feeds one byte image to the reader and checks three things: the return value, whether
// glyph 'A' was stored, and the line logged. A refusal does not undo glyphs stored before the bad
// record.
TEST_F(Fonts, shouldCheckDescriptorBytesAndKeepGlyphsReadBeforeABadRecord) {
    const FontGlyph a{'A', 0.0f, 0.25f, 0.5f, 0.75f};
    std::vector<uint8_t> cut = datakit::WriteFontDesc({a});
    // A descriptor is a 12-byte head, 20 bytes for each glyph and a 4-byte end word. With one
    // glyph that is 36 bytes, and removing 16 leaves a 20-byte image whose record stops after its
    // first word.
    cut.erase(cut.begin() + 12 + 4, cut.begin() + 12 + 20); // a record of 4 bytes before the end word
    std::vector<uint8_t> noMark = datakit::WriteFontDesc({a});
    noMark[0] = 'X';
    std::vector<uint8_t> noEnd = datakit::WriteFontDesc({a});
    // Clearing the last byte spoils the end word, which is reported with the same message as a
    // missing mark.
    noEnd.back() = 0;
    std::vector<uint8_t> twelve = datakit::WriteFontDesc({});
    // An empty descriptor has 16 bytes, so 12 leave the head without its end word.
    twelve.resize(12);
    struct Case {
        const char *name;
        std::vector<uint8_t> bytes;
        bool ok;
        bool hasA; // glyph 'A' read
        const char *logged;
    };
    // Codes 31 and 256 lie outside the accepted range, one at each end. The glyph table starts at
    // code 32, so code 31 would give index -1.
    const Case cases[] = {
        {"16 bytes, no glyph", datakit::WriteFontDesc({}), true, false, nullptr},
        {"one glyph", datakit::WriteFontDesc({a}), true, true, nullptr},
        {"code 31 after A", datakit::WriteFontDesc({a, {31, 0, 0, 1, 1}}), false, true, "character code 31"},
        {"code 256", datakit::WriteFontDesc({{256, 0, 0, 1, 1}}), false, false, "character code 256"},
        {"record cut to 4 bytes", cut, false, false, "is cut"},
        {"without FONTDESC", noMark, false, false, "without the FONTDESC mark"},
        {"without the end word", noEnd, false, false, "without the FONTDESC mark"},
        {"12 bytes", twelve, false, false, "12 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A capture for each case keeps the messages of earlier cases out of the search.
        LogCapture log;
        TEX_tdst_Font font{};
        // The size has to be set before reading, because the half texel is computed from it: 0.5 /
        // 256 = 0.001953125 across and 0.5 / 128 = 0.00390625 down.
        font.uw_Width = 256;
        font.uw_Height = 128;
        EXPECT_EQ(TEX_Font_ReadDescData(&font, c.bytes.data(), uint32_t(c.bytes.size())), c.ok);
        const TEX_tdst_FontGlyph &glyph = font.ast_Glyph['A' - 32];
        if (c.hasA) {
            // The half texel goes onto the left and top edges only.
            EXPECT_FLOAT_EQ(glyph.f_ULeft, 0.001953125f);
            EXPECT_FLOAT_EQ(glyph.f_VTop, 0.25f + 0.5f / 128.0f);
            EXPECT_FLOAT_EQ(glyph.f_URight, 0.5f);
            EXPECT_FLOAT_EQ(glyph.f_VBottom, 0.75f);
        } else {
            // The font starts zeroed, so a right edge of 0 shows that the glyph was never written.
            EXPECT_EQ(glyph.f_URight, 0.0f);
        }
        if (c.logged) {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
        }
    }
}

// Each byte order gets its own archive with four textures or descriptors in it. The record list is
// followed from empty to one record, then through a repeated load, a plain texture and a
// descriptor that cannot be found.
TEST_F(Fonts, shouldReadTheDescriptorNamedByAFontTextureInBothByteOrders) {
    constexpr uint32_t kTexture = 0x0A000010, kDesc = 0x0A000011, kPlain = 0x0A000012, kLost = 0x0A000013;
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        // The list is emptied for each byte order, since the counts below start from zero.
        TEX_Font_InitList();
        datakit::ArchiveWriter writer(order);
        datakit::TextureHeader font = textest::Header(6, 0x10, 64, 32, TEX_C_HeaderFont);
        // The header's param field carries the key of the descriptor file, which links the texture
        // to its glyphs.
        font.param = kDesc;
        writer.AddFile(kTexture, datakit::WriteTextureFile(font, RawPixels(64, 32), order));
        // The grid of 16 columns and 6 rows gives 96 cells, with code 32 in the first.
        writer.AddFile(kDesc, datakit::WriteFontDesc(datakit::GridFontGlyphs(32, 127, 16, 6), order));
        writer.AddFile(kPlain, datakit::WriteTextureFile(textest::Header(6, 0x10, 8, 8), RawPixels(8, 8), order));
        datakit::TextureHeader lost = font;
        lost.param = 0x0A0000FF; // no such file
        writer.AddFile(kLost, datakit::WriteTextureFile(lost, RawPixels(64, 32), order));
        // The readers take the byte order from this global, so it must match the writer before
        // anything is read.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);

        TEX_tdst_FileInfo info{};
        ASSERT_TRUE(TEX_File_GetInfo(kTexture, &info, false));
        EXPECT_EQ(TEX_gl_FontCount, 0) << "the header pass makes no record";
        // The record is made in the pixel pass, and it outlives the buffers freed on the next
        // line.
        ASSERT_TRUE(TEX_File_LoadPixels(kTexture, &info));
        TEX_File_FreeBuffers(&info);
        ASSERT_EQ(TEX_gl_FontCount, 1);
        const TEX_tdst_Font &record = TEX_gdst_Fonts[0];
        EXPECT_EQ(record.ul_TextureKey, kTexture);
        EXPECT_EQ(record.uw_Width, 64);
        EXPECT_EQ(record.uw_Height, 32);
        // 'B' is cell 34: column 2, row 2 of 16 x 6.
        const TEX_tdst_FontGlyph &b = record.ast_Glyph['B' - 32];
        // The left edge is 0.125 + 0.0078125 = 0.1328125. The right edge stays at 0.1875, because
        // the half texel moves the left and top edges only.
        EXPECT_FLOAT_EQ(b.f_ULeft, 2.0f / 16.0f + 0.5f / 64.0f);
        EXPECT_FLOAT_EQ(b.f_URight, 3.0f / 16.0f);
        EXPECT_FLOAT_EQ(b.f_VTop, 2.0f / 6.0f + 0.5f / 32.0f);
        EXPECT_FLOAT_EQ(b.f_VBottom, 3.0f / 6.0f);

        // Read again: the same record, refreshed.
        TEX_tdst_FileInfo again{};
        ASSERT_TRUE(TEX_File_GetInfo(kTexture, &again, false));
        ASSERT_TRUE(TEX_File_LoadPixels(kTexture, &again));
        TEX_File_FreeBuffers(&again);
        // The record is found by its texture key, so a second load does not append another one.
        EXPECT_EQ(TEX_gl_FontCount, 1);

        TEX_tdst_FileInfo plain{};
        ASSERT_TRUE(TEX_File_GetInfo(kPlain, &plain, false));
        ASSERT_TRUE(TEX_File_LoadPixels(kPlain, &plain));
        TEX_File_FreeBuffers(&plain);
        EXPECT_EQ(TEX_gl_FontCount, 1) << "a texture without the font flag has no record";

        LogCapture log;
        TEX_tdst_FileInfo missing{};
        ASSERT_TRUE(TEX_File_GetInfo(kLost, &missing, false));
        ASSERT_TRUE(TEX_File_LoadPixels(kLost, &missing)) << "the texture itself still loads";
        TEX_File_FreeBuffers(&missing);
        // The record is still made when the descriptor is missing, but its glyphs stay zero.
        ASSERT_EQ(TEX_gl_FontCount, 2);
        EXPECT_EQ(TEX_gdst_Fonts[1].ast_Glyph['B' - 32].f_URight, 0.0f);
        EXPECT_NE(log.Text().find("Font descriptor 0A0000FF refused: not in the archive"), std::string::npos);
        // The next byte order opens an archive of its own, so this one is closed first.
        BIG_Close();
    }
}

// The lookup is tried on each kind of material: none at all, a direct font texture, a paletted
// texture linked to one, a material without texture, and a multi-material.
TEST_F(Fonts, shouldFindALettersRecordThroughItsMaterial) {
    const int16_t pixels = TEX_List_AddTexture(0x100, false);
    const int16_t paletted = TEX_List_AddTexture(0x101, false);
    const int16_t other = TEX_List_AddTexture(0x102, false);
    // The paletted texture gets no font record of its own, so a lookup through it has to follow
    // the link to the pixel texture.
    TEX_List_GetTexture(paletted)->uw_Flags |= TEX_C_Paletted;
    TEX_List_Link(paletted, pixels);
    TEX_tdst_FileInfo info{};
    info.uw_Width = 16;
    // These two calls fix the order of the records: key 0x100 is record 0 and key 0x102 is record
    // 1.
    TEX_Font_Load(0x100, &info);
    TEX_Font_Load(0x102, &info);

    GraphicObject *direct = SingleMaterial(pixels);
    GraphicObject *viaPalette = SingleMaterial(paletted);
    GraphicObject *plain = SingleMaterial(-1);
    EXPECT_EQ(TEX_Font_GetForMaterial(nullptr, 0), nullptr);
    EXPECT_EQ(TEX_Font_GetForMaterial(direct, 0), &TEX_gdst_Fonts[0]);
    EXPECT_EQ(TEX_Font_GetForMaterial(viaPalette, 0), &TEX_gdst_Fonts[0]) << "the linked pixel texture's record";

    // A material without font texture: one default record, found again by owner.
    TEX_tdst_Font *made = TEX_Font_GetForMaterial(plain, 3);
    // The lookup itself appended the third record. This means a query can change the list and its
    // count.
    ASSERT_EQ(TEX_gl_FontCount, 3);
    EXPECT_EQ(made->pst_Owner, plain);
    EXPECT_EQ(made->ast_Glyph[0].f_VBottom, 1.0f);
    // The default glyphs do not fill the whole table: the entry for code 32 is set, while the one
    // for code 132 stays zero.
    EXPECT_EQ(made->ast_Glyph[100].f_URight, 0.0f);
    // A different index finds the same record, because a single material is matched as the owner
    // whatever index is asked for.
    EXPECT_EQ(TEX_Font_GetForMaterial(plain, 0), &TEX_gdst_Fonts[2]);
    EXPECT_EQ(TEX_gl_FontCount, 3);

    // A multi-material picks the sub-material of the index, sub-material 0 beyond its count.
    MultiMaterial *multi = MultiMaterial_CreateEmpty();
    MultiMaterial_SetCount(multi, 2);
    multi->dpst_SubMaterials[0] = SingleMaterial(other);
    // `direct` is shared by the multi-material and the fixture's list, so its references must
    // balance for both.
    multi->dpst_SubMaterials[1] = direct;
    // The slots have to be filled before this call, as the reference is passed on to the
    // sub-materials present at that moment.
    GRO_AddRef(multi); // forwarded to its sub-materials
    materials.push_back(&multi->st_Header);
    EXPECT_EQ(TEX_Font_GetForMaterial(&multi->st_Header, 1), &TEX_gdst_Fonts[0]);
    EXPECT_EQ(TEX_Font_GetForMaterial(&multi->st_Header, 0), &TEX_gdst_Fonts[1]);
    // Index 7 is beyond the count of 2 and falls back to sub-material 0, which shows record 1.
    EXPECT_EQ(TEX_Font_GetForMaterial(&multi->st_Header, 7), &TEX_gdst_Fonts[1]);
}

TEST_F(Fonts, shouldFollowQueuedKeyChangesAndDropASeventeenth) {
    TEX_tdst_FileInfo info{};
    TEX_Font_Load(0x200, &info);
    TEX_Font_Load(0x201, &info);
    // Sixteen changes fill the queue. Their old keys, 0x300 to 0x30F, match neither record, so
    // applying them alters nothing.
    for (uint32_t i = 0; i < 16; ++i) TEX_Font_QueueKeyChange(0x300 + i, 0x400 + i);
    TEX_Font_QueueKeyChange(0x201, 0x501); // the seventeenth
    TEX_Font_ApplyPendingKeys();
    // Record 1 would have taken this change, so a converted key of 0 proves that the seventeenth
    // entry was dropped and not kept for later.
    EXPECT_EQ(TEX_gdst_Fonts[1].ul_ConvertedKey, 0u);

    // The same change is accepted now, because applying the pending keys emptied the queue.
    TEX_Font_QueueKeyChange(0x201, 0x501);
    TEX_Font_ApplyPendingKeys();
    EXPECT_EQ(TEX_gdst_Fonts[1].ul_ConvertedKey, 0x501u);
    EXPECT_EQ(TEX_gdst_Fonts[0].ul_ConvertedKey, 0u);

    // The converted texture names the record.
    const int16_t converted = TEX_List_AddTexture(0x501, false);
    // The record still has texture key 0x201, so the match with texture 0x501 comes from its
    // converted key.
    EXPECT_EQ(TEX_Font_GetForMaterial(SingleMaterial(converted), 0), &TEX_gdst_Fonts[1]);
}

} // namespace
