// The menu library's root object (one, g_pMenuSystem, made by the
// application start and deleted by its end). It makes the library's
// singletons (factory, interpolator, font server) with the binding's
// factories, owns the loaded packages in load order and the page stack the
// main loop drives. Every successful package load makes the package's page
// size the current MNU_PageSize. Teardown deletes the packages (which give
// their fonts back to the font server) before the font server goes.
#pragma once

#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_PageStack.h"

// The class of every package the binding loads.
class MNU_CPackageQuarn : public MNU_CPackage {};

class MNU_CSystemQuarn {
public:
    MNU_CSystemQuarn();
    ~MNU_CSystemQuarn();
    MNU_CSystemQuarn(const MNU_CSystemQuarn &) = delete;
    MNU_CSystemQuarn &operator=(const MNU_CSystemQuarn &) = delete;

    // Null, with nothing added and the page size unchanged, when the file is
    // in neither the data pack nor the game folder or does not load.
    MNU_CPackage *LoadPackage(const char *rootPath, const char *fileName);
    // Closes the package's pages still on the page stack (with a logged
    // line), drops it from the list, deletes it and nulls the pointer.
    void ReleasePackage(MNU_CPackage *&package);

    MNU_CPageStack &GetPageStack() { return m_PageStack; }
    const MNU_PackageList &GetPackages() const { return m_Packages; }

private:
    MNU_PackageList m_Packages;
    MNU_CPageStack m_PageStack;
};
extern MNU_CSystemQuarn *g_pMenuSystem;

// Called before a released package is deleted, with each of its pages (the
// PC menu manager drops their listeners); nothing while unset.
extern void (*MNU_gpfn_PageReleased)(MNU_CPage *page);
