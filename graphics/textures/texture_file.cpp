/*
 * Turns texture and palette files from the archive into a filled descriptor, pixel buffers and
 * palette colours. TEX_File_Read fetches a file through the shared read buffer, splits it into
 * header and payload, decodes the header into the descriptor and passes the payload to the reader
 * for uc_Kind. The bits of uw_Request steer the work: the header bit clears the descriptor and has
 * sizes, depths and masks filled in, the pixel bit has image data copied into buffers the
 * descriptor owns. The header pass comes first, because raw pixels take their size and depth from
 * what it left there. Paletted textures are entered in the global list between the two by
 * TEX_File_RegisterPaletted, which replaces file keys with list indices.
 */
#include "graphics/textures/texture_file.h"

#include <algorithm>
#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/text/font.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_sprite.h"
#include "sdk/BIGfiles/BIGcomp.h"
#include "sdk/BIGfiles/BIGio.h"
#include "sdk/BIGfiles/BIGopen.h"
#include "sdk/BIGfiles/BIGread.h"

namespace {

// Takes alpha first, unlike the order of the mask fields in the descriptor.
void SetMasks(TEX_tdst_FileInfo *info, uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    info->ul_AlphaMask = alpha;
    info->ul_RedMask = red;
    info->ul_GreenMask = green;
    info->ul_BlueMask = blue;
}

// Both depths start out equal. A caller that wants the pixels widened raises the target depth
// after the header pass, and NewImage then sizes the buffer for it.
void SetDepth(TEX_tdst_FileInfo *info, uint8_t bpp) { info->uc_Bpp = info->uc_TargetBpp = bpp; }

// The palette's "keep in memory" marks when the header asks for them.
void KeepPalette(const TEX_tdst_FileInfo *info, int16_t palette) {
    if (!(info->uw_HeaderFlags & TEX_C_HeaderKeepPalette) || palette == -1) return;
    if (TEX_tdst_Palette *entry = TEX_List_GetPalette(palette))
        entry->uc_Flags |= TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors;
}

} // namespace

// Runs before the payload reader, so a TGA, BMP, engine or procedural payload that states its own
// size replaces the header's. Raw pixels have no size of their own and depend on the values set
// here.
void TEX_File_SetFormat(TEX_tdst_FileInfo *info) {
    info->uw_Width = info->uw_HeaderWidth;
    info->uw_Height = info->uw_HeaderHeight;
    switch (info->uc_Format) {
    case 0x10: SetDepth(info, 32), SetMasks(info, 0xFF000000, 0xFF0000, 0xFF00, 0xFF); break;
    case 0x20: SetDepth(info, 24), SetMasks(info, 0, 0xFF0000, 0xFF00, 0xFF); break;
    case 0x30: SetDepth(info, 16), SetMasks(info, 0x8000, 0x7C00, 0x3E0, 0x1F); break;
    case 0x31: SetDepth(info, 16), SetMasks(info, 0xF000, 0xF00, 0xF0, 0xF); break;
    // Indexed pixels have no channel masks. The fields keep the zeros that TEX_File_Read put there
    // when it cleared the descriptor.
    case 0x40: SetDepth(info, 8); break;
    case 0x50: SetDepth(info, 4); break;
    case 0x60:
    case 0x70:
    case 0x80: break; // the payload gives the depth
    // An old-style header arrives here with code 0. Its depth is still zero after the clearing and
    // comes from the payload.
    default: info->uc_TargetBpp = info->uc_Bpp; break;
    }
}

// Halves before it adds, so the first level is not part of the sum. A side of 8 or less stays as
// it is: 64 x 32 at factor 1 with three levels gives 32 x 16, 16 x 8 and 8 x 8, that is 512 + 128
// + 64 = 704 bytes.
uint64_t TEX_File_MipDataSize(uint32_t width, uint32_t height, float factor, uint32_t count) {
    float total = 0.0f;
    for (uint32_t level = 0; level < count; ++level) {
        if (width > 8) width /= 2;
        if (height > 8) height /= 2;
        total += float(uint64_t(width) * height) * factor;
    }
    return uint64_t(total);
}

// p_FilePixels and p_FilePalette are left alone because they point into the payload and are not
// owned. The procedural state has to be freed with the type that created it, so ul_ProceduralType
// must not change while the state lives.
void TEX_File_FreeBuffers(TEX_tdst_FileInfo *info) {
    if (info->w_PaletteColors) Mem_Free(info->p_Palette);
    Mem_Free(info->p_Pixels);
    Mem_Free(info->p_Pixels2);
    Mem_Free(info->dst_Frames);
    info->dst_Frames = nullptr;
    TEX_Proc_FreeState(info->ul_ProceduralType, info->p_Procedural);
    info->p_Procedural = nullptr;
    if (info->w_PaletteColors) info->p_Palette = nullptr;
    info->p_Pixels = info->p_Pixels2 = nullptr;
}

// The byte count alone decides the layout, as a palette file has no header. Without a matching
// size or without data the entry is only marked, and its colours are not touched.
bool TEX_File_ReadPaletteData(TEX_tdst_Palette *palette, const uint8_t *data, uint32_t size, bool argbOrder) {
    struct Layout {
        uint32_t size;
        uint8_t flags;
        uint32_t colours;
        uint32_t entryBytes;
    };
    // Flag 0x01 goes with 16 colours and 0x02 with four-byte entries. Some sizes hold more than is
    // used: of 256 bytes only the first 64 are read (16 x 4), of 2176 only the first 1024.
    static constexpr Layout kLayouts[] = {{48, 0x01, 16, 3},    {64, 0x03, 16, 4},    {256, 0x03, 16, 4},
                                          {768, 0x00, 256, 3},  {1024, 0x02, 256, 4}, {2176, 0x02, 256, 4}};
    const Layout *layout = nullptr;
    for (const Layout &candidate : kLayouts)
        if (candidate.size == size) layout = &candidate;
    if (!layout || !data) {
        palette->uc_Flags |= TEX_C_PaletteBadSize;
        return false;
    }
    palette->uc_Flags |= layout->flags | TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors;
    // An entry that is read again gives up its former colours here, before the pointer is
    // replaced.
    Mem_Free(palette->p_Colors);
    palette->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(layout->colours * 4));
    for (uint32_t i = 0; i < layout->colours; ++i) {
        const uint8_t *e = data + i * layout->entryBytes;
        // Three-byte entries become opaque. The bytes 10 20 30 (hex) give 0xFF102030 in A-R-G-B
        // order and 0xFF302010 otherwise.
        uint32_t r = e[0], g = e[1], b = e[2], a = layout->entryBytes == 4 ? e[3] : 255;
        // Stored bytes R, G, B(, A): as read they make A-B-G-R words.
        palette->p_Colors[i] = argbOrder ? (a << 24 | r << 16 | g << 8 | b) : (a << 24 | b << 16 | g << 8 | r);
    }
    return true;
}

// Call this once after each header pass: the key fields are overwritten with list indices, and a
// second call would register those indices as if they were keys.
int32_t TEX_File_RegisterPaletted(uint32_t options, TEX_tdst_FileInfo *info, int16_t texture) {
    // All three option bits must be set; one or two of them count as no full palette support.
    bool full = (options & TEX_C_OptionFullPalette) == TEX_C_OptionFullPalette;
    if (info->uc_Kind == 7) {
        // The indexed pair is used when both keys are there and either the hardware options allow
        // it or no true-colour alternative exists.
        if (info->l_TextureKey != -1 && info->l_PaletteKey != -1 && (info->l_AltKey == -1 || full)) {
            int16_t palette = TEX_List_AddPalette(uint32_t(info->l_PaletteKey), false);
            int16_t pixels = TEX_List_AddTexture(uint32_t(info->l_TextureKey), false);
            info->l_PaletteKey = palette;
            info->l_TextureKey = pixels;
            TEX_List_SetPalette(texture, palette);
            TEX_List_Link(texture, pixels);
            // Mode 5 is mode 1 plus bit 4, the same bit that the kind 10 branch sets when full
            // palette support is lacking.
            info->l_PaletteMode = full ? 1 : 5;
            KeepPalette(info, palette);
            info->ul_Param0 = uint32_t(pixels);
            info->ul_Param1 = uint32_t(palette);
            return pixels;
        }
        // Reached when the pair is incomplete, or when an alternative exists and full palette
        // support does not. Without an alternative nothing is registered and the answer is -1.
        if (info->l_AltKey != -1) info->l_AltKey = TEX_List_AddTexture(uint32_t(info->l_AltKey), false);
        info->l_PaletteMode = 2;
        info->ul_Param2 = uint32_t(info->l_AltKey);
        return info->l_AltKey;
    }
    // An engine-format texture holds its own indexed pixels, so it is linked to itself and only
    // the palette is a new entry. Other format codes need no palette and fall through to -1.
    if (info->uc_Kind == 10 && (info->uc_Format == 0x40 || info->uc_Format == 0x50)) {
        int16_t palette = TEX_List_AddPalette(uint32_t(info->l_PaletteKey), false);
        info->l_TextureKey = texture;
        TEX_List_SetPalette(texture, palette);
        TEX_List_Link(texture, texture);
        if (!full) info->l_PaletteMode |= 4;
        KeepPalette(info, palette);
        info->ul_Param0 = uint32_t(texture);
        info->ul_Param1 = uint32_t(palette);
        return texture;
    }
    return -1;
}

namespace {

// Copied with memcpy because payload fields can lie at any address. With bigEndian the bytes 12 34
// 56 78 (hex) give 0x12345678, without it a little-endian machine gets 0x78563412.
uint32_t Word(const uint8_t *at, bool bigEndian) {
    uint32_t value;
    std::memcpy(&value, at, 4);
    return bigEndian ? __builtin_bswap32(value) : value;
}
uint16_t Half(const uint8_t *at, bool bigEndian) {
    uint16_t value;
    std::memcpy(&value, at, 2);
    return bigEndian ? __builtin_bswap16(value) : value;
}

} // namespace

// Reads the fields as new-style first and then checks the signature in the last three words. If
// that fails, kind, flags, format and word 3 are taken again by the old rules.
bool TEX_File_ReadHeader(TEX_tdst_FileInfo *info, const uint8_t *header, bool bigEndian) {
    info->ul_HeaderWord0 = Word(header, bigEndian);
    uint16_t flags = Half(header + 4, bigEndian);
    // The whole flags word is replaced, not just its low three bits: 0x000C becomes 6 and loses
    // the mipmap bit. An old-style header overwrites the result further down.
    if ((flags & 7) == 4 && !(flags & (TEX_C_HeaderDeviceLoader | TEX_C_HeaderFont))) flags = 6;
    info->uw_HeaderFlags = flags;
    info->uc_Kind = header[6];
    info->uc_Format = header[7];
    info->uw_HeaderWidth = Half(header + 8, bigEndian);
    info->uw_HeaderHeight = Half(header + 10, bigEndian);
    info->ul_HeaderWord3 = Word(header + 12, bigEndian);
    info->ul_Param0 = Word(header + 16, bigEndian);
    info->ul_Param1 = Word(header + 20, bigEndian);
    info->ul_Param2 = Word(header + 24, bigEndian);
    info->ul_Param3 = Word(header + 28, bigEndian);
    bool newStyle = info->ul_Param1 == 0xCAD01234 && info->ul_Param2 == 0x00FF00FF && info->ul_Param3 == 0xC0DEC0DE;
    if (!newStyle) {
        // Old style packs the kind into the top four bits of the first word and the flags into the
        // low sixteen: 0x10000008 is kind 1 with the mipmap flag.
        info->uc_Kind = uint8_t(info->ul_HeaderWord0 >> 28);
        info->uw_HeaderFlags = uint16_t(info->ul_HeaderWord0);
        info->uc_Format = 0;
        info->ul_HeaderWord3 = Word(header + 4, bigEndian);
        // The old header states no size or format, so the payload has to be read even for a
        // header-only request. TEX_File_Read copies the size it finds back into the header fields.
        info->uw_Request &= uint16_t(~TEX_C_RequestHeaderOnly);
        return false;
    }
    // For these kinds the header alone does not describe the texture: a palette pair, for example,
    // has its keys in the payload and an animation its frames.
    switch (info->uc_Kind) {
    case 4:
    case 5:
    case 7:
    case 9:
    case 10: info->uw_Request &= uint16_t(~TEX_C_RequestHeaderOnly); break;
    default: break;
    }
    return true;
}

// An unexpected size is not an error here. The three keys stay -1, and TEX_File_RegisterPaletted
// then registers nothing and answers -1.
bool TEX_File_ReadPalettePair(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian) {
    info->l_TextureKey = info->l_PaletteKey = info->l_AltKey = -1;
    if (size == 8 || size == 12) {
        info->l_TextureKey = int32_t(Word(payload, bigEndian));
        info->l_PaletteKey = int32_t(Word(payload + 4, bigEndian));
        if (size == 12) info->l_AltKey = int32_t(Word(payload + 8, bigEndian));
    }
    info->ul_Param0 = uint32_t(info->l_TextureKey);
    info->ul_Param1 = uint32_t(info->l_PaletteKey);
    info->ul_Param2 = uint32_t(info->l_AltKey);
    return true;
}

namespace {

// Describes one engine format. The first level is sized from bits or, for block formats, from
// code; factor serves the smaller levels through TEX_File_MipDataSize. A nonzero code replaces the
// header's format code.
struct EngineFormat {
    uint8_t bits;
    uint8_t code; // 0: unchanged
    float factor; // bytes a pixel of the mip levels
    uint32_t paletteKey; // 0: not paletted; 1: the key is in the file
};

bool EngineFormatOf(uint32_t format, EngineFormat *out) {
    switch (format) {
    case 0: *out = {32, 0, 4.0f, 0}; return true;
    case 5:
    // Both formats share one shape, but format 12 stores two images of equal size, and
    // TEX_File_ReadEngine puts the second into p_Pixels2.
    case 12: *out = {4, 0x60, 0.5f, 0}; return true;
    case 6: *out = {8, 0x70, 1.0f, 0}; return true;
    case 7: *out = {8, 0x80, 1.0f, 0}; return true;
    case 1: *out = {8, 0, 1.0f, 1}; return true;
    case 2: *out = {4, 0, 0.5f, 1}; return true;
    // From here on the palette key is fixed by the format, so the file holds no key word and the
    // pixels follow the head directly.
    case 3: *out = {8, 0, 1.0f, 0x24001BFE}; return true;
    case 4: *out = {8, 0, 1.0f, 0x24001BFF}; return true;
    case 8: *out = {4, 0, 0.5f, 0x24002029}; return true;
    case 9: *out = {4, 0, 0.5f, 0x2400202B}; return true;
    case 10: *out = {8, 0, 1.0f, 0x24002028}; return true;
    case 11: *out = {4, 0, 0.5f, 0x2400202A}; return true;
    default: return false;
    }
}

// The caller must have checked that size bytes are there. The descriptor that receives the buffer
// owns it until TEX_File_FreeBuffers.
void *CopyPixels(const uint8_t *from, uint32_t size) {
    void *pixels = Mem_AllocZeroed(size);
    std::memcpy(pixels, from, size);
    return pixels;
}

} // namespace

bool TEX_File_ReadEngine(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian) {
    if (size < 4) return false;
    uint32_t version = Word(payload, bigEndian);
    bool pixels = info->uw_Request & TEX_C_RequestPixels;
    if (version == 0) return !pixels; // no data: a pixel request has nothing to give
    // The fixed head is five words, and six from version 3 on; the sixth is skipped.
    uint32_t at = version >= 3 ? 24 : 20;
    if (size < at) return false;
    uint32_t format = Word(payload + 4, bigEndian);
    uint32_t width = Word(payload + 8, bigEndian), height = Word(payload + 12, bigEndian);
    uint32_t mips = Word(payload + 16, bigEndian);
    EngineFormat shape;
    // An unknown format still passes a header request, leaving the descriptor as the header filled
    // it.
    if (!EngineFormatOf(format, &shape)) return !pixels;
    // The descriptor keeps sizes in 16 bits and the mip count in 8. The limits also keep the
    // 64-bit size products below from overflowing.
    if (width > 0xFFFF || height > 0xFFFF || mips > 0xFF) return false;

    uint32_t paletteKey = shape.paletteKey;
    // The value 1 stands for a key stored in the file right after the head. It moves the pixels
    // four bytes on, to offset 24 before version 3 and 28 from then on.
    if (paletteKey == 1) {
        if (size < at + 4) return false;
        paletteKey = Word(payload + at, bigEndian);
        at += 4;
    }
    // Block formats count 4 x 4 blocks of 8 or 16 bytes. A 64 x 32 image of code 0x60 has 16 x 8
    // blocks, so 1024 bytes; two mip levels at factor 0.5 add 256 + 64, and the total is 1344.
    uint64_t first = shape.code == 0x60   ? uint64_t(width / 4) * (height / 4) * 8
                     : shape.code != 0    ? uint64_t(width / 4) * (height / 4) * 16
                                          : uint64_t(width) * height * shape.bits / 8;
    uint64_t total = first + (mips ? TEX_File_MipDataSize(width, height, shape.factor, mips) : 0);
    uint32_t buffers = format == 12 ? 2 : 1;
    // Since at is known not to exceed size, the subtraction cannot wrap. Passing this test also
    // means the total fits 32 bits, which the casts below rely on.
    if (total == 0 || total * buffers > size - at) return false;

    if (info->uw_Request & TEX_C_RequestHeader) {
        info->uw_Width = uint16_t(width);
        info->uw_Height = uint16_t(height);
        info->uc_Bpp = info->uc_TargetBpp = shape.bits;
        // Indexed formats have code 0 and keep the header's 0x40 or 0x50, which
        // TEX_File_RegisterPaletted looks for.
        if (shape.code) info->uc_Format = shape.code;
        if (format == 0) SetMasks(info, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
        // Points into the payload and is valid only as long as that buffer; for archive files that
        // is until the next read.
        info->p_FilePixels = payload + at;
        info->p_FilePalette = nullptr;
        info->uc_PaletteEntryBits = 0;
        if (paletteKey) {
            info->uc_PaletteEntryBits = 32;
            // The colours come from a separate palette file found by key. A count of zero keeps
            // TEX_File_FreeBuffers from treating p_Palette as owned.
            info->w_PaletteColors = 0;
            info->l_AltKey = info->l_TextureKey = -1;
            info->l_PaletteKey = int32_t(paletteKey);
        }
        info->uc_MipCount = uint8_t(mips);
    }
    if (pixels) {
        info->p_Pixels = CopyPixels(payload + at, uint32_t(total));
        if (buffers == 2) info->p_Pixels2 = CopyPixels(payload + at + total, uint32_t(total));
        // Inverting a byte turns each 4-bit index n into 15 - n, so 0x2F becomes 0xD0. The mip
        // levels are included, while p_FilePixels still shows the stored bytes.
        if (format == 11)
            for (uint32_t i = 0; i < total; ++i) static_cast<uint8_t *>(info->p_Pixels)[i] ^= 0xFF;
    }
    return true;
}

namespace {

// Unpacks run-length packets of pixelBytes-byte pixels until out is full;
// false when a packet runs past the input.
bool TEX_File_DecodeRle(const uint8_t *in, uint32_t inSize, uint8_t *out, uint32_t outSize, uint32_t pixelBytes) {
    uint32_t read = 0, written = 0;
    while (written < outSize) {
        if (read >= inSize) return false;
        uint8_t packet = in[read++];
        // The low seven bits hold the count less one and the top bit marks a repeat. With 3-byte
        // pixels, packet 0x82 reads one pixel and writes it three times, while 0x02 reads nine
        // bytes as three pixels.
        uint32_t count = (packet & 0x7Fu) + 1;
        uint32_t bytes = (packet & 0x80) ? pixelBytes : count * pixelBytes;
        // The packet's input must be complete even if the output fills up before its end.
        if (inSize - read < bytes) return false;
        // A last packet that holds more pixels than the image needs is cut off, not refused.
        for (uint32_t i = 0; i < count && written < outSize; ++i) {
            const uint8_t *pixel = in + read + ((packet & 0x80) ? 0 : i * pixelBytes);
            uint32_t n = std::min(pixelBytes, outSize - written);
            std::memcpy(out + written, pixel, n);
            written += n;
        }
        read += bytes;
    }
    return true;
}

// A zeroed buffer for width x height pixels at the larger of the read and
// target depths (pixels are widened in place later); null for no pixels.
uint8_t *NewImage(const TEX_tdst_FileInfo *info, uint16_t width, uint16_t height, uint8_t bpp) {
    uint64_t pixels = uint64_t(width) * height;
    if (!pixels) return nullptr;
    // A 64 x 64 image of 16 bits with a target of 32 gets 16384 bytes. The file's pixels fill the
    // first 8192, and the rest is room for widening in place.
    uint8_t target = std::max(info->uc_TargetBpp, bpp);
    // Rounded up to whole bytes: 3 x 3 pixels of 4 bits are 36 bits and take 5 bytes.
    return static_cast<uint8_t *>(Mem_AllocZeroed(size_t((pixels * target + 7) / 8)));
}

// Copies width x height pixels of bpp bits into the descriptor's pixels;
// false when they do not fit the data.
bool CopyImage(TEX_tdst_FileInfo *info, const uint8_t *data, uint32_t available, uint16_t width, uint16_t height,
               uint8_t bpp) {
    uint64_t bytes = (uint64_t(width) * height * bpp + 7) / 8;
    if (bytes > available) return false;
    uint8_t *out = NewImage(info, width, height, bpp);
    // An image with a zero side is refused here, as NewImage allocates nothing for it.
    if (!out) return false;
    std::memcpy(out, data, size_t(bytes));
    info->p_Pixels = out;
    return true;
}

// 16-bit images are left to the callers, because TGA and BMP differ in the alpha bit.
void SetTrueColourMasks(TEX_tdst_FileInfo *info, uint8_t bpp) {
    switch (bpp) {
    case 32: SetMasks(info, 0xFF000000, 0xFF0000, 0xFF00, 0xFF); break;
    case 24: SetMasks(info, 0, 0xFF0000, 0xFF00, 0xFF); break;
    default: break;
    }
}

} // namespace

bool TEX_File_ReadTga(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size) {
    constexpr uint32_t kData = 18;
    if (size < kData) return false;
    uint8_t type = payload[2];
    // TGA fields are little-endian on every platform, so they are put together byte by byte and
    // the reader needs no byte-order argument.
    uint16_t mapLength = uint16_t(payload[5] | payload[6] << 8);
    uint8_t mapBits = payload[7];
    uint16_t width = uint16_t(payload[12] | payload[13] << 8);
    uint16_t height = uint16_t(payload[14] | payload[15] << 8);
    uint8_t bpp = payload[16];
    if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    uint32_t mapBytes = uint32_t(mapLength) * mapBits / 8;
    // Checked before the data pointer is formed. A map of 256 entries of 24 bits takes 768 bytes
    // and has to lie within the payload.
    if (mapBytes > size - kData) return false;

    if (info->uw_Request & TEX_C_RequestHeader) {
        info->uw_Width = width;
        info->uw_Height = height;
        info->w_PaletteColors = int16_t(mapLength);
        info->uc_Bpp = info->uc_TargetBpp = bpp;
        info->uc_PaletteEntryBits = mapBits;
        if (info->uw_HeaderFlags & TEX_C_HeaderMipmapped) info->uw_Extra |= 0x10;
        SetTrueColourMasks(info, bpp);
        // No alpha mask is given, so TEX_Widen16 makes these pixels opaque.
        if (bpp == 16) SetMasks(info, 0, 0x7C00, 0x3E0, 0x1F);
        if (bpp == 8) {
            // Both pointers lie in the payload and are not owned. Only 8-bit images get them,
            // since only they need the colour map.
            info->p_FilePalette = payload + kData;
            info->p_FilePixels = payload + kData + mapBytes;
        }
    }
    // Size and depth are read from the payload again for the pixels; the target depth is what
    // carries over from the header pass.
    if (!(info->uw_Request & TEX_C_RequestPixels)) return true;
    const uint8_t *data = payload + kData + mapBytes;
    uint32_t available = size - kData - mapBytes;
    // Image types below 9 are stored plainly, the others as run-length packets.
    if (type < 9) return CopyImage(info, data, available, width, height, bpp);
    // A packet byte and one pixel give at most 128 pixels: a size the data cannot reach is refused unallocated.
    uint64_t bytes = uint64_t(width) * height * (bpp / 8);
    if (bytes > uint64_t(available) * 128) return false;
    uint8_t *out = NewImage(info, width, height, bpp);
    if (!out) return false;
    // The buffer enters the descriptor only after a full decode, so a broken file leaves no
    // pointer to freed memory behind.
    if (!TEX_File_DecodeRle(data, available, out, uint32_t(bytes), bpp / 8)) {
        Mem_Free(out);
        return false;
    }
    info->p_Pixels = out;
    return true;
}

bool TEX_File_ReadBmp(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size) {
    constexpr uint32_t kData = 54;
    if (size < kData) return false;
    uint16_t width = uint16_t(payload[18] | payload[19] << 8);
    uint16_t height = uint16_t(payload[22] | payload[23] << 8);
    uint8_t bpp = payload[28];
    if (bpp != 16 && bpp != 24 && bpp != 32) return false;
    if (info->uw_Request & TEX_C_RequestHeader) {
        info->uw_Width = width;
        info->uw_Height = height;
        info->uc_Bpp = info->uc_TargetBpp = bpp;
        if (info->uw_HeaderFlags & TEX_C_HeaderMipmapped) info->uw_Extra |= 0x10;
        SetTrueColourMasks(info, bpp);
        // Unlike the TGA reader, this one takes the top bit of a 16-bit pixel as alpha.
        if (bpp == 16) SetMasks(info, 0x8000, 0x7C00, 0x3E0, 0x1F);
    }
    if (!(info->uw_Request & TEX_C_RequestPixels)) return true;
    return CopyImage(info, payload + kData, size - kData, width, height, bpp);
}

// The payload is bare pixels, so a header request has nothing to add. A pixel request needs a
// descriptor that TEX_File_SetFormat has already filled.
bool TEX_File_ReadRaw(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size) {
    if (!(info->uw_Request & TEX_C_RequestPixels)) return true;
    uint8_t bpp = info->uc_Bpp;
    // Format codes that set no depth leave zero after the clearing and are refused here.
    if (bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    return CopyImage(info, payload, size, info->uw_Width, info->uw_Height, bpp);
}

bool TEX_File_ReadProcedural(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian) {
    constexpr uint32_t kData = 12;
    // These defaults stand when the payload is empty.
    uint16_t width = 128, height = 128, type = 0, flags = 0;
    const uint8_t *data = nullptr;
    uint32_t dataSize = 0;
    if (size) {
        if (size < kData) return false;
        uint32_t headerSize = Word(payload, bigEndian);
        if (headerSize < kData || headerSize > size) return false;
        flags = Half(payload + 4, bigEndian);
        width = Half(payload + 6, bigEndian);
        height = Half(payload + 8, bigEndian);
        type = Half(payload + 10, bigEndian);
        data = payload + kData;
        dataSize = size - headerSize;
    }
    // Marks the descriptor as having no pixels to load; a procedural texture has a state instead.
    info->uw_Request |= TEX_C_RequestNoPixels;
    if (flags & 1) info->uw_HeaderFlags |= TEX_C_HeaderDeviceLoader;
    info->uw_Width = width;
    info->uw_Height = height;
    SetDepth(info, 32);
    SetMasks(info, 0xFF000000, 0xFF0000, 0xFF00, 0xFF);
    TEX_Proc_FreeState(info->ul_ProceduralType, info->p_Procedural); // a state of an earlier read of this info
    info->p_Procedural = TEX_Proc_CreateState(type, data, dataSize, width, height);
    // Written only now, because freeing the former state above needed the type that had created
    // it.
    info->ul_ProceduralType = type;
    info->ul_Param0 = type;
    info->ul_Param1 = 0;
    // The flags are sign-extended on the way to 32 bits: 0x8000 becomes 0xFFFF8000.
    info->ul_Param2 = uint32_t(int32_t(int16_t(flags)));
    return true;
}

bool TEX_File_ReadAnimated(TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool bigEndian,
                           bool compact) {
    // The compact layout drops one padding byte after the count and two after each frame. Three
    // frames take 8 + 24 = 32 bytes in the padded layout and 7 + 18 = 25 in the compact one.
    const uint32_t head = compact ? 7 : 8, frameBytes = compact ? 6 : 8;
    if (size < head) return false;
    uint16_t value = Half(payload + 4, bigEndian);
    uint8_t count = payload[6];
    if (uint64_t(count) * frameBytes > size - head) return false;
    auto *frames = count ? static_cast<TEX_tdst_AnimFrame *>(Mem_AllocZeroed(count * sizeof(TEX_tdst_AnimFrame)))
                         : nullptr;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t *at = payload + head + i * frameBytes;
        frames[i] = {Word(at, bigEndian), Half(at + 4, bigEndian), -1};
    }
    info->uw_Request |= TEX_C_RequestNoPixels;
    // This kind is read in the pixel pass as well as the header pass, so frames of an earlier read
    // that were not handed on are released before the new ones go in.
    Mem_Free(info->dst_Frames);
    info->dst_Frames = frames;
    info->ul_Param0 = count;
    info->ul_Param1 = 0;
    info->ul_Param2 = value;
    return true;
}

namespace {

// The payload reader of the descriptor's kind.
bool ReadPayload(uint32_t key, TEX_tdst_FileInfo *info, const uint8_t *payload, uint32_t size, bool compact) {
    // TGA and BMP are little-endian by definition and raw pixels are copied as stored, so these
    // readers get no swap flag.
    bool swap = BIG_gb_SwapBytes;
    switch (info->uc_Kind) {
    case 1: return TEX_File_ReadTga(info, payload, size);
    case 2: return TEX_File_ReadBmp(info, payload, size);
    case 3: DBG_Printf("Texture %08X: JPEG textures are no longer supported\n", key); return false;
    case 4: return TEX_File_ReadSpriteRecord(key, payload, info, size);
    case 5: return TEX_File_ReadProcedural(info, payload, size, swap);
    case 6: return TEX_File_ReadRaw(info, payload, size);
    case 7: return TEX_File_ReadPalettePair(info, payload, size, swap);
    case 9: return TEX_File_ReadAnimated(info, payload, size, swap, compact);
    case 10: return TEX_File_ReadEngine(info, payload, size, swap);
    default: return false;
    }
}

// The file of key through the shared read buffer; in the compact streamed
// layout the stream is read on until a file that starts with the key.
const uint8_t *ReadFile(uint32_t key, uint32_t *length, bool *compact) {
    *compact = LOA_IsStreaming();
    // The streamed lookup is not checked for failure, since the loop below recognises the file by
    // its leading key.
    uint32_t position = *compact ? BIG_FindKeyIndex(key) : BIG_FindKeyPosition(key);
    if (!*compact && position == 0xFFFFFFFFu) return nullptr;
    // The expected key is set only around the read and is put back to 0xFFFFFFFF on both paths.
    LOA_SetExpectedKey(key);
    const uint8_t *data = nullptr;
    if (*compact) {
        LOA_SetLoadFlag(1);
        // Files with another leading key are passed over. The length test comes first so that a
        // file under four bytes is not read for a key, and a null read ends the search.
        do data = static_cast<const uint8_t *>(BIG_ReadFileAtPos(position, length, 1));
        while (data && (*length < 4 || BIG_Get32(data) != key));
        LOA_SetLoadFlag(0);
    } else {
        data = static_cast<const uint8_t *>(BIG_ReadFileAtPos(position, length, 1));
    }
    LOA_SetExpectedKey(0xFFFFFFFFu);
    return data;
}

} // namespace

const uint8_t *TEX_File_ReadArchiveFile(uint32_t key, uint32_t *length) {
    bool compact;
    const uint8_t *data = ReadFile(key, length, &compact);
    if (!data || !compact) return data;
    if (*length < 4) return nullptr;
    *length -= 4;
    return data + 4;
}

namespace {

// Gives false so that a caller can log the reason and fail in a single return.
bool Refuse(uint32_t key, const char *why) {
    LOG_Printf("Texture %08X refused: %s\n", key, why);
    return false;
}

} // namespace

bool TEX_File_Read(uint32_t key, TEX_tdst_FileInfo *info) {
    // Clearing drops the descriptor's pointers without freeing them, so a descriptor in use must
    // go through TEX_File_FreeBuffers before a new header pass. A pixel pass skips this and keeps
    // its fields.
    if (info->uw_Request & TEX_C_RequestHeader) {
        uint16_t request = info->uw_Request;
        *info = TEX_tdst_FileInfo{};
        info->uw_Request = request;
    }
    bool compact;
    uint32_t length = 0;
    const uint8_t *file = ReadFile(key, &length, &compact);
    if (!file) return Refuse(key, "not in the archive");
    const uint8_t *header, *payload;
    uint32_t size;
    // The two layouts put the header at opposite ends. With 1024 payload bytes an archive file is
    // 1056 long with its header at 1024; a compact file is 1060 long, with the key at 0, the
    // header at 4 and the payload at 36.
    if (compact) {
        if (length < 4 + TEX_C_HeaderSize) return Refuse(key, "shorter than its header");
        header = file + 4;
        payload = header + TEX_C_HeaderSize;
        size = length - 4 - TEX_C_HeaderSize;
    } else {
        if (length < TEX_C_HeaderSize) return Refuse(key, "shorter than its header");
        payload = file;
        size = length - TEX_C_HeaderSize;
        header = file + size;
    }
    // Runs in the pixel pass too and rewrites the header words and ul_Param0 to ul_Param3,
    // including values that TEX_File_RegisterPaletted stored there.
    bool newStyle = TEX_File_ReadHeader(info, header, BIG_gb_SwapBytes);
    if (info->uw_Request & TEX_C_RequestHeader) {
        // Limited to the header pass, so that a target depth changed between the passes is not
        // reset.
        TEX_File_SetFormat(info);
        // Tested only after TEX_File_ReadHeader, which may have dropped the bit because the
        // payload is needed.
        if (info->uw_Request & TEX_C_RequestHeaderOnly) return true;
    }
    if (!ReadPayload(key, info, payload, size, compact)) return Refuse(key, "its data does not fit its kind");
    // An old-style header lacks format and size, so both are filled in from what the payload
    // reader found.
    if (!newStyle) {
        info->uc_Format = info->uc_Bpp == 32 ? 0x10 : 0x20;
        info->uw_HeaderWidth = info->uw_Width;
        info->uw_HeaderHeight = info->uw_Height;
    }
    // A header pass on a font texture leaves the font data out; it is loaded together with the
    // pixels.
    if ((info->uw_Request & TEX_C_RequestPixels) && (info->uw_HeaderFlags & TEX_C_HeaderFont)) TEX_Font_Load(key, info);
    return true;
}

// Other request bits the caller set are kept, also through the clearing in TEX_File_Read.
bool TEX_File_GetInfo(uint32_t key, TEX_tdst_FileInfo *info, bool headerOnly) {
    info->uw_Request = uint16_t((info->uw_Request | TEX_C_RequestHeader) & ~TEX_C_RequestPixels);
    if (headerOnly) info->uw_Request |= TEX_C_RequestHeaderOnly;
    else info->uw_Request &= uint16_t(~TEX_C_RequestHeaderOnly);
    return TEX_File_Read(key, info);
}

// Drops the header bit so that TEX_File_Read does not clear the descriptor. Pixel buffers from an
// earlier load are overwritten, not freed, so release them first.
bool TEX_File_LoadPixels(uint32_t key, TEX_tdst_FileInfo *info) {
    info->uw_Request = uint16_t((info->uw_Request | TEX_C_RequestPixels) & ~(TEX_C_RequestHeader | TEX_C_RequestHeaderOnly));
    return TEX_File_Read(key, info);
}

bool TEX_File_ReadPalette(TEX_tdst_Palette *palette, bool argbOrder) {
    uint32_t position = LOA_IsStreaming() ? BIG_FindKeyIndex(palette->ul_Key) : BIG_FindKeyPosition(palette->ul_Key);
    if (!LOA_IsStreaming() && position == 0xFFFFFFFFu) {
        palette->uc_Flags |= TEX_C_PaletteBadSize;
        LOG_Printf("Palette %08X refused: not in the archive\n", palette->ul_Key);
        return false;
    }
    LOA_SetExpectedKey(palette->ul_Key);
    uint32_t length = 0;
    const auto *data = static_cast<const uint8_t *>(BIG_ReadFileAtPos(position, &length, 1));
    LOA_SetExpectedKey(0xFFFFFFFFu);
    // A failed read gives null data, which is marked and refused in the same way as a wrong size.
    if (TEX_File_ReadPaletteData(palette, data, length, argbOrder)) return true;
    LOG_Printf("Palette %08X refused: %u bytes is no palette size\n", palette->ul_Key, length);
    return false;
}
