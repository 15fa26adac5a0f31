/*
 * Edits, styles, selects and measures the strings of a text, whose letters lie packed in one
 * shared array. An operation finds the text, turns its letter and count codes into a range
 * relative to the string, and reads or changes the letters there. Changes of length go through
 * TextObj_ResizeString, which shifts the strings behind, and are followed by a new layout unless
 * the string's flags forbid it. Font lookups depend on the material lent to the shared text
 * object, so it has to be set for the right object beforehand. Two helpers stand apart: one prints
 * glyphs onto a geometry's texture coordinates, the other numbers keys.
 */
#include "graphics/text/text_ops.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "graphics/display.h"
#include "graphics/engine_links.h"
#include "graphics/geometry.h"
#include "graphics/text/font.h"
#include "graphics/visual.h"

namespace {

// The size given to parsed letters unless the markup sets another: 32 by 24 units on a reference
// of 640 by 480.
constexpr float kLetterFactor = 0.05f;
// Letters of this group separate the words that TextObj_SelectGroups counts.
constexpr int kSeparatorGroup = 15;

// The first g_keyCount entries are in use, and a key's place is its number.
uint32_t g_keys[TextObj_C_MaxKeys];
int g_keyCount = 0;

int Group(const TextObj_tdst_Letter &letter) { return int((letter.ul_Flags & TextObj_C_GroupMask) >> TextObj_C_GroupShift); }

// A resolved range: letters [start, start + count) of the string, relative to its first letter.
struct Range {
    TextObj_tdst_Data *text = nullptr;
    TextObj_tdst_String *string = nullptr;
    int start = 0, count = 0;

    // False when the text or string was not found. The members below may be used only when this is
    // true.
    explicit operator bool() const { return string != nullptr; }
    // The index is not tested; callers keep it below `count`.
    TextObj_tdst_Letter &operator[](int i) const { return text->dst_Letter[string->uw_First + start + i]; }
    bool AtEnd() const { return start >= string->uw_Count; }
};

// The start is resolved first because the count is measured from it. A letter code that leads to
// the end gives a count of 0, so loops over the range then do nothing.
Range Resolve(TextObj_tdst_Data *text, int string, int letter, int count) {
    Range r;
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s) return r;
    r.text = text;
    r.string = s;
    r.start = TextObj_ResolveLetter(text, s, letter);
    r.count = TextObj_ResolveCount(text, s, r.start, count);
    return r;
}

// One letter of a code, or null when it resolves to the end.
TextObj_tdst_Letter *OneLetter(TextObj_tdst_Data *text, int string, int letter) {
    Range r = Resolve(text, string, letter, 1);
    // The end test matters because a start at the string's end would index the first letter of the
    // next string, or run past the array.
    return r && !r.AtEnd() ? &r[0] : nullptr;
}

// Indexes the string records without a test, so the caller must already have resolved the string.
void LayoutUnlessFixed(TextObj_tdst_Data *text, int string, int start, int count) {
    if (!(text->dst_String[string].ul_Flags & TextObj_C_NoLayout)) TextObj_Layout(text, string, start, count);
}

// The number as text: at most 27 characters, the precision held to 0-9.
void FormatFloat(char (&out)[TextObj_C_NumberChars + 1], float value, int decimals) {
    std::snprintf(out, sizeof out, "%.*f", std::clamp(decimals, 0, 9), double(value));
}

} // namespace

// The index is relative to the string. When no letter has the group the answer is the string's
// count, which callers treat as the end.
int TextObj_FindGroup(const TextObj_tdst_Data *text, const TextObj_tdst_String *s, int group) {
    for (int i = 0; i < s->uw_Count; ++i)
        if (Group(text->dst_Letter[s->uw_First + i]) == group) return i;
    return s->uw_Count;
}

// Codes from 0 up are plain indices, -2 is the start of the visible range, and codes below -9 name
// a group: -10 is group 0, -11 group 1, -25 group 15. Everything that falls outside the string
// becomes its end.
int TextObj_ResolveLetter(const TextObj_tdst_Data *text, const TextObj_tdst_String *s, int code) {
    int result = code;
    // The position meant is the one just after the group's first letter. For a group that is
    // absent this gives one past the count, which the last line brings back to the end.
    if (code < -9) result = 1 + TextObj_FindGroup(text, s, (6 - code) & 15);
    else if (code == -2) result = s->w_VisibleStart;
    return result < 0 || result >= s->uw_Count ? s->uw_Count : result;
}

// Plain counts are taken as they are when they fit; 0, other negative codes and counts that run
// too far mean the rest of the string. From letter 4 of 10, a count of 3 gives 3 and a count of 8
// gives 6.
int TextObj_ResolveCount(const TextObj_tdst_Data *text, const TextObj_tdst_String *s, int start, int code) {
    const int rest = s->uw_Count - start;
    int n = -1;
    if (code < -9) {
        const int index = TextObj_FindGroup(text, s, (6 - code) & 15);
        // The range stops before the group's letter: from letter 2 with the group at 6 it has 4
        // letters. A group found before the start falls through to the rest of the string.
        if (index >= start) return index - start;
    } else if (code == -2) {
        // The visible range's letters from the start: an empty range means none, not the rest.
        return std::clamp(s->w_VisibleStart + s->w_VisibleCount - start, 0, rest);
    } else {
        n = code;
    }
    return n > 0 && start + n <= s->uw_Count ? n : rest;
}

// Changes a string's length while keeping all strings packed behind one another. With 5 letters in
// string 0 and 3 in string 1, growing string 0 to 7 moves those 3 from index 5 to 7, clears 5 and
// 6 and makes string 1 start at 7. When the array is full, growth is limited and the letters at
// the far end are lost.
void TextObj_ResizeString(TextObj_tdst_Data *text, int string, int n) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s || n < 0 || n == s->uw_Count) return;
    const int capacity = text->l_LetterCapacity;
    // A string can reach the end of the array at most, so the length obtained may be smaller than
    // asked; callers read it back from the count.
    n = std::min(n, capacity - s->uw_First);
    if (n < 0 || n == s->uw_Count) return;
    TextObj_tdst_String *strings = text->dst_String;
    if (string < TextObj_C_Strings - 1) {
        const int next = strings[string + 1].uw_First;
        const int lastEnd = strings[TextObj_C_Strings - 1].uw_First + strings[TextObj_C_Strings - 1].uw_Count;
        const int newEnd = s->uw_First + n;
        // Moves the letters of all later strings in one block, limited to what still fits behind
        // the new end.
        const int moved = std::max(0, std::min(lastEnd - next, capacity - newEnd));
        std::memmove(&text->dst_Letter[newEnd], &text->dst_Letter[next], size_t(moved) * sizeof(TextObj_tdst_Letter));
        // Comes after the move, because the cleared letters are the old place of those just moved.
        if (newEnd > next) std::memset(&text->dst_Letter[next], 0, size_t(newEnd - next) * sizeof(TextObj_tdst_Letter));
    }
    s->uw_Count = uint16_t(n);
    // The visible count becomes the whole new length but the visible start is untouched; callers
    // that want another range must set it afterwards.
    s->w_VisibleCount = int16_t(n);
    // Each start is rebuilt from the string before it, so the order must be ascending. With a
    // capacity of 10, a string of 4 letters that now starts at 8 is cut to 2, and the strings
    // behind it become empty at 10.
    for (int i = string + 1; i < TextObj_C_Strings; ++i) {
        const int first = strings[i - 1].uw_First + strings[i - 1].uw_Count;
        strings[i].uw_First = uint16_t(std::min(first, capacity));
        if (first >= capacity) strings[i].uw_Count = 0;
        else if (first + strings[i].uw_Count > capacity) strings[i].uw_Count = uint16_t(capacity - first);
    }
}

// Replaces the whole string: makes room for the counted letters, parses into it, then shrinks to
// what was written. The visible range is reset to the full string.
void TextObj_SetString(OBJ_tdst_GameObject *object, int string, const char *chars) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s || !chars) return;
    // Comes before the layout, since fonts are found through the material on the shared object.
    TextObj_UseMaterialOf(text, object);
    TextObj_ResizeString(text, string, TextObj_CountLetters(chars));
    // The count is an upper bound of what the markup writes: the string keeps what it wrote.
    const int written = TextObj_ParseString(text, s->uw_First, chars, s->uw_Count, kLetterFactor, kLetterFactor, 0xFFFFFFFF);
    // Closes the gap left by letters that were counted but not written, so the strings behind stay
    // packed.
    TextObj_ResizeString(text, string, written);
    LayoutUnlessFixed(text, string, 0, 0);
    s->w_VisibleStart = 0;
    s->w_VisibleCount = int16_t(s->uw_Count);
}

// Opens a gap at the letter, parses into it and closes what the parser left unused. Inserted
// letters take the colour of a neighbour unless the markup sets one.
void TextObj_InsertString(OBJ_tdst_GameObject *object, int string, int letter, const char *chars) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s || !chars) return;
    const int n = TextObj_CountLetters(chars);
    if (n == 0) return;
    TextObj_UseMaterialOf(text, object);
    // Must be resolved before the resize, which changes the count and the visible range that the
    // codes refer to.
    const int at = TextObj_ResolveLetter(text, s, letter);
    const int old = s->uw_Count;
    const int16_t visibleStart = s->w_VisibleStart, visibleCount = s->w_VisibleCount;
    TextObj_ResizeString(text, string, old + n);
    // The array may have had less room than needed, so the insertion goes on with the letters
    // gained, and stops if there are none.
    const int grown = s->uw_Count - old;
    if (grown <= 0) return;
    // Stays good across the resizes below: the array is not reallocated and a resize does not move
    // the start of the string it changes.
    TextObj_tdst_Letter *base = &text->dst_Letter[s->uw_First];
    uint32_t colour;
    if (at == old || old == 0) {
        // Appended text continues in the colour of the last letter, and text in an empty string
        // starts white.
        colour = at > 0 ? base[at - 1].ul_Color : 0xFFFFFFFF;
    } else {
        // Inserting 2 letters at 2 into ABCD moves C and D to 4 and 5; the colour is then read
        // from C at its new place.
        std::memmove(&base[at + grown], &base[at], size_t(old - at) * sizeof(TextObj_tdst_Letter));
        colour = base[at + grown].ul_Color;
    }
    const int written = TextObj_ParseString(text, s->uw_First + at, chars, grown, kLetterFactor, kLetterFactor, colour);
    if (written < grown) {
        // If 3 letters were counted but 2 written at 2 in ABCD, C and D move back from 5 to 4 and
        // the length becomes 6. The tail must move before the resize, which would otherwise cut it
        // off.
        std::memmove(&base[at + written], &base[at + grown], size_t(old - at) * sizeof(TextObj_tdst_Letter));
        TextObj_ResizeString(text, string, old + written);
    }
    LayoutUnlessFixed(text, string, 0, 0);
    // The resize overwrote the visible count. The old numbers are put back, so letters inserted
    // inside the range push others out of it.
    s->w_VisibleStart = visibleStart;
    s->w_VisibleCount = visibleCount;
}

void TextObj_SetFloat(OBJ_tdst_GameObject *object, int string, float value, int decimals) {
    char chars[TextObj_C_NumberChars + 1];
    FormatFloat(chars, value, decimals);
    TextObj_SetString(object, string, chars);
}

void TextObj_InsertFloat(OBJ_tdst_GameObject *object, int string, int letter, float value, int decimals) {
    char chars[TextObj_C_NumberChars + 1];
    FormatFloat(chars, value, decimals);
    TextObj_InsertString(object, string, letter, chars);
}

void TextObj_InsertInt(OBJ_tdst_GameObject *object, int string, int letter, int32_t value) {
    char chars[TextObj_C_NumberChars + 1];
    std::snprintf(chars, sizeof chars, "%d", value);
    TextObj_InsertString(object, string, letter, chars);
}

// Closes the hole inside the string first and shrinks it afterwards: deleting 2 letters at 3 from
// 10 moves letters 5 to 9 down to 3, then sets the length to 8. Shrinking first would let the
// strings behind overwrite that tail.
void TextObj_DeleteLetters(OBJ_tdst_GameObject *object, int string, int letter, int count) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    Range r = Resolve(text, string, letter, count);
    if (!r || r.AtEnd()) return;
    TextObj_tdst_Letter *base = &text->dst_Letter[r.string->uw_First];
    const int old = r.string->uw_Count, after = old - r.start - r.count;
    std::memmove(&base[r.start], &base[r.start + r.count], size_t(after) * sizeof(TextObj_tdst_Letter));
    TextObj_ResizeString(text, string, old - r.count);
    // Empties the font cache, so the layout looks its fonts up again.
    text->w_CurrentFont = -1;
    text->l_FontRecord = -1;
    LayoutUnlessFixed(text, string, 0, 0);
}

// Changes the letters a to z and leaves other codes, sizes and positions alone.
void TextObj_ToUpper(OBJ_tdst_GameObject *object, int string, int letter, int count) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    for (int i = 0; r && i < r.count; ++i) {
        const uint32_t code = r[i].ul_Flags & TextObj_C_CodeMask;
        // The subtraction stays within the code byte, as the smallest code here is 97, so the font
        // and the flags above are not disturbed.
        if (code >= 'a' && code <= 'z') r[i].ul_Flags -= 32;
    }
}

// The 16 bits hold the character and, above it, the font: 0x0241 is character 0x41 in font 2.
// Group, break and placement flags are kept.
void TextObj_SetLetterCode(TextObj_tdst_Data *text, int string, int letter, uint16_t code) {
    if (TextObj_tdst_Letter *l = OneLetter(text, string, letter)) l->ul_Flags = (l->ul_Flags & 0xFFFF0000u) | code;
}

// The answer 0 stands for a missing letter as well as for code 0 in font 0.
uint32_t TextObj_GetLetterCode(TextObj_tdst_Data *text, int string, int letter) {
    const TextObj_tdst_Letter *l = OneLetter(text, string, letter);
    return l ? l->ul_Flags & 0xFFFF : 0;
}

// Copies the character codes without a terminating zero and answers how many were copied; the
// caller must end the string itself. A negative capacity copies nothing.
int TextObj_GetLetters(OBJ_tdst_GameObject *object, int string, int letter, int count, char *destination,
                       int capacity) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    if (!r || !destination) return 0;
    const int n = std::min(r.count, capacity);
    for (int i = 0; i < n; ++i) destination[i] = char(r[i].ul_Flags & TextObj_C_CodeMask);
    return std::max(n, 0);
}

// A letter code that leads to the end leaves the visible range as it was.
void TextObj_SetVisibleRange(OBJ_tdst_GameObject *object, int string, int letter, int count) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    if (!r || r.AtEnd()) return;
    r.string->w_VisibleStart = int16_t(r.start);
    r.string->w_VisibleCount = int16_t(r.count);
}

void TextObj_SelectLines(OBJ_tdst_GameObject *object, int string, int firstLine, int lineCount) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s) return;
    const TextObj_tdst_Letter *letters = &text->dst_Letter[s->uw_First];
    int start = 0;
    for (int ends = 0; ends < firstLine; ++start) {
        // The string has fewer lines than asked for, so the old range stays.
        if (start >= s->uw_Count) return;
        if (letters[start].ul_Flags & TextObj_C_LineBreak) ++ends;
    }
    if (start >= s->uw_Count && firstLine > 0) return;
    int end = start;
    for (int passed = 0; end < s->uw_Count && passed < lineCount; ++end)
        if (letters[end].ul_Flags & TextObj_C_LineBreak) ++passed;
    s->w_VisibleStart = int16_t(start);
    s->w_VisibleCount = int16_t(end - start);
}

// Shows `b` words after the `a`-th separator. In AB-CD-EF, with the dashes in group 15, a = 1 and
// b = 1 start at 3 and show the 2 letters of CD.
void TextObj_SelectGroups(OBJ_tdst_GameObject *object, int string, int a, int b) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s) return;
    const TextObj_tdst_Letter *letters = &text->dst_Letter[s->uw_First];
    const int count = s->uw_Count;
    // The words after the a-th separator; a of 0 or less keeps the start.
    int start = std::clamp<int>(s->w_VisibleStart, 0, count);
    if (a >= 1) {
        int i = 0;
        for (int seen = 0; i < count; ++i)
            if (Group(letters[i]) == kSeparatorGroup && ++seen == a) break;
        // Reached when the separator does not exist or is the last letter; the visible range is
        // then unchanged.
        if (i + 1 >= count) return;
        start = i + 1;
    }
    int end = start;
    // Separators are counted from the new start, and the one that ends the range is left out. Too
    // few of them extend the range to the end, while a `b` of 0 or less makes it empty.
    if (b > 0)
        for (int seen = 0; end < count; ++end)
            if (Group(letters[end]) == kSeparatorGroup && ++seen == b) break;
    s->w_VisibleStart = int16_t(start);
    s->w_VisibleCount = int16_t(end - start);
}

int TextObj_CountLines(OBJ_tdst_GameObject *object, int string, int letter, int count) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    if (!r) return 0;
    // Breaks separate lines, so there is one line more than there are breaks, and an empty range
    // counts as one line. Only a string that is not found gives 0.
    int lines = 1;
    for (int i = 0; i < r.count; ++i) lines += (r[i].ul_Flags & TextObj_C_LineBreak) ? 1 : 0;
    return lines;
}

int TextObj_CountGroupLetters(OBJ_tdst_GameObject *object, int string, int letter, int count, int group) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    if (!r) return 0;
    // Starts at 1 to count the parts that the group's letters separate: two such letters give 3.
    int n = 1;
    for (int i = 0; i < r.count; ++i) n += Group(r[i]) == group ? 1 : 0;
    return n;
}

int TextObj_GetLineLength(TextObj_tdst_Data *text, int string, int line) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s) return 0;
    int current = 0, length = 0, longest = 0;
    for (int i = 0; i < s->uw_Count; ++i) {
        ++length;
        const bool ends = text->dst_Letter[s->uw_First + i].ul_Flags & TextObj_C_LineBreak;
        if (!ends && i + 1 < s->uw_Count) continue;
        if (current == line) return length;
        longest = std::max(longest, length);
        ++current;
        length = 0;
    }
    return line < 0 ? longest : 0;
}

// Reads the record directly because TextObj_GetString refuses a text without a letter array; such
// a text answers 0 here, and -1 is kept for a missing text or a bad index.
int TextObj_GetLetterCount(TextObj_tdst_Data *text, int string) {
    TextObj_tdst_String *s = text && string >= 0 && string < TextObj_C_Strings ? &text->dst_String[string] : nullptr;
    return s ? s->uw_Count : -1;
}

void TextObj_SetLettersColor(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t colour) {
    TextObj_SetLettersColorMasked(text, string, letter, count, colour, 0xFFFFFFFF);
}

// The alpha is the top byte of the colour; the shift drops anything above eight bits of the value
// passed.
void TextObj_SetLettersAlpha(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t alpha) {
    TextObj_SetLettersColorMasked(text, string, letter, count, alpha << 24, 0xFF000000);
}

// Bits set in the mask come from the new colour and the others stay: 0x80000000 with mask
// 0xFF000000 over 0x00123456 gives 0x80123456.
void TextObj_SetLettersColorMasked(TextObj_tdst_Data *text, int string, int letter, int count, uint32_t colour,
                                   uint32_t mask) {
    Range r = Resolve(text, string, letter, count);
    for (int i = 0; r && i < r.count; ++i) r[i].ul_Color = (colour & mask) | (r[i].ul_Color & ~mask);
}

uint32_t TextObj_GetLetterColor(TextObj_tdst_Data *text, int string, int letter) {
    const TextObj_tdst_Letter *l = OneLetter(text, string, letter);
    return l ? l->ul_Color : 0;
}

// Replaces all the pivot, left-of-line and positioned flags together: 0x20 leaves the positioned
// flag alone set. Break, group, font and code lie lower and are kept.
void TextObj_SetLettersTopByte(OBJ_tdst_GameObject *object, int string, int letter, int count, uint32_t byte) {
    Range r = Resolve(TextObj_GetData(object), string, letter, count);
    for (int i = 0; r && i < r.count; ++i) r[i].ul_Flags = (r[i].ul_Flags & 0x00FFFFFF) | ((byte & 0xFF) << 24);
}

uint32_t TextObj_GetLetterTopByte(OBJ_tdst_GameObject *object, int string, int letter) {
    const TextObj_tdst_Letter *l = OneLetter(TextObj_GetData(object), string, letter);
    return l ? l->ul_Flags >> 24 : 0;
}

// The filter picks letters by their present font: negative takes all, 0 to 255 just that font, 256
// to 511 every font but filter - 256, and 512 or more none. So 258 changes all letters that are
// not in font 2.
void TextObj_SetLettersFont(TextObj_tdst_Data *text, int string, int letter, int count, int font, int filter) {
    Range r = Resolve(text, string, letter, count);
    if (!r || filter >= 512) return;
    for (int i = 0; i < r.count; ++i) {
        const int current = TextObj_FlagsFont(r[i].ul_Flags);
        if (filter >= 256 ? current == filter - 256 : filter >= 0 && current != filter) continue;
        r[i].ul_Flags = (r[i].ul_Flags & ~TextObj_C_FontMask) | ((uint32_t(font) & 0xFF) << TextObj_C_FontShift);
    }
}

// Works in three ways. A width of 0 or more with a positive height sets both as fractions of the
// reference size. Without a positive height, the height follows from the glyph's proportions. A
// negative width is a scale on the glyph's own texel size.
void TextObj_SetLettersSize(OBJ_tdst_GameObject *object, int string, int letter, int count, TextObj_tdst_Size size) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    Range r = Resolve(text, string, letter, count);
    if (!r) return;
    // The last two ways need glyphs, so the material must be in place before the loop asks for
    // fonts.
    TextObj_UseMaterialOf(text, object);
    const float w = size.f_Width, h = size.f_Height;
    const float refW = text->uw_RefWidth, refH = text->uw_RefHeight;
    const DisplayData *display = GFX_gpst_CurrentDisplay;
    for (int i = 0; i < r.count; ++i) {
        TextObj_tdst_Letter &l = r[i];
        if (w >= 0.0f && h > 0.0f) {
            l.w_W = int16_t(int(refW * w));
            l.w_H = int16_t(int(refH * h));
            continue;
        }
        const TEX_tdst_Font *font = TextObj_Font(text, TextObj_FlagsFont(l.ul_Flags));
        const int code = int(l.ul_Flags & TextObj_C_CodeMask);
        // Codes below the font's first character have no glyph, and subtracting would give a
        // negative index.
        const TEX_tdst_FontGlyph *glyph = font && code >= TEX_C_FontFirstChar ? &font->ast_Glyph[code - TEX_C_FontFirstChar] : nullptr;
        if (w < 0.0f) {
            // The glyph's texel size on the view camera (1/640 and 1/480 of the reference).
            if (!glyph || !display) continue;
            const DisplayCamera &camera = display->st_Camera;
            // With a scale of -1, a font 256 texels wide, a glyph spanning 0.125 of it and a view
            // 640 wide, the letter becomes 32 wide. Adding 0.5 rounds positive sizes to the
            // nearest unit.
            l.w_W = int16_t(int(-w * font->uw_Width * camera.f_ViewWidth * (glyph->f_URight - glyph->f_ULeft) * 0.0015625f + 0.5f));
            l.w_H = int16_t(int(-w * font->uw_Height * camera.f_ViewHeight * (glyph->f_VBottom - glyph->f_VTop) * 0.0020833334f + 0.5f));
        } else {
            l.w_W = int16_t(int(w * refW));
            const float uSpan = glyph ? glyph->f_URight - glyph->f_ULeft : 0.0f;
            // At a width of 0.05 on 640 by 480, a glyph spanning 0.0625 across and 0.125 down gets
            // 24 * 2 = 48 units of height. Without a glyph, or with one of no width, the height
            // equals the width in units.
            l.w_H = glyph && uSpan != 0.0f ? int16_t(int(refH * w * (glyph->f_VBottom - glyph->f_VTop) / uSpan)) : l.w_W;
        }
    }
    // Runs from the first changed letter to the end of the string, not just over the range,
    // because new sizes can shift what follows.
    if (!(r.string->ul_Flags & TextObj_C_NoLayout)) TextObj_Layout(text, string, r.start, 0);
}

// Places the first letter of the range; the layout then runs over the whole range unless the
// string forbids it.
void TextObj_SetLetterPosition(OBJ_tdst_GameObject *object, int string, int letter, int count,
                               TextObj_tdst_Point position) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    Range r = Resolve(text, string, letter, count);
    if (!r || r.count == 0 || r.AtEnd()) return;
    r[0].w_X = int16_t(int(float(text->uw_RefWidth) * position.f_X));
    r[0].w_Y = int16_t(int(float(text->uw_RefHeight) * position.f_Y));
    LayoutUnlessFixed(text, string, r.start, r.count);
}

// Overwrites all flags of the string at once. To change one, read them with TextObj_GetStringFlags
// and combine.
void TextObj_SetStringField(TextObj_tdst_Data *text, int string, uint32_t value) {
    if (TextObj_tdst_String *s = TextObj_GetString(text, string)) s->ul_Flags = value;
}

uint32_t TextObj_GetStringFlags(TextObj_tdst_Data *text, int string) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    return s ? s->ul_Flags : 0;
}

void TextObj_SetStringVector(TextObj_tdst_Data *text, int string, const MATH_tdst_Vector *vector) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s || !vector) return;
    s->f_X = vector->x;
    s->f_Y = vector->y;
    s->f_Z = vector->z;
}

// Points at f_X inside the string record, with f_Y and f_Z following it, so writing through it
// moves the string.
float *TextObj_GetStringVector(TextObj_tdst_Data *text, int string) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    return s ? &s->f_X : nullptr;
}

void TextObj_SetBoxGlyph(OBJ_tdst_GameObject *object, int string, int font, int glyph) {
    if (TextObj_tdst_String *s = TextObj_GetString(TextObj_GetData(object), string))
        s->ul_BoxGlyph = (uint32_t(font) & 0xFF) << 8 | (uint32_t(glyph) & 0xFF);
}

// The corners are stored as given, without sorting them. Note that the record keeps both X values
// before the Y values.
void TextObj_SetBoxBounds(OBJ_tdst_GameObject *object, int string, TextObj_tdst_Point a, TextObj_tdst_Point b) {
    if (TextObj_tdst_String *s = TextObj_GetString(TextObj_GetData(object), string)) {
        s->f_BoxX0 = a.f_X;
        s->f_BoxY0 = a.f_Y;
        s->f_BoxX1 = b.f_X;
        s->f_BoxY1 = b.f_Y;
    }
}

void TextObj_SetBoxMargin(OBJ_tdst_GameObject *object, int string, float margin) {
    if (TextObj_tdst_String *s = TextObj_GetString(TextObj_GetData(object), string)) s->f_BoxMargin = margin;
}

void TextObj_SetBoxColor(OBJ_tdst_GameObject *object, int string, uint32_t colour) {
    TextObj_SetBoxColors(object, string, colour, colour, colour, colour);
}

void TextObj_SetBoxColors(OBJ_tdst_GameObject *object, int string, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    if (TextObj_tdst_String *s = TextObj_GetString(TextObj_GetData(object), string)) {
        s->aul_BoxColor[0] = c0;
        s->aul_BoxColor[1] = c1;
        s->aul_BoxColor[2] = c2;
        s->aul_BoxColor[3] = c3;
    }
}

// Finds the horizontal extent of one line in reference units. `from` counts from the start of the
// range, not of the string.
void TextObj_MeasureLine(TextObj_tdst_Data *text, int string, int letter, int count, int *min, int *max, int from) {
    *min = *max = 0;
    Range r = Resolve(text, string, letter, count);
    if (!r) return;
    bool any = false;
    for (int i = std::max(from, 0); i < r.count; ++i) {
        const TextObj_tdst_Letter &l = r[i];
        // A later letter at x 0 is taken as the start of the next line. Letters at 0, 10, 20 and
        // 0, each 10 wide, give 0 to 30 from the first three.
        if (any && l.w_X == 0) break;
        *min = any ? std::min(*min, int(l.w_X)) : l.w_X;
        *max = any ? std::max(*max, l.w_X + l.w_W) : l.w_X + l.w_W;
        any = true;
    }
}

void TextObj_GetBounds(TextObj_tdst_Data *text, int string, int letter, int count, MATH_tdst_Vector *min,
                       MATH_tdst_Vector *max) {
    *min = *max = {0.0f, 0.0f, 0.0f};
    Range r = Resolve(text, string, letter, count);
    for (int i = 0; r && i < r.count; ++i) {
        const TextObj_tdst_Letter &l = r[i];
        const MATH_tdst_Vector lo{float(l.w_X), float(l.w_Y), 0.0f}, hi{float(l.w_X + l.w_W), float(l.w_Y + l.w_H), 0.0f};
        // The first letter replaces the zeros, which would otherwise pull the minimum of a range
        // lying away from the origin down to 0. An empty range keeps them.
        if (i == 0) {
            *min = lo;
            *max = hi;
            continue;
        }
        min->x = std::min(min->x, lo.x);
        min->y = std::min(min->y, lo.y);
        max->x = std::max(max->x, hi.x);
        max->y = std::max(max->y, hi.y);
    }
}

namespace {

// The bounds of the range as fractions of the reference size.
bool FractionBounds(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *min,
                    MATH_tdst_Vector *max) {
    TextObj_tdst_Data *text = TextObj_GetData(object);
    *min = *max = {0.0f, 0.0f, 0.0f};
    // The bounds are already zero here, so callers that ignore the result still hand out defined
    // values.
    if (!TextObj_GetString(text, string)) return false;
    TextObj_UseMaterialOf(text, object);
    TextObj_GetBounds(text, string, letter, count, min, max);
    for (MATH_tdst_Vector *v : {min, max}) {
        // Letters are stored in reference units, so 32 on a width of 640 becomes 0.05.
        v->x /= float(text->uw_RefWidth);
        v->y /= float(text->uw_RefHeight);
    }
    return true;
}

} // namespace

void TextObj_GetTopLeft(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out) {
    MATH_tdst_Vector max;
    FractionBounds(object, string, letter, count, out, &max);
}

void TextObj_GetBottomRight(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out) {
    MATH_tdst_Vector min;
    FractionBounds(object, string, letter, count, &min, out);
}

void TextObj_GetSize(OBJ_tdst_GameObject *object, int string, int letter, int count, MATH_tdst_Vector *out) {
    MATH_tdst_Vector min, max;
    FractionBounds(object, string, letter, count, &min, &max);
    *out = {std::fabs(max.x - min.x), std::fabs(max.y - min.y), 0.0f};
}

// Shows a string on a ready-made geometry by giving each pair of triangles in its first element
// the texture rectangle of one glyph. Vertices are not touched, so sizes and positions in the
// markup have no effect here.
void TextObj_PrintOnGeometry(OBJ_tdst_GameObject *object, const char *chars, int maximum) {
    OBJ_tdst_Visual *visual = object ? GFX_gst_EngineLinks.pfnpst_ObjectVisual(object) : nullptr;
    auto *graphic = visual ? static_cast<GraphicObject *>(visual->pst_GraphicObject) : nullptr;
    if (!graphic || graphic->pst_Type->l_Type != GRO_C_TypeGeometry || !chars) return;
    auto *geometry = reinterpret_cast<Geometry *>(graphic);
    // A temporary text of 512 letters at the camera's viewport size.
    static TextObj_tdst_Letter letters[TextObj_C_PrintLetters];
    // Has no string records; the calls below need just its letters, reference size and font cache.
    TextObj_tdst_Data temp{};
    temp.l_LetterCapacity = TextObj_C_PrintLetters;
    temp.dst_Letter = letters;
    temp.uw_RefWidth = 640;
    temp.uw_RefHeight = 480;
    if (const DisplayData *display = GFX_gpst_CurrentDisplay) {
        temp.uw_RefWidth = uint16_t(display->st_Camera.f_ViewWidth);
        temp.uw_RefHeight = uint16_t(display->st_Camera.f_ViewHeight);
    }
    const int parsed = TextObj_ParseString(&temp, 0, chars, TextObj_C_PrintLetters, kLetterFactor, kLetterFactor, 0xFFFFFFFF);
    // Also resets the font cache, which is all zero in the new text and would be taken for font 0
    // already found at record 0.
    TextObj_UseMaterialOf(&temp, object);
    // Font 0 must exist even if the letters use others; without it the geometry is left unchanged.
    if (!TextObj_Font(&temp, 0) || geometry->l_NbElements < 1) return;
    GeometryElement &element = geometry->dst_Element[0];
    // A letter takes two triangles, so 20 triangles hold 10 letters and the rest of the string is
    // dropped. A negative maximum sets no further limit.
    int used = std::min(parsed, element.l_NbTriangles / 2);
    if (maximum >= 0) used = std::min(used, maximum);
    // The element has one material, so the first letter's font decides it for all.
    if (used > 0) element.l_MaterialId = TextObj_FlagsFont(letters[0].ul_Flags);
    auto setUV = [&](int triangle, int corner, float u, float v) {
        const uint16_t index = element.dst_Triangle[triangle].auw_UV[corner];
        // Indices outside the coordinate array are skipped. Corners that share a coordinate share
        // its value, and the last write wins.
        if (index < geometry->l_NbUVs) geometry->dst_UV[index] = {u, v};
    };
    for (int i = 0; i < used; ++i) {
        const TEX_tdst_Font *font = TextObj_Font(&temp, TextObj_FlagsFont(letters[i].ul_Flags));
        const int code = int(letters[i].ul_Flags & TextObj_C_CodeMask);
        // A letter without a glyph writes the zero rectangle.
        TEX_tdst_FontGlyph g{};
        if (font && code >= TEX_C_FontFirstChar) g = font->ast_Glyph[code - TEX_C_FontFirstChar];
        // The first triangle runs bottom left, top left, bottom right and the second bottom right,
        // top left, top right. The geometry's triangles must be built in this corner order for the
        // glyphs to appear upright.
        setUV(2 * i, 0, g.f_ULeft, g.f_VBottom);
        setUV(2 * i, 1, g.f_ULeft, g.f_VTop);
        setUV(2 * i, 2, g.f_URight, g.f_VBottom);
        setUV(2 * i + 1, 0, g.f_URight, g.f_VBottom);
        setUV(2 * i + 1, 1, g.f_ULeft, g.f_VTop);
        setUV(2 * i + 1, 2, g.f_URight, g.f_VTop);
    }
    // Triangles beyond the text get all corners at 0, 0, which removes glyphs left from a longer
    // string printed earlier.
    for (int t = 2 * std::max(used, 0); t < element.l_NbTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner) setUV(t, corner, 0.0f, 0.0f);
}

// Resetting the count is enough, as entries beyond it are not read. Numbers handed out before no
// longer hold.
void TextObj_ClearKeys() { g_keyCount = 0; }

// Answers the key's number and gives a new key the next free one: the first key gets 0, the second
// 1, and the first asked again still 0.
int TextObj_KeyIndex(uint32_t key) {
    for (int i = 0; i < g_keyCount; ++i)
        if (g_keys[i] == key) return i;
    // In a full table a new key is not stored and answers 0, the same number as the first key.
    if (g_keyCount == TextObj_C_MaxKeys) return 0;
    g_keys[g_keyCount] = key;
    return g_keyCount++;
}
