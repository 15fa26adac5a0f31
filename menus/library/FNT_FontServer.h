// Shares fonts by name: the first GetFont of a name loads the font from the
// font folder through the font factory, later ones add a reference; the last
// release deletes it. A font that fails to load is not kept, so the next
// GetFont tries again.
#pragma once

#include "menus/library/FNT_Font.h"
#include "menus/library/MNU_Singleton.h"

#include <string>
#include <vector>

class FNT_CFontFactory {
public:
    virtual ~FNT_CFontFactory() = default;
    virtual FNT_CFont *CreateFont(int type) = 0;
};

class FNT_CFontServer : public MNU_TSingleton<FNT_CFontServer> {
public:
    explicit FNT_CFontServer(FNT_CFontFactory *factory) : m_pFactory(factory) {}
    ~FNT_CFontServer();
    FNT_CFontServer(const FNT_CFontServer &) = delete;
    FNT_CFontServer &operator=(const FNT_CFontServer &) = delete;

    // The folder ends with a backslash.
    void SetFontPath(const char *folder);
    FNT_CFont *GetFont(const char *name, int type);
    FNT_CFont *FindFont(const char *name);
    FNT_CFont *LoadFont(const char *name, int type);
    void ReleaseFont(FNT_CFont *font);
    FNT_CFont *CreateFont(int type) { return m_pFactory->CreateFont(type); }
    int GetRefCount(const FNT_CFont *font) const; // -1 when the server does not hold it

private:
    struct Entry {
        FNT_CFont *font;
        int m_iRefCount;
    };

    std::vector<Entry> m_Fonts;
    FNT_CFontFactory *m_pFactory;
    std::string m_FontPath;
};
