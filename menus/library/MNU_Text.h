// The text widget: a wide string drawn with one font in a rectangle of the
// page, aligned left, centred or right, optionally wrapped at word
// boundaries, cut with an ellipsis, clipped to the box or sized to its
// content, with an optional drop shadow; all animated through its text state.
// Fonts measure y upwards from the bottom of the page, so a page y becomes
// H - y, H being the page height. The placeholder is an invisible rectangle.
#pragma once

#include "menus/library/FNT_Font.h"
#include "menus/library/MNU_Widget.h"

#include <string>

class MNU_CTextState : public MNU_CRectState {
public:
    void Accept(MNU_CVisitor &visitor) override;
    void Interpolate(const MNU_Transition &transition) override;
    void CopyFrom(const MNU_CState &state) override;

    uint32_t m_Color = 0xFFFFFFFF;
    uint32_t m_ShadowColor = 0xFFFFFFFF;
    float m_fHeight = 10.0f;
    int8_t m_ShadowOffsetX = 0;
    int8_t m_ShadowOffsetY = 0;
    float m_fOffsetY = 0;   // fraction of the text block's height it is moved up by
    int32_t m_ExtraOffset = 0; // page pixels up
};

// A hook that may change the working state while a text draws.
class MNU_CTextModifier {
public:
    virtual ~MNU_CTextModifier() = default;
    virtual void OnBegin(MNU_CTextState &state) = 0;
    virtual void OnParagraph(MNU_CTextState &state) = 0;
    virtual void OnLine(MNU_CTextState &state) = 0;
};

// While set, every text drawn or measured shows this string instead of its own.
extern const char16_t *MNU_TextOverride;

enum MNU_Alignment { E_LEFT, E_CENTER, E_RIGHT };

class MNU_CText : public MNU_CWidget {
public:
    enum Flags : uint8_t {
        E_BOLD = 1,
        E_UNDERLINED = 2,
        E_ITALICS = 4,
        E_WRAPPING = 8,
        E_CLIPPING = 16,
        E_ELLIPSIS = 32,
        E_AUTOSIZED = 64,
        E_LASTLINEDRAWN = 128,
    };

    MNU_CText();
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override;
    int GetType() const override { return 6; }
    void GetRect(MNU_Rect &rect) const override;

    MNU_CTextState *GetTextState() const { return static_cast<MNU_CTextState *>(m_pState); }
    void SetFont(FNT_CFont *font) { m_pFont = font; }
    FNT_CFont *GetFont() const { return m_pFont; }
    void SetText(const std::u16string &text) { m_Text = text; }
    const std::u16string &GetText() const { return m_Text; }
    void SetAlignment(int alignment) { m_eAlignment = alignment; }
    void SetFlag(uint8_t flag, bool on) { m_Flags = on ? uint8_t(m_Flags | flag) : uint8_t(m_Flags & ~flag); }
    bool HasFlag(uint8_t flag) const { return m_Flags & flag; }
    bool IsBoxFull() const { return m_Status & 1; }
    void SetModifier(MNU_CTextModifier *modifier) { m_pModifier = modifier; }

    float GetScale() const;
    int GetLineOffset(const char16_t *line) const;
    int WrapText(std::u16string &text) const;
    int CutWithEllipsis(std::u16string &text) const;
    void MeasureText(MNU_Rect &rect) const;

private:
    const char16_t *DisplayedText() const { return MNU_TextOverride ? MNU_TextOverride : m_Text.c_str(); }
    int BoxWidth() const;

    FNT_CFont *m_pFont = nullptr;
    std::u16string m_Text = u"New text";
    int m_eAlignment = E_LEFT;
    uint8_t m_Flags = 0;
    uint8_t m_Status = 0;
    MNU_CTextModifier *m_pModifier = nullptr;
};

class MNU_CPlaceholder : public MNU_CWidget {
public:
    MNU_CPlaceholder() : MNU_CWidget(new MNU_CRectState) {}
    void Accept(MNU_CVisitor &visitor) override;
    void Render() override {}
    int GetType() const override { return 9; }
};
