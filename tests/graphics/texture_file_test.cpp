// Texture file pieces: the pixel format table, mip sizes, palette files by
// size in both colour orders, paletted registration and animated textures.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "tools/datakit/texture_writer.h"

namespace {

// The texture list is global, and gtest builds a new fixture for each test. Opening and closing
// the list here keeps the entries, palettes and animation records of one test out of the next.
struct TextureFiles : testing::Test {
    TextureFiles() { TEX_List_Init(); }
    ~TextureFiles() override { TEX_List_Close(); }
};

// Fills in only the format and the header size, then checks what TEX_File_SetFormat derives from
// them. The image size is a copy of the header size, while depths and masks depend on the format
// code.
TEST_F(TextureFiles, shouldSetDepthsAndMasksByFormatCode) {
    // The masks show how a pixel is split: 0x30 is one alpha bit and three fields of five bits,
    // and 0x31 is four fields of four. The paletted codes 0x40 and 0x50, the compressed 0x60 and
    // the unlisted 0x05 have no masks.
    struct Case {
        uint8_t format, bpp, target;
        uint32_t alpha, red, green, blue;
    } cases[] = {
        {0x10, 32, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF}, {0x20, 24, 24, 0, 0xFF0000, 0xFF00, 0xFF},
        {0x30, 16, 16, 0x8000, 0x7C00, 0x3E0, 0x1F},        {0x31, 16, 16, 0xF000, 0xF00, 0xF0, 0xF},
        {0x40, 8, 8, 0, 0, 0, 0},                            {0x50, 4, 4, 0, 0, 0, 0},
        {0x60, 4, 0, 0, 0, 0, 0},                            {0x05, 24, 24, 0, 0, 0, 0},
    };
    for (const Case &c : cases) {
        TEX_tdst_FileInfo info{};
        info.uc_Format = c.format;
        info.uw_HeaderWidth = 64;
        info.uw_HeaderHeight = 32;
        if (c.format == 0x60) info.uc_Bpp = 4; // the payload's depth stays, the target is not set
        if (c.format == 0x05) info.uc_Bpp = 24;
        TEX_File_SetFormat(&info);
        EXPECT_EQ(info.uw_Width, 64);
        EXPECT_EQ(info.uw_Height, 32);
        EXPECT_EQ(info.uc_Bpp, c.bpp) << int(c.format);
        EXPECT_EQ(info.uc_TargetBpp, c.target) << int(c.format);
        EXPECT_EQ(info.ul_AlphaMask, c.alpha) << int(c.format);
        EXPECT_EQ(info.ul_RedMask, c.red);
        EXPECT_EQ(info.ul_GreenMask, c.green);
        EXPECT_EQ(info.ul_BlueMask, c.blue);
    }
}

// The result adds up the levels below the full image, each with half the width and height of the
// one before but no side under 8, times the bytes per pixel.
TEST_F(TextureFiles, shouldSizeMipLevelsWithoutGoingBelowEight) {
    // At half a byte per pixel, 32 x 32 gives 512, 16 x 16 gives 128 and 8 x 8 gives 32, together
    // 672. The 64 x 64 image itself is not counted, so zero levels give zero below.
    EXPECT_EQ(TEX_File_MipDataSize(64, 64, 0.5f, 3), 672ull);
    EXPECT_EQ(TEX_File_MipDataSize(64, 64, 0.5f, 0), 0ull);
    // 65535 halves to 32767, dropping the remainder. The expected value goes through float because
    // the function works at that precision, and a product this large is rounded there.
    EXPECT_EQ(TEX_File_MipDataSize(0xFFFF, 0xFFFF, 4.0f, 1), uint64_t(float(32767.0 * 32767.0 * 4.0)));
    // The width goes 16, 8 and then stays at 8, while the height goes on from 128 to 64.
    EXPECT_EQ(TEX_File_MipDataSize(16, 256, 4.0f, 2), (8 * 128 + 8 * 64) * 4ull);
    // Both sides are already at the lower limit, so each of the three levels counts as a full 8 x
    // 8.
    EXPECT_EQ(TEX_File_MipDataSize(8, 8, 1.0f, 3), 3 * 64ull);
}

// Runs every accepted size in both colour orders. The size alone decides the number of colours and
// whether an entry has three or four bytes.
TEST_F(TextureFiles, shouldReadPaletteFilesBySizeInBothColourOrders) {
    // 48 and 768 are 16 and 256 entries of three bytes, 64 and 1024 the same with alpha. 256 bytes
    // still mean 16 colours, not 64, and 2176 mean 256 colours, with whatever follows them
    // ignored. In the flags, bit 0 goes with 16 colours and bit 1 with alpha.
    struct Case {
        uint32_t size;
        uint8_t flags;
        uint32_t colours;
        bool alpha;
    } cases[] = {{48, 0x19, 16, false},  {64, 0x1B, 16, true},    {256, 0x1B, 16, true},
                 {768, 0x18, 256, false}, {1024, 0x1A, 256, true}, {2176, 0x1A, 256, true}};
    for (const Case &c : cases)
        for (bool argb : {false, true}) {
            // The file starts zeroed and only the colour entries are filled, so the two longer
            // sizes end in bytes that must not become colours.
            std::vector<uint8_t> file(c.size);
            uint32_t entry = c.alpha ? 4 : 3;
            for (uint32_t i = 0; i < c.colours; ++i) {
                file[i * entry + 0] = uint8_t(i);      // red
                file[i * entry + 1] = 0x22;            // green
                file[i * entry + 2] = 0x33;            // blue
                if (c.alpha) file[i * entry + 3] = 0x80;
            }
            TEX_tdst_Palette palette{};
            ASSERT_TRUE(TEX_File_ReadPaletteData(&palette, file.data(), c.size, argb)) << c.size;
            EXPECT_EQ(palette.uc_Flags, c.flags) << c.size;
            EXPECT_EQ(TEX_List_PaletteDataSize(&palette), c.colours * 4) << c.size;
            // The last entry is the one checked, because a wrong stride or count shows up most
            // clearly at the end. Files without alpha get 0xFF.
            uint32_t a = c.alpha ? 0x80u : 0xFFu, last = c.colours - 1;
            // For the 48-byte file the last red is 15, so the colour is 0xFF0F2233 with red on top
            // and 0xFF33220F with blue on top.
            uint32_t expected = argb ? (a << 24 | last << 16 | 0x2233u) : (a << 24 | 0x332200u | last);
            EXPECT_EQ(palette.p_Colors[last], expected) << c.size << (argb ? " argb" : " abgr");
            Mem_Free(palette.p_Colors);
        }
    // 300 bytes match none of the sizes: the read fails, sets only the bad-size flag and allocates
    // nothing.
    std::vector<uint8_t> odd(300);
    TEX_tdst_Palette palette{};
    EXPECT_FALSE(TEX_File_ReadPaletteData(&palette, odd.data(), 300, false));
    EXPECT_EQ(palette.uc_Flags, TEX_C_PaletteBadSize);
    EXPECT_EQ(palette.p_Colors, nullptr);
}

// Covers three ways to register a paletted texture: a pair with an alternative key, a pair with
// separate pixel and palette entries, and an engine texture that holds its own pixels.
TEST_F(TextureFiles, shouldRegisterPalettePairsAndEnginePalettedTextures) {
    int16_t pair = TEX_List_AddTexture(0x100, false);
    TEX_tdst_FileInfo info{};
    info.uc_Kind = 7;
    info.uw_HeaderFlags = TEX_C_HeaderKeepPalette;
    info.l_TextureKey = 0x200;
    info.l_PaletteKey = 0x300;
    info.l_AltKey = 0x400;
    // An alternative key without full palette support takes the true-colour texture.
    TEX_tdst_FileInfo alt = info;
    // This call works on a copy and comes first. The palette must still be missing from the list
    // afterwards, which could not be checked once the next call has registered it.
    int32_t altIndex = TEX_File_RegisterPaletted(0x3000, &alt, pair);
    // The returned index belongs to the entry with the alternative key, and ul_Param2 holds the
    // same index in place of the key.
    EXPECT_EQ(TEX_List_GetTexture(int16_t(altIndex))->ul_Key, 0x400u);
    EXPECT_EQ(alt.l_PaletteMode, 2);
    EXPECT_EQ(alt.ul_Param2, uint32_t(altIndex));
    EXPECT_EQ(TEX_List_FindPaletteByKey(0x300), nullptr);

    // Same pair, now with full palette support: the pixels and the palette each get an entry of
    // their own, and the pair refers to both.
    int32_t pixels = TEX_File_RegisterPaletted(0x7000, &info, pair);
    TEX_tdst_Texture *pixelEntry = TEX_List_GetTexture(int16_t(pixels));
    ASSERT_NE(pixelEntry, nullptr);
    EXPECT_EQ(pixelEntry->ul_Key, 0x200u);
    EXPECT_EQ(pixelEntry->ul_Use & TEX_UseCountMask, 1u);
    // l_PaletteKey changes its meaning here. It went in as the file key 0x300 and comes out as the
    // palette's index in the list.
    TEX_tdst_Palette *palette = TEX_List_GetPalette(int16_t(info.l_PaletteKey));
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->ul_Key, 0x300u);
    EXPECT_EQ(palette->uc_Flags, 0x18);
    EXPECT_EQ(info.l_PaletteMode, 1);
    // The pair's entry holds no image itself: w_Param1 leads to the palette and w_Param2 to the
    // texture with the pixels.
    EXPECT_EQ(TEX_List_GetTexture(pair)->w_Param1, palette->w_Index);
    EXPECT_EQ(TEX_List_GetTexture(pair)->w_Param2, pixels);
    EXPECT_EQ(info.ul_Param0, uint32_t(pixels));

    int16_t engine = TEX_List_AddTexture(0x500, false);
    // Gives the entry one use of its own, so the count of 2 checked below shows that registering
    // took exactly one more.
    TEX_List_IncRef(engine);
    TEX_tdst_FileInfo own{};
    own.uc_Kind = 10;
    own.uc_Format = 0x40;
    own.l_PaletteKey = 0x24001BFE;
    own.l_PaletteMode = 0;
    // The entry is its own pixel texture, so the index passed in comes back and no second entry is
    // needed. This also works with a first argument of 0.
    EXPECT_EQ(TEX_File_RegisterPaletted(0, &own, engine), engine);
    EXPECT_EQ(own.l_PaletteMode, 4);
    EXPECT_EQ(TEX_List_GetTexture(engine)->w_Param2, engine) << "holds its own pixels";
    EXPECT_EQ(TEX_List_GetTexture(engine)->ul_Use & TEX_UseCountMask, 2u);

    TEX_tdst_FileInfo other{};
    other.uc_Kind = 10;
    other.uc_Format = 0x10;
    // Format 0x10 has no palette, so there is nothing to register and the result is -1, even with
    // the capabilities the pair needed.
    EXPECT_EQ(TEX_File_RegisterPaletted(0x7000, &other, engine), -1);
}

// Follows a record from creation through a full cycle to its release. The texture's w_Param2 tells
// which frame is being shown.
TEST_F(TextureFiles, shouldStepAnimatedTexturesThroughTheirFrames) {
    int16_t animated = TEX_List_AddTexture(1, false);
    TEX_List_IncRef(animated);
    int16_t frameA = TEX_List_AddTexture(2, false), frameB = TEX_List_AddTexture(3, false);
    // Each frame gets one use, which the record gives back when it is freed. That is why the
    // frames are gone at the end of the test.
    TEX_List_IncRef(frameA);
    TEX_List_IncRef(frameB);
    // The array is handed over to the record and not freed by this test, so it has to come from
    // the engine's allocator and not from the stack or a vector.
    auto *frames = static_cast<TEX_tdst_AnimFrame *>(Mem_AllocZeroed(2 * sizeof(TEX_tdst_AnimFrame)));
    // A frame is its key, its duration and its texture index. The index is filled in directly
    // here, where a frame read from a file would still have -1.
    frames[0] = {2, 10, frameA};
    frames[1] = {3, 20, frameB};
    TEX_tdst_Anim *record = TEX_Anim_Add(animated, 2, 7, frames);
    TEX_List_GetTexture(animated)->uw_Flags |= TEX_C_Animated;
    // The first frame is shown as soon as the record is added, before any step.
    EXPECT_EQ(TEX_List_GetTexture(animated)->w_Param2, frameA);
    // One tick is a sixtieth of a second, the unit in which the durations below are counted.
    auto tick = [](int n) {
        for (int i = 0; i < n; ++i) TEX_Anim_Step(1.0f / 60.0f);
    };
    // A duration of 10 has to be exceeded, not just reached: after ten ticks the first frame is
    // still there, and the eleventh moves on.
    tick(10);
    EXPECT_EQ(record->uc_Current, 0);
    tick(1);
    EXPECT_EQ(record->uc_Current, 1);
    EXPECT_EQ(TEX_List_GetTexture(animated)->w_Param2, frameB);
    // The second frame lasts 20, so it holds for twenty more ticks, and the next one wraps around
    // to the first frame.
    tick(20);
    EXPECT_EQ(record->uc_Current, 1);
    tick(1);
    EXPECT_EQ(record->uc_Current, 0);
    EXPECT_EQ(TEX_List_GetTexture(animated)->w_Param2, frameA);

    // Without frames a record shows nothing and never moves.
    int16_t still = TEX_List_AddTexture(4, false);
    TEX_tdst_Anim *empty = TEX_Anim_Add(still, 0, 0, nullptr);
    // 255 marks a record with no current frame. Stepping has to leave it alone, as there is no
    // frame to look up.
    EXPECT_EQ(empty->uc_Current, 255);
    EXPECT_EQ(TEX_List_GetTexture(still)->w_Param2, -1);
    tick(5);
    EXPECT_EQ(empty->uc_Current, 255);

    // The last release frees the record and releases the frames.
    TEX_List_Release(animated);
    // The animated texture had a single use, so one release was enough to drop it together with
    // its record.
    EXPECT_EQ(TEX_Anim_Find(animated), nullptr);
    EXPECT_FALSE(TEX_List_TextureExists(frameA));
    EXPECT_FALSE(TEX_List_TextureExists(frameB));
    // Searching for index -1 finds a record without a texture. Getting the same address back shows
    // that the freed record stayed in the table and is open for reuse.
    EXPECT_EQ(TEX_Anim_Find(-1), record) << "the freed record is reused first";
}

// Seventeen records are one more than the first sixteen, which forces the table to grow once. The
// indexes are mere numbers here, as no textures are added to the list.
TEST_F(TextureFiles, shouldGrowTheAnimationTableSixteenRecordsAtATime) {
    std::vector<TEX_tdst_Anim *> records;
    for (int16_t i = 0; i < 17; ++i) {
        TEX_Anim_Add(i, 0, uint16_t(i), nullptr);
    }
    // Each record is looked up again by its index after the growth, and its value shows that the
    // contents came along and were not mixed up.
    for (int16_t i = 0; i < 17; ++i) {
        ASSERT_NE(TEX_Anim_Find(i), nullptr);
        EXPECT_EQ(TEX_Anim_Find(i)->uw_Value, i) << "records survive the growth";
    }
    // After the growth there must be free records left, since only one of the new ones was used.
    EXPECT_NE(TEX_Anim_Find(-1), nullptr);
}

// The header at the end of a writer-made file, read as the reader sees it.
TEX_tdst_FileInfo ReadTrailer(const std::vector<uint8_t> &file, uint16_t request, bool bigEndian, bool *newStyle) {
    TEX_tdst_FileInfo info{};
    // The request goes in before the header is read, because the reader may take the header-only
    // bit out of it.
    info.uw_Request = request;
    *newStyle = TEX_File_ReadHeader(&info, file.data() + file.size() - TEX_C_HeaderSize, bigEndian);
    return info;
}

// Reads each header in both byte orders and checks the style found, the fields, the corrected
// flags and whether a header-only request survives.
TEST_F(TextureFiles, shouldReadNewAndOldStyleHeadersInBothByteOrders) {
    using datakit::ByteOrder;
    // Flags with bit 4 set become exactly 6, so 0x1034 loses its other bits too, but 0x0204 and
    // 0x0044 stay as they are. headerOnlyKept is false for the kinds that keep their description
    // in the payload, and for old-style headers, since stopping at the header would leave these
    // without their data.
    struct Case {
        const char *name;
        datakit::TextureHeader header;
        bool newStyle;
        uint16_t flags;
        uint8_t kind, format;
        bool headerOnlyKept;
    } cases[] = {
        {"tga", {0x11, 0x0008, 1, 0x10, 64, 32, 0x33, 0}, true, 0x0008, 1, 0x10, true},
        {"flags 4 become 6", {0, 0x1034, 6, 0x20, 8, 8, 0, 0}, true, 6, 6, 0x20, true},
        {"flags 4 with the device loader", {0, 0x0204, 6, 0x20, 8, 8, 0, 0}, true, 0x0204, 6, 0x20, true},
        {"flags 4 with a font", {0, 0x0044, 6, 0x20, 8, 8, 0, 0x99}, true, 0x0044, 6, 0x20, true},
        {"palette pair", {0, 0, 7, 0, 0, 0, 0, 0}, true, 0, 7, 0, false},
        {"engine format", {0, 0, 10, 0x60, 64, 64, 0, 0}, true, 0, 10, 0x60, false},
        {"procedural", {0, 0, 5, 0, 0, 0, 0, 0}, true, 0, 5, 0, false},
        {"animated", {0, 0, 9, 0, 0, 0, 0, 0}, true, 0, 9, 0, false},
        {"old style", {0, 0x0008, 2, 0, 16, 16, 0x77, 0, true}, false, 0x0008, 2, 0, false},
    };
    for (const Case &c : cases)
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            SCOPED_TRACE(std::string(c.name) + (order == ByteOrder::Big ? " big" : " little"));
            std::vector<uint8_t> file = datakit::WriteTextureFile(c.header, {1, 2, 3}, order);
            bool newStyle = false;
            // Both request bits are passed in, so a header-only bit missing afterwards was removed
            // by the reader.
            TEX_tdst_FileInfo info = ReadTrailer(file, TEX_C_RequestHeader | TEX_C_RequestHeaderOnly,
                                                 order == ByteOrder::Big, &newStyle);
            EXPECT_EQ(newStyle, c.newStyle);
            EXPECT_EQ(info.uw_HeaderFlags, c.flags);
            EXPECT_EQ(info.uc_Kind, c.kind);
            EXPECT_EQ(info.uc_Format, c.format);
            EXPECT_EQ(info.uw_HeaderWidth, c.header.width);
            EXPECT_EQ(info.uw_HeaderHeight, c.header.height);
            EXPECT_EQ(bool(info.uw_Request & TEX_C_RequestHeaderOnly), c.headerOnlyKept);
            if (c.newStyle) {
                EXPECT_EQ(info.ul_HeaderWord0, c.header.word0);
                EXPECT_EQ(info.ul_HeaderWord3, c.header.word3);
                EXPECT_EQ(info.ul_Param0, c.header.param);
            } else {
                // The 32 bits at offset 4 (flags, kind, format of a new header).
                EXPECT_EQ(info.ul_HeaderWord3, c.header.word3);
            }
        }
}

// The number of keys follows from the payload's size, and a key that is not there comes back as
// -1.
TEST_F(TextureFiles, shouldReadPalettePairKeysBySize) {
    using datakit::ByteOrder;
    // Passed by address, because a null pointer tells the writer to leave out the third key.
    uint32_t alt = 0x30;
    struct Case {
        std::vector<uint8_t> payload;
        int32_t texture, palette, altKey;
    };
    for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
        bool big = order == ByteOrder::Big;
        // Four bytes cannot hold two keys, and an empty payload holds none. Neither is an error:
        // the read returns true with all three keys at -1.
        Case cases[] = {{datakit::WritePalettePair(0x10, 0x20, nullptr, order), 0x10, 0x20, -1},
                        {datakit::WritePalettePair(0x10, 0x20, &alt, order), 0x10, 0x20, 0x30},
                        {{1, 2, 3, 4}, -1, -1, -1},
                        {{}, -1, -1, -1}};
        for (const Case &c : cases) {
            TEX_tdst_FileInfo info{};
            EXPECT_TRUE(TEX_File_ReadPalettePair(&info, c.payload.data(), uint32_t(c.payload.size()), big));
            EXPECT_EQ(info.l_TextureKey, c.texture) << c.payload.size();
            EXPECT_EQ(info.l_PaletteKey, c.palette);
            EXPECT_EQ(info.l_AltKey, c.altKey);
            // The alternative key is repeated in ul_Param2, including the -1 when there is none,
            // which becomes 0xFFFFFFFF there.
            EXPECT_EQ(info.ul_Param2, uint32_t(c.altKey));
        }
    }
}

// Takes each format through both byte orders, comparing the description and every byte of the
// image, and then cuts the payload to check the lower limit.
TEST_F(TextureFiles, shouldReadEngineFormatsWithTheirMipLevels) {
    using datakit::ByteOrder;
    // dataSize is width * height * bpp / 8 plus the smaller levels: 8 * 4 * 4 = 128 for argb, 16 *
    // 16 = 256 for dxt3 and 8 * 8 / 2 = 32 for the 4-bit formats. Only the compressed formats get
    // a format code here, the others report 0.
    struct Case {
        const char *name;
        uint32_t version, format, width, height, mips, paletteKey;
        uint32_t dataSize;
        uint8_t bpp, code;
        int32_t expectedPaletteKey;
    } cases[] = {
        {"argb", 2, 0, 8, 4, 0, 0, 128, 32, 0, 0},
        {"dxt1 with three mips", 3, 5, 64, 64, 3, 0, 2048 + 672, 4, 0x60, 0},
        {"dxt3", 2, 6, 16, 16, 0, 0, 256, 8, 0x70, 0},
        {"dxt5", 1, 7, 16, 16, 0, 0, 256, 8, 0x80, 0},
        {"palette key in the file", 3, 1, 8, 8, 0, 0x12345, 64, 8, 0, 0x12345},
        {"4-bit palette key in the file", 2, 2, 8, 8, 0, 0x777, 32, 4, 0, 0x777},
        {"fixed palette", 2, 9, 8, 8, 0, 0, 32, 4, 0, 0x2400202B},
    };
    for (const Case &c : cases)
        for (ByteOrder order : {ByteOrder::Little, ByteOrder::Big}) {
            SCOPED_TRACE(c.name);
            std::vector<uint8_t> data(c.dataSize);
            for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
            std::vector<uint8_t> payload =
                datakit::WriteEngineTexture(c.version, c.format, c.width, c.height, c.mips, data, c.paletteKey, order);
            TEX_tdst_FileInfo info{};
            info.uw_Request = TEX_C_RequestHeader | TEX_C_RequestPixels;
            ASSERT_TRUE(TEX_File_ReadEngine(&info, payload.data(), uint32_t(payload.size()), order == ByteOrder::Big));
            EXPECT_EQ(info.uw_Width, c.width);
            EXPECT_EQ(info.uw_Height, c.height);
            EXPECT_EQ(info.uc_Bpp, c.bpp);
            EXPECT_EQ(info.uc_Format, c.code);
            EXPECT_EQ(info.uc_MipCount, c.mips);
            // In the last case the file's key is 0, yet a key is expected, so that one is supplied
            // by the reader according to the format.
            EXPECT_EQ(info.l_PaletteKey, c.expectedPaletteKey);
            // Formats with a palette report 32-bit entries, and those without report 0.
            EXPECT_EQ(info.uc_PaletteEntryBits, c.expectedPaletteKey ? 32 : 0);
            ASSERT_NE(info.p_Pixels, nullptr);
            EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(info.p_Pixels),
                                           static_cast<uint8_t *>(info.p_Pixels) + c.dataSize),
                      data);
            TEX_File_FreeBuffers(&info);
            // One byte short of the data is refused.
            TEX_tdst_FileInfo shortInfo{};
            shortInfo.uw_Request = TEX_C_RequestPixels;
            // From version 2 on, four more bytes follow the image data. They have to be taken off
            // first, or cutting one byte would only shorten them: a version 2 payload loses five
            // bytes, a version 1 payload just one.
            uint32_t trailing = c.version >= 2 ? 4 : 0;
            EXPECT_FALSE(TEX_File_ReadEngine(&shortInfo, payload.data(), uint32_t(payload.size() - trailing - 1),
                                             order == ByteOrder::Big));
            EXPECT_EQ(shortInfo.p_Pixels, nullptr);
        }
}

// Covers the two formats whose data is not simply copied, then the payloads that give no pixels.
TEST_F(TextureFiles, shouldInvertFormatElevenSplitFormatTwelveAndRefuseWhatHasNoPixels) {
    std::vector<uint8_t> data = {0x00, 0x0F, 0xF0, 0xFF, 0x12, 0x34, 0x56, 0x78};
    std::vector<uint8_t> payload = datakit::WriteEngineTexture(2, 11, 4, 4, 0, data);
    TEX_tdst_FileInfo info{};
    info.uw_Request = TEX_C_RequestPixels;
    ASSERT_TRUE(TEX_File_ReadEngine(&info, payload.data(), uint32_t(payload.size()), false));
    const uint8_t *read = static_cast<uint8_t *>(info.p_Pixels);
    // Every bit is flipped on the way in, so 0x0F becomes 0xF0 and 0x12 becomes 0xED.
    EXPECT_EQ(std::vector<uint8_t>(read, read + 8), (std::vector<uint8_t>{0xFF, 0xF0, 0x0F, 0x00, 0xED, 0xCB, 0xA9, 0x87}));
    TEX_File_FreeBuffers(&info);

    // Format 12 carries two images of equal size. At 4 x 4 the sixteen bytes split into two halves
    // of eight, so p_Pixels ends with 7 and p_Pixels2 starts with 8.
    std::vector<uint8_t> two(16);
    for (size_t i = 0; i < two.size(); ++i) two[i] = uint8_t(i);
    payload = datakit::WriteEngineTexture(2, 12, 4, 4, 0, two);
    // The info is cleared before reuse, so no field of the format 11 image can affect this read.
    info = {};
    info.uw_Request = TEX_C_RequestPixels;
    ASSERT_TRUE(TEX_File_ReadEngine(&info, payload.data(), uint32_t(payload.size()), false));
    EXPECT_EQ(static_cast<uint8_t *>(info.p_Pixels)[7], 7);
    EXPECT_EQ(static_cast<uint8_t *>(info.p_Pixels2)[0], 8);
    TEX_File_FreeBuffers(&info);

    // An unknown version or format can still be described, so those header requests succeed and
    // only the pixel requests fail. The wide image brings all its 0x10000 * 4 bytes, so it is
    // refused for its width alone, which would wrap to 0 in 16 bits. A 2 x 2 DXT1 image would come
    // to 2 bytes, less than one 8-byte block.
    struct Case {
        const char *name;
        std::vector<uint8_t> payload;
        bool header, pixels;
    } cases[] = {
        {"version 0", datakit::WriteEngineTexture(0, 0, 0, 0, 0, {}), true, false},
        {"format 13", datakit::WriteEngineTexture(2, 13, 4, 4, 0, {}), true, false},
        {"no data", datakit::WriteEngineTexture(2, 0, 0, 4, 0, {}), false, false},
        {"dxt smaller than a block", datakit::WriteEngineTexture(2, 5, 2, 2, 0, {}), false, false},
        {"width past 16 bits", datakit::WriteEngineTexture(2, 0, 0x10000, 1, 0, std::vector<uint8_t>(0x40000)), false, false},
        {"cut inside the size words", {1, 0, 0, 0, 0, 0, 0, 0, 4}, false, false},
        {"too short for a version", {1, 0}, false, false},
        {"huge size", datakit::WriteEngineTexture(2, 0, 0xFFFF, 0xFFFF, 0xFF, {1, 2, 3}), false, false},
    };
    for (const Case &c : cases) {
        // Each payload is probed with one request bit at a time, since the two requests may be
        // answered differently.
        for (bool pixels : {false, true}) {
            TEX_tdst_FileInfo probe{};
            probe.uw_Request = pixels ? TEX_C_RequestPixels : TEX_C_RequestHeader;
            EXPECT_EQ(TEX_File_ReadEngine(&probe, c.payload.data(), uint32_t(c.payload.size()), false),
                      pixels ? c.pixels : c.header)
                << c.name << (pixels ? " pixels" : " header");
            EXPECT_EQ(probe.p_Pixels, nullptr) << c.name;
        }
    }
}

// Copies the start of the image so that it can be compared as a vector. The caller must have
// loaded the pixels and must not ask for more bytes than the buffer holds.
std::vector<uint8_t> Pixels(const TEX_tdst_FileInfo &info, size_t bytes) {
    const uint8_t *p = static_cast<const uint8_t *>(info.p_Pixels);
    return std::vector<uint8_t>(p, p + bytes);
}

// Type 2 images are copied as they are and type 10 images are unpacked. In both cases the bytes
// keep the order they have in the file.
TEST_F(TextureFiles, shouldReadTgaImagesCopiedAndRunLengthPacked) {
    // In a packet byte the top bit marks a run and the low seven bits are the pixel count less
    // one: 0x82 repeats one pixel three times, and 0x00 is followed by a single plain pixel. 0x85
    // asks for six pixels, but the image has room for one. Unlike format 0x30, a 16-bit TGA gets
    // no alpha mask.
    struct Case {
        const char *name;
        uint8_t type, bpp;
        uint16_t width, height;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> expected;
        uint32_t alphaMask, redMask;
    } cases[] = {
        {"24-bit copied", 2, 24, 2, 1, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, 0, 0xFF0000},
        {"16-bit copied", 2, 16, 2, 1, {1, 2, 3, 4}, {1, 2, 3, 4}, 0, 0x7C00},
        {"32-bit run written three times", 10, 32, 3, 1, {0x82, 9, 8, 7, 6}, {9, 8, 7, 6, 9, 8, 7, 6, 9, 8, 7, 6},
         0xFF000000, 0xFF0000},
        {"24-bit raw packet then run", 10, 24, 3, 1, {0x00, 1, 2, 3, 0x81, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 4, 5, 6}, 0,
         0xFF0000},
        {"16-bit run of two-byte pixels", 10, 16, 2, 1, {0x81, 0x34, 0x12}, {0x34, 0x12, 0x34, 0x12}, 0, 0x7C00},
        {"run longer than the image stops at its end", 10, 32, 1, 1, {0x85, 1, 2, 3, 4}, {1, 2, 3, 4}, 0xFF000000,
         0xFF0000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> tga = datakit::WriteTga(c.type, c.bpp, c.width, c.height, c.bytes);
        TEX_tdst_FileInfo info{};
        info.uw_Request = TEX_C_RequestHeader | TEX_C_RequestPixels;
        info.uw_HeaderFlags = TEX_C_HeaderMipmapped;
        ASSERT_TRUE(TEX_File_ReadTga(&info, tga.data(), uint32_t(tga.size())));
        EXPECT_EQ(info.uw_Width, c.width);
        EXPECT_EQ(info.uc_Bpp, c.bpp);
        EXPECT_EQ(info.ul_AlphaMask, c.alphaMask);
        EXPECT_EQ(info.ul_RedMask, c.redMask);
        EXPECT_EQ(info.uw_Extra, 0x10);
        EXPECT_EQ(Pixels(info, c.expected.size()), c.expected);
        TEX_File_FreeBuffers(&info);
    }
}

// Checks two things the image data alone does not settle: how large the buffer becomes for a
// deeper target, and where the colour map puts the start of the pixels.
TEST_F(TextureFiles, shouldSizeTgaPixelsForTheTargetDepthAndReadTheColourMap) {
    // A 24-bit image bound for a 32-bit target reads its own bytes only.
    std::vector<uint8_t> tga = datakit::WriteTga(2, 24, 2, 2, std::vector<uint8_t>(12, 0xAB));
    TEX_tdst_FileInfo info{};
    info.uw_Request = TEX_C_RequestPixels;
    info.uc_TargetBpp = 32;
    ASSERT_TRUE(TEX_File_ReadTga(&info, tga.data(), uint32_t(tga.size())));
    std::vector<uint8_t> expected(16, 0);
    // The twelve file bytes come first, and the four added for the 32-bit target stay zero.
    std::fill(expected.begin(), expected.begin() + 12, 0xAB);
    EXPECT_EQ(Pixels(info, 16), expected);
    TEX_File_FreeBuffers(&info);

    // Two entries of three bytes each. The map lies between the 18-byte TGA header and the
    // indexes, so the pixels start at 18 + 6 = 24.
    std::vector<uint8_t> map = {10, 20, 30, 40, 50, 60};
    std::vector<uint8_t> indexed = datakit::WriteTga(1, 8, 2, 1, {1, 0}, 2, 24, map);
    TEX_tdst_FileInfo header{};
    header.uw_Request = TEX_C_RequestHeader | TEX_C_RequestHeaderOnly;
    ASSERT_TRUE(TEX_File_ReadTga(&header, indexed.data(), uint32_t(indexed.size())));
    EXPECT_EQ(header.w_PaletteColors, 2);
    EXPECT_EQ(header.uc_PaletteEntryBits, 24);
    // These pointers lead into the payload and are not copies, so they hold only as long as the
    // payload itself does.
    EXPECT_EQ(header.p_FilePalette, indexed.data() + 18);
    EXPECT_EQ(header.p_FilePixels, indexed.data() + 24);
    EXPECT_EQ(header.p_Pixels, nullptr) << "no pixels without the pixel request";
}

// Each image lacks something its header or packets promise, and the reader has to notice before it
// reads past the end.
TEST_F(TextureFiles, shouldRefuseTgaDataThatDoesNotFitThePayload) {
    // The copied image needs 2 * 3 = 6 bytes and has 5. The run 0x81 needs a four-byte pixel and
    // has three, the plain packet 0x01 needs six bytes and has four, and 0x80 gives one pixel of
    // the two. A map of 256 entries at 32 bits would take 1024 bytes where four follow.
    struct Case {
        const char *name;
        std::vector<uint8_t> tga;
    } cases[] = {
        {"shorter than the header", std::vector<uint8_t>(17)},
        {"15-bit depth", datakit::WriteTga(2, 15, 1, 1, {1, 2})},
        {"no pixels", datakit::WriteTga(2, 32, 0, 4, {})},
        {"copied data one byte short", datakit::WriteTga(2, 24, 2, 1, {1, 2, 3, 4, 5})},
        {"run pixel cut", datakit::WriteTga(10, 32, 2, 1, {0x81, 1, 2, 3})},
        {"raw packet cut", datakit::WriteTga(10, 24, 2, 1, {0x01, 1, 2, 3, 4})},
        {"packets end before the image", datakit::WriteTga(10, 24, 2, 1, {0x80, 1, 2, 3})},
        {"colour map past the end", datakit::WriteTga(1, 8, 1, 1, {0}, 256, 32, {1, 2, 3, 4})},
    };
    for (const Case &c : cases) {
        TEX_tdst_FileInfo info{};
        info.uw_Request = TEX_C_RequestHeader | TEX_C_RequestPixels;
        EXPECT_FALSE(TEX_File_ReadTga(&info, c.tga.data(), uint32_t(c.tga.size()))) << c.name;
        // Some packed images fail only after unpacking has begun, and even then no partly filled
        // buffer may be left in the info.
        EXPECT_EQ(info.p_Pixels, nullptr) << c.name;
    }
}

} // namespace
