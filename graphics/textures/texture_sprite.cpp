// The surface sprite record cache; see texture_sprite.h.
#include "graphics/textures/texture_sprite.h"

#include <cstring>

#include "base/memory/allocator.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"

// Turns the payload of a sprite file into a record in native byte order and keeps it in a linked
// list under its file key. A first request allocates the node and record, fills the record and
// resolves its texture; later requests return the same record, so callers share one pointer. The
// reader at the end stores that pointer in the file descriptor.
TEX_tdst_SpriteNode *TEX_gpst_SpriteRecords = nullptr;

namespace {

constexpr uint32_t kNoKey = 0xFFFFFFFF;
// Follows the two marker words and the texture key, 4 bytes each.
constexpr uint32_t kFlagsOffset = 12; // the two half-words of flags and texture

void SetDefaults(TEX_tdst_SpriteRecord *record) {
    *record = {.aul_Marker = {0xC0DE1999, 0xC0DE2000},
               .ul_TextureKey = kNoKey,
               .uw_Flags = 0,
               .w_Texture = -1,
               .f_Size = 1.0f,
               .f_NormalOffset = 0.0f,
               .f_Unused24 = -0.0f,
               .f_Jitter = 0.0f,
               .f_SizeVariation = 0.0f,
               .f_LodDistance = 1.0f,
               .f_MaxStretch = 1.2f,
               .ul_Unused44 = kNoKey,
               .ul_RunTime = 0,
               .f_Unused52 = 1.0f,
               .f_Height = 0.0f,
               .ul_Unused60 = 0};
}

// The 64 bytes in the archive's byte order into the record.
void CopyRecord(TEX_tdst_SpriteRecord *record, const uint8_t *payload) {
    // Works on a local copy through memcpy, so the payload needs no particular alignment.
    uint8_t bytes[sizeof(TEX_tdst_SpriteRecord)];
    std::memcpy(bytes, payload, sizeof bytes);
    for (uint32_t at = 0; at < sizeof bytes; at += 4) {
        // These are two 16-bit fields at offsets 12 and 14. Reordering them as one 32-bit word
        // would make flags and texture trade places.
        if (at == kFlagsOffset) {
            for (uint32_t half = at; half < at + 4; half += 2) {
                uint16_t value;
                std::memcpy(&value, bytes + half, 2);
                value = BIG_Order16(value);
                std::memcpy(bytes + half, &value, 2);
            }
            continue;
        }
        uint32_t value;
        std::memcpy(&value, bytes + at, 4);
        value = BIG_Order32(value);
        std::memcpy(bytes + at, &value, 4);
    }
    std::memcpy(record, bytes, sizeof bytes);
}

// The record's texture found or added, with one more use; -1 for none.
void TakeTexture(TEX_tdst_SpriteRecord *record) {
    // The index stored in the file is discarded; only the key decides the texture.
    record->w_Texture = -1;
    if (record->ul_TextureKey != kNoKey) {
        // The list is searched before adding, so records naming the same key share one texture
        // index.
        const TEX_tdst_Texture *known = TEX_List_FindByKey(record->ul_TextureKey);
        record->w_Texture = known ? known->w_Index : TEX_List_AddTexture(record->ul_TextureKey, false);
        TEX_List_IncRef(record->w_Texture);
    }
    record->ul_RunTime = 0;
}

} // namespace

TEX_tdst_SpriteRecord *TEX_Sprite_GetRecord(uint32_t key, const uint8_t *payload, uint32_t size) {
    for (TEX_tdst_SpriteNode *node = TEX_gpst_SpriteRecords; node; node = node->pst_Next) {
        if (node->ul_Key != key) continue;
        // On a hit the payload and size are not looked at, even if they differ from the first
        // read.
        TakeTexture(node->pst_Record);
        return node->pst_Record;
    }
    // Refused before anything is allocated, so a short payload leaves no node behind. Size 0
    // passes even with a null payload.
    if (size != 0 && (!payload || size < sizeof(TEX_tdst_SpriteRecord))) return nullptr;
    auto *record = static_cast<TEX_tdst_SpriteRecord *>(Mem_AllocZeroed(sizeof(TEX_tdst_SpriteRecord)));
    auto *node = static_cast<TEX_tdst_SpriteNode *>(Mem_AllocZeroed(sizeof(TEX_tdst_SpriteNode)));
    *node = {key, record, TEX_gpst_SpriteRecords};
    TEX_gpst_SpriteRecords = node;
    if (size == 0) {
        // The defaults carry no texture key, so there is no texture to look up or count.
        SetDefaults(record);
        return record;
    }
    CopyRecord(record, payload);
    TakeTexture(record);
    return record;
}

bool TEX_File_ReadSpriteRecord(uint32_t key, const uint8_t *payload, TEX_tdst_FileInfo *info, uint32_t size) {
    info->p_Sprite = TEX_Sprite_GetRecord(key, payload, size);
    // Mirrors whether a record was obtained: 1 with a record, 0 after a refused payload.
    info->ul_Param0 = info->p_Sprite ? 1 : 0;
    return info->p_Sprite != nullptr;
}
