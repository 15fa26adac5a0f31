/*
 * Checks how menu text is measured, laid out and drawn, using a font that records draw calls
 * instead of painting. Most tests set a text, flags and state on the widget, render it, and
 * compare the recorded strings, positions and colours with numbers worked out from glyphs 10 wide
 * and 10 high. Rendering also refreshes the flag that tells whether the last line was drawn, so it
 * has to come before that flag is read. Expected baselines count up from the bottom of the page,
 * while boxes count down from its top. The remaining tests cover the font's own width rules, the
 * easing and copying of text states, and a placeholder's default rectangle.
 */
#include "menu_fixtures.h"

#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(MenuFonts, WidthsStopAtControlCodesAndIgnoreCodesWithoutGlyphs) {
    // Here the font size is 10, ordinary glyphs advance 7 and the first glyph, the blank, advances
    // 3. So "a b" measures 7 + 3 + 7 = 17, and "ab\ncd" stops at the line feed with 14.
    RecordingFont font(10, 7, 3);
    EXPECT_EQ(font.GetTextWidth(u""), 0);
    EXPECT_EQ(font.GetTextWidth(u"\nabc"), 0);
    EXPECT_EQ(font.GetTextWidth(u"ab\ncd"), 14);
    EXPECT_EQ(font.GetTextWidth(u"a b"), 17);
    EXPECT_EQ(font.GetCharWidth(32), 3); // the first glyph record
    EXPECT_EQ(font.GetCharWidth(31), 0);
    EXPECT_EQ(font.GetCharWidth(255), 7);
    EXPECT_EQ(font.GetCharWidth(256), 0);
    EXPECT_EQ(font.GetCharWidth(0xFF80), 0); // a package byte 0x80 read as signed
    EXPECT_EQ(font.GetTextWidth(u"a\u0100b\uFF80"), 14);
    EXPECT_EQ(font.GetGlyph(0x100), nullptr);
    EXPECT_EQ(font.GetGlyph(255)->code, 255);
    EXPECT_TRUE(font.IsScalable());
    EXPECT_EQ(font.GetType(), E_FONT_PIXMAP);
    EXPECT_TRUE(font.SetName(std::string(64, 'f').c_str()));
    // The limit is 64 characters. A longer name is refused as a whole, not shortened, and the
    // earlier name stays.
    EXPECT_FALSE(font.SetName(std::string(65, 'f').c_str()));
    EXPECT_EQ(std::string(font.GetName()), std::string(64, 'f'));
}

// A text widget with a 10-high font whose glyphs are 10 wide, in the box
// {left 100, right 300, top 100, bottom 200} on a 480-high page.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        text.SetFont(&font);
        Box(100, 300, 100, 200);
    }
    // The rectangle takes left, right, top, bottom, with both horizontal edges first.
    void Box(int16_t left, int16_t right, int16_t top, int16_t bottom) {
        text.GetTextState()->SetRect({left, right, top, bottom});
    }
    // Clears the earlier records, renders once and returns the y of each draw call in drawing
    // order. Some tests ignore the result and call it only to refresh font.draws or the widget's
    // flags.
    std::vector<int> Baselines() {
        font.draws.clear();
        text.Render();
        std::vector<int> ys;
        for (const DrawCall &draw : font.draws) ys.push_back(draw.y);
        return ys;
    }
    // WrapText breaks the string in place and returns the number of lines, so it works on a copy.
    // The call replaces the fixture's box with one that starts at 0 and is width wide.
    std::u16string Wrapped(const std::u16string &in, int16_t width, int *lines = nullptr) {
        Box(0, width, 0, 100);
        std::u16string out = in;
        int count = text.WrapText(out);
        if (lines) *lines = count;
        return out;
    }

    InterpolatorScope interpolator;
    // Declared before text, so it is destroyed after the widget that holds a pointer to it.
    RecordingFont font{10, 10, 10};
    MNU_CText text;
};

TEST_F(TextTest, ScaleFollowsTheStateHeight) {
    // The scale is the state height over the font size, 20 / 10 = 2. Four glyphs then measure 4 *
    // 10 * 2 = 80, and one line is 20 high.
    text.GetTextState()->m_fHeight = 20;
    EXPECT_FLOAT_EQ(text.GetScale(), 2.0f);
    text.SetText(u"abcd");
    text.SetFlag(MNU_CText::E_AUTOSIZED, true);
    MNU_Rect rect;
    text.GetRect(rect);
    EXPECT_EQ(rect.right - rect.left, 80);
    EXPECT_EQ(rect.bottom - rect.top, 20);
    Baselines();
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_FLOAT_EQ(font.draws[0].scale, 2.0f);
    font.SetSize(0); // a broken font draws at its own size
    EXPECT_FLOAT_EQ(text.GetScale(), 1.0f);
}

TEST_F(TextTest, BaselinesCountUpwardsFromTheBoxTop) {
    text.SetText(u"one\ntwo");
    // The first baseline is one line below the box top: 480 - 100 - 10 = 370. Each further line is
    // 10 lower.
    EXPECT_EQ(Baselines(), (std::vector<int>{370, 360}));
    EXPECT_EQ(font.draws[0].text, u"one");
    EXPECT_EQ(font.draws[0].x, 100);
    // The offset is a share of the text's own height, not of the box: 0.5 * 2 lines * 10 raises
    // both lines by 10. m_ExtraOffset below is added in page units.
    text.GetTextState()->m_fOffsetY = 0.5f;
    EXPECT_EQ(Baselines(), (std::vector<int>{380, 370}));
    text.GetTextState()->m_ExtraOffset = 5;
    EXPECT_EQ(Baselines(), (std::vector<int>{385, 375}));
    EXPECT_TRUE(text.HasFlag(MNU_CText::E_LASTLINEDRAWN));
}

class ModifierTrace : public MNU_CTextModifier {
public:
    void OnBegin(MNU_CTextState &) override { calls.push_back("Begin"); }
    // Changes the colour so the test can see whether a modifier's change reaches the lines drawn
    // after it.
    void OnParagraph(MNU_CTextState &state) override {
        calls.push_back("Paragraph");
        state.m_Color = 0x11223344;
    }
    void OnLine(MNU_CTextState &) override { calls.push_back("Line"); }
    Trace calls;
};

TEST_F(TextTest, ABlankLineStartsAParagraph) {
    ModifierTrace modifier;
    text.SetModifier(&modifier);
    text.SetText(u"a\n\nb\nc");
    // The lines would sit at 370, 360, 350 and 340; the empty one uses up 360 without a draw call.
    EXPECT_EQ(Baselines(), (std::vector<int>{370, 350, 340})); // the empty line counts
    EXPECT_EQ(modifier.calls, (Trace{"Begin", "Line", "Paragraph", "Line"}));
    EXPECT_EQ(font.draws[0].colour, 0xFFFFFFFFu);
    EXPECT_EQ(font.draws[1].colour, 0x11223344u); // the modifier changes the working state
    EXPECT_EQ(text.GetTextState()->m_Color, 0xFFFFFFFFu);
    // Two empty lines take 370 and 360, so the first visible one is at 350.
    text.SetText(u"\n\nlate");
    EXPECT_EQ(Baselines(), (std::vector<int>{350}));
}

// Blanks are 10 wide like the letters. In "ab cd" at 35, "ab " takes 30 and c would reach 40, so
// the line breaks at the blank, which is replaced. In " abcd" at 25 the only blank leads the line,
// so the break falls between a and b instead. A width that is met exactly, as by "abc" at 30,
// still fits.
TEST_F(TextTest, WrapBreaksAtBlanksOrBetweenCharacters) {
    struct Case {
        const char16_t *in;
        int16_t width;
        const char16_t *out;
        int lines;
    } cases[] = {
        {u"ab cd", 35, u"ab\ncd", 2},
        {u"abc d", 30, u"abc\nd", 2},     // the blank that does not fit becomes the break
        {u"abcdef", 25, u"ab\ncd\nef", 3}, // a word wider than the box
        {u"abc", 5, u"a\nb\nc", 3},       // at least one character a line
        {u"ab\ncd", 100, u"ab\ncd", 2},
        {u" abcd", 25, u" a\nbc\nd", 3},   // a blank at the line start is no break point
        {u"", 25, u"", 1},
    };
    for (const Case &c : cases) {
        int lines = 0;
        EXPECT_EQ(Wrapped(c.in, c.width, &lines), c.out) << c.width;
        EXPECT_EQ(lines, c.lines) << c.width;
    }
}

TEST_F(TextTest, WrappingDrawsTheBrokenLinesButNotWhenAutosized) {
    Box(0, 25, 100, 200);
    text.SetText(u"abcdef");
    text.SetFlag(MNU_CText::E_WRAPPING, true);
    EXPECT_EQ(Baselines(), (std::vector<int>{370, 360, 350}));
    EXPECT_EQ(text.GetText(), u"abcdef"); // the stored text is untouched
    // An autosized text takes its width from its content, so the 25-wide box no longer limits the
    // line.
    text.SetFlag(MNU_CText::E_AUTOSIZED, true);
    EXPECT_EQ(Baselines(), (std::vector<int>{370}));
    EXPECT_EQ(font.draws[0].text, u"abcdef");
}

// Room for the three dots is set aside even when the text would fit: ten characters are exactly
// 100 wide, yet are cut to seven and the dots. Once the first line is cut, the lines after it are
// dropped; if it fits, they stay. The returned line count is 1 in either case.
TEST_F(TextTest, EllipsisCutsTheFirstLineOnly) {
    struct Case {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"abcdefghij", u"abcdefg..."}, // limit 100 - 30: the eighth character passes it
        {u"abcdefg", u"abcdefg"},
        {u"abc\nthis second line is far too long", u"abc\nthis second line is far too long"},
        {u"abcdefghij\nmore", u"abcdefg..."},
    };
    Box(0, 100, 100, 200);
    for (const Case &c : cases) {
        std::u16string out = c.in;
        EXPECT_EQ(text.CutWithEllipsis(out), 1);
        EXPECT_EQ(out, c.out);
    }
    // A cut text is laid out as one line, even when it keeps two.
    text.SetFlag(MNU_CText::E_ELLIPSIS, true);
    // The offset counts a single line, 1.0 * 1 * 10, so the first baseline rises from 370 to 380;
    // counting both lines would give 390.
    text.GetTextState()->m_fOffsetY = 1.0f;
    text.SetText(u"abc\nthis second line is far too long");
    EXPECT_EQ(Baselines(), (std::vector<int>{380, 370}));
}

// A line is drawn only if it ends above the box bottom, not on it. Line two ends at 100 + 2 * 10 =
// 120, so it appears with the bottom at 125 but not at 120. At 105 even the first line, ending at
// 110, is left out.
TEST_F(TextTest, ClippingDrawsTheLinesInsideTheBox) {
    struct Case {
        int16_t bottom;
        std::vector<int> drawn;
    } cases[] = {{125, {370, 360}}, {120, {370}}, {200, {370, 360, 350, 340, 330}}, {105, {}}};
    text.SetText(u"1\n2\n3\n4\n5");
    text.SetFlag(MNU_CText::E_CLIPPING, true);
    for (const Case &c : cases) {
        Box(100, 300, 100, c.bottom);
        EXPECT_EQ(Baselines(), c.drawn) << c.bottom;
    }
    Box(100, 300, 100, 125);
    // Resizing the box alone is not enough here: the render updates the flag checked next.
    Baselines();
    EXPECT_FALSE(text.HasFlag(MNU_CText::E_LASTLINEDRAWN));
    EXPECT_TRUE(text.IsBoxFull());
    Box(100, 300, 100, 200);
    Baselines();
    EXPECT_TRUE(text.HasFlag(MNU_CText::E_LASTLINEDRAWN));
    EXPECT_FALSE(text.IsBoxFull());
}

// "abcd" is 40 wide. In the fixed box it starts at 100 + (200 - 40) / 2 = 180 when centred and at
// 300 - 40 = 260 when right-aligned. Autosized, the box's left edge becomes the anchor: the text
// is centred on 100, giving 80 to 120, or ends there, giving 60 to 100.
TEST_F(TextTest, AlignmentAndAutosizeAnchorTheText) {
    struct Case {
        int alignment;
        bool autosized;
        int16_t left, right; // of GetRect
        int x;               // of the drawn line
    } cases[] = {
        {E_LEFT, false, 100, 300, 100},  {E_CENTER, false, 100, 300, 180}, {E_RIGHT, false, 100, 300, 260},
        {E_LEFT, true, 100, 140, 100},   {E_CENTER, true, 80, 120, 80},    {E_RIGHT, true, 60, 100, 60},
    };
    text.SetText(u"abcd");
    for (const Case &c : cases) {
        text.SetAlignment(c.alignment);
        text.SetFlag(MNU_CText::E_AUTOSIZED, c.autosized);
        MNU_Rect rect;
        text.GetRect(rect);
        EXPECT_EQ(rect.left, c.left) << c.alignment << c.autosized;
        EXPECT_EQ(rect.right, c.right) << c.alignment << c.autosized;
        Baselines();
        ASSERT_EQ(font.draws.size(), 1u);
        EXPECT_EQ(font.draws[0].x, c.x) << c.alignment << c.autosized;
    }
    // An autosized text measures its longest line and every line.
    text.SetAlignment(E_LEFT);
    // The longest line gives 100 + 6 * 10 = 160. The final line feed opens a third, empty line
    // that counts too: 100 + 3 * 10 = 130.
    text.SetText(u"ab\nabcdef\n");
    MNU_Rect rect;
    text.GetRect(rect);
    EXPECT_EQ(rect.right, 160);
    EXPECT_EQ(rect.bottom, 130);
}

TEST_F(TextTest, ShadowOverrideAndDisplayOffset) {
    text.SetText(u"own");
    text.GetTextState()->m_ShadowOffsetX = 2;
    text.GetTextState()->m_ShadowOffsetY = -1;
    text.GetTextState()->m_ShadowColor = 0xFF000000;
    text.GetTextState()->m_Color = 0xFFFFFFFF;
    const std::u16string label = u"label";
    // The override holds only a pointer, so label must live until it is reset below. While set, it
    // is drawn in place of the widget's own text.
    MNU_TextOverride = label.c_str();
    MNU_CState offset;
    offset.SetPosition({10, 20});
    MNU_CDisplayStack::Get().Push(offset);
    Baselines();
    // The stack and the override are shared beyond this test, so both are restored before the
    // first ASSERT, which could leave the function early.
    MNU_CDisplayStack::Get().Drop();
    MNU_TextOverride = nullptr;
    ASSERT_EQ(font.draws.size(), 2u);
    // The shadow is drawn first so that the text covers it. The text is at 100 + 10 = 110 and 370
    // - 20 = 350; the shadow adds its offsets 2 and -1 to that, giving 112 and 349.
    EXPECT_EQ(font.draws[0].text, u"label");
    EXPECT_EQ(font.draws[0].colour, 0xFF000000u);
    EXPECT_EQ(font.draws[0].x, 112);
    EXPECT_EQ(font.draws[0].y, 349);
    EXPECT_EQ(font.draws[1].colour, 0xFFFFFFFFu);
    EXPECT_EQ(font.draws[1].x, 110);
    EXPECT_EQ(font.draws[1].y, 350);
}

TEST_F(TextTest, CodesWithoutGlyphsMeasureNothingAndAreNotDrawn) {
    text.SetText(u"a\u0100b\uFF80");
    text.SetFlag(MNU_CText::E_AUTOSIZED, true);
    MNU_Rect rect;
    text.GetRect(rect);
    EXPECT_EQ(rect.right - rect.left, 20);
    Baselines();
    ASSERT_EQ(font.draws.size(), 1u);
    // The two codes are removed from the string before the font gets it, and the rest goes out in
    // a single call.
    EXPECT_EQ(font.draws[0].text, u"ab");
}

TEST_F(TextTest, WithoutAFontNothingIsDrawnOrMeasured) {
    text.SetFont(nullptr);
    Baselines();
    EXPECT_TRUE(font.draws.empty());
    std::u16string w = u"abc def";
    EXPECT_EQ(text.WrapText(w), 0);
    EXPECT_EQ(text.CutWithEllipsis(w), 0);
    EXPECT_EQ(text.GetLineOffset(u"abc"), 0);
    text.SetFlag(MNU_CText::E_AUTOSIZED, true);
    MNU_Rect rect;
    // With nothing to measure, the autosized rectangle shrinks to the box's top left corner.
    text.GetRect(rect);
    EXPECT_EQ(rect.right, 100);
    EXPECT_EQ(rect.bottom, 100);
}

TEST(MenuTextState, EasesEveryFieldAndCopiesThemAll) {
    InterpolatorScope interpolator;
    MNU_CTextState from, to, now;
    to.SetRect({100, 120, 40, 60});
    to.m_Color = 0x000000FF;
    from.m_Color = 0xFF000000;
    to.m_fHeight = 30;
    to.m_ShadowOffsetX = -10;
    to.m_ShadowOffsetY = 20;
    to.m_fOffsetY = 1;
    to.m_ExtraOffset = 9;
    // The time given is halfway, so linear easing yields the mean of both states. Whole-number
    // fields drop the fraction: 9 / 2 gives 4, and each changing colour channel goes from 255 / 2
    // to 0x7F. Height starts from its default of 10: (10 + 30) / 2 = 20.
    now.Interpolate({&from, &to, {2.0f, 1.0f, E_LINEAR}});
    EXPECT_EQ(now.GetRect().left, 50);
    EXPECT_EQ(now.m_Color, 0x7F00007Fu);
    EXPECT_EQ(now.m_ShadowColor, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(now.m_fHeight, 20);
    EXPECT_EQ(now.m_ShadowOffsetX, -5);
    EXPECT_EQ(now.m_ShadowOffsetY, 10);
    EXPECT_FLOAT_EQ(now.m_fOffsetY, 0.5f);
    EXPECT_EQ(now.m_ExtraOffset, 4);
    MNU_CTextState copy;
    copy.CopyFrom(to);
    // One field of the text state and one edge of its rectangle are sampled, so losing either part
    // in the copy would show.
    EXPECT_EQ(copy.m_ExtraOffset, 9);
    EXPECT_EQ(copy.GetRect().bottom, 60);
}

TEST(MenuPlaceholder, ReportsItsStateRectangle) {
    MNU_CPlaceholder placeholder;
    MNU_Rect rect;
    // No rectangle was set, so these are the defaults of a new placeholder.
    placeholder.GetRect(rect);
    EXPECT_EQ(rect.right, 20);
    EXPECT_EQ(rect.top, 20);
    EXPECT_EQ(placeholder.GetType(), 9);
}

} // namespace
