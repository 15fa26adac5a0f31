// The world texture set-up of a display: the textures the world's objects
// use (the engine collects them through GFX_gst_EngineLinks) are read from
// the archive (headers first, in key order), followed to the textures and
// palettes they depend on, budgeted, converted and uploaded through the
// display driver. The driver keeps a CPU copy of what it is given off the
// render thread (the world loader's), so no GL call is made here. See
// textures.h.
#include <algorithm>
#include <vector>

#include "base/memory/allocator.h"
#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/text/font.h"
#include "graphics/textures.h"
#include "graphics/textures/texture_anim.h"
#include "graphics/textures/texture_convert.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "graphics/textures/texture_prepare.h"
#include "graphics/textures/texture_sprite.h"
#include "sdk/BIGfiles/BIGcomp.h"

namespace {

constexpr uint8_t kFormatPaletted4 = 0x40, kFormatPaletted8 = 0x50;
constexpr int32_t kModeAlternative = 0x2, kModePixelFormat = 0x4;
constexpr uint16_t kSecondClass = 0x0200;
constexpr uint32_t kOptionKeepPaletteColours = 0x800000;
constexpr uint32_t kDeviceBytesMask = TEX_C_SurfaceSprite | TEX_C_Animated;

// The working arrays of one set-up.
struct SetUp {
    std::vector<uint8_t> used;                 // one byte per texture slot: used by the world
    std::vector<int16_t> textures;             // to load, in the order met
    std::vector<TEX_tdst_FileInfo> descriptors; // one per texture slot
    std::vector<int16_t> palettes;
};

bool IsPaletted(const TEX_tdst_FileInfo &info) {
    return info.uc_Kind == TEX_C_KindPalettePair ||
           (info.uc_Kind == TEX_C_KindEngine && (info.uc_Format == kFormatPaletted8 || info.uc_Format == kFormatPaletted4));
}

bool Done(const TEX_tdst_FileInfo &info) { return info.uw_Request & TEX_C_RequestDone; }

// A texture the world now depends on, read with the others.
void Use(SetUp &s, int16_t index) {
    if (index < 0 || size_t(index) >= s.used.size() || s.used[size_t(index)]) return;
    s.used[size_t(index)] = 1;
    if (!IntArray_Contains(s.textures.data(), int(s.textures.size()), index)) s.textures.push_back(index);
}

// The frames of an animated texture join the textures to load, each with a use.
void AddFrames(SetUp &s, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info, int16_t index) {
    texture->uw_Flags |= TEX_C_Animated;
    TEX_tdst_Anim *anim = TEX_Anim_Add(index, uint8_t(info->ul_Param0), uint16_t(info->ul_Param2), info->dst_Frames);
    info->dst_Frames = nullptr;
    if (!anim) return;
    for (int i = 0; i < anim->uc_Count; ++i) {
        TEX_tdst_AnimFrame &frame = anim->dst_Frames[i];
        frame.w_Texture = TEX_List_AddTexture(frame.ul_Key, false);
        TEX_List_IncRef(frame.w_Texture);
        Use(s, frame.w_Texture);
    }
    if (anim->uc_Count) texture->w_Param2 = anim->dst_Frames[0].w_Texture;
}

void FreeDescriptors(SetUp &s) {
    for (TEX_tdst_FileInfo &info : s.descriptors) TEX_File_FreeBuffers(&info);
}

// The list's new-textures mark is cleared once nothing waits to be loaded.
// A texture the world did not use stays waiting, and keeps the mark: a world
// that uses it later must still run a set-up that uploads it.
void SettleNewTextures() {
    List_tdst_Node *cursor = nullptr;
    if (!TEX_List_NextTextureToLoad(&cursor)) TEX_List_ClearNewTextures();
}

} // namespace

int64_t TEX_gl_DeviceBytes = 0;

bool IntArray_Contains(const int16_t *array, int count, int16_t value) {
    return std::find(array, array + count, value) != array + count;
}

void Display_PrepareTexture(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info, void *arrays) {
    SetUp &s = *static_cast<SetUp *>(arrays);
    const int16_t index = texture->w_Index;
    if (!TEX_File_GetInfo(texture->ul_Key, info, true)) return;
    info->uw_TargetWidth = info->uw_Width;
    info->uw_TargetHeight = info->uw_Height;
    if (info->uc_Kind == TEX_C_KindSprite) {
        auto *sprite = static_cast<TEX_tdst_SpriteRecord *>(info->p_Sprite);
        texture->uw_Flags |= TEX_C_SurfaceSprite;
        texture->p_Data = sprite;
        if (sprite) Use(s, sprite->w_Texture);
        return;
    }
    info->uw_Request &= uint16_t(~TEX_C_RequestDone);
    if (!(display->st_TextureOptions[0] & TEX_C_OptionMipmaps)) info->uw_HeaderFlags &= uint16_t(~TEX_C_HeaderMipmapped);
    if (info->uc_Kind == TEX_C_KindProcedural) {
        TEX_Proc_Add(index, info);
    } else if (info->uc_Kind == TEX_C_KindAnimated) {
        AddFrames(s, texture, info, index);
    } else if (IsPaletted(*info)) {
        texture->uw_Flags |= TEX_C_Paletted;
        const int32_t pixels = TEX_File_RegisterPaletted(display->st_TextureOptions[0], info, index);
        Use(s, int16_t(pixels));
    }
}

void Display_ConvertPalettedTexture(DisplayData *display, TEX_tdst_Texture *texture, TEX_tdst_FileInfo *info,
                                    TEX_tdst_FileInfo *pixels) {
    const TEX_tdst_Texture *pixelTexture = TEX_List_GetTexture(int16_t(info->ul_Param0));
    const TEX_tdst_Palette *palette = TEX_List_GetPalette(int16_t(info->ul_Param1));
    if (!pixelTexture || !palette || !palette->p_Colors) return;
    if (pixels->uw_HeaderFlags & TEX_C_HeaderFont) TEX_Font_QueueKeyChange(pixelTexture->ul_Key, texture->ul_Key);
    if (!TEX_File_LoadPixels(pixelTexture->ul_Key, pixels)) return;
    const uint32_t width = pixels->uw_Width, height = pixels->uw_Height;
    auto *colours = static_cast<uint32_t *>(Mem_AllocZeroed(width * height * 4));
    const bool swapped = display->st_TextureOptions[0] & TEX_C_OptionArgb;
    if (pixels->uc_Bpp == 4)
        (swapped ? TEX_ExpandIndices4Swapped : TEX_ExpandIndices4)(pixels->p_Pixels, colours, width, height,
                                                                  palette->p_Colors);
    else
        (swapped ? TEX_ExpandIndices8Swapped : TEX_ExpandIndices8)(pixels->p_Pixels, colours, width, height,
                                                                  palette->p_Colors);
    Mem_Free(info->p_Pixels);
    info->p_Pixels = colours;
    info->uw_Width = info->uw_TargetWidth = uint16_t(width);
    info->uw_Height = info->uw_TargetHeight = uint16_t(height);
    info->uc_Bpp = 32;
    TEX_File_FreeBuffers(pixels);
}

void Display_LoadWorldTextures(DisplayData *display, WOR_tdst_World *world) {
    if (!display || !world) return; // no device to upload to (tools, tests without a display)
    // The set-up runs only when a texture was added for loading since the last one.
    if (!TEX_List_HasNewTextures()) return;
    const uint32_t options = display->st_TextureOptions[0];
    const int n = TEX_List_GetMaxTextures();
    SetUp s;
    s.descriptors.resize(size_t(n));
    uint8_t *collected = GFX_gst_EngineLinks.pfnpuc_CollectWorldTextures(display, n, world);
    s.used.assign(collected, collected + n);
    Mem_Free(collected);
    List_tdst_Node *cursor = nullptr;
    while (TEX_tdst_Texture *texture = TEX_List_NextTextureToLoad(&cursor))
        if (s.used[size_t(texture->w_Index)] == 1) s.textures.push_back(texture->w_Index);
    if (s.textures.empty()) {
        SettleNewTextures();
        if (LOA_IsStreaming()) LOA_SkipToStreamMarker();
        return;
    }
    // Preparing may add textures (frames, pixel textures): the list grows as it is walked.
    for (size_t i = 0; i < s.textures.size(); ++i) {
        const int16_t index = s.textures[i];
        TEX_tdst_FileInfo &info = s.descriptors[size_t(index)];
        info.uw_Request |= TEX_C_RequestDone;
        if (s.used[size_t(index)] != 1) continue;
        Display_PrepareTexture(display, TEX_List_GetTexture(index), &info, &s);
        TEX_List_MarkTexturePrepared(index);
    }
    cursor = nullptr;
    while (TEX_tdst_Palette *palette = TEX_List_NextPaletteToLoad(&cursor)) s.palettes.push_back(palette->w_Index);
    for (int16_t index : s.palettes) {
        TEX_File_ReadPalette(TEX_List_GetPalette(index), options & TEX_C_OptionArgb);
        TEX_List_MarkPalettePrepared(index);
    }

    for (int16_t index : s.textures) {
        TEX_tdst_FileInfo &info = s.descriptors[size_t(index)];
        if (Done(info) || !IsPaletted(info)) continue;
        TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
        if (info.l_PaletteMode & kModeAlternative) {
            texture->w_Param2 = int16_t(info.l_AltKey);
            texture->w_Param1 = -1;
            info.uw_Request |= TEX_C_RequestDone;
            continue;
        }
        texture->w_Param2 = int16_t(info.ul_Param0);
        texture->w_Param1 = int16_t(info.ul_Param1);
        if (info.l_PaletteMode & kModePixelFormat) {
            TEX_tdst_FileInfo &pixels = s.descriptors[size_t(info.ul_Param0)];
            pixels.uw_Request |= TEX_C_RequestDone;
            info.uc_Format = pixels.uc_Format;
            info.uw_HeaderWidth = pixels.uw_HeaderWidth;
            info.uw_HeaderHeight = pixels.uw_HeaderHeight;
            TEX_File_SetFormat(&info);
        } else if (info.uc_Kind == TEX_C_KindPalettePair) {
            info.uw_Request |= TEX_C_RequestDone;
        }
    }

    TEX_ComputeBudget(display->st_TextureOptions, s.descriptors.data(), 0);
    TEX_ComputeBudget(display->st_TextureOptions, s.descriptors.data(), 1);

    for (int16_t index : s.textures) {
        TEX_tdst_FileInfo &info = s.descriptors[size_t(index)];
        TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
        if (Done(info) || (texture->uw_Flags & TEX_C_Animated)) continue;
        if ((info.uw_HeaderFlags & kSecondClass) && (options & TEX_C_OptionSecondary)) ++display->l_SpecialTexturesLoaded;
        else ++display->l_TexturesLoaded;
        if (info.uc_Kind == TEX_C_KindPalettePair)
            Display_ConvertPalettedTexture(display, texture, &info, &s.descriptors[size_t(info.ul_Param0)]);
        TEX_PrepareAndUpload(display, texture, &info, index);
        texture->l_DeviceSize = int32_t(uint32_t(info.uc_TargetBpp) * info.uw_TargetWidth * info.uw_TargetHeight / 8);
    }
    for (int16_t index : s.palettes) {
        display->st_Driver.LoadPalette(display, TEX_List_GetPalette(index), index);
        TEX_List_MarkPaletteLoaded(index);
    }
    for (int16_t index : s.textures) {
        const TEX_tdst_Texture *texture = TEX_List_GetTexture(index);
        if (s.descriptors[size_t(index)].uc_TargetBpp <= 8 && (texture->uw_Flags & TEX_C_Paletted))
            display->st_Driver.SetTexturePalette(display, index, texture->w_Param2, texture->w_Param1, -1);
    }
    TEX_Proc_AllocPixels();
    SettleNewTextures();
    FreeDescriptors(s);
    for (int16_t index : s.palettes) {
        TEX_tdst_Palette *palette = TEX_List_GetPalette(index);
        if (!(palette->uc_Flags & TEX_C_PaletteOwnsColors) && !(options & kOptionKeepPaletteColours)) {
            Mem_Free(palette->p_Colors);
            palette->p_Colors = nullptr;
        }
    }
    TEX_Font_ApplyPendingKeys();
    if (LOA_IsStreaming()) LOA_SkipToStreamMarker();
    int64_t total = 0;
    int16_t walk;
    TEX_List_ResetIterator(&walk);
    while (const TEX_tdst_Texture *texture = TEX_List_NextTexture(&walk))
        if ((texture->ul_Use & TEX_OnDevice) &&
            ((texture->uw_Flags & TEX_C_Paletted) || !(texture->uw_Flags & kDeviceBytesMask)))
            total += texture->l_DeviceSize;
    TEX_gl_DeviceBytes = total;
}
