/*
 * Keeps the table that leads from texture keys and materials to glyph rectangles. Loading finds or
 * appends the record for a key, stores its size and then parses the descriptor, which needs that
 * size for its half-texel shift. A material lookup compares the texture's key with both keys of
 * the records, then compares owners, and appends a default record last. Key changes wait in a
 * fixed queue until they are applied.
 */
#include "graphics/text/font.h"

#include <cstring>

#include "base/log.h"
#include "base/memory/allocator.h"
#include "graphics/material.h"
#include "graphics/textures/texture_file.h"
#include "graphics/textures/texture_list.h"
#include "sdk/BIGfiles/BIGio.h"

TEX_tdst_Font *TEX_gdst_Fonts = nullptr;
int32_t TEX_gl_FontCount = 0;

namespace {

constexpr uint32_t kEndWord = 0xFFFFFFFFu;
constexpr uint32_t kHeaderBytes = 12;
constexpr uint32_t kRecordBytes = 20;

struct PendingKey {
    uint32_t from, to;
};
PendingKey g_pending[TEX_C_FontPendingKeys];
int g_pendingCount = 0;

// One more record at the end of the array (records move); zeroed.
int32_t AppendFont() {
    const uint32_t oldSize = uint32_t(TEX_gl_FontCount) * sizeof(TEX_tdst_Font);
    // The first record takes this path too, with a null table and an old size of 0.
    TEX_gdst_Fonts = static_cast<TEX_tdst_Font *>(
        Allocator::Reallocate(Mem_GetDefaultAllocator(), TEX_gdst_Fonts, oldSize + sizeof(TEX_tdst_Font)));
    // The zeroed owner keeps loaded records out of the owner search in TEX_Font_GetForMaterial.
    std::memset(&TEX_gdst_Fonts[TEX_gl_FontCount], 0, sizeof(TEX_tdst_Font));
    return TEX_gl_FontCount++;
}

float Float(const uint8_t *bytes) {
    uint32_t word = BIG_Get32(bytes);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

// The first single material's texture (through the paletted link), or null.
const TEX_tdst_Texture *FontTexture(const GraphicObject *material) {
    if (material->pst_Type->l_Type != GRO_C_TypeMaterial) return nullptr;
    const MaterialLayer *layer = reinterpret_cast<const Material *>(material)->pst_FirstLayer;
    if (!layer || layer->w_Texture < 0) return nullptr;
    const TEX_tdst_Texture *texture = TEX_List_GetTexture(layer->w_Texture);
    // A paletted texture with a negative link stays as it is, so its own key is used for the
    // lookup.
    if (texture && (texture->uw_Flags & TEX_C_Paletted) && texture->w_Param2 >= 0)
        texture = TEX_List_GetTexture(texture->w_Param2);
    return texture;
}

} // namespace

void TEX_Font_InitList() {
    TEX_Font_FreeList();
    // Freeing the list leaves the queue alone; only this reset and applying the changes empty it.
    g_pendingCount = 0;
}

void TEX_Font_FreeList() {
    if (TEX_gdst_Fonts) Mem_Free(TEX_gdst_Fonts);
    TEX_gdst_Fonts = nullptr;
    // The count goes to 0 with the pointer, so later searches stop before touching the freed
    // table.
    TEX_gl_FontCount = 0;
}

void TEX_Font_Load(uint32_t textureKey, TEX_tdst_FileInfo *info) {
    int32_t index = 0;
    while (index < TEX_gl_FontCount && TEX_gdst_Fonts[index].ul_TextureKey != textureKey) ++index;
    if (index == TEX_gl_FontCount) {
        index = AppendFont();
        TEX_gdst_Fonts[index].ul_TextureKey = textureKey;
    }
    TEX_tdst_Font *font = &TEX_gdst_Fonts[index];
    font->uw_Width = info->uw_Width;
    font->uw_Height = info->uw_Height;
    // A reload reuses the record, so old glyphs are cleared first; characters the descriptor does
    // not name keep empty rectangles.
    std::memset(font->ast_Glyph, 0, sizeof(font->ast_Glyph));
    if (info->ul_Param0 != 0) TEX_Font_ReadDesc(font, info->ul_Param0);
}

bool TEX_Font_ReadDesc(TEX_tdst_Font *font, uint32_t key) {
    uint32_t length = 0;
    const uint8_t *data = TEX_File_ReadArchiveFile(key, &length);
    if (!data) {
        LOG_Printf("Font descriptor %08X refused: not in the archive\n", key);
        return false;
    }
    if (!TEX_Font_ReadDescData(font, data, length)) {
        LOG_Printf("Font descriptor %08X refused\n", key);
        return false;
    }
    return true;
}

bool TEX_Font_ReadDescData(TEX_tdst_Font *font, const uint8_t *data, uint32_t length) {
    // The length test comes first because it keeps length - 4 from wrapping below zero. The
    // smallest accepted file is 16 bytes: a header and the end word, with no glyphs.
    if (length < kHeaderBytes + 4 || std::memcmp(data, "FONTDESC", 8) != 0 || BIG_Get32(data + length - 4) != kEndWord) {
        LOG_Printf("Font descriptor: %u bytes without the FONTDESC mark and the end word\n", length);
        return false;
    }
    // Every record is read whole: a record cut by the end word is refused
    // rather than read through it.
    const uint32_t end = length - 4;
    uint32_t at = kHeaderBytes;
    // Half a texel in texture coordinates: a width of 256 gives 0.5 / 256 = 0.001953125. A size of
    // 0 gives no shift instead of a division by zero.
    const double halfU = font->uw_Width ? 0.5 / double(font->uw_Width) : 0.0;
    const double halfV = font->uw_Height ? 0.5 / double(font->uw_Height) : 0.0;
    while (at < end) {
        // With 56 bytes, end is 52 and records start at 12 and 32. With 50 bytes, end is 46, so
        // the second has only 14 bytes left and is refused.
        if (end - at < kRecordBytes) {
            LOG_Printf("Font descriptor: the glyph record at byte %u is cut\n", at);
            return false;
        }
        const uint32_t code = BIG_Get32(data + at);
        if (code < uint32_t(TEX_C_FontFirstChar) || code > 255) {
            LOG_Printf("Font descriptor: character code %u at byte %u is not 32-255\n", code, at);
            return false;
        }
        // Code 65 lands in slot 33; the range check above keeps the slot within 0-223. A repeated
        // code overwrites the earlier glyph.
        TEX_tdst_FontGlyph &glyph = font->ast_Glyph[code - TEX_C_FontFirstChar];
        // Only the left and top edges are shifted. The file stores left, top, right, bottom, while
        // the struct holds left, right, top, bottom, so fields are set by name.
        glyph.f_ULeft = float(double(Float(data + at + 4)) + halfU);
        glyph.f_VTop = float(double(Float(data + at + 8)) + halfV);
        glyph.f_URight = Float(data + at + 12);
        glyph.f_VBottom = Float(data + at + 16);
        at += kRecordBytes;
    }
    return true;
}

TEX_tdst_Font *TEX_Font_GetForMaterial(GraphicObject *material, int index) {
    if (!material) return nullptr;
    if (material->pst_Type->l_Type == GRO_C_TypeMultiMaterial) {
        auto *multi = reinterpret_cast<MultiMaterial *>(material);
        if (multi->l_NumberOfSubMaterials <= 0) return nullptr;
        // An index outside the sub-materials falls back to the first one.
        material = multi->dpst_SubMaterials[index >= 0 && index < multi->l_NumberOfSubMaterials ? index : 0];
        if (!material) return nullptr;
    }
    if (const TEX_tdst_Texture *texture = FontTexture(material)) {
        for (int32_t i = 0; i < TEX_gl_FontCount; ++i)
            if (TEX_gdst_Fonts[i].ul_TextureKey == texture->ul_Key || TEX_gdst_Fonts[i].ul_ConvertedKey == texture->ul_Key)
                return &TEX_gdst_Fonts[i];
    }
    // Finds the default record made by an earlier call, so repeated lookups of one material do not
    // grow the table.
    for (int32_t i = 0; i < TEX_gl_FontCount; ++i)
        if (TEX_gdst_Fonts[i].pst_Owner == material) return &TEX_gdst_Fonts[i];
    // A default record of its own; its keys name no texture. The table may
    // move as it grows: it is read after the append.
    const int32_t added = AppendFont();
    TEX_tdst_Font *font = &TEX_gdst_Fonts[added];
    font->ul_TextureKey = font->ul_ConvertedKey = 0xFFFFFFFFu;
    font->pst_Owner = material;
    for (TEX_tdst_FontGlyph &glyph : font->ast_Glyph) glyph = {0.0f, 0.0f, 0.0f, 1.0f};
    return font;
}

void TEX_Font_QueueKeyChange(uint32_t from, uint32_t to) {
    if (g_pendingCount < TEX_C_FontPendingKeys) g_pending[g_pendingCount++] = {from, to};
}

void TEX_Font_ApplyPendingKeys() {
    for (int p = 0; p < g_pendingCount; ++p) {
        for (int32_t i = 0; i < TEX_gl_FontCount; ++i) {
            // Only the original key is compared, so changes do not chain, and a later change from
            // the same key replaces the earlier one.
            if (TEX_gdst_Fonts[i].ul_TextureKey == g_pending[p].from) {
                TEX_gdst_Fonts[i].ul_ConvertedKey = g_pending[p].to;
                break;
            }
        }
    }
    g_pendingCount = 0;
}
