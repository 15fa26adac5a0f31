// The listeners many pages share: Escape activates the page's "Back" or
// "Continue" element (found ignoring case), the pointer entering a visible
// element plays the hover sound (unless its name holds "Shmue" or
// "Rectangle"), and activating a visible element plays the click sound;
// both sounds let the other listeners run. And the message boxes' listeners
// (MENU_MessageBox.cpp).
#pragma once

#include "menus/frontend/PCMenuManager.h"

#include <string>

MENU_CListener *MENU_NewEscapeListener(PCMenuManager &manager);
MENU_CListener *MENU_NewHoverListener(PCMenuManager &manager);
MENU_CListener *MENU_NewClickListener(PCMenuManager &manager);
MENU_CListener *MENU_NewBoxButtonListener(PCMenuManager &manager);
MENU_CListener *MENU_NewBoxPageListener(PCMenuManager &manager);
MENU_CListener *MENU_NewTimedBoxListener(PCMenuManager &manager);
MENU_CListener *MENU_NewInfoBoxListener(PCMenuManager &manager);

// The countdown text: format with value as its one integer conversion (flags
// and width allowed); every other character, and any further conversion,
// prints literally. At most 255 characters.
std::string MENU_FormatCount(const char *format, int value);
// The same with up to count integer conversions taking the values in order,
// at most limit characters.
std::string MENU_FormatInts(const char *format, const int *values, int count, size_t limit);
