// The base of the pages' own listeners: one class answers the page, the
// focusable and the element events of its page, and each registration makes
// one object of it; the page's state is shared by them (a set per page).
#pragma once

#include "menus/frontend/PCMenuManager.h"
#include "menus/library/MNU_Element.h"
#include "menus/library/MNU_Focusable.h"
#include "menus/library/MNU_Page.h"

#include <cstring>

class MENU_COwnListener : public MENU_CListener,
                          public MNU_CPageHandler,
                          public MNU_CFocusableHandler,
                          public MNU_CElementHandler {
public:
    explicit MENU_COwnListener(PCMenuManager &manager) : m_Manager(manager) {}
    bool OnBeforeDraw(MNU_CElement *) override { return false; }
    bool OnAfterDraw(MNU_CElement *) override { return false; }

protected:
    static bool Is(const MNU_CElement *element, const char *name) {
        return element && std::strcmp(element->GetName(), name) == 0;
    }
    PCMenuManager &m_Manager;
};

// The menu sounds the pages play.
constexpr int MENU_C_HoverSound = 0, MENU_C_ClickSound = 1;
