#include "graphics/textures/texture_file.h"

#include "base/memory/allocator.h"
#include "graphics/textures/texture_list.h"

namespace {

void SetMasks(TEX_tdst_FileInfo *info, uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
    info->ul_AlphaMask = alpha;
    info->ul_RedMask = red;
    info->ul_GreenMask = green;
    info->ul_BlueMask = blue;
}

void SetDepth(TEX_tdst_FileInfo *info, uint8_t bpp) { info->uc_Bpp = info->uc_TargetBpp = bpp; }

// The palette's "keep in memory" marks when the header asks for them.
void KeepPalette(const TEX_tdst_FileInfo *info, int16_t palette) {
    if (!(info->uw_HeaderFlags & TEX_C_HeaderKeepPalette) || palette == -1) return;
    if (TEX_tdst_Palette *entry = TEX_List_GetPalette(palette))
        entry->uc_Flags |= TEX_C_PaletteFromFile | TEX_C_PaletteOwnsColors;
}

} // namespace

void TEX_File_SetFormat(TEX_tdst_FileInfo *info) {
    info->uw_Width = info->uw_HeaderWidth;
    info->uw_Height = info->uw_HeaderHeight;
    switch (info->uc_Format) {
    case 0x10: SetDepth(info, 32), SetMasks(info, 0xFF000000, 0xFF0000, 0xFF00, 0xFF); break;
    case 0x20: SetDepth(info, 24), SetMasks(info, 0, 0xFF0000, 0xFF00, 0xFF); break;
    case 0x30: SetDepth(info, 16), SetMasks(info, 0x8000, 0x7C00, 0x3E0, 0x1F); break;
    case 0x31: SetDepth(info, 16), SetMasks(info, 0xF000, 0xF00, 0xF0, 0xF); break;
    case 0x40: SetDepth(info, 8); break;
    case 0x50: SetDepth(info, 4); break;
    case 0x60:
    case 0x70:
    case 0x80: break; // the payload gives the depth
    default: info->uc_TargetBpp = info->uc_Bpp; break;
    }
}

uint32_t TEX_File_MipDataSize(uint32_t width, uint32_t height, float factor, uint32_t count) {
    float total = 0.0f;
    for (uint32_t level = 0; level < count; ++level) {
        if (width > 8) width /= 2;
        if (height > 8) height /= 2;
        total += float(width * height) * factor;
    }
    return uint32_t(total);
}

void TEX_File_FreeBuffers(TEX_tdst_FileInfo *info) {
    if (info->w_PaletteColors) Mem_Free(info->p_Palette);
    Mem_Free(info->p_Pixels);
    Mem_Free(info->p_Pixels2);
    if (info->w_PaletteColors) info->p_Palette = nullptr;
    info->p_Pixels = info->p_Pixels2 = nullptr;
}

bool TEX_File_ReadPaletteData(TEX_tdst_Palette *palette, const uint8_t *data, uint32_t size, bool argbOrder) {
    struct Layout {
        uint32_t size;
        uint8_t flags;
        uint32_t colours;
        uint32_t entryBytes;
    };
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
    Mem_Free(palette->p_Colors);
    palette->p_Colors = static_cast<uint32_t *>(Mem_AllocZeroed(layout->colours * 4));
    for (uint32_t i = 0; i < layout->colours; ++i) {
        const uint8_t *e = data + i * layout->entryBytes;
        uint32_t r = e[0], g = e[1], b = e[2], a = layout->entryBytes == 4 ? e[3] : 255;
        // Stored bytes R, G, B(, A): as read they make A-B-G-R words.
        palette->p_Colors[i] = argbOrder ? (a << 24 | r << 16 | g << 8 | b) : (a << 24 | b << 16 | g << 8 | r);
    }
    return true;
}

int32_t TEX_File_RegisterPaletted(uint32_t options, TEX_tdst_FileInfo *info, int16_t texture) {
    bool full = (options & TEX_C_OptionFullPalette) == TEX_C_OptionFullPalette;
    if (info->uc_Kind == 7) {
        if (info->l_TextureKey != -1 && info->l_PaletteKey != -1 && (info->l_AltKey == -1 || full)) {
            int16_t palette = TEX_List_AddPalette(uint32_t(info->l_PaletteKey), false);
            int16_t pixels = TEX_List_AddTexture(uint32_t(info->l_TextureKey), false);
            info->l_PaletteKey = palette;
            info->l_TextureKey = pixels;
            TEX_List_SetPalette(texture, palette);
            TEX_List_Link(texture, pixels);
            info->l_PaletteMode = full ? 1 : 5;
            KeepPalette(info, palette);
            info->ul_Param0 = uint32_t(pixels);
            info->ul_Param1 = uint32_t(palette);
            return pixels;
        }
        if (info->l_AltKey != -1) info->l_AltKey = TEX_List_AddTexture(uint32_t(info->l_AltKey), false);
        info->l_PaletteMode = 2;
        info->ul_Param2 = uint32_t(info->l_AltKey);
        return info->l_AltKey;
    }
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
