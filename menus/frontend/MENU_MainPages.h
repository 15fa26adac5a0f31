// The main menu (new game, load, options, credits, quit, back to the
// profiles), the load page (the current profile's saves, newest first, with
// the picture of the selected save's point) and the special-load page (any
// of the 126 maps by number, fifteen at a time).
#pragma once

#include "menus/frontend/PCMenuManager.h"

MENU_CListener *MENU_NewMainMenuListener(PCMenuManager &manager);
MENU_CListener *MENU_NewLoadPageListener(PCMenuManager &manager);
MENU_CListener *MENU_NewSpecialLoadListener(PCMenuManager &manager);
