// Surface sprite records: the 64-byte record a kind-4 texture file holds,
// naming the texture of a surface sprite layer's quads and the parameters of
// their scattering. Records are cached kit-wide by file key (new ones pushed
// at the head of the cache, searched linearly) and never freed; each read of
// a record takes a use of its quads' texture. Main thread only.
#pragma once

#include <cstdint>

struct TEX_tdst_FileInfo;

// uw_Flags of the record.
constexpr uint16_t TEX_C_Sprite_Fade = 0x0001;
constexpr uint16_t TEX_C_Sprite_SizeByFade = 0x0002;
constexpr uint16_t TEX_C_Sprite_SizeByAlpha = 0x0008;
constexpr uint16_t TEX_C_Sprite_Premultiplied = 0x0010;
constexpr uint16_t TEX_C_Sprite_AbsoluteSize = 0x0040;
constexpr uint16_t TEX_C_Sprite_InSurface = 0x0100;

struct TEX_tdst_SpriteRecord {
    uint32_t aul_Marker[2];
    uint32_t ul_TextureKey; // -1: none
    uint16_t uw_Flags;
    int16_t w_Texture; // set at load
    float f_Size;
    float f_NormalOffset;
    float f_Unused24;
    float f_Jitter;
    float f_SizeVariation;
    float f_LodDistance;
    float f_MaxStretch;
    uint32_t ul_Unused44;
    uint32_t ul_RunTime; // 0 at every load
    float f_Unused52;
    float f_Height;
    uint32_t ul_Unused60;
};
static_assert(sizeof(TEX_tdst_SpriteRecord) == 64);

struct TEX_tdst_SpriteNode {
    uint32_t ul_Key;
    TEX_tdst_SpriteRecord *pst_Record;
    TEX_tdst_SpriteNode *pst_Next;
};
extern TEX_tdst_SpriteNode *TEX_gpst_SpriteRecords;

// The record of the kind-4 file of key: the cached one, else read from the
// payload (the defaults for an empty one); null, with nothing cached, for a
// payload shorter than the record. Each call takes a use of the quads' texture.
TEX_tdst_SpriteRecord *TEX_Sprite_GetRecord(uint32_t key, const uint8_t *payload, uint32_t size);
// Kind 4's reader: the descriptor's p_Sprite (and its ul_Param0 flag word) is the record.
bool TEX_File_ReadSpriteRecord(uint32_t key, const uint8_t *payload, TEX_tdst_FileInfo *info, uint32_t size);
