// The text graphic object (graphic-object type 10): the in-game text of the
// HUD, hints, narration and in-game menus. A text holds 64 strings whose
// letters lie packed one string after another in one letter array of a
// capacity fixed by the file (at most 65535: letters are indexed in 16 bits);
// each letter is a textured screen quad whose glyph comes from the font
// (graphics/text/font.h) of a sub-material of the game object's material.
//
// The markup of TextObj_ParseString turns a C string into letters: a
// backslash starts an escape (\n line break, \- placed left of the line,
// \m<n>\ group, \P<n>\ font, \a<n>\ character code, \c<hex>\ colour,
// \x \y \w \h <fraction>\ position and size, \d<digit> a text slot (2: the
// movement keys' names), \p<digit><letter> the key name of an action, \u<c>
// the 0xF7 glyph); escapes never read past the string's end, group numbers
// are masked to 0-15 and fonts to 0-255. TextObj_Layout places letters on
// lines; TextObj_Render draws every visible string once per display frame
// through the effects' scratch geometry, one element per font, with nothing
// drawn while a menu page is open or a full-screen movie plays. The shared
// text object (identity 0x5000, made by the engine) carries the material
// and the scratch geometry while a text is drawn or measured. Eight text
// slots of 31 characters and the kit's key table are kit globals. The
// operations scripts use are in text_ops.h. Main thread only.
#pragma once

#include <cstdint>

#include "graphics/graphic_object.h"

struct OBJ_tdst_GameObject;
struct LOA_tdst_Cursor;
struct TEX_tdst_Font;

constexpr int TextObj_C_Strings = 64;
constexpr int TextObj_C_Effects = 32;
constexpr int TextObj_C_Slots = 8;
constexpr int TextObj_C_SlotBytes = 32;
constexpr int32_t TextObj_C_MaxLetters = 65535;

// Letter flags.
constexpr uint32_t TextObj_C_CodeMask = 0xFF;
constexpr uint32_t TextObj_C_FontMask = 0xFF00;
constexpr int TextObj_C_FontShift = 8;
constexpr uint32_t TextObj_C_GroupMask = 0xF0000;
constexpr int TextObj_C_GroupShift = 16;
// The font number that letter flags carry.
constexpr int TextObj_FlagsFont(uint32_t flags) { return int((flags & TextObj_C_FontMask) >> TextObj_C_FontShift); }
constexpr uint32_t TextObj_C_LineBreak = 0x400000;
constexpr uint32_t TextObj_C_PivotHalfX = 0x1000000;
constexpr uint32_t TextObj_C_PivotHalfY = 0x2000000;
constexpr uint32_t TextObj_C_PivotFullX = 0x4000000;
constexpr uint32_t TextObj_C_PivotFullY = 0x8000000;
constexpr uint32_t TextObj_C_LeftOfLine = 0x10000000;
constexpr uint32_t TextObj_C_Positioned = 0x20000000;

// String flags.
constexpr uint32_t TextObj_C_AlignCentreX = 0x01;
constexpr uint32_t TextObj_C_AlignRight = 0x02;
constexpr uint32_t TextObj_C_AlignCentreY = 0x04;
constexpr uint32_t TextObj_C_AlignBottom = 0x08;
constexpr uint32_t TextObj_C_FontMetrics = 0x10;
constexpr uint32_t TextObj_C_BoxFromLetters = 0x20;
constexpr uint32_t TextObj_C_Box = 0x100;
constexpr uint32_t TextObj_C_NoLayout = 0x200;
constexpr uint32_t TextObj_C_Hidden = 0x400;
constexpr uint32_t TextObj_C_EffectsPaused = 0x800;

struct TextObj_tdst_Letter {
    uint32_t ul_Flags;
    int16_t w_X, w_Y, w_W, w_H;
    uint32_t ul_Color;
};

struct TextObj_tdst_String {
    uint32_t ul_Flags;
    uint16_t uw_First;
    uint16_t uw_Count;
    int16_t w_VisibleStart;
    int16_t w_VisibleCount;
    float f_X, f_Y, f_Z;
    uint32_t ul_BoxGlyph; // glyph code in bits 0-7, font in bits 8-15
    float f_BoxX0, f_BoxX1, f_BoxY0, f_BoxY1;
    float f_BoxMargin;
    uint32_t aul_BoxColor[4];
};

// Ten 32-bit words: type word, id, string, letter code, count code, P5-P9.
struct TextObj_tdst_LetterEffect {
    uint32_t ul_Type;
    int32_t l_Id;
    int32_t l_String;
    int32_t l_Letter;
    int32_t l_Count;
    uint32_t aul_Param[5];
};

struct TextObj_tdst_Data {
    GraphicObject st_Header;
    int32_t l_LetterCapacity;
    uint8_t uc_StringCount;
    uint8_t uc_EffectCapacity;
    uint8_t uc_EffectCount;
    int16_t w_CurrentFont;
    uint32_t ul_LastFrame;
    uint16_t uw_RefWidth, uw_RefHeight;
    TextObj_tdst_Letter *dst_Letter;
    TextObj_tdst_String *dst_String;
    TextObj_tdst_LetterEffect ast_Effect[TextObj_C_Effects];
    // The index of w_CurrentFont's font record, -1 when none: kept in place of
    // a pst_Font pointer because font records move when their array grows.
    int32_t l_FontRecord;
    int32_t *pl_QuadOfLetter; // letter index -> quad index of the last draw
    int32_t l_QuadCapacity;
};

// The shared text object and the slots.
extern OBJ_tdst_GameObject *TextObj_gpst_Shared;

// Fills type row 10, makes the shared object, empties the font list and the slots.
void TextObj_InitModule();
void TextObj_CloseModule();
TextObj_tdst_Data *TextObj_Create();
GraphicObject *TextObj_Load(const GraphicObject *header, LOA_tdst_Cursor *cursor, OBJ_tdst_GameObject *context,
                            uint32_t version);
int TextObj_Release(GraphicObject *text);
void TextObj_MarkTextures(GraphicObject *text, uint8_t *usedTextures, GraphicObject *material);
int TextObj_Query(struct OBJ_tdst_Visual *visual, GraphicObject **out);
void TextObj_Render(OBJ_tdst_GameObject *object);
void TextObj_Reset(GraphicObject *text);
void TextObj_ResetObject(OBJ_tdst_GameObject *object);
// The text of a game object whose visual holds one, else null.
TextObj_tdst_Data *TextObj_GetData(OBJ_tdst_GameObject *object);
// String index below 64 of a text with letters, else null.
TextObj_tdst_String *TextObj_GetString(TextObj_tdst_Data *text, int index);

int TextObj_CountLetters(const char *string);
// Parses at most `maximum` letters from `first` on; answers the letters written.
int TextObj_ParseString(TextObj_tdst_Data *text, int first, const char *string, int maximum, float widthFactor,
                        float heightFactor, uint32_t colour);
// Lays out `count` letters (0 or less: to the end) from `start` (relative to the string).
void TextObj_Layout(TextObj_tdst_Data *text, int string, int start, int count);
// The font record of a font index through the shared object's material,
// cached in the text; null when the material has none.
TEX_tdst_Font *TextObj_Font(TextObj_tdst_Data *text, int font);
// Puts the object's material on the shared object and forgets the font cache.
void TextObj_UseMaterialOf(TextObj_tdst_Data *text, OBJ_tdst_GameObject *object);

void TextObj_SetSlotString(int slot, const char *string);
void TextObj_SetSlotChar(int slot, int position, int character);
int TextObj_GetSlotLength(int slot);
char *TextObj_GetSlot(int slot);

// The letter effects (text_letter_effects.cpp): their storage, and running
// them every drawn frame on the quads the render has just built.
int TextObj_AddLetterEffect(OBJ_tdst_GameObject *object, uint32_t type, int string, int letter, int count);
TextObj_tdst_LetterEffect *TextObj_FindLetterEffect(TextObj_tdst_Data *text, int id);
void TextObj_RemoveLetterEffect(OBJ_tdst_GameObject *object, int id);
// Code -1: id 0 removes every effect, id 1 every effect of string `value`.
void TextObj_SetLetterEffectParam(OBJ_tdst_GameObject *object, int id, int code, int32_t value);
void TextObj_SetLetterEffectFloat(OBJ_tdst_GameObject *object, int id, int code, float value);
void TextObj_RemoveAllLetterEffects(TextObj_tdst_Data *text);
// Runs every effect; those that finish are removed (the last moving into
// their slot, which then runs).
void TextObj_RunLetterEffects(TextObj_tdst_Data *text);
// Runs one effect on its letters' quads; true when it has finished.
bool TextObj_RunLetterEffect(TextObj_tdst_Data *text, TextObj_tdst_LetterEffect *effect);
extern int32_t TextObj_gl_NextEffectId;
