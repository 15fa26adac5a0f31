/*
 * Starts and stops the menu library and moves packages in and out of its list. A load builds the
 * package under a local owner and lists it only once the visitor has accepted it. A release works
 * the other way: pages leave the stack and are announced, then the package leaves the list and is
 * deleted.
 */
#include "menus/binding/MNU_SystemQuarn.h"

#include "base/log.h"
#include "menus/binding/MNU_FactoriesQuarn.h"
#include "menus/binding/MNU_LoadVisitorQuarn.h"
#include "menus/library/MNU_Interpolator.h"
#include "menus/library/MNU_Package.h"

#include <algorithm>
#include <memory>
#include <new>

MNU_CSystemQuarn *g_pMenuSystem = nullptr;
void (*MNU_gpfn_PageReleased)(MNU_CPage *page) = nullptr;

MNU_CSystemQuarn::MNU_CSystemQuarn() : m_PageStack(true, true) {
    MNU_CFactory::Create(new MNU_CWidgetFactoryQuarn, new MNU_CVisitorFactoryQuarn);
    MNU_CInterpolator::Create();
    FNT_CFontServer::Create(new FNT_CFontFactoryQuarn);
}

MNU_CSystemQuarn::~MNU_CSystemQuarn() {
    while (m_PageStack.GetPageCount() > 0) m_PageStack.Close(true);
    while (!m_Packages.empty()) {
        // ReleasePackage nulls its argument and erases the list entry, so it gets a local copy and
        // not a reference into the list.
        MNU_CPackage *package = m_Packages.front();
        ReleasePackage(package);
    }
    FNT_CFontServer::Destroy();
    MNU_CInterpolator::Destroy();
    MNU_CFactory::Destroy();
}

MNU_CPackage *MNU_CSystemQuarn::LoadPackage(const char *rootPath, const char *fileName) {
    std::unique_ptr<MNU_CPackage> package(new (std::nothrow) MNU_CPackageQuarn);
    if (!package) return nullptr;
    package->SetName(fileName);
    // The visitor receives the packages loaded so far; the new one is not among them yet.
    std::unique_ptr<MNU_CVisitor> visitor(MNU_CFactory::GetSingleton()->CreateVisitor(package.get(), rootPath, m_Packages));
    auto *loader = dynamic_cast<MNU_CLoadVisitorQuarn *>(visitor.get());
    // On every early return the local owners delete the visitor first and then the package it
    // refers to.
    if (!loader || !loader->LoadFile(fileName)) return nullptr;
    package->Accept(*loader);
    if (loader->IsRefused()) return nullptr;
    // Ownership is given up only after the list has taken the pointer.
    m_Packages.push_back(package.get());
    MNU_PageSize = {package->m_PageWidth, package->m_PageHeight};
    return package.release();
}

void MNU_CSystemQuarn::ReleasePackage(MNU_CPackage *&package) {
    if (!package) return;
    for (const auto &area : package->GetAreas()) {
        if (area->GetType() != E_AREA_PAGE) continue;
        auto *page = static_cast<MNU_CPage *>(area.get());
        // Pages can only be closed from the top, so closing repeats until this page is gone, which
        // also covers a page stacked twice.
        if (m_PageStack.Holds(page)) {
            LOG_Printf("[Error] MNU_CSystemQuarn::ReleasePackage() - page '%s' of '%s' is still shown: it and the pages above it are closed\n",
                       page->GetName(), package->GetName());
            while (m_PageStack.Holds(page)) m_PageStack.Close(false);
        }
        // Runs for pages that were never shown too, while the page still exists.
        if (MNU_gpfn_PageReleased) MNU_gpfn_PageReleased(page);
    }
    m_Packages.erase(std::remove(m_Packages.begin(), m_Packages.end(), package), m_Packages.end());
    delete package;
    package = nullptr;
}
