// A menu package: the areas (pages, areas, buttons, check boxes, cursors) and
// materials one package file describes, which it owns, the fonts it borrows
// from the font server and the substitute fonts it owns. Lookups by area or
// material name ignore case; font names and package names compare exactly.
#pragma once

#include "menus/library/FNT_Font.h"
#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_Material.h"

#include <map>
#include <memory>
#include <string>
#include <vector>


class MNU_CPackage : public MNU_CObject {
public:
    static constexpr int MAX_NAME = 32;

    MNU_CPackage() = default;
    ~MNU_CPackage() override;
    MNU_CPackage(const MNU_CPackage &) = delete;
    MNU_CPackage &operator=(const MNU_CPackage &) = delete;

    void Accept(MNU_CVisitor &visitor) override;
    // Deletes the areas and materials, gives the fonts back to the font
    // server and deletes the substitutes: the package is empty again.
    void Clear();

    void SetName(const char *name); // kept to 31 characters
    const char *GetName() const { return m_szName; }
    void AddArea(MNU_CArea *area);
    void AddMaterial(MNU_CMaterial *material);
    // Takes one font server reference.
    void AddFont(FNT_CFont *font) { m_Fonts.push_back(font); }
    // Takes the font; a second substitute of one name replaces the first.
    void AddSubstitute(const char *name, FNT_CFont *font);
    const std::vector<std::unique_ptr<MNU_CArea>> &GetAreas() const { return m_Areas; }
    const std::vector<std::unique_ptr<MNU_CMaterial>> &GetMaterials() const { return m_Materials; }
    const std::vector<FNT_CFont *> &GetFonts() const { return m_Fonts; }

    FNT_CFont *GetSubstituteFont(const char *name) const;
    // The substitute of that name, else the first listed font of that name.
    FNT_CFont *GetFont(const char *name) const;
    MNU_CArea *LookupArea(const char *name) const;
    MNU_CMaterial *LookupMaterial(const char *name) const;
    // Every material hears the new and the previous default, then the new one is kept.
    void SetDefaultMaterial(MNU_CMaterial *material);
    MNU_CMaterial *GetDefaultMaterial() const { return m_pDefaultMaterial; }

    int16_t m_PageWidth = 640;
    int16_t m_PageHeight = 480;

private:
    std::vector<std::unique_ptr<MNU_CArea>> m_Areas;
    std::vector<std::unique_ptr<MNU_CMaterial>> m_Materials;
    std::vector<FNT_CFont *> m_Fonts;
    std::map<std::string, std::unique_ptr<FNT_CFont>> m_Substitutes;
    char m_szName[MAX_NAME] = {};
    MNU_CMaterial *m_pDefaultMaterial = nullptr;
};
