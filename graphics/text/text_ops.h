// The operations scripts use on text objects (graphics/text/text_object.h):
// write, insert and delete text in one of the 64 strings, format numbers,
// select which lines, groups or letters are shown, change letter colours,
// alpha, fonts, sizes, pivots and positions, set up the background box,
// measure, and print a string onto a mesh's texture coordinates. Every
// operation does nothing (getters answer 0) for an object without a text, a
// string index of 64 or more or a text without letters, and never grows a
// text beyond its letter capacity.
//
// Letters of a string are addressed by a letter code (TextObj_ResolveLetter:
// below -9 the letter after the first of group (6 - code) & 15, -2 the
// visible start, anything outside the string its end) and a count code
// (TextObj_ResolveCount: below -9 up to the first letter of that group, -2
// up to the visible end, a positive count that fits, else to the end).
#pragma once

#include <cstdint>

#include "graphics/text/text_object.h"
#include "sdk/MATHs/MATHvector.h"

struct TextObj_tdst_Size {
    float f_Width, f_Height;
};
struct TextObj_tdst_Point {
    float f_X, f_Y;
};

constexpr int TextObj_C_MaxKeys = 64;
constexpr int TextObj_C_NumberChars = 27; // the formatted text of a number
constexpr int TextObj_C_PrintLetters = 512;

int TextObj_FindGroup(const TextObj_tdst_Data *text, const TextObj_tdst_String *string, int group);
int TextObj_ResolveLetter(const TextObj_tdst_Data *text, const TextObj_tdst_String *string, int code);
int TextObj_ResolveCount(const TextObj_tdst_Data *text, const TextObj_tdst_String *string, int start, int code);

// Writing text.
void TextObj_SetString(OBJ_tdst_GameObject *object, int string, const char *text);
void TextObj_InsertString(OBJ_tdst_GameObject *object, int string, int letter, const char *text);
void TextObj_SetFloat(OBJ_tdst_GameObject *object, int string, float value, int decimals);
void TextObj_InsertFloat(OBJ_tdst_GameObject *object, int string, int letter, float value, int decimals);
void TextObj_InsertInt(OBJ_tdst_GameObject *object, int string, int letter, int32_t value);
void TextObj_DeleteLetters(OBJ_tdst_GameObject *object, int string, int letter, int count);
void TextObj_ResizeString(TextObj_tdst_Data *text, int string, int n);
void TextObj_ToUpper(OBJ_tdst_GameObject *object, int string, int letter, int count);
void TextObj_SetLetterCode(TextObj_tdst_Data *text, int string, int letter, uint16_t code);
uint32_t TextObj_GetLetterCode(TextObj_tdst_Data *text, int string, int letter);
// Copies the character codes of the range, one byte each, no terminator, at
// most `capacity` bytes; answers the bytes written.
int TextObj_GetLetters(OBJ_tdst_GameObject *object, int string, int letter, int count, char *destination,
                       int capacity);

// Selecting what is shown.
void TextObj_SetVisibleRange(OBJ_tdst_GameObject *object, int string, int letter, int count);
void TextObj_SelectLines(OBJ_tdst_GameObject *object, int string, int firstLine, int lineCount);
void TextObj_SelectGroups(OBJ_tdst_GameObject *object, int string, int a, int b);
int TextObj_CountLines(OBJ_tdst_GameObject *object, int string, int letter, int count);
int TextObj_CountGroupLetters(OBJ_tdst_GameObject *object, int string, int letter, int count, int group);
int TextObj_GetLineLength(TextObj_tdst_Data *text, int string, int line);
int TextObj_GetLetterCount(TextObj_tdst_Data *text, int string);

// Letter attributes.
void TextObj_SetLettersColor(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t colour);
void TextObj_SetLettersAlpha(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t alpha);
void TextObj_SetLettersColorMasked(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t colour,
                                   uint32_t mask);
uint32_t TextObj_GetLetterColor(TextObj_tdst_Data *text, int string, int letter);
void TextObj_SetLettersTopByte(OBJ_tdst_GameObject *object, int string, int letter, int count, uint32_t byte);
uint32_t TextObj_GetLetterTopByte(OBJ_tdst_GameObject *object, int string, int letter);
void TextObj_SetLettersFont(TextObj_tdst_Data *text, int string, int letter, int count, int font, int filter);
void TextObj_SetLettersSize(OBJ_tdst_GameObject *object, int string, int letter, int count, TextObj_tdst_Size size);
void TextObj_SetLetterPosition(OBJ_tdst_GameObject *object, int string, int letter, int count,
                               TextObj_tdst_Point position);

// String attributes.
void TextObj_SetStringField(TextObj_tdst_Data *text, int string, uint32_t value);
uint32_t TextObj_GetStringFlags(TextObj_tdst_Data *text, int string);
void TextObj_SetStringVector(TextObj_tdst_Data *text, int string, const MATH_tdst_Vector *vector);
float *TextObj_GetStringVector(TextObj_tdst_Data *text, int string);
void TextObj_SetBoxGlyph(OBJ_tdst_GameObject *object, int string, int font, int glyph);
void TextObj_SetBoxBounds(OBJ_tdst_GameObject *object, int string, TextObj_tdst_Point a, TextObj_tdst_Point b);
void TextObj_SetBoxMargin(OBJ_tdst_GameObject *object, int string, float margin);
void TextObj_SetBoxColor(OBJ_tdst_GameObject *object, int string, uint32_t colour);
void TextObj_SetBoxColors(OBJ_tdst_GameObject *object, int string, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3);

// Measuring, in reference pixels.
void TextObj_MeasureLine(TextObj_tdst_Data *text, int string, int letter, int count, int *min, int *max, int from);
// Name map: TextObj_GetLettersBox = TextObj_GetBounds.
void TextObj_GetBounds(TextObj_tdst_Data *text, int string, int letter, int count, MATH_tdst_Vector *min,
                       MATH_tdst_Vector *max);
// As fractions of the reference size.
void TextObj_GetTopLeft(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out);
void TextObj_GetBottomRight(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out);
void TextObj_GetSize(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out);

// Mesh printing: maximum -1 for no limit.
void TextObj_PrintOnGeometry(OBJ_tdst_GameObject *object, const char *text, int maximum);

// Key table.
void TextObj_ClearKeys();
int TextObj_KeyIndex(uint32_t key);
