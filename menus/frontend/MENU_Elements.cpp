/*
 * Lets page code read and change elements by name without holding pointers to them. Each call
 * searches the page afresh, checks that the element or its widget has the needed type, and then
 * acts. A missing page, name or element, or a wrong type, makes setters do nothing and getters
 * return null or zero. The forms without a page argument pass the current top page to the same
 * functions.
 */
#include "menus/frontend/MENU_Elements.h"

#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/PCMenuManager.h"
#include "menus/library/MNU_AreaInstance.h"
#include "menus/library/MNU_Checkable.h"
#include "menus/library/MNU_Slider.h"
#include "menus/library/MNU_Text.h"
#include "menus/library/MNU_Util.h"

#include <cstring>

namespace {

// Gives null before the menu system is made, which the lookups below accept as no page.
const MNU_CPage *TopPage() { return g_pMenuSystem ? g_pMenuSystem->GetPageStack().GetTopPage(false) : nullptr; }

template <class Widget>
Widget *WidgetOn(const MNU_CPage *page, const char *name) {
    MNU_CElement *element = MENU_FindOnPage(page, name);
    // The cast yields null for an absent widget as well as for one of another class.
    return element ? dynamic_cast<Widget *>(element->GetWidget()) : nullptr;
}

} // namespace

MNU_CElement *MENU_FindOnPage(const MNU_CPage *page, const char *name) {
    return page && name ? MNU_CUtil::FindElement(page, name) : nullptr;
}

MNU_CFocusable *MENU_FocusableOn(const MNU_CPage *page, const char *name) {
    MNU_CElement *element = MENU_FindOnPage(page, name);
    return element ? MNU_CUtil::AsFocusable(element) : nullptr;
}

void MENU_SetEnabledOn(const MNU_CPage *page, const char *name, bool on) {
    if (MNU_CFocusable *focusable = MENU_FocusableOn(page, name)) focusable->SetEnabled(on);
}

void MENU_SetTextOn(const MNU_CPage *page, const char *name, const char16_t *text) {
    // Null text is stored as an empty string, so it clears what was shown.
    if (auto *widget = WidgetOn<MNU_CText>(page, name)) widget->SetText(text ? text : u"");
}

void MENU_SetLabelOn(const MNU_CPage *page, const char *name, const char16_t *text) {
    if (auto *widget = WidgetOn<MNU_CButtonInstance>(page, name)) widget->m_Label = text ? text : u"";
}

void MENU_SetDefaultFocusOn(const MNU_CPage *page, const char *name) {
    if (!page || !name) return;
    // Visits every focusable so the flag is also taken from the previous default. A name that is
    // not on the page leaves no element with default focus.
    for (const auto &element : page->GetElements())
        if (MNU_CFocusable *focusable = MNU_CUtil::AsFocusable(element.get()))
            focusable->SetDefaultFocus(std::strcmp(element->GetName(), name) == 0);
}

void MENU_SetCheckedOn(const MNU_CPage *page, const char *name, bool on) {
    if (auto *checkable = dynamic_cast<MNU_CCheckable *>(MENU_FocusableOn(page, name))) checkable->SetChecked(on);
}

void MENU_SetVisibleOn(const MNU_CPage *page, const char *name, bool on) {
    if (MNU_CElement *element = MENU_FindOnPage(page, name)) element->SetVisible(on);
}

int MENU_GetSliderValueOn(const MNU_CPage *page, const char *name) {
    const auto *slider = WidgetOn<MNU_CSlider>(page, name);
    // Adding a half rounds to the nearest whole for values of zero and up: 49.6 becomes 50.
    return slider ? int(slider->m_fValue + 0.5f) : 0;
}

void MENU_SetSliderValueOn(const MNU_CPage *page, const char *name, int value) {
    auto *slider = WidgetOn<MNU_CSlider>(page, name);
    // Writes only when the rounded value differs. A slider at 49.6 that is set to 50 keeps its
    // fraction, so a refresh does not make it jump.
    if (slider && int(slider->m_fValue + 0.5f) != value) slider->m_fValue = float(value);
}

// The top page is looked up on each call, so these follow whatever page is on top at that moment.
void MENU_SetChecked(const char *name, bool on) { MENU_SetCheckedOn(TopPage(), name, on); }
void MENU_SetEnabled(const char *name, bool on) { MENU_SetEnabledOn(TopPage(), name, on); }
void MENU_SetVisible(const char *name, bool on) { MENU_SetVisibleOn(TopPage(), name, on); }
int MENU_GetSliderValue(const char *name) { return MENU_GetSliderValueOn(TopPage(), name); }
void MENU_SetSliderValue(const char *name, int value) { MENU_SetSliderValueOn(TopPage(), name, value); }
void MENU_SetText(const char *name, const char16_t *text) { MENU_SetTextOn(TopPage(), name, text); }
void MENU_SetLabel(const char *name, const char16_t *text) { MENU_SetLabelOn(TopPage(), name, text); }
void MENU_SetDefaultFocus(const char *name) { MENU_SetDefaultFocusOn(TopPage(), name); }
