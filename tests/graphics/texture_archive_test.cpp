// Texture and palette files read by key from an archive written by the data
// kit: every kind's reader through the header and pixel passes, the compact
// streamed layout, both byte orders and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_sprite.h"
#include "sdk/BIGfiles/BIGread.h"
#include "tests/graphics/texture_fixture.h"
#include "tests/sdk/big_test_support.h"
#include "tools/datakit/texture_writer.h"

namespace {

using datakit::ByteOrder;
using datakit::TextureHeader;

using TextureArchive = textest::TextureArchiveTest;
using textest::Header;

// Byte i is i * 7 + 1 cut to eight bits, so a ramp starts 1, 8, 15, 22 and repeats only after 256
// bytes. Neighbouring bytes differ, which makes a shifted, swapped or skipped byte show up in a
// comparison.
std::vector<uint8_t> Ramp(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + 1);
    return bytes;
}

// One file and what the two passes must report for it. The masks, depths and size are checked
// after the header pass, and pixelBytes and data after the pixel pass.
struct FileCase {
    const char *name;
    TextureHeader header;
    std::vector<uint8_t> payload;
    uint8_t format, bpp, target;
    uint32_t alpha, red;
    uint16_t width, height;
    size_t pixelBytes;         // bytes of the file's pixels to compare; 0: none kept
    std::vector<uint8_t> data; // the pixel bytes expected at the start
};

// The order goes only to the writers that take one here, the procedural and engine payloads. The
// TGA, BMP and raw payloads are the same bytes in both rounds, so only the texture header around
// them changes.
std::vector<FileCase> Cases(ByteOrder order) {
    // Each size is width * height * bytes per pixel: 64 bytes for 4 x 4 at 32 bits, 24 for 4 x 2
    // at 24 bits and 8 for 2 x 2 at 16 bits.
    std::vector<uint8_t> px32 = Ramp(4 * 4 * 4), px24 = Ramp(4 * 2 * 3), px16 = Ramp(2 * 2 * 2);
    // The old-style rows give zeros in their header, so the 4 x 4 and 4 x 2 expected of them must
    // come from the TGA payload. The empty procedural row must end up as 128 x 128 although its
    // header says 1 x 1. The engine row holds 64 * 64 / 2 = 2048 bytes for the full image and 512
    // + 128 + 32 = 672 for its three smaller levels.
    return {
        {"old-style TGA 32", Header(1, 0, 0, 0, 0, true), datakit::WriteTga(2, 32, 4, 4, px32), 0x10, 32, 32,
         0xFF000000, 0xFF0000, 4, 4, px32.size(), px32},
        {"old-style TGA 24", Header(1, 0, 0, 0, 0, true), datakit::WriteTga(2, 24, 4, 2, px24), 0x20, 24, 24, 0,
         0xFF0000, 4, 2, px24.size(), px24},
        {"BMP 32", Header(2, 0x10), datakit::WriteBmp(32, 4, 4, px32), 0x10, 32, 32, 0xFF000000, 0xFF0000, 4, 4,
         px32.size(), px32},
        {"BMP 24", Header(2, 0x20), datakit::WriteBmp(24, 4, 2, px24), 0x20, 24, 24, 0, 0xFF0000, 4, 2, px24.size(),
         px24},
        {"BMP 16", Header(2, 0x30), datakit::WriteBmp(16, 2, 2, px16), 0x30, 16, 16, 0x8000, 0x7C00, 2, 2,
         px16.size(), px16},
        {"raw 32", Header(6, 0x10, 4, 4), px32, 0x10, 32, 32, 0xFF000000, 0xFF0000, 4, 4, px32.size(), px32},
        {"raw 16 (4-4-4-4)", Header(6, 0x31, 2, 2), px16, 0x31, 16, 16, 0xF000, 0xF00, 2, 2, px16.size(), px16},
        {"procedural", Header(5, 0x10, 1, 1), datakit::WriteProcedural(1, 64, 32, 2, {1, 2, 3}, 12, order), 0x10, 32,
         32, 0xFF000000, 0xFF0000, 64, 32, 0, {}},
        {"procedural, empty", Header(5, 0x10, 1, 1), {}, 0x10, 32, 32, 0xFF000000, 0xFF0000, 128, 128, 0, {}},
        {"engine DXT1 64 x 64, 3 mips", Header(10, 0),
         datakit::WriteEngineTexture(2, 5, 64, 64, 3, Ramp(2048 + 672), 0, order), 0x60, 4, 4, 0, 0, 64, 64,
         2048 + 672, Ramp(2048 + 672)},
    };
}

// Writes one archive per byte order, then takes each file through the header pass and the pixel
// pass with the same info, since the second pass builds on what the first one filled in.
TEST_F(TextureArchive, shouldReadEveryKindByKeyInBothByteOrders) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        std::vector<FileCase> cases = Cases(order);
        datakit::ArchiveWriter writer(order);
        // The key is 0x100 plus the case's position, and the reading loop below rebuilds it the
        // same way, so both loops must keep the same numbering.
        for (size_t i = 0; i < cases.size(); ++i)
            writer.AddFile(uint32_t(0x100 + i), datakit::WriteTextureFile(cases[i].header, cases[i].payload, order));
        // The swap flag is a global, so each round sets it to match the writer before the archive
        // is opened and read.
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);
        for (size_t i = 0; i < cases.size(); ++i) {
            const FileCase &c = cases[i];
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
            TEX_tdst_FileInfo info{};
            // False asks for more than the texture header, so the TGA and BMP headers inside the
            // payload are read too.
            ASSERT_TRUE(TEX_File_GetInfo(uint32_t(0x100 + i), &info, false));
            EXPECT_EQ(info.uc_Kind, c.header.kind);
            EXPECT_EQ(info.uc_Format, c.format);
            EXPECT_EQ(info.uc_Bpp, c.bpp);
            EXPECT_EQ(info.uc_TargetBpp, c.target);
            EXPECT_EQ(info.ul_AlphaMask, c.alpha);
            EXPECT_EQ(info.ul_RedMask, c.red);
            EXPECT_EQ(info.uw_Width, c.width);
            EXPECT_EQ(info.uw_Height, c.height);
            EXPECT_EQ(info.p_Pixels, nullptr); // the header pass keeps no pixels
            ASSERT_TRUE(TEX_File_LoadPixels(uint32_t(0x100 + i), &info));
            // A case without pixel bytes still has to load successfully. It then leaves no buffer
            // and marks the request with TEX_C_RequestNoPixels, which lets a caller tell "nothing
            // to load" from a failure.
            if (c.pixelBytes) {
                ASSERT_NE(info.p_Pixels, nullptr);
                EXPECT_EQ(std::memcmp(info.p_Pixels, c.data.data(), c.pixelBytes), 0);
            } else {
                EXPECT_EQ(info.p_Pixels, nullptr);
                EXPECT_TRUE(info.uw_Request & TEX_C_RequestNoPixels);
            }
            // The old-style cases carry no size in the header, so the reader must fill the header
            // size fields from the payload's own size as well.
            if (c.header.oldStyle) {
                EXPECT_EQ(info.uw_HeaderWidth, c.width);
                EXPECT_EQ(info.uw_HeaderHeight, c.height);
            }
            // Each info owns what its pixel pass allocated, so it is released before the next case
            // starts with a fresh one.
            TEX_File_FreeBuffers(&info);
        }
        // The next round opens an archive in the other byte order, so this one is closed first.
        BIG_Close();
    }
}

// These two kinds keep their description in the payload, so a header-only request must still bring
// back the size, the parameters and the frame list.
TEST_F(TextureArchive, shouldReadProceduralAndAnimatedDescriptions) {
    datakit::ArchiveWriter writer;
    writer.AddFile(1, datakit::WriteTextureFile(Header(5), datakit::WriteProcedural(0x8001, 32, 16, 1, {9, 9})));
    writer.AddFile(2, datakit::WriteTextureFile(Header(9), datakit::WriteAnimated(0x1234, {{0x500, 10}, {0x501, 20}})));
    Open(writer);

    TEX_tdst_FileInfo info{};
    ASSERT_TRUE(TEX_File_GetInfo(1, &info, true)); // the payload is read even for a header-only request
    EXPECT_EQ(info.ul_Param0, 1u);
    // The flags word 0x8001 has its top bit set. Read as a signed 16-bit value and widened to 32
    // bits, it becomes 0xFFFF8001.
    EXPECT_EQ(info.ul_Param2, 0xFFFF8001u); // flags sign-extended
    EXPECT_TRUE(info.uw_HeaderFlags & TEX_C_HeaderDeviceLoader);
    EXPECT_EQ(info.uw_Width, 32);
    EXPECT_EQ(info.uw_Height, 16);

    TEX_tdst_FileInfo anim{};
    ASSERT_TRUE(TEX_File_GetInfo(2, &anim, true));
    EXPECT_TRUE(anim.uw_Request & TEX_C_RequestNoPixels);
    // For an animated texture the first parameter is the number of frames, here 2, and the third
    // is the value given to the writer, 0x1234.
    EXPECT_EQ(anim.ul_Param0, 2u);
    EXPECT_EQ(anim.ul_Param2, 0x1234u);
    ASSERT_NE(anim.dst_Frames, nullptr);
    EXPECT_EQ(anim.dst_Frames[1].ul_Key, 0x501u);
    EXPECT_EQ(anim.dst_Frames[1].uw_Duration, 20);
    // The file names its frames by key only. The texture index stays at -1 after reading, meaning
    // no list entry has been tied to the frame yet.
    EXPECT_EQ(anim.dst_Frames[0].w_Texture, -1);
    TEX_File_FreeBuffers(&anim);
    // Freeing also clears the pointer, so the info does not keep an address that is no longer
    // valid.
    EXPECT_EQ(anim.dst_Frames, nullptr);
}

// The first file says 8 x 8 at 24 bits in its texture header but holds a 4 x 4, 32-bit TGA. The
// two disagree on purpose, so the results show which of them was read.
TEST_F(TextureArchive, shouldStopHeaderOnlyTgaButStillReadPalettePairKeys) {
    datakit::ArchiveWriter writer;
    writer.AddFile(1, datakit::WriteTextureFile(Header(1, 0x20, 8, 8), datakit::WriteTga(2, 32, 4, 4, Ramp(64))));
    writer.AddFile(2, datakit::WriteTextureFile(Header(7), datakit::WritePalettePair(0x77, 0x88)));
    Open(writer);
    TEX_tdst_FileInfo info{};
    ASSERT_TRUE(TEX_File_GetInfo(1, &info, true));
    EXPECT_EQ(info.uw_Width, 8); // the header's size: the TGA header was not read
    // Format 0x20 in the texture header gives 24 bits, while the TGA inside would have given 32.
    EXPECT_EQ(info.uc_Bpp, 24);
    // A palette pair consists of nothing but keys, so a header-only request reads its payload all
    // the same. The pair was written without a third key, hence the -1 below.
    ASSERT_TRUE(TEX_File_GetInfo(2, &info, true));
    EXPECT_EQ(info.l_TextureKey, 0x77);
    EXPECT_EQ(info.l_PaletteKey, 0x88);
    EXPECT_EQ(info.l_AltKey, -1);
}

// Each file must fail in one pass or the other, leave nothing allocated in the info, and not
// disturb the reading of a good file afterwards.
TEST_F(TextureArchive, shouldRefuseWhatCannotBeReadAndGoOn) {
    // Several rows sit one byte below a limit: 63 bytes where a 4 x 4 BMP at 32 bits needs 64, 53
    // where the two BMP headers take 54, and 47 where raw 4 x 4 at 24 bits needs 48. The huge TGA
    // would need about 17 GB, more than 32 bits can count, while its single packet 0xFF gives 128
    // pixels at most.
    struct Case {
        const char *name;
        std::vector<uint8_t> file;
    } cases[] = {
        {"JPEG", datakit::WriteTextureFile(Header(3), Ramp(40))},
        {"kind 8", datakit::WriteTextureFile(Header(8), Ramp(40))},
        {"kind 11", datakit::WriteTextureFile(Header(11), Ramp(40))},
        {"shorter than a header", Ramp(31)},
        {"BMP 8", datakit::WriteTextureFile(Header(2), datakit::WriteBmp(8, 2, 2, Ramp(1024 + 4)))},
        {"BMP short", datakit::WriteTextureFile(Header(2), datakit::WriteBmp(32, 4, 4, Ramp(63)))},
        {"BMP header cut", datakit::WriteTextureFile(Header(2), Ramp(53))},
        {"TGA run-length image far larger than its packets could give",
         datakit::WriteTextureFile(Header(1), datakit::WriteTga(10, 32, 0xFFFF, 0xFFFF, {0xFF, 1, 2, 3, 4}))},
        {"raw short", datakit::WriteTextureFile(Header(6, 0x20, 4, 4), Ramp(47))},
        {"raw of no size", datakit::WriteTextureFile(Header(6, 0x20, 0, 4), Ramp(48))},
        {"raw of unknown format", datakit::WriteTextureFile(Header(6, 0x05, 4, 4), Ramp(64))},
        {"procedural header past its payload", datakit::WriteTextureFile(Header(5), datakit::WriteProcedural(0, 4, 4, 1, {1}, 14))},
        {"procedural header under 12", datakit::WriteTextureFile(Header(5), datakit::WriteProcedural(0, 4, 4, 1, {1}, 4))},
        {"procedural cut", datakit::WriteTextureFile(Header(5), Ramp(11))},
        {"animated frames past the payload",
         datakit::WriteTextureFile(Header(9), [] {
             // Dropping the last byte leaves a frame count of two with only the first frame
             // complete, so the count has to be checked against the payload's size.
             std::vector<uint8_t> p = datakit::WriteAnimated(1, {{1, 1}, {2, 2}});
             p.resize(p.size() - 1);
             return p;
         }())},
    };
    datakit::ArchiveWriter writer;
    // The fifteen bad files take keys 0x10 to 0x1E, which leaves 0x99 free for the good one.
    for (size_t i = 0; i < std::size(cases); ++i) writer.AddFile(uint32_t(0x10 + i), cases[i].file);
    writer.AddFile(0x99, datakit::WriteTextureFile(Header(6, 0x10, 1, 1), Ramp(4)));
    Open(writer);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        TEX_tdst_FileInfo info{};
        bool header = TEX_File_GetInfo(uint32_t(0x10 + i), &info, false);
        // The pixel pass runs only if the header pass succeeded, as a caller would do it. Which of
        // the two refuses the file is left open.
        EXPECT_FALSE(header && TEX_File_LoadPixels(uint32_t(0x10 + i), &info));
        EXPECT_EQ(info.p_Pixels, nullptr);
        EXPECT_EQ(info.dst_Frames, nullptr);
        // Releasing a refused info must be harmless, because a caller may clean up without knowing
        // how far the reading got.
        TEX_File_FreeBuffers(&info);
    }
    TEX_tdst_FileInfo info{};
    EXPECT_FALSE(TEX_File_GetInfo(0x4242, &info, false)); // not in the archive
    ASSERT_TRUE(TEX_File_GetInfo(0x99, &info, false));   // reading goes on
    ASSERT_TRUE(TEX_File_LoadPixels(0x99, &info));
    // Ramp(4) is 01 08 0F 16, which reads as 0x160F0801 when taken as one little-endian word.
    EXPECT_EQ(*static_cast<uint32_t *>(info.p_Pixels), 0x160F0801u);
    TEX_File_FreeBuffers(&info);
}

// The file holds 2 * 2 * 3 = 12 bytes, while a 32-bit target needs a buffer of 16. The pixels are
// not widened here: the 12 bytes are copied as they stand and the last four are zero.
TEST_F(TextureArchive, shouldReadRawPixelsAtTheirDepthIntoATargetSizedBuffer) {
    datakit::ArchiveWriter writer;
    writer.AddFile(1, datakit::WriteTextureFile(Header(6, 0x20, 2, 2), Ramp(12)));
    Open(writer);
    TEX_tdst_FileInfo info{};
    ASSERT_TRUE(TEX_File_GetInfo(1, &info, false));
    // The change has to fall between the passes, since the header pass sets the target depth from
    // the format and the pixel pass sizes its buffer by it.
    info.uc_TargetBpp = 32; // as the budget asks for 24-bit textures
    ASSERT_TRUE(TEX_File_LoadPixels(1, &info));
    std::vector<uint8_t> pixels(static_cast<uint8_t *>(info.p_Pixels), static_cast<uint8_t *>(info.p_Pixels) + 16);
    std::vector<uint8_t> expected = Ramp(12);
    expected.resize(16, 0);
    EXPECT_EQ(pixels, expected);
    TEX_File_FreeBuffers(&info);
}

// The wanted file comes second in the stream, so the reader has to get past the whole of file
// 0x31, pixels included, before it meets key 0x32.
TEST_F(TextureArchive, shouldReadTheCompactStreamedLayoutUntilTheFileOfTheKey) {
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        OpenStream({{0x31, datakit::WriteCompactTextureFile(0x31, Header(6, 0x10, 1, 1), Ramp(4), order)},
                    {0x32, datakit::WriteCompactTextureFile(
                               0x32, Header(9), datakit::WriteAnimated(7, {{0x600, 3}, {0x601, 4}}, true, order),
                               order)}},
                   order);
        TEX_tdst_FileInfo info{};
        ASSERT_TRUE(TEX_File_GetInfo(0x32, &info, false)); // the first file is passed over
        EXPECT_EQ(info.ul_Param0, 2u);
        EXPECT_EQ(info.ul_Param2, 7u);
        ASSERT_NE(info.dst_Frames, nullptr);
        EXPECT_EQ(info.dst_Frames[1].ul_Key, 0x601u);
        EXPECT_EQ(info.dst_Frames[1].uw_Duration, 4);
        TEX_File_FreeBuffers(&info);
        // The stream position, the open archive and the speed mode are shared state. They are put
        // back at the end of each round so that the next byte order, and later tests, start
        // afresh.
        LOA_ResetStream();
        BIG_Close();
        LOA_gb_SpeedMode = false;
    }
}

// A palette file has no header, so its size alone tells how many colours it has and whether they
// carry alpha. Here 48 bytes mean 16 entries of three bytes.
TEST_F(TextureArchive, shouldReadPaletteFilesByKey) {
    std::vector<uint8_t> rgb(48);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = uint8_t(i);
    datakit::ArchiveWriter writer;
    writer.AddFile(0x70, rgb);
    writer.AddFile(0x71, Ramp(300));
    Open(writer);
    TEX_tdst_Palette palette{};
    palette.ul_Key = 0x70;
    ASSERT_TRUE(TEX_File_ReadPalette(&palette, true));
    // Entry 1 is made of bytes 3, 4 and 5, taken as red, green and blue. With no alpha in the
    // file, the top byte becomes 0xFF.
    EXPECT_EQ(palette.p_Colors[1], 0xFF030405u);
    EXPECT_EQ(palette.uc_Flags, TEX_C_Palette16 | TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors);
    // TEX_C_PaletteOwnsColors says the colours were allocated for this palette, so the test has to
    // free them itself.
    Mem_Free(palette.p_Colors);
    // Key 0x71 has 300 bytes, which fits no palette size, and key 0x72 is not in the archive. Both
    // end with the same flag and no colours.
    for (uint32_t key : {0x71u, 0x72u}) {
        TEX_tdst_Palette bad{};
        bad.ul_Key = key;
        EXPECT_FALSE(TEX_File_ReadPalette(&bad, true));
        EXPECT_EQ(bad.uc_Flags, TEX_C_PaletteBadSize);
        EXPECT_EQ(bad.p_Colors, nullptr);
    }
}

} // namespace

namespace {

// A sprite file yields a record that is kept by key and holds a use on the texture it names. The
// four files cover a full record, an empty payload, a cut record and a record without a texture
// key.
TEST_F(TextureArchive, shouldReadAndCacheSurfaceSpriteRecordsInBothByteOrders) {
    // Keys of their own: the record cache is kit-wide and lives on.
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big-endian" : "little-endian");
        // Each order gets its own key range. With shared keys the second round would be handed the
        // record cached in the first, and the big-endian data would go unread.
        const uint32_t base = order == ByteOrder::Big ? 0x5B00 : 0x5A00;
        // The sizes and distances are sums of powers of two, which a float holds exactly, so they
        // can be compared for equality after the round trip.
        datakit::SpriteRecord record{.textureKey = base + 9, .flags = 0x0149, .size = 2.5f, .normalOffset = 0.5f,
                                     .jitter = 0.25f, .sizeVariation = 0.125f, .lodDistance = 3.0f,
                                     .maxStretch = 1.5f, .height = 0.75f};
        std::vector<uint8_t> shortRecord = datakit::WriteSpriteRecord(record, order);
        shortRecord.resize(40);
        datakit::ArchiveWriter writer(order);
        writer.AddFile(base + 1, datakit::WriteTextureFile(Header(4), datakit::WriteSpriteRecord(record, order), order));
        writer.AddFile(base + 2, datakit::WriteTextureFile(Header(4), {}, order));
        writer.AddFile(base + 3, datakit::WriteTextureFile(Header(4), shortRecord, order));
        writer.AddFile(base + 4, datakit::WriteTextureFile(Header(4), datakit::WriteSpriteRecord({}, order), order));
        BIG_gb_SwapBytes = order == ByteOrder::Big;
        Open(writer);

        TEX_tdst_FileInfo info{};
        ASSERT_TRUE(TEX_File_GetInfo(base + 1, &info, false));
        const auto *read = static_cast<const TEX_tdst_SpriteRecord *>(info.p_Sprite);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->ul_TextureKey, base + 9);
        EXPECT_EQ(read->uw_Flags, 0x0149);
        EXPECT_EQ(read->f_Size, 2.5f);
        EXPECT_EQ(read->f_NormalOffset, 0.5f);
        EXPECT_EQ(read->f_Jitter, 0.25f);
        EXPECT_EQ(read->f_SizeVariation, 0.125f);
        EXPECT_EQ(read->f_LodDistance, 3.0f);
        EXPECT_EQ(read->f_MaxStretch, 1.5f);
        EXPECT_EQ(read->f_Height, 0.75f);
        EXPECT_EQ(read->ul_RunTime, 0u) << "cleared at load";
        // No file in the archive has key base + 9. The entry is in the list only because reading
        // the record registered it.
        const TEX_tdst_Texture *quads = TEX_List_FindByKey(base + 9);
        ASSERT_NE(quads, nullptr);
        EXPECT_EQ(read->w_Texture, quads->w_Index) << "the file's index is replaced";
        // ul_Use holds more than the count, so the mask has to be applied before comparing.
        EXPECT_EQ(quads->ul_Use & TEX_UseCountMask, 1u);
        TEX_tdst_FileInfo again{};
        ASSERT_TRUE(TEX_File_GetInfo(base + 1, &again, false));
        EXPECT_EQ(again.p_Sprite, read) << "one record a key";
        EXPECT_EQ(quads->ul_Use & TEX_UseCountMask, 2u) << "each read takes a use";

        // An empty payload is not an error: it gives a record of default values with no texture.
        // This differs from a payload that begins a record and ends early, which is refused below.
        ASSERT_TRUE(TEX_File_GetInfo(base + 2, &info, false));
        const auto *defaults = static_cast<const TEX_tdst_SpriteRecord *>(info.p_Sprite);
        ASSERT_NE(defaults, nullptr);
        EXPECT_EQ(defaults->aul_Marker[0], 0xC0DE1999u);
        EXPECT_EQ(defaults->ul_TextureKey, 0xFFFFFFFFu);
        EXPECT_EQ(defaults->w_Texture, -1);
        EXPECT_EQ(defaults->f_Size, 1.0f);
        EXPECT_EQ(defaults->f_LodDistance, 1.0f);
        EXPECT_EQ(defaults->f_MaxStretch, 1.2f);

        EXPECT_FALSE(TEX_File_GetInfo(base + 3, &info, false)) << "a record cut short is refused";
        // The info still held the default record from the read before, so a refused read has to
        // clear the pointer and not merely leave it alone.
        EXPECT_EQ(info.p_Sprite, nullptr);
        // Taken just before the read, so the comparison below shows whether that read alone added
        // an entry.
        const int32_t textures = TEX_gst_GlobalTexList.l_NumberOfTextures;
        ASSERT_TRUE(TEX_File_GetInfo(base + 4, &info, false));
        EXPECT_EQ(static_cast<const TEX_tdst_SpriteRecord *>(info.p_Sprite)->w_Texture, -1);
        EXPECT_EQ(TEX_gst_GlobalTexList.l_NumberOfTextures, textures) << "no key, no texture";
        BIG_Close();
    }
    // The last round left the global flag set for big-endian data, so it is put back for the tests
    // that follow.
    BIG_gb_SwapBytes = false;
}

} // namespace
