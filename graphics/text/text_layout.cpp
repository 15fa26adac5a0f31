// Letters into lines (TextObj_Layout).
#include <algorithm>

#include "graphics/text/text_object.h"

// Places letters left to right from the first letter's current position, which also sets the left
// margin and top line. Start counts from the string's beginning; a count of 0 or less runs to its
// end.
void TextObj_Layout(TextObj_tdst_Data *text, int string, int start, int count) {
    TextObj_tdst_String *s = TextObj_GetString(text, string);
    if (!s || start < 0) return;
    const int end = s->uw_First + s->uw_Count;
    const int first = s->uw_First + start;
    // For a string at 10 with 5 letters, start 2 and count 10 give letters 12 to 14.
    const int last = count > 0 ? std::min(first + count, end) : end;
    if (first >= last) return;
    TextObj_tdst_Letter *letters = text->dst_Letter;
    const int x0 = letters[first].w_X;
    int cursor = x0, top = letters[first].w_Y, bottom = top;
    const bool metrics = s->ul_Flags & TextObj_C_FontMetrics;
    bool positionedSeen = false;
    for (int i = first; i < last; ++i) {
        TextObj_tdst_Letter &letter = letters[i];
        if (metrics) {
            // A letter without a font keeps its position and takes no room.
            if (!TextObj_Font(text, int((letter.ul_Flags & TextObj_C_FontMask) >> TextObj_C_FontShift))) continue;
        } else if (letter.ul_Flags & TextObj_C_Positioned) {
            // The first explicitly placed letter keeps its place; the others follow it.
            if (positionedSeen) {
                letter.w_X = int16_t(cursor);
                cursor += letter.w_W;
            } else {
                positionedSeen = true;
                cursor = letter.w_X + letter.w_W;
            }
            continue;
        }
        letter.w_Y = int16_t(top);
        if (letter.ul_Flags & TextObj_C_LeftOfLine) {
            // Hangs left of the margin without moving the cursor: margin 100 and width 12 give 84.
            letter.w_X = int16_t(x0 - letter.w_W - 4);
        } else {
            letter.w_X = int16_t(cursor);
            cursor += letter.w_W;
            bottom = std::max(bottom, letter.w_Y + letter.w_H);
        }
        if (letter.ul_Flags & TextObj_C_LineBreak) {
            cursor = x0;
            // The tallest letter so far sets the next line: top 20 with heights 10 and 14 gives
            // 34.
            top = bottom;
        }
    }
}
