// Fills the in-game menus' links (menus/ingame/OVL_Links.h) with the graphics
// kit's text objects and world effects, the display's viewport, the game
// texts, the script objects' message lists, the sound interface and the text
// object the scripts' menu texts go into.
#pragma once

void APP_InstallOverlayLinks();
// Frees the menu text object (made on first use).
void APP_ReleaseOverlayText();
