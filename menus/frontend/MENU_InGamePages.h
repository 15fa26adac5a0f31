// The pages shown while a game runs: the short page that pauses the game and
// opens the in-game menu, the in-game menu (continue, options, quit to the
// main menu), the save-point question, the save page (a new save or one to
// overwrite) and the game-over page. They hand the game back by closing all
// pages, clearing the pause flag and, where the game goes on, releasing the
// InGameMenu package.
#pragma once

#include "menus/frontend/PCMenuManager.h"

MENU_CListener *MENU_NewPreInGameListener(PCMenuManager &manager);
MENU_CListener *MENU_NewInGameMenuListener(PCMenuManager &manager);
MENU_CListener *MENU_NewSaveConfirmationListener(PCMenuManager &manager);
MENU_CListener *MENU_NewSavePageListener(PCMenuManager &manager);
MENU_CListener *MENU_NewGameOverListener(PCMenuManager &manager);
