// Not built: the control page's and the two video pages' own listeners (issue 75), their factories make none, so those pages have only the shared Escape, hover and click listeners.
#include "menus/frontend/MENU_SettingsPages.h"

MENU_CListener *MENU_NewControlsListener(PCMenuManager &) { return nullptr; }
MENU_CListener *MENU_NewVideoListener(PCMenuManager &) { return nullptr; }
MENU_CListener *MENU_NewVideoAdvancedListener(PCMenuManager &) { return nullptr; }
