/*
 * Shares loaded fonts by name and counts their users. GetFont looks among the listed fonts first
 * and otherwise creates and loads one; either way the caller gains one reference, which it gives
 * back through ReleaseFont. The last release deletes the font. The folder from SetFontPath is
 * handed to each later load.
 */
#include "menus/library/FNT_FontServer.h"

#include "base/log.h"

#include <cstring>

namespace {

// Font names come from package data: a name too long is refused, not fatal.
bool NameFits(const char *name) {
    MNU_ASSERT(name);
    if (std::strlen(name) <= FNT_CFont::MAX_NAME_STRLEN) return true;
    LOG_Printf("[Error] FNT_CFontServer::GetFont() - font name \"%.64s...\" is longer than %zu characters\n", name,
               FNT_CFont::MAX_NAME_STRLEN);
    return false;
}

} // namespace

FNT_CFontServer::~FNT_CFontServer() {
    for (Entry &entry : m_Fonts) {
        // ReleaseFont erases an entry along with its last reference, so one still listed here has
        // a user that never released it.
        MNU_ASSERT(entry.m_iRefCount == 0);
        delete entry.font;
    }
    delete m_pFactory;
}

void FNT_CFontServer::SetFontPath(const char *folder) {
    std::string strFontPath = folder ? folder : "";
    // This check comes first because the next one indexes the last character.
    MNU_ASSERT(strFontPath.size());
    MNU_ASSERT(strFontPath[strFontPath.size() - 1] == '\\');
    m_FontPath = strFontPath;
}

FNT_CFont *FNT_CFontServer::FindFont(const char *szFontName) {
    if (!NameFits(szFontName)) return nullptr;
    for (Entry &entry : m_Fonts) {
        if (std::strcmp(entry.font->GetName(), szFontName) != 0) continue;
        MNU_ASSERT(entry.m_iRefCount >= 0);
        ++entry.m_iRefCount;
        return entry.font;
    }
    return nullptr;
}

FNT_CFont *FNT_CFontServer::LoadFont(const char *szFontName, int type) {
    if (!NameFits(szFontName)) return nullptr;
    FNT_CFont *font = CreateFont(type);
    if (!font) return nullptr;
    if (!font->Load(m_FontPath.c_str(), szFontName)) {
        delete font;
        return nullptr;
    }
    // Listed only once loaded, with the caller's reference. FindFont compares GetName, so Load has
    // to set the requested name for the font to be found again.
    m_Fonts.push_back({font, 1});
    return font;
}

FNT_CFont *FNT_CFontServer::GetFont(const char *szFontName, int type) {
    if (!NameFits(szFontName)) return nullptr;
    // A listed font is returned whatever its type; the type matters only for loading.
    FNT_CFont *font = FindFont(szFontName);
    return font ? font : LoadFont(szFontName, type);
}

void FNT_CFontServer::ReleaseFont(FNT_CFont *pFont) {
    MNU_ASSERT(pFont);
    for (auto it = m_Fonts.begin(); it != m_Fonts.end(); ++it) {
        if (it->font != pFont) continue;
        if (it->m_iRefCount > 1) {
            --it->m_iRefCount;
            return;
        }
        delete it->font;
        // Erasing invalidates the iterator, so the loop must end here.
        m_Fonts.erase(it);
        return;
    }
}

int FNT_CFontServer::GetRefCount(const FNT_CFont *font) const {
    for (const Entry &entry : m_Fonts)
        if (entry.font == font) return entry.m_iRefCount;
    return -1;
}
