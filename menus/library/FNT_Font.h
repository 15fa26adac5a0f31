// Menu fonts. FNT_CFont is the interface the text widget draws and measures
// with; FNT_CGlyphFont adds the glyph table of codes 32 to 255; FNT_CPixmapFont
// adds the coverage image and the measurements. Loading and drawing belong to
// the engine binding. Codes outside 32 to 255 have no glyph: they measure 0
// and DrawText implementations draw nothing for them (GetGlyph answers null).
#pragma once

#include "menus/library/MNU_Object.h"

#include <cstdint>
#include <vector>

enum FNT_FontType { E_FONT_PIXMAP, E_FONT_VECTOR, E_FONT_EXTERNAL };

class FNT_CFont : public MNU_CObject {
public:
    static constexpr size_t MAX_NAME_STRLEN = 64;

    virtual bool Load(const char *path, const char *name) = 0;
    // x in page pixels from the left, y the baseline in page pixels upwards
    // from the bottom of the page; count characters from text.
    virtual void DrawText(const char16_t *text, int x, int y, float scale, uint32_t colour, bool bold, bool italics,
                          bool underlined, int count) = 0;
    virtual int GetCharWidth(uint16_t code) const = 0;
    // The advances up to the first code below 32 or the end.
    virtual int GetTextWidth(const char16_t *text) const = 0;
    virtual bool IsScalable() const = 0;
    virtual int GetType() const = 0;
    void Accept(MNU_CVisitor &visitor) override;

    // Refuses (with a logged line) a missing name or one over MAX_NAME_STRLEN.
    bool SetName(const char *name);
    const char *GetName() const { return m_szName; }
    uint8_t GetSize() const { return m_Size; }
    void SetSize(uint8_t size) { m_Size = size; }

private:
    char m_szName[MAX_NAME_STRLEN + 1] = {};
    uint8_t m_Size = 0;
};

struct FNT_Glyph {
    uint16_t code = 0;
    uint8_t width = 0, height = 0;
    int8_t xOffset = 0, yOffset = 0;
    uint8_t advance = 0;
    float texture[4] = {}; // left, top, right, bottom
};

class FNT_CGlyphFont : public FNT_CFont {
public:
    static constexpr int kFirstCode = 32;
    static constexpr int kGlyphCount = 224;

    // The glyph of a code, null for codes without one.
    const FNT_Glyph *GetGlyph(uint16_t code) const;
    FNT_Glyph &GetGlyphRecord(int index) { return m_Glyphs[index]; }

protected:
    FNT_Glyph m_Glyphs[kGlyphCount];
    int32_t m_Unused[2] = {}; // kept from the font file, never read
};

class FNT_CPixmapFont : public FNT_CGlyphFont {
public:
    int GetCharWidth(uint16_t code) const override;
    int GetTextWidth(const char16_t *text) const override;
    bool IsScalable() const override { return true; }
    int GetType() const override { return E_FONT_PIXMAP; }
    void Accept(MNU_CVisitor &visitor) override;
    virtual void Refresh() {}

protected:
    uint16_t m_ImageWidth = 0, m_ImageHeight = 0;
    std::vector<uint8_t> m_Pixels; // width x height coverage bytes, row after row
};
