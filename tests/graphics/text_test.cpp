// Text objects: the markup (escapes, line breaks, slots, sizes, malformed
// endings), loading and its refusals, layout, the render's counting and
// quads, and the text operations scripts use (writing, inserting, deleting,
// numbers, selections, counts, attributes, measuring, mesh printing, keys)
// and the letter effects' storage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/display_links.h"
#include "support/log_capture.h"
#include "tests/graphics/text_fixture.h"
#include "tools/datakit/graphic_object_writer.h"

namespace {

using texttest::TextDraws;
using texttest::TextFixture;

using Texts = TextFixture;

// One letter as the parser stored it, split in two so that a test can compare the text and the
// attribute bits separately.
struct ParsedLetter {
    char code;
    // The low byte is masked out but the rest is not shifted, so font 1 still reads as 0x100 and
    // TextObj_C_LineBreak can be tested directly.
    uint32_t flags; // without the code
};

// Parses the markup into the text's own letter array, starting at letter 0, and returns copies of
// what was written. The letters also stay in text->dst_Letter, where a test can read sizes,
// positions and colours until the next Parse overwrites them.
std::vector<ParsedLetter> Parse(TextObj_tdst_Data *text, const char *markup, uint32_t colour = 0xFFFFFFFF) {
    // Without the clearing, letters left by an earlier and longer markup could pass for output of
    // this one.
    std::memset(text->dst_Letter, 0, size_t(text->l_LetterCapacity) * sizeof(TextObj_tdst_Letter));
    const int n = TextObj_ParseString(text, 0, markup, text->l_LetterCapacity, 0.05f, 0.05f, colour);
    // Checked for each markup that goes through here, so every parsing case also tests
    // TextObj_CountLetters. The count may be higher than what is written, but never lower.
    EXPECT_LE(n, TextObj_CountLetters(markup)) << "the count bounds what the markup writes: " << markup;
    std::vector<ParsedLetter> out;
    for (int i = 0; i < n; ++i) out.push_back({char(text->dst_Letter[i].ul_Flags & 0xFF), text->dst_Letter[i].ul_Flags & ~0xFFu});
    return out;
}

std::string Codes(const std::vector<ParsedLetter> &letters) {
    std::string s;
    for (const ParsedLetter &l : letters) s += l.code;
    return s;
}

TEST_F(Texts, shouldTurnMarkupIntoLettersAndNeverReadPastTheEnd) {
    TextObj_tdst_Data *text = TextObj_GetData(Text(64));
    // Forty characters go in, but a slot keeps 31, which is why the \d3 case below expects the
    // digits to stop at the thirty-first.
    TextObj_SetSlotString(3, "0123456789012345678901234567890123456789");
    TextObj_SetSlotString(1, "ok");
    struct Case {
        const char *markup;
        const char *codes;
        std::vector<int> lineBreaks; // letters with the line-break flag
    };
    // A newline makes no letter of its own: it flags the letter before it, so "AB\nCD" flags index
    // 1, the B. With no unflagged letter before it, a space is written to carry the flag, and a
    // third newline in a row adds nothing. \a takes a decimal code up to the closing backslash, so
    // 66 gives B. Escapes cut off by the end of the markup must stop there. The expected "A\xF7"
    // "D" is two literals because a hex escape would otherwise swallow the D.
    const Case cases[] = {
        {"AB\nCD", "ABCD", {1}},
        {"AB\n\nCD", "AB CD", {1, 2}},
        {"AB\n\n\nCD", "AB CD", {1, 2}},
        {"\nA", " A", {0}},
        {"AB\n", "AB", {1}},
        {"A\r\nB", "AB", {0}},
        {"A\\nB", "AB", {0}},
        {"A\\n\\nB", "A B", {0, 1}},
        {"\\a66\\C", "BC", {}},
        {"x\\d1y", "xoky", {}},
        {"\\d3", "0123456789012345678901234567890", {}},
        {"\\d8A\\d9", "A", {}},
        {"A\\u", "A\xF7", {}},
        {"A\\u3BCD", "A\xF7" "D", {}},
        {"A\\u1", "A\xF7", {}},
        {"A\\d", "A", {}},
        {"A\\p", "A", {}},
        {"A\\p1", "A", {}},
        {"A\\", "A", {}},
        {"A\\q", "Aq", {}},
        {"\\m3", "", {}},
        {"\\P1", "", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.markup);
        const std::vector<ParsedLetter> letters = Parse(text, c.markup);
        EXPECT_EQ(Codes(letters), c.codes);
        std::vector<int> breaks;
        for (size_t i = 0; i < letters.size(); ++i)
            if (letters[i].flags & TextObj_C_LineBreak) breaks.push_back(int(i));
        // Compares the whole list of indices, so a flag on the wrong letter fails as well as a
        // missing one.
        EXPECT_EQ(breaks, c.lineBreaks);
    }
}

// Reads the raw letters after each Parse. The font sits in bits 8 to 15 of the flags and the group
// from bit 16 up, beside the character code in the low byte.
TEST_F(Texts, shouldApplyFontColourGroupPositionAndSizeEscapes) {
    TextObj_tdst_Data *text = TextObj_GetData(Text(16));
    Parse(text, "\\P1\\A\\c80FF0000\\B", 0x11223344);
    EXPECT_EQ(text->dst_Letter[0].ul_Flags, 0x100u | 'A');
    EXPECT_EQ(text->dst_Letter[0].ul_Color, 0x11223344u);
    EXPECT_EQ(text->dst_Letter[1].ul_Flags, 0x100u | 'B');
    EXPECT_EQ(text->dst_Letter[1].ul_Color, 0x80FF0000u);
    EXPECT_EQ(text->dst_Letter[0].w_W, 32) << "0.05 of 640";
    EXPECT_EQ(text->dst_Letter[0].w_H, 24) << "0.05 of 480";

    // 99 & 15 is 3 and 300 & 255 is 44. The group goes to X alone, while the font set before Y is
    // still in force for Z.
    Parse(text, "\\m99\\X\\P300\\Y\\-Z");
    EXPECT_EQ(text->dst_Letter[0].ul_Flags, (3u << 16) | 'X') << "groups masked to 0-15, for one letter";
    EXPECT_EQ(text->dst_Letter[1].ul_Flags, (44u << 8) | 'Y') << "fonts masked to 0-255";
    EXPECT_EQ(text->dst_Letter[2].ul_Flags, TextObj_C_LeftOfLine | (44u << 8) | 'Z');

    // Each value ends with its own backslash and the next escape opens with another, hence the
    // doubled ones. The fractions scale with the 640 x 480 view: 0.5 gives x 320, 0.25 gives y
    // 120, 0.1 gives width 64 and 0.2 gives height 96.
    Parse(text, "\\x0.5\\\\y0.25\\\\w0.1\\\\h0.2\\AB");
    EXPECT_EQ(text->dst_Letter[0].w_X, 320);
    EXPECT_EQ(text->dst_Letter[0].w_Y, 120);
    EXPECT_EQ(text->dst_Letter[0].w_W, 64);
    EXPECT_EQ(text->dst_Letter[0].w_H, 96);
    EXPECT_TRUE(text->dst_Letter[1].ul_Flags & TextObj_C_Positioned) << "the position stays active";
}

TEST_F(Texts, shouldInsertKeyNamesThroughTheApplicationsPromptTexts) {
    TextObj_tdst_Data *text = TextObj_GetData(Text(32));
    // The link is a global, so it is set back to null at the end of the test. The two answers
    // differ to show which letter the parser asked for.
    GFX_gst_AppLinks.pfnpsz_KeyPromptText = [](char letter) -> const char * { return letter == 'M' ? "WASD" : "Jump"; };
    EXPECT_EQ(Codes(Parse(text, "<\\p0A>")), "<Jump>");
    // Slot 2 was given no string here, yet it yields the prompt text for 'M', the one letter the
    // lambda answers with "WASD". The count below has to expand it in the same way, or it would no
    // longer bound what the markup writes.
    EXPECT_EQ(Codes(Parse(text, "\\d2")), "WASD");
    EXPECT_EQ(TextObj_CountLetters("\\d2"), 4);
    GFX_gst_AppLinks.pfnpsz_KeyPromptText = nullptr;
}

// Setting a slot outside the range is ignored and reading one gives null or length 0. Both getters
// see the same storage, and a character index past the end of a slot leaves its string as it was.
TEST_F(Texts, shouldKeepSlotsOfThirtyOneCharacters) {
    TextObj_SetSlotString(9, "x");
    EXPECT_EQ(TextObj_GetSlot(9), nullptr);
    EXPECT_EQ(GFX_GetTextSlot(8), nullptr);
    TextObj_SetSlotString(0, "abc");
    TextObj_SetSlotChar(0, 40, 'z');
    EXPECT_STREQ(TextObj_GetSlot(0), "abc");
    TextObj_SetSlotChar(0, 1, 'X');
    EXPECT_STREQ(GFX_GetTextSlot(0), "aXc");
    TextObj_SetSlotString(0, std::string(40, 'q').c_str());
    EXPECT_EQ(TextObj_GetSlotLength(0), 31);
    EXPECT_EQ(TextObj_GetSlotLength(-1), 0);
}

TEST_F(Texts, shouldLoadTheLetterCapacityAndRefuseMoreThanSixteenBitsOfLetters) {
    LogCapture log;
    struct Case {
        uint32_t capacity;
        bool loads;
    };
    // 65535 is the largest count that fits sixteen bits and must load, while 65536 is the first to
    // be refused. 0xFFFFFFFF would turn into -1 in the signed l_LetterCapacity.
    for (const Case &c : {Case{0, true}, Case{100, true}, Case{65535, true}, Case{65536, false}, Case{0xFFFFFFFF, false}}) {
        SCOPED_TRACE(c.capacity);
        const std::vector<uint8_t> file = datakit::WriteTextObject(c.capacity);
        GraphicObject *object = GFX_LoadGraphicObjectData(file.data(), uint32_t(file.size()), nullptr);
        ASSERT_EQ(object != nullptr, c.loads);
        if (!object) continue;
        auto *text = reinterpret_cast<TextObj_tdst_Data *>(object);
        EXPECT_EQ(text->l_LetterCapacity, int32_t(c.capacity));
        // A capacity of zero is a valid text without a letter array, so dst_Letter can be null on
        // a loaded object.
        EXPECT_EQ(text->dst_Letter != nullptr, c.capacity != 0);
        EXPECT_EQ(text->uw_RefWidth, 640);
        EXPECT_EQ(text->w_CurrentFont, -1);
        // The loaded object is not in the fixture's held list, so the test takes a reference and
        // drops it itself.
        GRO_AddRef(object);
        GRO_Release(object);
    }
    EXPECT_NE(log.Text().find("text object of 65536 letters refused"), std::string::npos) << log.Text();
    // A file that ends after ten bytes must give null instead of a partly filled object.
    const std::vector<uint8_t> cut = {10, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    EXPECT_EQ(GFX_LoadGraphicObjectData(cut.data(), uint32_t(cut.size()), nullptr), nullptr);
}

// Strings share one letter array, packed in order of their number. The default letter is 32 x 24
// pixels, so letter i of a line starts at 32 * i and a second line at y 24.
TEST_F(Texts, shouldWriteStringsLaidOutSideBySideAndOnLines) {
    OBJ_tdst_GameObject *object = Text(64);
    TextObj_SetString(object, 0, "123");
    ASSERT_EQ(Chars(object, 0), "123");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Letter(object, 0, i).w_X, 32 * i);
        EXPECT_EQ(Letter(object, 0, i).w_Y, 0);
        EXPECT_EQ(Letter(object, 0, i).w_W, 32);
        EXPECT_EQ(Letter(object, 0, i).w_H, 24);
    }
    TextObj_SetString(object, 1, "AB\nCD");
    EXPECT_EQ(Letter(object, 1, 2).w_X, 0);
    EXPECT_EQ(Letter(object, 1, 2).w_Y, 24);
    EXPECT_EQ(Letter(object, 1, 3).w_X, 32);
    TextObj_tdst_Data *text = TextObj_GetData(object);
    // String 0 holds three letters, so string 1 begins at index 3. A newly set string is visible
    // over its whole length.
    EXPECT_EQ(text->dst_String[1].uw_First, 3);
    EXPECT_EQ(text->dst_String[1].w_VisibleCount, 4);

    TextObj_SetFloat(object, 2, 3.14159f, 2);
    EXPECT_EQ(Chars(object, 2), "3.14");
    TextObj_SetFloat(object, 2, 3.14159f, 0);
    EXPECT_EQ(Chars(object, 2), "3");
    // 1e30 alone has 31 digits before the point, so the 27-character limit cuts it before any
    // decimal is reached.
    TextObj_SetFloat(object, 2, 1e30f, 40);
    EXPECT_EQ(Chars(object, 2).size(), 27u) << "at most 27 characters, precision held to 9";
    TextObj_InsertInt(object, 3, 0, -42);
    EXPECT_EQ(Chars(object, 3), "-42");
}

// Ranges are given as a first letter and a count, so (1, 3) on "XABYZ" removes A, B and Y.
// Changing the length of one string shifts the start of those after it, including empty ones.
TEST_F(Texts, shouldInsertAndDeleteLettersAndMoveTheFollowingStrings) {
    OBJ_tdst_GameObject *object = Text(16);
    TextObj_SetString(object, 0, "XY");
    TextObj_SetString(object, 1, "pq");
    TextObj_SetLettersColor(TextObj_GetData(object), 0, 1, 1, 0x12345678);
    TextObj_InsertString(object, 0, 1, "AB");
    EXPECT_EQ(Chars(object, 0), "XABY");
    EXPECT_EQ(Letter(object, 0, 1).ul_Color, 0x12345678u) << "the colour of the letter that was there";
    EXPECT_EQ(Chars(object, 1), "pq") << "string 1 moved up";
    // Position -1 appends. There is no letter at that place to take a colour from, so Z gets the
    // colour of the Y before it.
    TextObj_InsertString(object, 0, -1, "Z");
    EXPECT_EQ(Chars(object, 0), "XABYZ");
    EXPECT_EQ(Letter(object, 0, 4).ul_Color, 0x12345678u) << "at the end: the colour before";
    TextObj_InsertFloat(object, 1, 0, 2.5f, 1);
    EXPECT_EQ(Chars(object, 1), "2.5pq");

    TextObj_DeleteLetters(object, 0, 1, 3);
    EXPECT_EQ(Chars(object, 0), "XZ");
    EXPECT_EQ(Chars(object, 1), "2.5pq") << "moved down";
    TextObj_tdst_Data *text = TextObj_GetData(object);
    EXPECT_EQ(text->dst_String[1].uw_First, 2);
    // Strings 0 and 1 now hold 2 and 5 letters, so the empty string 63 starts at 7.
    EXPECT_EQ(text->dst_String[63].uw_First, 7);

    // Capacity: a string never grows the text beyond its letters.
    TextObj_SetString(object, 2, "0123456789ABCDEF");
    EXPECT_EQ(Chars(object, 2), "012345678");
    // Seven letters were in use, which left room for nine of the sixteen. An empty string may
    // therefore start at 16, one past the last letter, and its uw_First must not be used as an
    // index without checking the count.
    EXPECT_EQ(text->dst_String[63].uw_First, 16);
    EXPECT_EQ(text->dst_String[63].uw_Count, 0);

    // Groups: -10 is the letter after the first of group 0, -11 up to the first of group 1.
    TextObj_SetString(object, 0, "a\\m0\\bcd\\m1\\ef");
    TextObj_SetString(object, 2, "");
    // Letters without a group escape are of group 0: 'a' is the first.
    TextObj_DeleteLetters(object, 0, -10, -11);
    EXPECT_EQ(Chars(object, 0), "aef");
}

TEST_F(Texts, shouldSelectLinesGroupsAndRangesAndCountThem) {
    OBJ_tdst_GameObject *object = Text(64);
    TextObj_tdst_Data *text = TextObj_GetData(object);
    // Gives the letters abcdef with breaks flagged on b and e, so the lines start at 2 and 5 after
    // the first and are 2, 3 and 1 letters long.
    TextObj_SetString(object, 0, "ab\ncde\nf");
    TextObj_tdst_String &s = text->dst_String[0];
    TextObj_SelectLines(object, 0, 1, 1);
    EXPECT_EQ(s.w_VisibleStart, 2);
    EXPECT_EQ(s.w_VisibleCount, 3) << "the second line with its line-break letter";
    TextObj_SelectLines(object, 0, 5, 1);
    EXPECT_EQ(s.w_VisibleStart, 2) << "no fifth line: unchanged";
    EXPECT_EQ(TextObj_CountLines(object, 0, 0, 0), 3);
    EXPECT_EQ(TextObj_CountLines(object, 0, 0, 1), 1);
    EXPECT_EQ(TextObj_GetLineLength(text, 0, 1), 3);
    EXPECT_EQ(TextObj_GetLineLength(text, 0, 2), 1);
    EXPECT_EQ(TextObj_GetLineLength(text, 0, -1), 3);
    EXPECT_EQ(TextObj_GetLineLength(text, 0, 3), 0);
    EXPECT_EQ(TextObj_GetLetterCount(text, 0), 6);
    // Strings are numbered 0 to 63, and -1 sets a bad number apart from an empty string, which has
    // 0 letters.
    EXPECT_EQ(TextObj_GetLetterCount(text, 64), -1);

    TextObj_SetVisibleRange(object, 0, 1, 2);
    EXPECT_EQ(s.w_VisibleStart, 1);
    EXPECT_EQ(s.w_VisibleCount, 2);
    // The pair -2, -2 stands for the visible range, here letters 1 and 2, so letter 0 keeps its
    // colour.
    TextObj_SetLettersColor(text, 0, -2, -2, 0xFF00FF00);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 2), 0xFF00FF00u);

    // Three words and two separators of group 15.
    TextObj_SetString(object, 1, "ab\\m15\\ cd\\m15\\ ef");
    // The result is the number of separators plus one, that is the words. The eight letters have
    // separators at 2 and 5, so the second word starts at 3.
    EXPECT_EQ(TextObj_CountGroupLetters(object, 1, 0, 0, 15), 3);
    TextObj_SelectGroups(object, 1, 1, 1);
    const TextObj_tdst_String &w = text->dst_String[1];
    EXPECT_EQ(w.w_VisibleStart, 3);
    EXPECT_EQ(w.w_VisibleCount, 2) << "the second word";
    TextObj_SelectGroups(object, 1, 1, 0);
    EXPECT_EQ(w.w_VisibleCount, 0);
    // A count of 0 passed directly means up to the end of the string. An empty visible range also
    // has count 0 but must not be taken that way, so the letters checked are the ones from its
    // start on, up to the last.
    TextObj_SetLettersColor(text, 1, -2, -2, 0xFF0000FF);
    for (int letter : {3, 4, 7})
        EXPECT_EQ(TextObj_GetLetterColor(text, 1, letter), 0xFFFFFFFFu) << "an empty visible range colours no letter";
    TextObj_SelectGroups(object, 1, 3, 1);
    EXPECT_EQ(w.w_VisibleStart, 3) << "no third separator: unchanged";
}

TEST_F(Texts, shouldChangeLetterAttributesOverTheirRange) {
    OBJ_tdst_GameObject *object = Text(32);
    TextObj_tdst_Data *text = TextObj_GetData(object);
    TextObj_SetString(object, 0, "ab1\\P2\\cd\\P3\\e");
    TextObj_ToUpper(object, 0, 0, 0);
    EXPECT_EQ(Chars(object, 0), "AB1CDE");
    // The last argument filters by current font: 258 is 256 + 2 and means every font except 2,
    // while a plain 2 further down means only font 2.
    TextObj_SetLettersFont(text, 0, 0, 0, 9, 258);
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 0), 0x900u | 'A') << "font 0 is not 2: changed";
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 3), 0x200u | 'C') << "font 2 kept";
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 5), 0x900u | 'E');
    TextObj_SetLettersFont(text, 0, 0, 0, 7, 2);
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 3), 0x700u | 'C');
    TextObj_SetLettersFont(text, 0, 0, 0, 1, 512);
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 3), 0x700u | 'C');
    TextObj_SetLetterCode(text, 0, 1, 0x0141);
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 1), 0x141u);
    EXPECT_EQ(TextObj_GetLetterCode(text, 0, 99), 0u);

    TextObj_SetLettersColorMasked(text, 0, 0, 0, 0x00FF0000, 0x00FF0000);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 0), 0xFFFFFFFFu);
    TextObj_SetLettersColor(text, 0, 0, 0, 0x11223344);
    // The first masked call, on white, could show no change. On 0x11223344 only the byte under the
    // mask becomes FF, which gives 0x11FF3344.
    TextObj_SetLettersColorMasked(text, 0, 0, 0, 0x00FF0000, 0x00FF0000);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 0), 0x11FF3344u);
    TextObj_SetLettersAlpha(text, 0, 0, 2, 0x80);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 1), 0x80FF3344u);
    EXPECT_EQ(TextObj_GetLetterColor(text, 0, 2), 0x11FF3344u);
    TextObj_SetLettersTopByte(object, 0, 0, 1, 0x103); // pivots; the byte only
    EXPECT_EQ(TextObj_GetLetterTopByte(object, 0, 0), 0x03u);
    EXPECT_EQ(TextObj_GetLetterTopByte(object, 0, 1), 0u);

    TextObj_SetLettersSize(object, 0, 0, 0, {0.1f, 0.1f});
    EXPECT_EQ(Letter(object, 0, 0).w_W, 64);
    EXPECT_EQ(Letter(object, 0, 1).w_X, 64) << "laid out again";
    // Only the first letter is checked at the given point, 320, 240. The next one follows at 320 +
    // 64 = 384 on the same line.
    TextObj_SetLetterPosition(object, 0, 0, 0, {0.5f, 0.5f});
    EXPECT_EQ(Letter(object, 0, 0).w_X, 320);
    EXPECT_EQ(Letter(object, 0, 1).w_X, 384);
    EXPECT_EQ(Letter(object, 0, 1).w_Y, 240);

    char copy[4] = {'-', '-', '-', '-'};
    // Starts at letter 1, whose code was set to 'A' above. Count 0 asks for the rest of the
    // string, and the destination size of 3 ends the copy.
    EXPECT_EQ(TextObj_GetLetters(object, 0, 1, 0, copy, 3), 3);
    EXPECT_EQ(std::string(copy, 4), "A1C-") << "no more than the destination holds, no terminator";

    MATH_tdst_Vector min, max, size;
    TextObj_GetTopLeft(object, 0, 0, 2, &min);
    TextObj_GetBottomRight(object, 0, 0, 2, &max);
    TextObj_GetSize(object, 0, 0, 2, &size);
    EXPECT_FLOAT_EQ(min.x, 0.5f);
    EXPECT_FLOAT_EQ(max.x, (384.0f + 64.0f) / 640.0f);
    EXPECT_FLOAT_EQ(size.y, 48.0f / 480.0f);
}

TEST_F(Texts, shouldMapKeysToSmallStableIndices) {
    // The key table outlives a single call and may hold keys from earlier use, so it is emptied
    // before indices are compared.
    TextObj_ClearKeys();
    EXPECT_EQ(TextObj_KeyIndex('A'), 0);
    EXPECT_EQ(TextObj_KeyIndex('B'), 1);
    EXPECT_EQ(TextObj_KeyIndex('A'), 0);
    for (uint32_t k = 2; k < 64; ++k) EXPECT_EQ(TextObj_KeyIndex(1000 + k), int(k));
    // With all 64 places taken, a new key gets 0, the same index as the first key stored, so 0
    // does not tell a caller that the key is known.
    EXPECT_EQ(TextObj_KeyIndex(5000), 0) << "the 65th distinct key";
    TextObj_ClearKeys();
    EXPECT_EQ(TextObj_KeyIndex(5000), 0);
    EXPECT_EQ(TextObj_KeyIndex('A'), 1);
}

// A text holds 32 effects, and the 33rd add returns -1 without using up an id, since the next one
// on another text follows ids[31] directly.
TEST_F(Texts, shouldStoreLetterEffectsWithKitWideIds) {
    OBJ_tdst_GameObject *a = Text(8, nullptr, "a"), *b = Text(8, nullptr, "b");
    TextObj_tdst_Data *text = TextObj_GetData(a);
    std::vector<int> ids;
    for (int i = 0; i < 33; ++i) ids.push_back(TextObj_AddLetterEffect(a, 1, i % 3, 0, 0));
    EXPECT_EQ(ids.back(), -1);
    for (int i = 1; i < 32; ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1);
    EXPECT_EQ(TextObj_AddLetterEffect(b, 1, 0, 0, 0), ids[31] + 1) << "ids grow across texts";
    EXPECT_EQ(TextObj_AddLetterEffect(nullptr, 1, 0, 0, 0), -1);

    // The value for code 0 is cut to its low byte, 0xFF, and stored in bits 16 to 23 beside the
    // type 1. The unknown code 999 must leave the parameters set before it untouched.
    TextObj_SetLetterEffectParam(a, ids[4], 0, 0x1FF);
    TextObj_SetLetterEffectParam(a, ids[4], 302, 77);
    TextObj_SetLetterEffectFloat(a, ids[4], 551, 2.5f);
    TextObj_SetLetterEffectFloat(a, ids[4], 999, 9.0f);
    const TextObj_tdst_LetterEffect *e = TextObj_FindLetterEffect(text, ids[4]);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->ul_Type, 0xFF0001u);
    EXPECT_EQ(e->aul_Param[2], 77u);
    float f;
    std::memcpy(&f, &e->aul_Param[1], 4);
    EXPECT_EQ(f, 2.5f);

    TextObj_RemoveLetterEffect(a, ids[0]);
    EXPECT_EQ(text->uc_EffectCount, 31);
    // Removal does not keep the order of the array, so an effect has to be looked up by id again
    // and not by a remembered place.
    EXPECT_EQ(text->ast_Effect[0].l_Id, ids[31]) << "the last moves into the freed place";
    // Code -1 with id 1 removes every effect of the string the value names
    // (effect i names string i % 3), not the effect of that id.
    TextObj_SetLetterEffectParam(a, 1, -1, ids[4]);
    EXPECT_EQ(text->uc_EffectCount, 31) << "no string of that number";
    TextObj_SetLetterEffectParam(a, 1, -1, 2);
    // Of effects 1 to 31, those with i % 3 == 2 are 2, 5 and so on up to 29. That is ten, so 21
    // remain.
    EXPECT_EQ(text->uc_EffectCount, 21);
    for (int i = 1; i < 32; ++i)
        EXPECT_EQ(TextObj_FindLetterEffect(text, ids[i]) == nullptr, i % 3 == 2) << i;
    // Id -5 removes all effects of this text but leaves those of other texts alone.
    TextObj_RemoveLetterEffect(a, -5);
    EXPECT_EQ(text->uc_EffectCount, 0);
    EXPECT_EQ(TextObj_FindLetterEffect(text, ids[4]), nullptr);
    EXPECT_EQ(TextObj_GetData(b)->uc_EffectCount, 1);
    TextObj_ResetObject(b);
    EXPECT_EQ(TextObj_GetData(b)->uc_EffectCount, 0);
}

TEST_F(Texts, shouldDrawEachVisibleLetterOnceAFrameWithItsFontElement) {
    OBJ_tdst_GameObject *object = Text(64, Fonts(1));
    TextObj_SetString(object, 0, "AB\nCD");
    TextObj_Render(object);
    TextObj_Render(object);
    ASSERT_EQ(TextDraws().size(), 1u) << "two draws in one display frame draw once";
    const texttest::TextDraw draw = TextDraws()[0]; // a copy: later draws grow the list
    ASSERT_EQ(draw.elements.size(), 1u);
    // Four letters of two triangles each make 8 triangles, and four points each make 16, so points
    // 0, 4 and 8 begin the quads of A, B and C.
    EXPECT_EQ(draw.elements[0], std::make_pair(0, 8));
    ASSERT_EQ(draw.points.size(), 16u);
    // A above C, B right of A; quads shrunk by 0.65 towards the centre.
    EXPECT_LT(draw.points[0].x, draw.points[4].x);
    EXPECT_EQ(draw.points[0].x, draw.points[8].x);
    EXPECT_EQ(draw.points[0].y, draw.points[4].y) << "A and B on one line";
    EXPECT_NE(draw.points[0].y, draw.points[8].y) << "C on the next (the golden text_ab_cd shows them drawn)";

    // The visible range: the second line only.
    ++display->ul_FrameCounter;
    TextObj_SelectLines(object, 0, 1, 1);
    TextObj_Render(object);
    ASSERT_EQ(TextDraws().size(), 2u);
    EXPECT_EQ(TextDraws()[1].elements[0].second, 4);
    EXPECT_EQ(TextDraws()[1].points[0].x, draw.points[0].x) << "drawn where the string starts";

    // Hidden strings, an open menu page and no material draw nothing.
    ++display->ul_FrameCounter;
    GFX_gst_AppLinks.pfnul_MenuPageCount = [] { return 1u; };
    TextObj_Render(object);
    GFX_gst_AppLinks.pfnul_MenuPageCount = nullptr;
    ++display->ul_FrameCounter;
    TextObj_SetStringField(TextObj_GetData(object), 0, TextObj_C_Hidden);
    TextObj_Render(object);
    EXPECT_EQ(TextDraws().size(), 2u);
    ++display->ul_FrameCounter;
    TextObj_Render(Text(8));
    EXPECT_EQ(TextDraws().size(), 2u);
}

TEST_F(Texts, shouldDrawFontsBeyondTheSubMaterialsWithTheirRemainder) {
    OBJ_tdst_GameObject *object = Text(16, Fonts(3));
    TextObj_SetString(object, 0, "\\P4\\AB\\P0\\C");
    TextObj_Render(object);
    ASSERT_EQ(TextDraws().size(), 1u);
    // Font 4 with three sub-materials gives 4 % 3 = 1, so A and B go to element 1 with 4 triangles
    // and C to element 0 with 2. Sub-material 2 has no letters and gets no element.
    EXPECT_EQ(TextDraws()[0].elements, (std::vector<std::pair<int, int>>{{0, 2}, {1, 4}}));
}

TEST_F(Texts, shouldCentreEachLineOfACentredString) {
    OBJ_tdst_GameObject *object = Text(16, Fonts(1));
    TextObj_SetString(object, 0, "AB\nCDEF");
    TextObj_tdst_Data *text = TextObj_GetData(object);
    // The flag is set after the layout by TextObj_SetString, so the centring has to come from the
    // render.
    text->dst_String[0].ul_Flags = TextObj_C_AlignCentreX;
    text->dst_String[0].f_X = 0.5f;
    TextObj_Render(object);
    ASSERT_EQ(TextDraws().size(), 1u);
    const std::vector<MATH_tdst_Vector> &p = TextDraws()[0].points;
    ASSERT_EQ(p.size(), 24u);
    // Quad corners 0 and 2 are the left and right edges; the centre of each line is the screen centre (x 0 in camera space).
    const float firstLine = (p[0].x + p[4 + 2].x) / 2.0f, secondLine = (p[8].x + p[20 + 2].x) / 2.0f;
    EXPECT_NEAR(firstLine, secondLine, 1.0f);
    EXPECT_LT(p[8].x, p[0].x) << "the longer line starts further left";
}

TEST_F(Texts, shouldPrintGlyphsOntoAMeshAndClearTheRest) {
    OBJ_tdst_GameObject *object = Make("mesh");
    Geometry *mesh = Geometry_Create(4, 18, 1, 0);
    mesh->dst_Element[0].l_NbTriangles = 6;
    Element_AllocTriangles(&mesh->dst_Element[0]);
    // Gives every triangle corner a UV pair of its own, so writing one glyph cannot change the
    // corners of another.
    for (int t = 0; t < 6; ++t)
        for (int c = 0; c < 3; ++c) mesh->dst_Element[0].dst_Triangle[t].auw_UV[c] = uint16_t(t * 3 + c);
    // Starts from a value that neither a glyph nor the clearing writes, so an untouched pair shows
    // up.
    for (int i = 0; i < 18; ++i) mesh->dst_UV[i] = {9.0f, 9.0f};
    GRO_AddRef(mesh);
    held.push_back(&mesh->st_Header);
    KitObject *kit = KitObjects()[object];
    kit->visual.pst_GraphicObject = mesh;
    kit->visual.pst_Material = Fonts(1);
    // A length of -1 prints the whole string. Each glyph covers two triangles, so A fills pairs 0
    // to 5, B fills 6 to 11, and 12 to 17 are cleared.
    TextObj_PrintOnGeometry(object, "AB", -1);
    // Glyph records start at the space character, code 32, so 'A' is glyph 33.
    const TEX_tdst_FontGlyph &a = TEX_gdst_Fonts[0].ast_Glyph['A' - 32];
    EXPECT_EQ(mesh->dst_UV[0].fU, a.f_ULeft);
    EXPECT_EQ(mesh->dst_UV[0].fV, a.f_VBottom);
    EXPECT_EQ(mesh->dst_UV[1].fV, a.f_VTop);
    EXPECT_EQ(mesh->dst_UV[5].fU, a.f_URight) << "triangle 1's last corner";
    EXPECT_EQ(mesh->dst_UV[6].fU, TEX_gdst_Fonts[0].ast_Glyph['B' - 32].f_ULeft);
    for (int i = 12; i < 18; ++i) EXPECT_EQ(mesh->dst_UV[i].fU, 0.0f) << "triangles 4 and 5 cleared";
    TextObj_PrintOnGeometry(object, "ABCDEFGH", 1);
    EXPECT_EQ(mesh->dst_UV[6].fU, 0.0f) << "at most one letter";
    // Here 0 really means no letters, unlike the letter ranges, where a count of 0 reaches to the
    // end of the string.
    TextObj_PrintOnGeometry(object, "AB", 0);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(mesh->dst_UV[i].fU, 0.0f) << "length 0 clears every pair";
}

} // namespace
