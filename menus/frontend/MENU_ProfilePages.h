// The profile pages: creating a profile (a name of letters and digits, at
// most 10) and choosing, deleting or creating one from the list of profiles
// on disk; both ask before quitting the game when there is nothing to go
// back to.
#pragma once

#include "menus/frontend/PCMenuManager.h"

MENU_CListener *MENU_NewCreateProfileListener(PCMenuManager &manager);
MENU_CListener *MENU_NewProfileMenuListener(PCMenuManager &manager);

// What choosing a profile on the profile menu does, pages aside: loads the
// profile's settings and, when they load, leaves safe mode and makes it the
// current, selected profile. False, with nothing chosen, when it does not load.
bool MENU_ChooseProfile(PCMenuManager &manager, const char16_t *name);
