/*
 * Loads a package's text from the pack or disk, then fills in its localised strings while the base
 * visitor walks it. A widget visit leaves a pending pointer, the enclosing element visit pairs it
 * with a name, and a later area or page visit looks the strings up. The base call therefore comes
 * first in the area and page visits, so their elements are queued before Resolve runs.
 */
#include "menus/binding/MNU_LoadVisitorQuarn.h"

#include "base/log.h"
#include "menus/binding/MNU_EngineLinks.h"
#include "menus/binding/MNU_FileQuarn.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Page.h"
#include "menus/library/MNU_Text.h"

void (*MNU_gpfn_PageBuilt)(MNU_CPage *page) = nullptr;

std::string MNU_CLoadVisitorQuarn::PackEntryName(const std::string &rootPath, const char *fileName) {
    std::string path = rootPath;
    // A null name also gets the backslash, and testing it first keeps the index from reading
    // through null.
    if (!fileName || fileName[0] != '\\') path += '\\';
    path += fileName ? fileName : "";
    return MNU_PackEntryName(path);
}

bool MNU_CLoadVisitorQuarn::LoadFile(const char *szFileName) {
    std::vector<uint8_t> bytes;
    if (!MNU_ReadPackEntry(PackEntryName(m_RootPath, szFileName).c_str(), bytes))
        return MNU_CLoadVisitor::LoadFile(szFileName);
    m_FileName = szFileName ? szFileName : "";
    return LoadText(reinterpret_cast<const char *>(bytes.data()), bytes.size());
}

void MNU_CLoadVisitorQuarn::VisitText(MNU_CText &text) {
    MNU_CLoadVisitor::VisitText(text);
    m_pPendingText = &text;
    m_pPendingButton = nullptr;
}

void MNU_CLoadVisitorQuarn::VisitButtonInstance(MNU_CButtonInstance &instance) {
    MNU_CLoadVisitor::VisitButtonInstance(instance);
    m_pPendingButton = &instance;
    m_pPendingText = nullptr;
}

void MNU_CLoadVisitorQuarn::VisitElement(MNU_CElement &element) {
    // Cleared before the base call, so a pointer found afterwards was set during this element's
    // own visit.
    m_pPendingText = nullptr;
    m_pPendingButton = nullptr;
    MNU_CLoadVisitor::VisitElement(element);
    if (m_pPendingText)
        m_TextStrings.push_back({m_pPendingText, element.GetName()});
    else if (m_pPendingButton)
        m_ButtonLabels.push_back({m_pPendingButton, element.GetName()});
    m_pPendingText = nullptr;
    m_pPendingButton = nullptr;
}

void MNU_CLoadVisitorQuarn::VisitArea(MNU_CArea &area) {
    MNU_CLoadVisitor::VisitArea(area);
    // Other area types leave the queue as it is for a later section.
    if (area.GetType() == E_AREA_AREA) Resolve(area.GetName());
}

void MNU_CLoadVisitorQuarn::VisitPage(MNU_CPage &page) {
    MNU_CLoadVisitor::VisitPage(page);
    Resolve(page.GetName());
    // The hook runs after Resolve, so it sees the page with its texts set; a refused load does not
    // announce the page.
    if (!IsRefused() && MNU_gpfn_PageBuilt) MNU_gpfn_PageBuilt(&page);
}

void MNU_CLoadVisitorQuarn::Resolve(const char *section) {
    for (const auto &each : m_TextStrings) each.widget->SetText(MNU_GetWideText(section, each.element.c_str()));
    // The queue holds raw widget pointers, and entries left here would be looked up again under
    // the next section.
    m_TextStrings.clear();
    for (const auto &each : m_ButtonLabels) each.widget->m_Label = MNU_GetWideText(section, each.element.c_str());
    m_ButtonLabels.clear();
}
