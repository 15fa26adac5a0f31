// Not built: the front end's side of the in-game pages and messages (the page kinds it shows for overlay pages, the messages it shows, its pending result for the scripts), until the menu-to-game messages are built. The front end is told nothing and its result is 0.
#include "menus/menus.h"

void MENU_OpenOverlayPage(int) {}
void MENU_SetOverlayPageKindFromText(const char *, int) {}
void MENU_OnOverlayMessage(uint16_t, const char *, int) {}
int PCMenuManager::GetFrontEndResult() const { return 0; }
