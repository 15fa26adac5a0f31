// Texture and palette files: the descriptor a texture file fills, the pixel
// format table, mip sizes, palette files and the registration of paletted
// textures in the global texture list.
//
// Mip sizes: no stored level below 8 a side; the PC texture manager's device
// levels halve down to 1 and each is read where the file stores its level. The
// TGA and engine-format readers are bounded: data, colour maps or run-length
// packets that do not fit the payload are refused; TGA pixels are read at the
// file's depth into a buffer sized for the target depth. TEX_File_Read,
// TEX_File_GetInfo and TEX_File_LoadPixels read a texture file by key from the
// archive (the payload-then-header layout, or in the compact streamed layout
// the key, the header and the payload) and dispatch to the kind's reader: TGA,
// BMP (16, 24 and 32 bits; 8-bit BMPs are refused, their colour table would be
// read as pixels), raw pixels, palette pairs, procedural and animated
// descriptions (the frame array is kept in the descriptor's dst_Frames until
// handed on) and engine formats; JPEG files write a notice and fail, kind 8
// fails. A key the archive lacks or a file that does not hold together is
// refused with a "Texture XXXXXXXX refused: ..." line and loading goes on. The
// global list (texture_list.h, 500 textures and 150 palettes) ends the game
// with "Too many referenced textures, ..." when full. tools/datakit's
// texture_writer writes texture headers and files (also in the compact
// streamed layout), TGA and BMP images, palette pairs, procedural, animated
// and engine-format payloads.
#pragma once

#include <cstdint>

struct TEX_tdst_Palette;

// uw_Request bits.
// Kinds of texture (uc_Kind of the texture information).
constexpr uint8_t TEX_C_KindSprite = 4, TEX_C_KindProcedural = 5, TEX_C_KindPalettePair = 7, TEX_C_KindAnimated = 9,
                  TEX_C_KindEngine = 10;

constexpr uint16_t TEX_C_RequestHeader = 0x01;
constexpr uint16_t TEX_C_RequestPixels = 0x02;
constexpr uint16_t TEX_C_RequestHeaderOnly = 0x04;
constexpr uint16_t TEX_C_RequestDone = 0x10;
constexpr uint16_t TEX_C_RequestNoPixels = 0x20;

// Header flags.
constexpr uint16_t TEX_C_HeaderMipmapped = 0x0008;
constexpr uint16_t TEX_C_HeaderFont = 0x0040;
constexpr uint16_t TEX_C_HeaderKeepPalette = 0x0100;
constexpr uint16_t TEX_C_HeaderDeviceLoader = 0x0200;

// Texture option: colour words in A-R-G-B order.
constexpr uint32_t TEX_C_OptionArgb = 0x100000;
// Texture options that together mean full palette support.
constexpr uint32_t TEX_C_OptionFullPalette = 0x7000;

struct TEX_tdst_FileInfo {
    uint16_t uw_Request;
    uint16_t uw_Extra;
    uint16_t uw_Width, uw_Height;
    uint16_t uw_TargetWidth, uw_TargetHeight;
    uint8_t uc_Bpp;
    uint8_t uc_TargetBpp;
    uint8_t uc_PaletteEntryBits;
    int16_t w_PaletteColors;
    uint32_t ul_RedMask, ul_GreenMask, ul_BlueMask, ul_AlphaMask;
    void *p_Palette;
    void *p_Pixels;
    void *p_Pixels2;
    const void *p_FilePalette;
    const void *p_FilePixels;
    int32_t l_AltKey;
    int32_t l_TextureKey;
    int32_t l_PaletteKey;
    int32_t l_PaletteMode;
    uint32_t ul_HeaderWord0;
    uint16_t uw_HeaderFlags;
    uint8_t uc_Kind;
    uint8_t uc_Format;
    uint16_t uw_HeaderWidth, uw_HeaderHeight;
    uint32_t ul_HeaderWord3;
    uint32_t ul_Param0, ul_Param1, ul_Param2;
    uint32_t ul_Param3;
    uint8_t uc_MipCount;
    // Native pointers beside the 32-bit parameters: the procedural state
    // (kind 5), the sprite record (kind 4) and the frame array (kind 9, owned
    // until handed to TEX_Anim_Add).
    void *p_Procedural;
    uint32_t ul_ProceduralType; // the type whose create made p_Procedural
    void *p_Sprite;
    struct TEX_tdst_AnimFrame *dst_Frames;
};

// Applies the pixel format code: sizes from the header, depths and masks.
void TEX_File_SetFormat(TEX_tdst_FileInfo *info);
// Bytes of count mip levels below a w x h first level, factor bytes a pixel;
// no side drops below 8.
uint64_t TEX_File_MipDataSize(uint32_t width, uint32_t height, float factor, uint32_t count);
// Frees the palette (when the file had one), both pixel buffers and a frame
// array not yet handed on.
void TEX_File_FreeBuffers(TEX_tdst_FileInfo *info);

// The bytes of the archive file of key (the key that leads a file in the
// compact streamed layout left out), or null when the archive lacks it. The
// bytes stay valid until the archive's next read.
const uint8_t *TEX_File_ReadArchiveFile(uint32_t key, uint32_t *length);

// Reads the texture file of key from the archive and runs the descriptor's
// request. A key the archive lacks or a file that does not hold together is
// refused with a logged line naming the key.
bool TEX_File_Read(uint32_t key, TEX_tdst_FileInfo *info);
// Header pass: fills the descriptor from the header (and, headerOnly false or
// for kinds whose payload carries their description, from the payload).
bool TEX_File_GetInfo(uint32_t key, TEX_tdst_FileInfo *info, bool headerOnly);
// Pixel pass on a descriptor the header pass filled.
bool TEX_File_LoadPixels(uint32_t key, TEX_tdst_FileInfo *info);
// Reads the palette file of the entry's key into the entry.
bool TEX_File_ReadPalette(TEX_tdst_Palette *palette, bool argbOrder);

// Reads a palette file's bytes into the entry by the file's size; a size of
// no palette layout sets 0x04, keeps no colours and answers false.
bool TEX_File_ReadPaletteData(TEX_tdst_Palette *palette, const uint8_t *data, uint32_t size, bool argbOrder);

// Registers the pixel texture and the palette of a paletted texture (kinds 7
// and 10) after the header pass; the index it registered, or -1.
int32_t TEX_File_RegisterPaletted(uint32_t options, TEX_tdst_FileInfo *info, int16_t texture);

constexpr uint32_t TEX_C_HeaderSize = 32;

// Reads the 32-byte header into the descriptor's header words, with the
// flags fix-up and the old-style rules; drops the header-only request where
// the payload must be read all the same. False for an old-style header.
bool TEX_File_ReadHeader(TEX_tdst_FileInfo *info, const uint8_t *header, bool bigEndian);
// Kind 7: 8 bytes name the pixel texture and the palette, 12 bytes add an
// alternative true-colour texture; any other size names none.
bool TEX_File_ReadPalettePair(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian);
// Kind 10, the engine's own pixel formats (32-bit, DXT1/3/5, paletted) with
// their mip levels. Data that does not fit the payload is refused; a pixel
// request on a version-0 file or an unknown format fails.
bool TEX_File_ReadEngine(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian);
// Kind 1, TGA images (8-bit with a colour map, 16, 24 and 32 bits, copied or
// run-length packed). The pixels are read at the file's depth into a buffer
// sized for the target depth; data, colour map or packets that run past the
// payload are refused.
bool TEX_File_ReadTga(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size);
// Kind 2, BMP images of 16, 24 and 32 bits copied as stored. 8-bit images
// (whose colour table would be read as pixels) and data that does not fit
// the payload are refused.
bool TEX_File_ReadBmp(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size);
// Kind 6, pixels in the header's format: width x height at the read depth,
// into a buffer sized for the target depth.
bool TEX_File_ReadRaw(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size);
// Kind 5: size, flags and type of a procedural texture, and the state its
// type's create operation makes. An empty payload is 128 x 128 of type 0; a
// header size outside the payload is refused.
bool TEX_File_ReadProcedural(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian);
// Kind 9: the frames of an animated texture into dst_Frames (texture index -1
// each). The compact streamed layout has no padding bytes.
bool TEX_File_ReadAnimated(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian,
                           bool compact);
