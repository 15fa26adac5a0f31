// Resolves every area link of a package once the whole package exists: a
// link names a package (the one being loaded, else the first earlier one of
// exactly that name) and an area in it (ignoring case). Links that find no
// area keep null pointers and are counted; a link with an empty area name is
// no failure. The names are dropped once resolved.
#pragma once

#include "menus/library/MNU_DisplayStack.h"
#include "menus/library/MNU_Factory.h"
#include "menus/library/MNU_WidgetVisitor.h"

class MNU_CWidget;

class MNU_CLinkSolverVisitor : public MNU_CWidgetVisitor {
public:
    explicit MNU_CLinkSolverVisitor(const MNU_PackageList *packages) : m_pPackages(packages) {}

    void VisitPackage(MNU_CPackage &package) override;
    void VisitElement(MNU_CElement &element) override;
    void VisitKeyframe(MNU_CKeyframe &keyframe) override;
    void VisitAreaInstance(MNU_CAreaInstance &instance) override;
    void VisitList(MNU_CList &list) override;
    void VisitEditBox(MNU_CEditBox &editBox) override;
    void VisitSlider(MNU_CSlider &slider) override;
    void VisitGotoFrameAction(MNU_CGotoFrameAction &action) override;
    void VisitStopAction(MNU_CStopAction &action) override;
    void VisitContinueAction(MNU_CContinueAction &action) override;

    void Resolve(MNU_CAreaLink *pAreaLink);
    int GetFailures() const { return m_iFailures; }

private:
    void ResolveWidget(MNU_CWidget &widget);

    int m_iFailures = 0;
    MNU_CPackage *m_pCurrentPackage = nullptr;
    const MNU_PackageList *m_pPackages;
};

// Drawing nests one display-stack entry per link, so deeper drawing shows nothing.
constexpr int kMaxDrawingNesting = MNU_CDisplayStack::MAX_STACK;

// Cuts every drawing link (instance, list, edit-box and slider links) that
// leads back to an area already on its own drawing path, or below which
// drawing would nest more than kMaxDrawingNesting links deep, so drawing,
// measuring and synchronized updates always end; logs each and answers how
// many were cut.
int MNU_CutDrawingLinks(MNU_CPackage &package);
