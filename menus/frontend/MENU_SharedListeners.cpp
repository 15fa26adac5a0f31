/*
 * Gives pages their common Escape key and sound behaviour through three listeners that hold no
 * state. Escape becomes an activation of an element on the top page, so it takes the same path as
 * activating that element directly. The sound listeners return false whether or not they play.
 */
#include "menus/frontend/MENU_SharedListeners.h"

#include "menus/binding/MNU_SystemQuarn.h"
#include "menus/frontend/MENU_GameMessages.h"
#include "menus/library/MNU_Util.h"

#include <cstring>

namespace {

class EscapeListener : public MENU_CListener, public MNU_CFocusableHandler {
public:
    // Returns true only after activating something; with no menu system, page or focusable target
    // the key stays unhandled.
    bool OnKeyUp(MNU_CFocusable *, const MNU_KeyEvent &key) override {
        if (key.code != 27 || !g_pMenuSystem) return false;
        MNU_CPage *top = g_pMenuSystem->GetPageStack().GetTopPage(false);
        if (!top) return false;
        MNU_CElement *target = MNU_CUtil::FindElement(top, "Back");
        // Tried only when there is no "Back" at all; a "Back" that cannot take focus ends the
        // search.
        if (!target) target = MNU_CUtil::FindElement(top, "Continue");
        MNU_CFocusable *focusable = target ? MNU_CUtil::AsFocusable(target) : nullptr;
        if (!focusable) return false;
        focusable->Activate();
        return true;
    }
};

class HoverListener : public MENU_CListener, public MNU_CFocusableHandler {
public:
    bool OnMouseEnter(MNU_CFocusable *element) override {
        const char *name = element->GetName();
        if (element->IsVisible() && !std::strstr(name, "Shmue") && !std::strstr(name, "Rectangle")) MENU_PlaySound(0);
        return false;
    }
};

class ClickListener : public MENU_CListener, public MNU_CFocusableHandler {
public:
    bool OnActivate(MNU_CFocusable *element) override {
        if (element->IsVisible()) MENU_PlaySound(1);
        return false;
    }
};

} // namespace

MENU_CListener *MENU_NewEscapeListener(PCMenuManager &) { return new EscapeListener; }
MENU_CListener *MENU_NewHoverListener(PCMenuManager &) { return new HoverListener; }
MENU_CListener *MENU_NewClickListener(PCMenuManager &) { return new ClickListener; }
