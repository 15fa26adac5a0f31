// The walk over a package: areas in order, the elements of each area in
// order; the variants of areas, elements and instances forward to their base
// visit, so a visitor deriving from this one sees every object once.
#pragma once

#include "menus/library/MNU_Visitor.h"

class MNU_CWidgetVisitor : public MNU_CVisitor {
public:
    void VisitPackage(MNU_CPackage &package) override;
    void VisitArea(MNU_CArea &area) override;
    void VisitPage(MNU_CPage &page) override;
    void VisitButton(MNU_CButton &button) override;
    void VisitCheckBox(MNU_CCheckBox &checkBox) override;
    void VisitCursor(MNU_CCursor &cursor) override;
    void VisitFocusable(MNU_CFocusable &focusable) override;
    void VisitCheckable(MNU_CCheckable &checkable) override;
    void VisitRadioCheckable(MNU_CRadioCheckable &radio) override;
    void VisitButtonInstance(MNU_CButtonInstance &instance) override;
    void VisitCheckBoxInstance(MNU_CCheckBoxInstance &instance) override;
    void VisitRadioButtonInstance(MNU_CRadioButtonInstance &instance) override;
};
