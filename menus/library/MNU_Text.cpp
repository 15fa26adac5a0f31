/*
 * Measures and draws a string in one font, line by line as its line feeds divide it. Drawing takes
 * a working state from the display stack and a copy of the string, which the ellipsis or wrapping
 * pass edits, so the stored text stays whole. Autosized text skips both passes; its position is
 * the point the alignment hangs from, in measuring as in drawing.
 */
#include "menus/library/MNU_Text.h"

#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <algorithm>

// Only the pointer is kept, so the string must live as long as it is set here.
const char16_t *MNU_TextOverride = nullptr;

namespace {

int CountLines(const std::u16string &text) { return 1 + int(std::count(text.begin(), text.end(), u'\n')); }

} // namespace

void MNU_CTextState::Accept(MNU_CVisitor &visitor) { visitor.VisitTextState(*this); }

void MNU_CTextState::Interpolate(const MNU_Transition &transition) {
    MNU_CRectState::Interpolate(transition);
    auto *from = dynamic_cast<const MNU_CTextState *>(transition.from);
    auto *to = dynamic_cast<const MNU_CTextState *>(transition.to);
    if (!from || !to) return;
    const MNU_Timing &timing = transition.timing;
    m_Color = MNU_InterpolateColor(from->m_Color, to->m_Color, timing);
    m_ShadowColor = MNU_InterpolateColor(from->m_ShadowColor, to->m_ShadowColor, timing);
    m_fHeight = MNU_Ease(from->m_fHeight, to->m_fHeight, timing);
    m_ShadowOffsetX = MNU_TruncInt8(MNU_Ease(from->m_ShadowOffsetX, to->m_ShadowOffsetX, timing));
    m_ShadowOffsetY = MNU_TruncInt8(MNU_Ease(from->m_ShadowOffsetY, to->m_ShadowOffsetY, timing));
    m_fOffsetY = MNU_Ease(from->m_fOffsetY, to->m_fOffsetY, timing);
    m_ExtraOffset = MNU_TruncInt(MNU_Ease(float(from->m_ExtraOffset), float(to->m_ExtraOffset), timing));
}

void MNU_CTextState::CopyFrom(const MNU_CState &state) {
    auto *text = dynamic_cast<const MNU_CTextState *>(&state);
    if (text) *this = *text;
    else MNU_CRectState::CopyFrom(state);
}

MNU_CText::MNU_CText() : MNU_CWidget(new MNU_CTextState) {}

void MNU_CText::Accept(MNU_CVisitor &visitor) { visitor.VisitText(*this); }

// A font of size 0 would scale without bound: it draws at its own size.
float MNU_CText::GetScale() const {
    // A font that cannot scale also stays at 1; otherwise a height of 24 over a font size of 16
    // gives 1.5.
    if (!m_pFont || !m_pFont->IsScalable() || m_pFont->GetSize() == 0) return 1.0f;
    return GetTextState()->m_fHeight / float(m_pFont->GetSize());
}

int MNU_CText::BoxWidth() const {
    const MNU_Rect &rect = GetTextState()->GetRect();
    return rect.right - rect.left;
}

int MNU_CText::GetLineOffset(const char16_t *line) const {
    if (!m_pFont || m_eAlignment == E_LEFT) return 0;
    MNU_ASSERT(m_eAlignment == E_RIGHT || m_eAlignment == E_CENTER);
    int width = MNU_TruncInt(float(m_pFont->GetTextWidth(line)) * GetScale());
    if (HasFlag(E_AUTOSIZED)) return m_eAlignment == E_CENTER ? -(width / 2) : -width;
    int box = BoxWidth();
    return m_eAlignment == E_CENTER ? (box - width) / 2 : box - width;
}

int MNU_CText::WrapText(std::u16string &text) const {
    if (!m_pFont) return 0;
    const float scale = GetScale();
    const int box = BoxWidth();
    int lines = 1, width = 0;
    size_t start = 0, c = 0;
    // The last space that fitted in the current line, or -1; breaking there keeps words whole.
    ptrdiff_t blank = -1;
    while (c < text.size()) {
        char16_t code = text[c];
        if (code == u'\n') {
            ++lines;
            width = 0;
            start = c + 1;
            blank = -1;
            ++c;
            continue;
        }
        width += m_pFont->GetCharWidth(code);
        if (float(width) * scale <= float(box)) {
            if (code == u' ') blank = ptrdiff_t(c);
            ++c;
            continue;
        }
        if (code == u' ') {
            text[c] = u'\n';
            start = ++c;
        } else if (blank > ptrdiff_t(start)) {
            // Goes back to the last space and measures again from the character after it. With
            // room for seven equal characters, hello world overflows at its second o, and the
            // space at index 5 becomes the line feed.
            text[size_t(blank)] = u'\n';
            start = c = size_t(blank) + 1;
        } else if (c == start) {
            // Breaking before this character would put it at the start of a line again, without
            // end.
            ++c; // a character wider than the box keeps its line
            continue;
        } else {
            text.insert(c, 1, u'\n');
            start = ++c;
        }
        ++lines;
        width = 0;
        blank = -1;
    }
    return lines;
}

int MNU_CText::CutWithEllipsis(std::u16string &text) const {
    if (!m_pFont) return 0;
    const float scale = GetScale();
    const float limit = float(BoxWidth() - m_pFont->GetTextWidth(u"..."));
    int sum = 0;
    for (size_t c = 0; c < text.size() && text[c] != u'\n'; ++c) {
        sum += m_pFont->GetCharWidth(text[c]);
        if (float(sum) * scale > limit) {
            text.replace(c, std::u16string::npos, u"...");
            break;
        }
    }
    return 1;
}

void MNU_CText::MeasureText(MNU_Rect &rect) const {
    if (!m_pFont) return;
    const float scale = GetScale();
    const std::u16string text = DisplayedText();
    int lines = 1, width = 0;
    auto closeLine = [&] {
        // The maximum with the edge already there lets the longest line count, so the caller must
        // start with right equal to left.
        rect.right = std::max<int16_t>(rect.right, MNU_TruncInt16(float(width) * scale + float(rect.left)));
        width = 0;
    };
    for (char16_t code : text) {
        if (code == u'\n') {
            closeLine();
            ++lines;
        } else {
            width += m_pFont->GetCharWidth(code);
        }
    }
    closeLine();
    rect.bottom = MNU_TruncInt16(float(m_pFont->GetSize()) * float(lines) * scale + float(rect.top));
}

void MNU_CText::GetRect(MNU_Rect &rect) const {
    MNU_ASSERT(MNU_CUtil::IsRectState(GetType()));
    const MNU_Rect &own = GetTextState()->GetRect();
    rect.left = own.left;
    rect.top = own.top;
    if (!HasFlag(E_AUTOSIZED)) {
        rect.right = own.right;
        rect.bottom = own.bottom;
        return;
    }
    rect.right = rect.left;
    rect.bottom = rect.top;
    MeasureText(rect);
    if (m_eAlignment == E_LEFT) return;
    MNU_ASSERT(m_eAlignment == E_RIGHT || m_eAlignment == E_CENTER);
    // Agrees with GetLineOffset: a left of 100 and a width of 50 become 75 to 125 when centred, 50
    // to 100 when right-aligned.
    int16_t shift = int16_t(m_eAlignment == E_CENTER ? (rect.right - rect.left) / 2 : rect.right - rect.left);
    rect.left = int16_t(rect.left - shift);
    rect.right = int16_t(rect.right - shift);
}

void MNU_CText::Render() {
    if (!m_pFont) return;
    MNU_CTextState S;
    MNU_CDisplayStack::Get().Apply(S, *GetTextState());
    const float scale = GetScale();
    const float H = MNU_PageSize.height;
    std::u16string W = DisplayedText();
    const bool autosized = HasFlag(E_AUTOSIZED);
    int L;
    if (HasFlag(E_ELLIPSIS) && !autosized) L = CutWithEllipsis(W);
    else if (HasFlag(E_WRAPPING) && !autosized) L = WrapText(W);
    else L = CountLines(W);
    // Breaks and scale are settled before this hook, so a height it changes alters the line
    // spacing but not the glyph size.
    if (m_pModifier) m_pModifier->OnBegin(S);

    const MNU_Rect &box = S.GetRect();
    int16_t lastY = 0;
    size_t pos = 0;
    for (int n = 1;;) {
        int skipped = 0; // the line feed that ended the previous line and blank lines
        for (; pos < W.size() && W[pos] == u'\n'; ++pos, ++skipped) ++n;
        if (pos >= W.size()) break;
        size_t end = W.find(u'\n', pos);
        if (end == std::u16string::npos) end = W.size();
        const char16_t *line = W.c_str() + pos;
        int16_t x = int16_t(box.left + GetLineOffset(line));
        // With H 600, a box top of 100 and a height of 20, the second line sits at 500 - 40 = 460.
        // An m_fOffsetY of 0.5 raises three such lines by 30.
        int16_t y = MNU_TruncInt16((H - float(box.top)) - float(n) * S.m_fHeight +
                                   float(L) * S.m_fOffsetY * S.m_fHeight + float(S.m_ExtraOffset));
        lastY = y;
        // Must precede the clipping test: a line skipped there would otherwise be found again
        // forever.
        pos = end;
        if (HasFlag(E_CLIPPING) && !autosized &&
            !(y <= (H - float(box.top)) - S.m_fHeight && float(y) > H - float(box.bottom))) {
            // Lines above the box are skipped because later ones may fit; y falls as n grows, so a
            // line below the box ends the loop.
            if (float(y) >= H - float(box.bottom)) continue;
            break;
        }
        // This line's x and y are already fixed, so a hook can recolour it but can move only the
        // lines after it.
        if (m_pModifier) {
            if (skipped > 1) m_pModifier->OnParagraph(S);
            else m_pModifier->OnLine(S);
        }
        const int count = int(end - (line - W.c_str()));
        const bool bold = HasFlag(E_BOLD), italics = HasFlag(E_ITALICS), underlined = HasFlag(E_UNDERLINED);
        if (S.m_ShadowOffsetX != 0 || S.m_ShadowOffsetY != 0)
            m_pFont->DrawText(line, x + S.m_ShadowOffsetX, y + S.m_ShadowOffsetY, scale, S.m_ShadowColor, bold,
                              italics, underlined, count);
        m_pFont->DrawText(line, x, y, scale, S.m_Color, bold, italics, underlined, count);
        SetFlag(E_LASTLINEDRAWN, n == L);
    }
    // Full when the last line reached sits less than one scaled font size above the box bottom:
    // with H 600, a bottom of 500 and a size of 20, that is any y under 120.
    const bool full = float(lastY) < (H - float(box.bottom)) + float(m_pFont->GetSize()) * scale;
    m_Status = full ? uint8_t(m_Status | 1) : uint8_t(m_Status & ~1);
}

void MNU_CPlaceholder::Accept(MNU_CVisitor &visitor) { visitor.VisitPlaceholder(*this); }
