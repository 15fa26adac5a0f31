/*
 * Keeps what one package owns or borrows and finds it by name. Areas, materials and substitute
 * fonts die with the package, while listed fonts go back to the font server. Font lookups try the
 * substitutes first, and lookups over the lists return the first match, so of two equal names the
 * earlier added one wins.
 */
#include "menus/library/MNU_Package.h"

#include "menus/library/FNT_FontServer.h"
#include "menus/library/MNU_Area.h"
#include "menus/library/MNU_Material.h"
#include "menus/library/MNU_Util.h"
#include "menus/library/MNU_Visitor.h"

#include <cstring>

MNU_CPackage::~MNU_CPackage() { Clear(); }

void MNU_CPackage::Accept(MNU_CVisitor &visitor) { visitor.VisitPackage(*this); }

// The name and the page size stay as they were; the default material is only pointed to, so it is
// reset along with the materials it may belong to.
void MNU_CPackage::Clear() {
    m_Areas.clear();
    m_Materials.clear();
    m_pDefaultMaterial = nullptr;
    for (FNT_CFont *font : m_Fonts) FNT_CFontServer::GetSingleton()->ReleaseFont(font);
    m_Fonts.clear();
    m_Substitutes.clear();
}

void MNU_CPackage::SetName(const char *name) { MNU_CopyName(m_szName, sizeof m_szName, name); }

void MNU_CPackage::AddArea(MNU_CArea *area) {
    MNU_ASSERT(area);
    m_Areas.emplace_back(area);
}

void MNU_CPackage::AddMaterial(MNU_CMaterial *material) {
    MNU_ASSERT(material);
    m_Materials.emplace_back(material);
}

// Replacing a substitute deletes the old font, so pointers to it from earlier lookups end here. A
// null name is stored as the empty name.
void MNU_CPackage::AddSubstitute(const char *name, FNT_CFont *font) {
    MNU_ASSERT(font);
    m_Substitutes[name ? name : ""].reset(font);
}

FNT_CFont *MNU_CPackage::GetSubstituteFont(const char *name) const {
    auto it = m_Substitutes.find(name ? name : "");
    return it == m_Substitutes.end() ? nullptr : it->second.get();
}

FNT_CFont *MNU_CPackage::GetFont(const char *name) const {
    if (FNT_CFont *substitute = GetSubstituteFont(name)) return substitute;
    for (FNT_CFont *font : m_Fonts)
        if (name && std::strcmp(font->GetName(), name) == 0) return font;
    return nullptr;
}

MNU_CArea *MNU_CPackage::LookupArea(const char *name) const {
    for (const auto &area : m_Areas)
        if (name && MNU_CUtil::EqualNoCase(area->GetName(), name)) return area.get();
    return nullptr;
}

MNU_CMaterial *MNU_CPackage::LookupMaterial(const char *name) const {
    for (const auto &material : m_Materials)
        if (name && MNU_CUtil::EqualNoCase(material->GetName().c_str(), name)) return material.get();
    return nullptr;
}

void MNU_CPackage::SetDefaultMaterial(MNU_CMaterial *material) {
    // Runs before the new default is stored, because each material is also told the previous one.
    // Materials added afterwards are not told by this call.
    for (const auto &each : m_Materials) each->InheritTexture(material, m_pDefaultMaterial);
    m_pDefaultMaterial = material;
}
