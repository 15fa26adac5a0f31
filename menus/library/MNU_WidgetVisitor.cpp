/*
 * Walks a package down to its elements and funnels the special kinds into the general visits. The
 * forwarding calls are virtual, so overriding VisitAreaInstance alone also catches button, check
 * box and radio button instances. An override of VisitPackage or VisitArea has to call the version
 * here, or the walk stops at that level.
 */
#include "menus/library/MNU_WidgetVisitor.h"

#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Button.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Package.h"
#include "menus/library/MNU_Page.h"

void MNU_CWidgetVisitor::VisitPackage(MNU_CPackage &package) {
    // The size is read again on every pass, so areas appended during the walk are visited too.
    for (size_t i = 0; i < package.GetAreas().size(); ++i) package.GetAreas()[i]->Accept(*this);
}

void MNU_CWidgetVisitor::VisitArea(MNU_CArea &area) {
    for (size_t i = 0; i < area.GetElements().size(); ++i) area.GetElements()[i]->Accept(*this);
}

void MNU_CWidgetVisitor::VisitPage(MNU_CPage &page) { VisitArea(page); }
void MNU_CWidgetVisitor::VisitButton(MNU_CButton &button) { VisitArea(button); }
// Reaches the elements by way of VisitButton and then VisitArea.
void MNU_CWidgetVisitor::VisitCheckBox(MNU_CCheckBox &checkBox) { VisitButton(checkBox); }
void MNU_CWidgetVisitor::VisitCursor(MNU_CCursor &cursor) { VisitArea(cursor); }
void MNU_CWidgetVisitor::VisitFocusable(MNU_CFocusable &focusable) { VisitElement(focusable); }
void MNU_CWidgetVisitor::VisitCheckable(MNU_CCheckable &checkable) { VisitFocusable(checkable); }
void MNU_CWidgetVisitor::VisitRadioCheckable(MNU_CRadioCheckable &radio) { VisitCheckable(radio); }
void MNU_CWidgetVisitor::VisitButtonInstance(MNU_CButtonInstance &instance) { VisitAreaInstance(instance); }
void MNU_CWidgetVisitor::VisitCheckBoxInstance(MNU_CCheckBoxInstance &instance) { VisitButtonInstance(instance); }
void MNU_CWidgetVisitor::VisitRadioButtonInstance(MNU_CRadioButtonInstance &instance) {
    VisitCheckBoxInstance(instance);
}
