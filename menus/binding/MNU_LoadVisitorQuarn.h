// The binding's package load visitor. Packages come from the data pack (the
// entry named by the root path, a backslash unless the file name starts with
// one, and the file name, lower-cased with slashes), else from the disk as
// the base visitor reads them. Element texts are not in the package: each
// text or button-instance element queues its widget with its element name,
// and the next AREA area (type 1) or page resolves the queue with its own
// name as the local-settings section, so the elements of buttons, check boxes
// and cursors take the section of the next AREA or PAGE. Every page built is
// handed to the PC menu manager to get its listeners.
#pragma once

#include "menus/library/MNU_LoadVisitor.h"

#include <string>
#include <vector>

class MNU_CButtonInstance;
class MNU_CPage;

// Called for every page a package load builds (the PC menu manager's
// AttachListeners); nothing while unset.
extern void (*MNU_gpfn_PageBuilt)(MNU_CPage *page);

class MNU_CLoadVisitorQuarn : public MNU_CLoadVisitor {
public:
    using MNU_CLoadVisitor::MNU_CLoadVisitor;

    void VisitText(MNU_CText &text) override;
    void VisitButtonInstance(MNU_CButtonInstance &instance) override;
    void VisitArea(MNU_CArea &area) override;
    void VisitPage(MNU_CPage &page) override;
    void VisitElement(MNU_CElement &element) override;
    bool LoadFile(const char *szFileName);

    // The pack entry name of a package file under a root folder.
    static std::string PackEntryName(const std::string &rootPath, const char *fileName);

private:
    template <class Widget>
    struct Pending {
        Widget *widget;
        std::string element;
    };
    void Resolve(const char *section);

    MNU_CButtonInstance *m_pPendingButton = nullptr;
    MNU_CText *m_pPendingText = nullptr;
    std::vector<Pending<MNU_CButtonInstance>> m_ButtonLabels;
    std::vector<Pending<MNU_CText>> m_TextStrings;
};
