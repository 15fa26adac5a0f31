// Fills the in-game menus' links (menus/ingame/OVL_Links.h) with the graphics
// kit's text objects and world effects, the display's viewport, the game
// texts, the script objects' message lists and the sound interface.
#pragma once

void APP_InstallOverlayLinks();
