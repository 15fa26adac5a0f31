/*
 * Finds glyphs by character code, adds up their advances to measure text and hands each font to
 * the visitor method for its kind.
 */
#include "menus/library/FNT_Font.h"

#include "base/log.h"
#include "menus/library/MNU_Visitor.h"

#include <cstring>

void FNT_CFont::Accept(MNU_CVisitor &visitor) { visitor.VisitFont(*this); }

bool FNT_CFont::SetName(const char *name) {
    // Exactly 64 characters still fit, as the buffer has one more byte for the terminator.
    if (!name || std::strlen(name) > MAX_NAME_STRLEN) {
        LOG_Printf("[Error] FNT_CFont::SetName() - a font name is missing or longer than %zu characters\n",
                   MAX_NAME_STRLEN);
        return false;
    }
    std::strcpy(m_szName, name);
    return true;
}

const FNT_Glyph *FNT_CGlyphFont::GetGlyph(uint16_t code) const {
    if (code < kFirstCode || code >= kFirstCode + kGlyphCount) return nullptr;
    // Code 32 is entry 0 and code 255 is entry 223.
    return &m_Glyphs[code - kFirstCode];
}

int FNT_CPixmapFont::GetCharWidth(uint16_t code) const {
    const FNT_Glyph *glyph = GetGlyph(code);
    return glyph ? glyph->advance : 0;
}

int FNT_CPixmapFont::GetTextWidth(const char16_t *text) const {
    int width = 0;
    // The terminator is below 32 too, so one test ends the loop.
    for (; *text >= kFirstCode; ++text) width += GetCharWidth(*text);
    return width;
}

void FNT_CPixmapFont::Accept(MNU_CVisitor &visitor) { visitor.VisitPixmapFont(*this); }
