// Font records: the glyph rectangles of the textures the text graphic object
// draws its letters from.
//
// A texture whose header has the font flag (0x0040) gets a record when it is
// read with its pixels; the header's first parameter word names the font
// descriptor file ("FONTDESC", a reserved word, 20-byte glyph records of a
// character code 32-255 and four floats u_left, v_top, u_right, v_bottom, and
// the end word 0xFFFFFFFF). Text objects find a letter's record through their
// material: the letter's font index picks a sub-material, whose first layer's
// texture (the linked pixel texture for a paletted one) names the record by
// its key or by the key of the texture that replaced it when a paletted font
// was converted. A material without font texture gets one default record of
// its own. The array grows one record at a time and records move when it
// does: keep an index, never a pointer, across a lookup. A descriptor that
// does not hold together is refused with a logged line; glyphs read before the
// bad record stay. Main thread only.
#pragma once

#include <cstdint>

struct TEX_tdst_FileInfo;
struct GraphicObject;

constexpr int TEX_C_FontFirstChar = 32;
constexpr int TEX_C_FontGlyphs = 224;      // characters 32-255
constexpr int TEX_C_FontPendingKeys = 16;

struct TEX_tdst_FontGlyph {
    float f_ULeft, f_URight, f_VTop, f_VBottom;
};

struct TEX_tdst_Font {
    uint32_t ul_TextureKey;
    uint32_t ul_ConvertedKey;
    const GraphicObject *pst_Owner; // the material a default record was made for
    TEX_tdst_FontGlyph ast_Glyph[TEX_C_FontGlyphs];
    uint16_t uw_Width, uw_Height;
};

extern TEX_tdst_Font *TEX_gdst_Fonts;
extern int32_t TEX_gl_FontCount;

// Empties the array and the pending key changes (kit start-up).
void TEX_Font_InitList();
// Frees the array (kit close).
void TEX_Font_FreeList();
// The record of a texture read with its pixels: appended when new, sized from
// the descriptor, glyphs cleared and read from the descriptor file its first
// parameter word names (when not 0).
void TEX_Font_Load(uint32_t textureKey, TEX_tdst_FileInfo *info);
bool TEX_Font_ReadDesc(TEX_tdst_Font *font, uint32_t key);
// The same check and read over bytes in memory (the archive's byte order).
bool TEX_Font_ReadDescData(TEX_tdst_Font *font, const uint8_t *data, uint32_t length);
// The record for font index of the material (null for no material). A new
// record may move the table: keep its index (record - TEX_gdst_Fonts), not
// the address, across another lookup.
TEX_tdst_Font *TEX_Font_GetForMaterial(GraphicObject *material, int index);
// A seventeenth pending change is dropped.
void TEX_Font_QueueKeyChange(uint32_t from, uint32_t to);
void TEX_Font_ApplyPendingKeys();
