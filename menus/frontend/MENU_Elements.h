// The element operations on one page, which the MENU_ operations apply to
// the top page and the box listeners to their own page.
#pragma once

class MNU_CElement;
class MNU_CFocusable;
class MNU_CPage;

// The page's element of that name (ignoring case), null when it has none.
MNU_CElement *MENU_FindOnPage(const MNU_CPage *page, const char *name);
// The same when it is focusable.
MNU_CFocusable *MENU_FocusableOn(const MNU_CPage *page, const char *name);
void MENU_SetEnabledOn(const MNU_CPage *page, const char *name, bool on);
void MENU_SetCheckedOn(const MNU_CPage *page, const char *name, bool on);
void MENU_SetVisibleOn(const MNU_CPage *page, const char *name, bool on);
int MENU_GetSliderValueOn(const MNU_CPage *page, const char *name);
void MENU_SetSliderValueOn(const MNU_CPage *page, const char *name, int value);
void MENU_SetTextOn(const MNU_CPage *page, const char *name, const char16_t *text);
void MENU_SetLabelOn(const MNU_CPage *page, const char *name, const char16_t *text);
void MENU_SetDefaultFocusOn(const MNU_CPage *page, const char *name);
