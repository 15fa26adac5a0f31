// The settings pages: the options hub, the sound page, the game-option
// page, the control page and the video pages. A settings page edits the live settings at once and keeps a
// snapshot from its fresh entry; "Back" after a change asks whether to keep
// it (saved into the current profile) or roll it back, "DefaultSettings"
// asks before putting the defaults in and saving them.
#pragma once

#include "menus/frontend/PCMenuManager.h"

MENU_CListener *MENU_NewOptionsListener(PCMenuManager &manager);
MENU_CListener *MENU_NewSoundsListener(PCMenuManager &manager);
MENU_CListener *MENU_NewGameOptionsListener(PCMenuManager &manager);
MENU_CListener *MENU_NewControlsListener(PCMenuManager &manager);
MENU_CListener *MENU_NewVideoListener(PCMenuManager &manager);
MENU_CListener *MENU_NewVideoAdvancedListener(PCMenuManager &manager);
