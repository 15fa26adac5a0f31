// The global texture list: the one registry of every texture and palette the
// game references, by the key of its file in the main archive.
//
// Loaders register a key and keep the 16-bit index the list returns; drawing
// refers to textures by that index. Entries count their uses; entries not yet
// on the device wait in two load lists kept in ascending key order, so the
// world texture set-up reads the archive in key order. The last release takes
// an entry off the device. Made at kit start-up, freed at kit close; main
// thread only.
#pragma once

#include <cstdint>

#include "sdk/containers/list.h"

// Use word, the same for textures and palettes: the low 29 bits count uses.
constexpr uint32_t TEX_UseCountMask = 0x1FFFFFFF;
constexpr uint32_t TEX_InUse = 0x20000000;
constexpr uint32_t TEX_Prepared = 0x40000000;
constexpr uint32_t TEX_OnDevice = 0x80000000;

// Texture flags.
constexpr uint16_t TEX_C_SurfaceSprite = 0x0020;
constexpr uint16_t TEX_C_Paletted = 0x0040;
constexpr uint16_t TEX_C_Animated = 0x0080;
constexpr uint16_t TEX_C_PaletteClone = 0x0100;

// Palette flags.
constexpr uint8_t TEX_C_Palette16 = 0x01;
constexpr uint8_t TEX_C_PaletteAlpha = 0x02;
constexpr uint8_t TEX_C_PaletteBadSize = 0x04;
constexpr uint8_t TEX_C_PaletteFromFile = 0x08;
constexpr uint8_t TEX_C_PaletteOwnsColors = 0x10;
constexpr uint8_t TEX_C_PaletteExtended = 0x40;

constexpr int32_t TEX_C_MaxTextures = 500;
constexpr int32_t TEX_C_MaxPalettes = 150;

struct TEX_tdst_Texture {
    uint32_t ul_Key;
    int16_t w_Param1; // paletted: palette index; else the prepared width
    int16_t w_Param2; // paletted: linked pixel texture; animated: current frame; else the prepared height
    uint16_t uw_Flags;
    int16_t w_Index;
    uint32_t ul_Use;
    int32_t l_DeviceSize;
    // The sprite record (flag 0x20) or kept pixels: a native pointer beside
    // the 16-bit pair, which cannot hold one.
    void *p_Data;
};

struct TEX_tdst_Palette {
    uint32_t ul_Key;
    uint32_t *p_Colors;
    uint8_t uc_Flags;
    int16_t w_Index;
    uint32_t ul_Use;
};

struct TEX_tdst_List {
    int32_t l_NumberMaxOfTextures;
    int32_t l_NumberOfTextures;
    TEX_tdst_Texture *dst_Texture;
    uint8_t uc_NewTextures;
    int32_t l_FirstFreeTexture;
    int32_t l_FirstFreePalette;
    int32_t l_NumberMaxOfPalettes;
    int32_t l_NumberOfPalettes;
    TEX_tdst_Palette *dst_Palette;
    List_tdst_List st_TexturesToLoad;
    List_tdst_List st_PalettesToLoad;
};

extern TEX_tdst_List TEX_gst_GlobalTexList;

// Orders the load lists by key; an equal key goes after the entries it meets.
int TEX_List_CompareKeys(const List_tdst_Node *newNode, const List_tdst_Node *existing);

TEX_tdst_Texture *TEX_List_GetTexture(int16_t index);
TEX_tdst_Palette *TEX_List_GetPalette(int16_t index);
bool TEX_List_TextureExists(int16_t index);
TEX_tdst_Texture *TEX_List_FindByKey(uint32_t key);
TEX_tdst_Palette *TEX_List_FindPaletteByKey(uint32_t key);
void TEX_List_ResetIterator(int16_t *cursor);
TEX_tdst_Texture *TEX_List_NextTexture(int16_t *cursor);
// A null cursor starts at the head of the load list.
TEX_tdst_Texture *TEX_List_NextTextureToLoad(List_tdst_Node **cursor);
TEX_tdst_Palette *TEX_List_NextPaletteToLoad(List_tdst_Node **cursor);
int32_t TEX_List_GetMaxTextures();
int32_t TEX_List_GetMaxPalettes();
bool TEX_List_HasNewTextures();
void TEX_List_ClearNewTextures();

// Key -1 gives -1. Without noLoadList a known key gives its index and no use
// is taken (the caller takes one); a full list ends the program.
int16_t TEX_List_AddTexture(uint32_t key, bool noLoadList);
int16_t TEX_List_AddPalette(uint32_t key, bool noLoadList);
TEX_tdst_Texture *TEX_List_IncRef(int16_t index);
void TEX_List_SetPalette(int16_t texture, int16_t palette);
TEX_tdst_Texture *TEX_List_Link(int16_t texture, int16_t linked);
void TEX_List_Release(int16_t index);
void TEX_List_ReleasePalette(int16_t index);

void TEX_List_MarkTexturePrepared(int16_t index);
void TEX_List_MarkPalettePrepared(int16_t index);
void TEX_List_MarkTextureLoaded(int16_t index);
void TEX_List_MarkPaletteLoaded(int16_t index);
uint32_t TEX_List_PaletteDataSize(const TEX_tdst_Palette *palette);

// Name map: TEX_List_DuplicateWithPalette = TEX_List_ClonePaletted.
// A paletted texture of its own (new palette, shared pixels) so one object
// can change colours; the given index when that cannot be done.
int16_t TEX_List_ClonePaletted(int16_t index);
